// The script reader on arbitrary text, after the file reader's own checks.
#include <memory>

#include "fuzz/fuzz_support.h"
#include "script/script_file_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto path = fuzz_support::WriteScratchFile("script.ksx", data, size);
  std::string text;
  if (!script_manager::ReadScriptFileText(path, &text)) return 0;
  std::unique_ptr<script_manager::ScriptDocument> document;
  script_manager::ParseScriptXml(script_manager::Utf8ToAnsi(text), &document);
  return 0;
}
