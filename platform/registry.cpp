/*
 * Maps registry calls onto an INI file: root and key become a section name, and the value name
 * becomes an entry in it. A key must be created before values can be written to it. Writers share
 * one lock, which covers both the check for the key and the write after it; readers take no lock.
 */
#include "platform/registry.h"

#include <mutex>
#include <system_error>

#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/text.h"

namespace platform {
namespace {

constexpr char kDefaultValue[] = "@";
constexpr size_t kValueCapacity = 1 << 16;

// Not recursive: a function that holds it must not call another that takes it. RegistryKeyExists
// takes none, so writers may call it.
std::mutex& WriteLock() {
  static std::mutex lock;
  return lock;
}

// An empty key gives the bare root name, such as "HKEY_CURRENT_USER".
std::string SectionOf(RegistryRoot root, std::string_view key) {
  std::string section = root == RegistryRoot::kLocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
  if (!key.empty()) section += "\\" + std::string(key);
  return section;
}

}  // namespace

std::filesystem::path RegistryFile() { return SettingsFolder() / "registry.ini"; }

bool RegistryKeyExists(RegistryRoot root, std::string_view key) {
  const std::string section = SectionOf(root, key);
  for (const std::string& name : GetPrivateProfileSectionNames(RegistryFile())) {
    if (EqualsIgnoringCase(name, section)) return true;
  }
  return false;
}

bool CreateRegistryKey(RegistryRoot root, std::string_view key) {
  std::lock_guard<std::mutex> guard(WriteLock());
  if (RegistryKeyExists(root, key)) return true;
  std::error_code ignored;
  std::filesystem::create_directories(RegistryFile().parent_path(), ignored);
  // The empty "@" entry brings the section into being, which is what RegistryKeyExists looks for.
  return WritePrivateProfileString(SectionOf(root, key), kDefaultValue, "", RegistryFile());
}

std::optional<std::string> ReadRegistryValue(RegistryRoot root, std::string_view key, std::string_view name) {
  // A value can hold anything, so "missing" is told apart by two fallbacks.
  const std::string section = SectionOf(root, key);
  // A missing value returns both fallbacks in turn and so ends as nullopt. A stored "\x01" equals
  // the first fallback, but the second call returns "\x01" again, not "\x02", and it is handed
  // back as a real value.
  std::string first = GetPrivateProfileString(section, name, "\x01", kValueCapacity, RegistryFile());
  if (first != "\x01") return first;
  std::string second = GetPrivateProfileString(section, name, "\x02", kValueCapacity, RegistryFile());
  if (second != "\x02") return second;
  return std::nullopt;
}

bool WriteRegistryValue(RegistryRoot root, std::string_view key, std::string_view name, std::string_view text) {
  std::lock_guard<std::mutex> guard(WriteLock());
  if (name.empty() || !RegistryKeyExists(root, key)) return false;
  return WritePrivateProfileString(SectionOf(root, key), name, text, RegistryFile());
}

bool WriteRegistryDword(RegistryRoot root, std::string_view key, std::string_view name, uint32_t value) {
  // Leaves locking and the key check to WriteRegistryValue; taking the lock here too would
  // deadlock.
  return WriteRegistryValue(root, key, name, std::to_string(value));
}

}  // namespace platform
