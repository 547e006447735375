#pragma once
// The script file reader: turns a "ksx" file (UTF-8 XML written by the
// recorder, in the full or the compact element naming) into a
// ScriptDocument. It reports only true or false and shows nothing.
//
// Unknown elements shorten what is read: a stop inside a step, action,
// list or locator keeps what was read before it; only an unknown child of
// the root, a root of another name or text that is not XML fails the
// whole parse. Numbers read like atoi but saturate instead of overflowing.
// Any thread; the script manager calls it on the window thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "script/script_document.h"

namespace script_manager {

// The largest script file read.
inline constexpr uintmax_t kMaxScriptFileBytes = uintmax_t{64} << 20;

// The file's bytes up to the first zero byte, as UTF-8 with every invalid
// sequence replaced by U+FFFD. The file is opened for reading and writing,
// so a file the user may not write is refused like a missing one, and so
// is a file without any write permission bit, whoever reads it; so is
// anything but a regular file (a FIFO is never waited on) and a file over
// kMaxScriptFileBytes.
bool ReadScriptFileText(const std::filesystem::path& path, std::string* text);

// The bytes up to the first zero as valid UTF-8, each invalid sequence
// replaced by U+FFFD; UTF-8 is the narrow code page of this system.
std::string Utf8ToAnsi(std::string_view bytes);

// Builds a new document from the text. *document is set as soon as the
// text has a document element, also when the parse then fails.
bool ParseScriptXml(std::string_view text, std::unique_ptr<ScriptDocument>* document);

}  // namespace script_manager
