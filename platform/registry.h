#pragma once
// The registry as the programs use it, kept in a file: "registry.ini" in the
// settings folder, one section per key named with its root
// ("HKEY_CURRENT_USER\Software\..."), one entry per value. Key and value
// names compare without regard to case, as the registry's do. The key's own
// (default) value is the entry "@", which is also what marks a key that has
// no other value. Values are kept as text; a DWORD as its decimal number.
//
// Any thread; writes are serialised inside.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class RegistryRoot { kLocalMachine, kCurrentUser };

std::filesystem::path RegistryFile();

bool RegistryKeyExists(RegistryRoot root, std::string_view key);
// Makes the key (and the file and its folder) when missing.
bool CreateRegistryKey(RegistryRoot root, std::string_view key);

// The value's text; nothing when the key or the value is missing.
std::optional<std::string> ReadRegistryValue(RegistryRoot root, std::string_view key, std::string_view name);

// Sets a value of an existing key; false, and nothing written, when the key
// is missing or the name or text cannot be kept.
bool WriteRegistryValue(RegistryRoot root, std::string_view key, std::string_view name, std::string_view text);
bool WriteRegistryDword(RegistryRoot root, std::string_view key, std::string_view name, uint32_t value);

}  // namespace platform
