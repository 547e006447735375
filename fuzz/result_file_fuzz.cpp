// The result file reader on arbitrary bytes, then what opening a file does
// with what it read: its items rebuilt into the data hub, each page's
// result record brought up to date as showing or saving it does, and each
// item encoded again as saving writes it.
#include <vector>

#include "capture/result_data_file.h"
#include "capture/result_wire.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<capture::ResultFileItem> items;
  if (!capture::DecodeResultCollection(fuzz_support::AsText(data, size), items)) return 0;
  static const std::filesystem::path file = fuzz_support::ScratchFolder() / "tmp" / "opened.lxr";
  capture::DataControlCenter hub;
  capture::RebuildDataItems(file, items, hub);
  std::lock_guard guard(hub.lock());
  for (const std::shared_ptr<capture::DataItem>& item : hub.items()) {
    for (const std::shared_ptr<capture::PageElement2>& page : item->pages) hub.FillPageResult(*page);
    capture::EncodeResultCollection(*item);
    capture::DataFileBaseName(*item);
  }
  return 0;
}
