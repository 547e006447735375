#include "platform/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

namespace platform {
namespace {

std::filesystem::path FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return {};
  return value;
}

// One line of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Docs".
std::filesystem::path DocumentsFromUserDirs() {
  std::ifstream in(SettingsFolder() / "user-dirs.dirs");
  const std::string prefix = "XDG_DOCUMENTS_DIR=\"";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    if (value.rfind("$HOME", 0) == 0) return HomeFolder().string() + value.substr(5);
    if (!value.empty() && value.front() == '/') return value;
  }
  return {};
}

bool IsPrivateFolderOfOurs(const std::filesystem::path& folder) {
  struct stat info {};
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & 077) == 0;
}

}  // namespace

std::filesystem::path HomeFolder() {
  if (auto home = FromEnvironment("HOME"); !home.empty()) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

std::filesystem::path SettingsFolder() {
  if (auto config = FromEnvironment("XDG_CONFIG_HOME"); config.is_absolute()) return config;
  return HomeFolder() / ".config";
}

std::filesystem::path CommonAppDataFolder() { return SettingsFolder(); }

std::filesystem::path StateFolder() {
  if (auto state = FromEnvironment("XDG_STATE_HOME"); state.is_absolute()) return state;
  return HomeFolder() / ".local/state";
}

std::filesystem::path DocumentsFolder() {
  if (auto documents = FromEnvironment("XDG_DOCUMENTS_DIR"); documents.is_absolute()) return documents;
  if (auto documents = DocumentsFromUserDirs(); !documents.empty()) return documents;
  return HomeFolder() / "Documents";
}

std::filesystem::path PrivateTempFolder() {
  static std::mutex lock;
  static std::filesystem::path folder;
  std::lock_guard guard(lock);
  if (folder.empty() || !IsPrivateFolderOfOurs(folder)) {
    auto base = FromEnvironment("TMPDIR");
    std::string pattern = (base.is_absolute() ? base : std::filesystem::path("/tmp")) / "Kestrin-XXXXXX";
    folder = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
  }
  return folder;
}

std::filesystem::path RuntimeFolder() {
  if (auto runtime = FromEnvironment("XDG_RUNTIME_DIR"); runtime.is_absolute() && IsPrivateFolderOfOurs(runtime))
    return runtime;
  std::filesystem::path own = "/tmp/Kestrin-runtime-" + std::to_string(getuid());
  mkdir(own.c_str(), 0700);
  return IsPrivateFolderOfOurs(own) ? own : std::filesystem::path();
}

std::filesystem::path ProgramFile() {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : exe;
}

std::filesystem::path ProgramFolder() {
  auto exe = ProgramFile();
  std::error_code error;
  return exe.empty() ? std::filesystem::current_path(error) : exe.parent_path();
}

}  // namespace platform
