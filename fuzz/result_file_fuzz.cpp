// The result file reader on arbitrary bytes, then what opening a file does
// with what it read: its items rebuilt into the data hub, each page's
// result record brought up to date as showing or saving it does, and each
// item encoded as saving writes it. What one save writes, a reopen and
// another save must write again byte for byte.
#include <string>
#include <vector>

#include "capture/result_data_file.h"
#include "capture/result_wire.h"
#include "fuzz/fuzz_support.h"

namespace {

// Each item of the file as saving it again writes it; nothing when the file
// is not read.
std::vector<std::string> OpenAndSave(std::string_view bytes) {
  std::vector<std::string> saved;
  std::vector<capture::ResultFileItem> items;
  if (!capture::DecodeResultCollection(bytes, items)) return saved;
  static const std::filesystem::path file = fuzz_support::ScratchFolder() / "tmp" / "opened.lxr";
  capture::DataControlCenter hub;
  capture::RebuildDataItems(file, items, hub);
  std::lock_guard guard(hub.lock());
  for (const std::shared_ptr<capture::DataItem>& item : hub.items()) {
    for (const std::shared_ptr<capture::PageElement2>& page : item->pages) hub.FillPageResult(*page);
    saved.emplace_back(capture::EncodeResultCollection(*item).view());
    capture::DataFileBaseName(*item);
  }
  return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const std::string& saved : OpenAndSave(fuzz_support::AsText(data, size))) {
    if (OpenAndSave(saved) != std::vector<std::string>{saved})
      fuzz_support::PropertyBroken("a saved result file, opened and saved again, differs");
  }
  return 0;
}
