/*
 * Works out the programs' folders from environment variables, with fallbacks below the home or
 * temporary folder. The lookups are made afresh on each call, apart from the private temporary
 * folder, which is kept in a static variable. Folders meant to be private are accepted only after
 * a check of kind, owner and mode, whether they were found, just made or remembered from an
 * earlier run. An empty path is the sign of failure, so callers have to test for it.
 */
#include "platform/folders.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/atomic_file.h"
#include "platform/debug_trace.h"

namespace platform {
namespace {

// Unset and empty variables both give an empty path. That is not absolute, so a single
// is_absolute() test in the callers rules out unset, empty and relative values.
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
    // The size test keeps the opening quote from passing as the closing one when the line ends
    // right after it.
    if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    // Joined as text: "$HOME/Docs" leaves "/Docs", and the path operator would drop the home
    // folder before such an absolute part.
    if (value.rfind("$HOME", 0) == 0) return HomeFolder().string() + value.substr(5);
    if (!value.empty() && value.front() == '/') return value;
  }
  return {};
}

// lstat does not follow a link, so a link to a folder is refused even if its target would pass.
// The mask 077 refuses a folder with any permission for group or others.
bool IsPrivateFolderOfOurs(const std::filesystem::path& folder) {
  struct stat info {};
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & 077) == 0;
}

std::filesystem::path TemporaryBase() {
  auto base = FromEnvironment("TMPDIR");
  return base.is_absolute() ? base : std::filesystem::path("/tmp");
}

// A runtime folder of our own when the usual name in the temporary folder
// was taken by someone else: made with mkdtemp and remembered in the user's
// state folder, which nobody else can write, so every process of the user
// finds the same one. The memo file's lock keeps two first starts from
// making two folders.
std::filesystem::path RememberedRuntimeFolder() {
  std::filesystem::path memo_folder = StateFolder() / "Kestrin";
  std::error_code error;
  std::filesystem::create_directories(memo_folder, error);
  std::filesystem::path memo = memo_folder / "runtime-folder";
  int lock_fd = open((memo.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0) return {};
  // Held from reading the memo until it is rewritten, so a second process waits and then finds the
  // first one's folder. Closing the descriptor releases it.
  flock(lock_fd, LOCK_EX);
  std::string remembered_text;
  std::ifstream memo_file(memo);
  std::getline(memo_file, remembered_text);
  std::filesystem::path remembered = remembered_text;
  // The memo can outlive the folder it names, so the folder is checked again on each use.
  if (remembered.empty() || !IsPrivateFolderOfOurs(remembered)) {
    std::string pattern = TemporaryBase() / ("Kestrin-runtime-" + std::to_string(getuid()) + "-XXXXXX");
    // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
    remembered = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
    // A folder that could not be noted down would not be found by other processes, so it is not
    // handed out.
    if (!remembered.empty() && !ReplaceFileAtomically(memo, remembered.string())) remembered.clear();
  }
  close(lock_fd);
  return remembered;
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
  // Guards both the check and the making, so that two threads asking at once get the same folder.
  std::lock_guard guard(lock);
  // If the folder has been removed or opened to others since the last call, a new one takes its
  // place.
  if (folder.empty() || !IsPrivateFolderOfOurs(folder)) {
    std::string pattern = TemporaryBase() / "Kestrin-XXXXXX";
    folder = mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
  }
  return folder;
}

std::filesystem::path RuntimeFolder() {
  if (auto runtime = FromEnvironment("XDG_RUNTIME_DIR"); runtime.is_absolute() && IsPrivateFolderOfOurs(runtime))
    return runtime;
  std::filesystem::path own = TemporaryBase() / ("Kestrin-runtime-" + std::to_string(getuid()));
  // The result is not looked at, because the folder normally exists from an earlier call; the
  // check below decides in either case.
  mkdir(own.c_str(), 0700);
  if (IsPrivateFolderOfOurs(own)) return own;
  std::filesystem::path remembered = RememberedRuntimeFolder();
  if (remembered.empty()) DebugTrace("No private runtime folder can be had: %s is taken", own.c_str());
  return remembered;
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
