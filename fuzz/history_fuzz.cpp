// "history.ini" read and rewritten whole, as the history pane does: the
// entries a rewrite wrote must read back as the same entries, and writing
// those again must give the same file.
#include <string>

#include "app/browsing_history.h"
#include "fuzz/fuzz_support.h"
#include "platform/folders.h"

namespace {

void IgnoreSiteIcon(app::SiteIconJob) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file = [] {
    fuzz_support::ScratchFolder();  // the documents folder in memory
    return platform::DocumentsFolder() / "Kestrin" / "Ferrolux3.0" / "history.ini";
  }();
  fuzz_support::WriteInputFile(file, data, size);

  app::BrowsingHistory first(IgnoreSiteIcon);
  if (!first.WriteHistoryFile()) return 0;  // a file it would not read is left alone
  const std::string written = fuzz_support::FileBytes(file);

  app::BrowsingHistory second(IgnoreSiteIcon);
  if (second.GetPageList() != first.GetPageList() || second.GetScriptList() != first.GetScriptList())
    fuzz_support::PropertyBroken("history.ini read back other entries than were written into it");
  if (!second.WriteHistoryFile() || fuzz_support::FileBytes(file) != written)
    fuzz_support::PropertyBroken("history.ini written again from what it read back differs");
  return 0;
}
