#pragma once
// Small text helpers with the C library's reading rules but without its
// undefined behaviour: numbers saturate instead of overflowing, and text is
// cut only on whole UTF-8 characters.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// atoi's reading: leading white space, an optional sign, then decimal digits
// up to the first other character; no digits gives 0. Out-of-range values
// saturate at INT_MIN and INT_MAX.
int ParseIntLikeAtoi(std::string_view text);

// strtoul's reading for a "%u" field: leading white space, an optional sign,
// digits. Values above UINT32_MAX saturate; a minus sign gives 0. Sets
// *consumed to the characters read, 0 when there was no number.
uint32_t ParseUnsigned32(std::string_view text, size_t* consumed);

// sscanf's reading of a pattern that repeats `direction` followed by "%u"
// (">%u>%u>%u" for three values): values are read while each is preceded by
// the direction character and has digits; the values after the first
// mismatch are left as they are. Returns how many were read.
size_t ScanDirectedUnsigneds(std::string_view text, char direction, std::span<uint32_t> values);

// The longest prefix of text that holds at most max_bytes bytes and does not
// end inside a UTF-8 character.
std::string_view CutUtf8(std::string_view text, size_t max_bytes);

// ASCII-only case-insensitive equality, as the ini files compare names.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Wide text (UTF-32 in wchar_t on Linux) to UTF-8 and back, the forms the
// Windows programs' wide strings take here. A lone surrogate, a value beyond
// Unicode or a malformed UTF-8 sequence becomes U+FFFD.
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

// Text with leading and trailing spaces, tabs, CR and LF removed.
std::string_view Trim(std::string_view text);

}  // namespace platform
