#pragma once
// Scriptrim's identity in the tools' frame and its string table (English
// and Simplified Chinese; loaded in the calling thread's language).

#include <string>

#include "tools/common/tool_dialog.h"

namespace scriptrim {

extern const tools::ToolIdentity kScriptrimIdentity;

enum ScriptrimString {
  kStringStart = 102,       // "Start Conversion:%s"
  kStringSucceeded = 103,   // source size, output size, saving in bytes
  kStringResultPath = 104,  // "Conversion is complete:%s"
  kStringFailed = 105,      // "...error code:%d"
};

// The text of `id` in the calling thread's language.
std::string LoadScriptrimString(int id);

// The dialog's own texts, in the calling thread's language.
struct ScriptrimLabels {
  const char* start;
  const char* close;
  const char* path;
};
const ScriptrimLabels& ScriptrimDialogLabels();

}  // namespace scriptrim
