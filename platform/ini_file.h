#pragma once
// Private-profile ("ini") files with the semantics the programs were written
// against: section and key names compare without regard to ASCII case;
// values are trimmed and lose one pair of surrounding quotes; numbers are
// read as atoi reads them, saturating; a new key goes to the end of its
// section and a new section to the end of the file; CRLF and LF lines are
// both read, written lines end in LF. A write changes only the lines it is
// about: every other byte of the file stays as it was. The file is replaced
// atomically and only when its content changes; its folder is not created.
//
// Every call reads the file afresh; nothing is cached between calls. Calls
// on different files may run on any thread; callers serialise writes to one
// file themselves.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using IniPath = std::filesystem::path;

// The value of section/key, or fallback when the file, section or key is
// missing. At most capacity - 1 bytes are returned (cut on a whole UTF-8
// character), as a buffer of capacity bytes would hold.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view fallback, size_t capacity, const IniPath& file);

// The value of section/key read as atoi reads it, or fallback when missing.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int fallback,
                         const IniPath& file);

// Sets section/key to value, creating the file, section or key as needed.
// Refuses (false, file untouched) a value with a line break and a name that
// would not read back as itself: empty, with white space around it, with a
// line break, "=" or "]", or starting with "[" or ";".
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const IniPath& file);

// Removes one key, or a whole section with its keys. Removing what is not
// there succeeds.
bool DeletePrivateProfileKey(std::string_view section, std::string_view key, const IniPath& file);
bool DeletePrivateProfileSection(std::string_view section, const IniPath& file);

// The section names in file order.
std::vector<std::string> GetPrivateProfileSectionNames(const IniPath& file);

}  // namespace platform
