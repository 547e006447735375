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
// Every call reads the file afresh; nothing is cached between calls (an
// IniFileReader keeps one read for the values taken from it). Calls
// on different files may run on any thread; callers serialise writes to one
// file themselves.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/regular_file.h"

namespace platform {

using IniPath = std::filesystem::path;

// The value of section/key, or fallback when the file, section or key is
// missing. At most capacity - 1 bytes are returned (cut on a whole UTF-8
// character), as a buffer of capacity bytes would hold.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view fallback, size_t capacity, const IniPath& file);

// The value of section/key read as atoi reads it, or fallback when the key
// is missing or its value is empty.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int fallback,
                         const IniPath& file);

// One read of a file for many values, each as the two calls above give it
// from the file as it was when read.
class IniDocument;
class IniFileReader {
 public:
  explicit IniFileReader(const IniPath& file);
  ~IniFileReader();
  IniFileReader(const IniFileReader&) = delete;
  IniFileReader& operator=(const IniFileReader&) = delete;

  std::string GetString(std::string_view section, std::string_view key, std::string_view fallback,
                        size_t capacity) const;
  int GetInt(std::string_view section, std::string_view key, int fallback) const;

 private:
  std::unique_ptr<IniDocument> document_;
};

// Sets section/key to value, creating the file, section or key as needed.
// Refuses (false, file untouched) a file that is there but cannot be read
// (too large, not a plain file), a value with a line break and a name that
// would not read back as itself: empty, with white space around it, with a
// line break, "=" or "]", or starting with "[" or ";".
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const IniPath& file);

// Removes one key, or a whole section with its keys. Removing what is not
// there succeeds; a file that is there but cannot be read is left as it is
// (false).
bool DeletePrivateProfileKey(std::string_view section, std::string_view key, const IniPath& file);
bool DeletePrivateProfileSection(std::string_view section, const IniPath& file);

// The section names in file order.
std::vector<std::string> GetPrivateProfileSectionNames(const IniPath& file);

// A whole file at once, for stores that read and rewrite all of it.
struct IniSection {
  std::string name;
  // In file order; values as GetPrivateProfileString gives them.
  std::vector<std::pair<std::string, std::string>> keys;

  // The value of the first key of that name (ASCII case ignored); empty
  // text when there is none.
  std::string Value(std::string_view key) const;
};

// Settings files are small; a larger one is not read, and a write leaves it
// as it is.
inline constexpr size_t kMostIniFileBytes = size_t{16} << 20;

// How much of a file a whole-file read takes in.
struct IniReadLimits {
  // A larger file is not read at all.
  size_t file_bytes = kMostIniFileBytes;
  // A longer value is cut to this many bytes (on a whole UTF-8 character).
  size_t value_bytes = SIZE_MAX;
};

// Every section in file order, each with its own lines, from one read of
// the file; nothing when the file cannot be read as other ini reads would.
// status, when given, tells a missing file (kMissing) from one that is there
// but was not read (kTooLarge, kNotRegular, kReadFailed).
std::vector<IniSection> ReadPrivateProfileSections(const IniPath& file, const IniReadLimits& limits = {},
                                                   RegularFileStatus* status = nullptr);

// Replaces the whole file atomically with these sections. Refuses (false,
// file untouched) a name that would not read back as itself and a value
// with a line break; a value that would lose surrounding blanks or quotes
// when read is written inside quotes.
bool WritePrivateProfileSections(const std::vector<IniSection>& sections, const IniPath& file);

}  // namespace platform
