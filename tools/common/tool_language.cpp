/*
 * Keeps one language per thread and chooses string table entries by it, with helpers for
 * formatting and menu mnemonics. The thread-local value starts as Chinese and changes only for the
 * thread that sets it.
 */
#include "tools/common/tool_language.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "tools/common/tool_settings.h"

namespace tools {
namespace {

thread_local ToolLanguage thread_language = ToolLanguage::kChinese;

}  // namespace

ToolLanguage ToolLanguageFor(int language) {
  return language == 0 ? ToolLanguage::kChinese : ToolLanguage::kEnglish;
}

void ApplyToolLanguage() { SetThreadToolLanguage(ToolLanguageFor(GetToolSettings().language)); }

void SetThreadToolLanguage(ToolLanguage language) { thread_language = language; }

ToolLanguage ThreadToolLanguage() { return thread_language; }

std::string LoadToolString(std::span<const ToolString> table, int id) {
  for (const ToolString& entry : table) {
    if (entry.id == id) return thread_language == ToolLanguage::kEnglish ? entry.english : entry.chinese;
  }
  return {};
}

std::string FormatToolText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  // The measuring pass uses up its argument list, so it works on a copy.
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string text;
  if (length > 0) {
    // Leaves room for the NUL that vsnprintf writes, then cuts it off: ten characters need eleven
    // bytes. A formatting error gives a negative length and an empty string.
    text.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
  }
  va_end(args);
  return text;
}

std::string ToGtkMnemonic(std::string_view text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_') {
      result += "__";
    } else if (c == '&' && i + 1 < text.size() && text[i + 1] == '&') {
      result += '&';
      ++i;
    } else if (c == '&') {
      result += '_';
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace tools
