#pragma once
// The side tools' interface language and string tables. Every tool carries
// each text in English and Simplified Chinese; which one is loaded follows
// the calling thread's interface language, as resource loading does on the
// original platform. So the language must be applied on every thread that
// builds a dialog or loads a string: the main thread before the dialog and
// every worker thread as its first step. A thread that never applied it
// loads Chinese.
//
// Threads: any; the language is a property of the calling thread.

#include <span>
#include <string>

namespace tools {

enum class ToolLanguage { kChinese, kEnglish };

// `language` 0 selects Chinese, any other value English.
ToolLanguage ToolLanguageFor(int language);

// Applies the language chosen by GetToolSettings() to the calling thread.
void ApplyToolLanguage();
void SetThreadToolLanguage(ToolLanguage language);
ToolLanguage ThreadToolLanguage();

// One entry of a tool's string table: the same text in both languages.
struct ToolString {
  int id;
  const char* english;
  const char* chinese;
};

// The text of `id` in the calling thread's language; empty when the table
// has no such id.
std::string LoadToolString(std::span<const ToolString> table, int id);

// printf-style formatting into a std::string, for the tables' "%s" and "%d"
// patterns.
std::string FormatToolText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Turns a Windows menu text's "&" mnemonic marker into GTK's "_" (a literal
// "_" is doubled, "&&" is a plain "&").
std::string ToGtkMnemonic(std::string_view text);

}  // namespace tools
