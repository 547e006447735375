// The update list reader: every block read, every tag looked up, every
// other block removed and the list written back.
#include "fuzz/fuzz_support.h"
#include "launcher/update_list_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto path = fuzz_support::WriteScratchFile("UpdateXml.xml", data, size);
  launcher::UpdateListFile list;
  if (!list.Open(path)) return 0;
  std::string value;
  for (int block = 0; list.Next(); ++block) {
    for (const char* tag : {"<name>", "<version>", "<downloadUrl>", "<filesize>", "<dir>", "<fileMd5>", "<type>"})
      list.GetValue(tag, &value);
    if (block % 2 == 0) list.RemoveCurrentBlock();
  }
  list.Close();
  return 0;
}
