/*
 * Reads and edits ini text as a list of lines, so that an edit can touch one line and write the
 * others back byte for byte. A call for one value loads the file into an IniDocument, finds the
 * first matching section and then the key inside it; an edit goes on to Save, which replaces the
 * file only when the joined lines differ from the bytes loaded. The whole-file calls bypass
 * IniDocument: they parse straight into IniSection records, or build fresh text from them. Both
 * ways use the same line parsers, so they agree on what a header and a key line are.
 */
#include "platform/ini_file.h"

#include <optional>

#include "platform/atomic_file.h"
#include "platform/regular_file.h"
#include "platform/text.h"

namespace platform {
namespace {

struct Line {
  std::string text;        // without its terminator
  std::string terminator;  // "\n", "\r\n" or "" for a last line without one
};

// Whatever follows the first "]" is ignored: "[a] x" names section a. A line that opens with "["
// but has no "]" is not a header. The result is a view into text.
std::optional<std::string_view> SectionNameOf(std::string_view text) {
  text = Trim(text);
  if (text.empty() || text.front() != '[') return std::nullopt;
  size_t close = text.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(text.substr(1, close - 1));
}

struct KeyValue {
  std::string_view key;
  std::string_view value;
};

// The first "=" splits the line, so "a=b=c" gives key a and value b=c. Both views point into text
// and must not outlive it or a change to it.
std::optional<KeyValue> KeyValueOf(std::string_view text) {
  std::string_view trimmed = Trim(text);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
  size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return KeyValue{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

// The size check keeps a lone quote, which is its own front and back, as a value. Only one pair
// goes, and only when both ends are the same kind of quote.
std::string_view StripQuotes(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

bool IsSingleLine(std::string_view text) { return text.find_first_of("\r\n") == std::string_view::npos; }

// A name that reads back as itself: a section or key name cannot hold a line
// break, "=" or "]", nor start with "[" or ";", nor have white space around
// it (names are read trimmed).
bool IsWritableName(std::string_view name) {
  return !name.empty() && Trim(name) == name && IsSingleLine(name) &&
         name.find_first_of("=]") == std::string_view::npos && name.front() != '[' && name.front() != ';';
}

}  // namespace

// The lines of one file, with the places of its sections and keys.
class IniDocument {
 public:
  static IniDocument Load(const IniPath& file) {
    IniDocument document;
    // Only a plain file is read: a folder, a pipe or a device in the file's
    // place reads as no file, and the caller goes on with its defaults.
    std::string bytes;
    document.status_ = ReadRegularFile(file, kMostIniFileBytes, &bytes);
    // Kept so that Save can tell whether the edits changed anything.
    document.original_ = bytes;
    size_t start = 0;
    while (start < bytes.size()) {
      size_t end = bytes.find('\n', start);
      Line line;
      // The last line keeps an empty terminator, so saving it does not add a line break the file
      // never had.
      if (end == std::string::npos) {
        line.text = bytes.substr(start);
        start = bytes.size();
      } else {
        line.text = bytes.substr(start, end - start);
        line.terminator = "\n";
        if (!line.text.empty() && line.text.back() == '\r') {
          line.text.pop_back();
          line.terminator = "\r\n";
        }
        start = end + 1;
      }
      document.lines_.push_back(std::move(line));
    }
    return document;
  }

  bool exists() const { return status_ == RegularFileStatus::kRead; }
  // Whether a Save may replace the file: it was read, or it is not there.
  // Anything else in its place (too large, a folder, unreadable) is kept.
  bool writable() const { return exists() || status_ == RegularFileStatus::kMissing; }

  // Index of the header of the first section with this name.
  std::optional<size_t> FindSection(std::string_view section) const {
    // The first match wins: keys in a later section of the same name are not seen by lookups or
    // edits.
    for (size_t i = 0; i < lines_.size(); ++i) {
      auto name = SectionNameOf(lines_[i].text);
      if (name && EqualsIgnoringCase(*name, section)) return i;
    }
    return std::nullopt;
  }

  // One past the last line of the section whose header is at header.
  size_t SectionEnd(size_t header) const {
    // Comments, blank lines and damaged headers such as "[broken" belong to the section; only a
    // line that parses as a header, or the end of the file, closes it.
    size_t i = header + 1;
    while (i < lines_.size() && !SectionNameOf(lines_[i].text)) ++i;
    return i;
  }

  std::optional<size_t> FindKey(size_t header, std::string_view key) const {
    for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
      auto entry = KeyValueOf(lines_[i].text);
      if (entry && EqualsIgnoringCase(entry->key, key)) return i;
    }
    return std::nullopt;
  }

  std::optional<std::string> Value(std::string_view section, std::string_view key) const {
    auto header = FindSection(section);
    if (!header) return std::nullopt;
    auto at = FindKey(*header, key);
    if (!at) return std::nullopt;
    return std::string(StripQuotes(KeyValueOf(lines_[*at].text)->value));
  }

  // Changes the first matching key in place, or adds the key to the section, or adds both at the
  // end of the file. Names and value must already be checked, since they are joined into lines as
  // they are.
  void Set(std::string_view section, std::string_view key, std::string_view value) {
    auto header = FindSection(section);
    if (!header) {
      // Without this a file ending in "x=y" would get the new header glued on, as "x=y[three]".
      EndLastLine();
      lines_.push_back({"[" + std::string(section) + "]", "\n"});
      lines_.push_back({std::string(key) + "=" + std::string(value), "\n"});
      return;
    }
    if (auto at = FindKey(*header, key)) {
      KeyValue existing = *KeyValueOf(lines_[*at].text);
      if (StripQuotes(existing.value) == value) return;  // reads back the same: keep the line's bytes
      // existing.key is a view into the line that is about to be overwritten, so it is copied
      // first. The key keeps the file's spelling, not the caller's.
      std::string existing_key(existing.key);
      lines_[*at] = {existing_key + "=" + std::string(value), "\n"};
      return;
    }
    // The new key goes after the section's last line that is not blank, so blank lines before the
    // next header stay there. With the header at 0, a key at 1 and a blank line at 2, it is
    // inserted at 2 and the blank line moves to 3. An empty section gets it right after the
    // header.
    size_t insert_after = *header;
    for (size_t i = *header + 1, end = SectionEnd(*header); i < end; ++i)
      if (!Trim(lines_[i].text).empty()) insert_after = i;
    if (lines_[insert_after].terminator.empty()) lines_[insert_after].terminator = "\n";
    lines_.insert(lines_.begin() + static_cast<long>(insert_after) + 1,
                  Line{std::string(key) + "=" + std::string(value), "\n"});
  }

  void RemoveKey(std::string_view section, std::string_view key) {
    auto header = FindSection(section);
    if (!header) return;
    // Only the first match goes; a duplicate further down the section then becomes the one that
    // reads find.
    if (auto at = FindKey(*header, key)) lines_.erase(lines_.begin() + static_cast<long>(*at));
  }

  void RemoveSection(std::string_view section) {
    auto header = FindSection(section);
    if (!header) return;
    // The range runs from the header up to the next one, so comments and blank lines in between go
    // too.
    lines_.erase(lines_.begin() + static_cast<long>(*header),
                 lines_.begin() + static_cast<long>(SectionEnd(*header)));
  }

  std::vector<std::string> SectionNames() const {
    std::vector<std::string> names;
    for (const Line& line : lines_)
      if (auto name = SectionNameOf(line.text)) names.emplace_back(*name);
    return names;
  }

  bool Save(const IniPath& file) const {
    std::string bytes;
    for (const Line& line : lines_) bytes += line.text + line.terminator;
    if (!writable()) return false;
    // Only a file that was read can be left alone as unchanged; a missing one goes on to be
    // created.
    if (exists() && bytes == original_) return true;
    return ReplaceFileAtomically(file, bytes);
  }

 private:
  void EndLastLine() {
    if (!lines_.empty() && lines_.back().terminator.empty()) lines_.back().terminator = "\n";
  }

  RegularFileStatus status_ = RegularFileStatus::kMissing;
  std::string original_;
  std::vector<Line> lines_;
};

IniFileReader::IniFileReader(const IniPath& file)
    : document_(std::make_unique<IniDocument>(IniDocument::Load(file))) {}

// Defined here, where IniDocument is complete: the header only declares it, and unique_ptr needs
// the full type to delete it.
IniFileReader::~IniFileReader() = default;

std::string IniFileReader::GetString(std::string_view section, std::string_view key,
                                     std::string_view fallback, size_t capacity) const {
  // Besides returning nothing for no room, this keeps capacity - 1 below from wrapping round to
  // the largest size_t.
  if (capacity == 0) return {};
  auto value = document_->Value(section, key);
  return std::string(CutUtf8(value ? std::string_view(*value) : fallback, capacity - 1));
}

int IniFileReader::GetInt(std::string_view section, std::string_view key, int fallback) const {
  auto value = document_->Value(section, key);
  // An empty value counts as missing, as the Windows reading has it.
  return value && !value->empty() ? ParseIntLikeAtoi(*value) : fallback;
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view fallback, size_t capacity, const IniPath& file) {
  if (capacity == 0) return {};
  return IniFileReader(file).GetString(section, key, fallback, capacity);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int fallback,
                         const IniPath& file) {
  return IniFileReader(file).GetInt(section, key, fallback);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const IniPath& file) {
  if (!IsWritableName(section) || !IsWritableName(key) || !IsSingleLine(value)) return false;
  auto document = IniDocument::Load(file);
  document.Set(section, key, value);
  return document.Save(file);
}

bool DeletePrivateProfileKey(std::string_view section, std::string_view key, const IniPath& file) {
  auto document = IniDocument::Load(file);
  // A missing file counts as success and is not created; one that is there but was not read gives
  // false.
  if (!document.exists()) return document.writable();
  document.RemoveKey(section, key);
  return document.Save(file);
}

bool DeletePrivateProfileSection(std::string_view section, const IniPath& file) {
  auto document = IniDocument::Load(file);
  if (!document.exists()) return document.writable();
  document.RemoveSection(section);
  return document.Save(file);
}

std::vector<std::string> GetPrivateProfileSectionNames(const IniPath& file) {
  return IniDocument::Load(file).SectionNames();
}

std::string IniSection::Value(std::string_view key) const {
  for (const auto& [name, value] : keys)
    if (EqualsIgnoringCase(name, key)) return value;
  return {};
}

std::vector<IniSection> ReadPrivateProfileSections(const IniPath& file, const IniReadLimits& limits,
                                                   RegularFileStatus* status) {
  std::vector<IniSection> sections;
  std::string bytes;
  const RegularFileStatus read = ReadRegularFile(file, limits.file_bytes, &bytes);
  if (status) *status = read;
  if (read != RegularFileStatus::kRead) return sections;
  std::string_view rest = bytes;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    // Without a "\n" end is npos, so substr takes all that is left and rest becomes empty, which
    // ends the loop.
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (auto name = SectionNameOf(line)) {
      sections.push_back({std::string(*name), {}});
    } else if (auto entry = KeyValueOf(line); entry && !sections.empty()) {
      // A key line before the first header has no section to go to and is dropped. Quotes come off
      // before the cut, so they do not use up value_bytes.
      sections.back().keys.emplace_back(std::string(entry->key),
                                        std::string(CutUtf8(StripQuotes(entry->value), limits.value_bytes)));
    }
  }
  return sections;
}

bool WritePrivateProfileSections(const std::vector<IniSection>& sections, const IniPath& file) {
  std::string bytes;
  for (const IniSection& section : sections) {
    // All text is built and checked in memory first, so a bad name in the last section still
    // leaves the file untouched.
    if (!IsWritableName(section.name)) return false;
    bytes += "[" + section.name + "]\n";
    for (const auto& [key, value] : section.keys) {
      if (!IsWritableName(key) || !IsSingleLine(value)) return false;
      // Quotes are added just when reading would alter the bare value. 'x' is written as "'x'" and
      // loses only the outer pair when read; a "b" c is written bare, as its quotes are not at
      // both ends.
      const bool quote = Trim(value) != value || StripQuotes(value) != value;
      bytes += key + "=" + (quote ? "\"" + value + "\"" : value) + "\n";
    }
  }
  return ReplaceFileAtomically(file, bytes);
}

}  // namespace platform
