// The update list reader: every block read as an update run reads its
// entry, every other block removed and the list written back. An entry the
// run accepts must be installed inside the program folder.
#include "fuzz/fuzz_support.h"
#include "launcher/update_list_file.h"
#include "launcher/update_run.h"

namespace {

bool LiesInside(const std::filesystem::path& folder, const std::filesystem::path& path) {
  std::filesystem::path relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
  return !relative.empty() && relative != "." && *relative.begin() != "..";
}

void CheckEntry(const launcher::UpdateListFile& list) {
  static const std::filesystem::path program_folder = fuzz_support::ScratchFolder() / "program";
  launcher::UpdateEntry entry;
  if (!launcher::ReadUpdateEntry(list, &entry)) return;
  if (!LiesInside(program_folder, launcher::InstalledPath(program_folder, entry)))
    fuzz_support::PropertyBroken("an accepted update entry is installed outside the program folder");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto path = fuzz_support::WriteScratchFile("UpdateXml.xml", data, size);
  launcher::UpdateListFile list;
  if (!list.Open(path)) return 0;
  for (int block = 0; list.Next(); ++block) {
    CheckEntry(list);
    if (block % 2 == 0) list.RemoveCurrentBlock();
  }
  list.Close();
  return 0;
}
