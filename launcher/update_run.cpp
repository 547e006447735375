/*
 * Brings a program folder up to date from a list on the update server. The list is downloaded into
 * a staging folder and compared by MD5 with the installed files; what differs is downloaded beside
 * it, checked, and renamed into place. UpdateThreadProc fixes the order: check, download, end the
 * running programs, move the files, start programs. The UpdateRun methods share the staged list,
 * the changed entries and the count of changes, and an install goes ahead only when as many files
 * are staged as were found changed.
 */
#include "launcher/update_run.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <thread>

#include "launcher/launcher_processes.h"
#include "launcher/timed_request.h"
#include "launcher/url_download.h"
#include "platform/ini_file.h"
#include "platform/processes.h"
#include "platform/text.h"
#include "tools/common/md5.h"

namespace launcher {

namespace {

constexpr int kListAttempts = 5;
// With a pause after each failed attempt, a file that cannot be renamed costs 11 * 50 = 550 ms
// before it is given up.
constexpr int kReplaceAttempts = 11;
constexpr auto kReplacePause = std::chrono::milliseconds(50);

// Field sizes of an entry, without the terminator.
constexpr size_t kNameSize = 49;
constexpr size_t kVersionSize = 19;
constexpr size_t kPathSize = 259;
constexpr size_t kMd5Size = 32;
constexpr size_t kTypeSize = 14;

bool IsControlCharacter(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// A file or folder name as it may be written in a list: no separator, no
// line break or other control character (a name must read the same in a
// listing, a log or a command line as in the list).
bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string_view::npos &&
         std::none_of(name.begin(), name.end(), IsControlCharacter);
}

// "\" or "\a\b\": every part between the backslashes a plain name.
bool IsSafeFolder(std::string_view dir) {
  // The last character is known to be a backslash after this test, so the find in the loop cannot
  // fail. For "\a\b\" the loop checks "a" at 1 and "b" at 3, then stops at 5; a lone "\" skips the
  // loop, and "\\" is refused for its empty part.
  if (dir.empty() || dir.front() != '\\' || dir.back() != '\\') return false;
  for (size_t start = 1; start < dir.size();) {
    size_t end = dir.find('\\', start);
    if (!IsPlainName(dir.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

// A path on the update server: anything else after "http://host" would
// change which server is asked.
bool IsServerPath(std::string_view path) {
  return !path.empty() && path.front() == '/' &&
         std::none_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

// Milliseconds of the monotonic clock cut to 32 bits and read as signed: a count of 2147483648
// comes out as -2147483648. It serves to vary a URL, not to measure time.
int32_t TickCount() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  uint32_t ticks = static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
  return static_cast<int32_t>(ticks);
}

// Regular files only: a link in the staging folder is never read or moved.
std::vector<std::filesystem::path> StagedFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // The paths are collected before any is returned, so callers may delete or rename files while
  // they loop over the result. A folder that cannot be opened gives an empty list.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.symlink_status(error).type() == std::filesystem::file_type::regular) files.push_back(entry.path());
  }
  return files;
}

// Bytes of the regular files directly in folder.
int64_t FolderBytes(const std::filesystem::path& folder) {
  int64_t bytes = 0;
  for (const std::filesystem::path& file : StagedFiles(folder)) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (!error) bytes += static_cast<int64_t>(size);
  }
  return bytes;
}

// Ignores the case of the hex digits. An empty digest, which is what a file that could not be read
// gives, matches nothing, not even an empty listed value.
bool SameDigest(std::string_view digest, std::string_view listed) {
  return !digest.empty() && digest.size() == listed.size() &&
         std::equal(digest.begin(), digest.end(), listed.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// The digest of a staged file; empty for anything but a regular file.
std::string StagedMd5(const std::filesystem::path& file) {
  std::error_code error;
  if (std::filesystem::symlink_status(file, error).type() != std::filesystem::file_type::regular) return {};
  return FileMd5(file);
}

// Marks the context's run as installing for as long as it lives.
class InstallingScope {
 public:
  explicit InstallingScope(std::atomic<bool>* flag) : flag_(flag) {
    // The flag is optional; with a null pointer the scope does nothing.
    if (flag_) flag_->store(true);
  }
  ~InstallingScope() {
    if (flag_) flag_->store(false);
  }
  InstallingScope(const InstallingScope&) = delete;
  InstallingScope& operator=(const InstallingScope&) = delete;

 private:
  std::atomic<bool>* flag_;
};

// Downloaded files arrive without execute permission: a replaced file keeps
// the permission of the one it replaces, a new one is made executable when
// it is a program (an ELF image or a script).
void GivePermissions(const std::filesystem::path& staged, const std::filesystem::path& target) {
  struct stat old_file;
  mode_t mode = 0644;
  if (::stat(target.c_str(), &old_file) == 0) {
    mode = old_file.st_mode & 07777;
  } else {
    // Zero filled, so a file shorter than four bytes compares as different instead of leaving
    // unset bytes to be read.
    char head[4] = {};
    std::ifstream(staged, std::ios::binary).read(head, sizeof(head));
    // The literal is split because "\x7fE" would take the E as a further hex digit.
    if (std::string_view(head, 4) == "\x7f" "ELF" || std::string_view(head, 2) == "#!") mode = 0755;
  }
  ::chmod(staged.c_str(), mode);
}

// An install once begun is finished: a stop is not taken here.
bool ReplaceFileWithRetry(const std::filesystem::path& target, const std::filesystem::path& staged) {
  // Done before the rename, so that the file already has its final mode when it appears under the
  // target name.
  GivePermissions(staged, target);
  for (int attempt = 1; attempt <= kReplaceAttempts; ++attempt) {
    std::error_code error;
    // The rename replaces an existing target in one step; a reader sees the old file or the new
    // one, not a part of either.
    std::filesystem::rename(staged, target, error);
    if (!error) return true;
    std::this_thread::sleep_for(kReplacePause);
  }
  return false;
}

// The probe only needs to know that an answer comes: a home page that never
// ends, drips, or sends us to another host must not hold up the update.
constexpr FetchLimits kProbeLimits{64 * 1024, 5000};

LauncherProxySettings ProbeConnectivity(const UpdateContext& context) {
  LauncherProxySettings settings;
  settings.probed = true;
  // Three steps, and the first that settles the matter ends the probe: a plain fetch leaves the
  // defaults, a fetch with the last argument true sets enable to 1, and only when both fail is
  // proxy.ini read. Without that file the defaults stay.
  const std::string& probe = context.settings->home_page;
  if (FetchUrlToStringWithin(probe, kProbeLimits, false)) return settings;
  if (FetchUrlToStringWithin(probe, kProbeLimits, true)) {
    settings.enable = 1;
    return settings;
  }
  std::filesystem::path file = context.program_folder / "proxy.ini";
  if (std::filesystem::exists(file)) {
    settings.enable = platform::GetPrivateProfileInt("proxy", "enable", 0, file);
    settings.user = platform::GetPrivateProfileString("proxy", "user", "", 260, file);
  }
  return settings;
}

}  // namespace

// Returns false for an entry that must not be used. Missing tags need no check of their own: they
// leave an empty string, and an empty name, folder or download path is refused by the tests at the
// end.
bool ReadUpdateEntry(const UpdateListFile& list, UpdateEntry* entry) {
  *entry = UpdateEntry();
  std::string filesize;
  list.GetValue("<name>", &entry->name);
  list.GetValue("<version>", &entry->version);
  list.GetValue("<downloadUrl>", &entry->download_url);
  list.GetValue("<filesize>", &filesize);
  list.GetValue("<dir>", &entry->dir);
  list.GetValue("<fileMd5>", &entry->file_md5);
  list.GetValue("<type>", &entry->type);
  entry->filesize = platform::ParseIntLikeAtoi(filesize);
  // An overlong version or type is shortened, while an overlong name or digest makes the entry
  // invalid: a shortened name would stand for a different file.
  entry->version = entry->version.substr(0, kVersionSize);
  entry->type = entry->type.substr(0, kTypeSize);
  return entry->name.size() <= kNameSize && entry->download_url.size() <= kPathSize &&
         entry->dir.size() <= kPathSize && entry->file_md5.size() <= kMd5Size && IsPlainName(entry->name) &&
         IsSafeFolder(entry->dir) && IsServerPath(entry->download_url);
}

// Joins by plain concatenation, so dir must begin and end with a backslash, as IsSafeFolder
// demands. Folder "/opt/app", dir "\data\maps\" and name "a.bin" give "/opt/app/data/maps/a.bin".
std::filesystem::path InstalledPath(const std::filesystem::path& program_folder, const UpdateEntry& entry) {
  std::string dir = entry.dir;
  std::replace(dir.begin(), dir.end(), '\\', '/');
  return std::filesystem::path(program_folder.string() + dir + entry.name);
}

std::string FileMd5(const std::filesystem::path& file) {
  char digest[tools::kMd5TextSize] = {};
  return tools::Md5File(file.c_str(), digest) ? std::string(digest) : std::string();
}

// True means that the file needs an update: it is absent, cannot be read, or has another digest
// than the listed one.
bool CompareFileMd5(const std::filesystem::path& program_folder, const UpdateEntry& entry) {
  std::filesystem::path installed = InstalledPath(program_folder, entry);
  std::error_code error;
  if (!std::filesystem::exists(installed, error)) return true;
  return !SameDigest(FileMd5(installed), entry.file_md5);
}

// Also true when path does not lie below folder, so callers have one test for both. The folder
// itself is not examined, just the parts after it, including the last. Parts that do not exist yet
// are no links, so the path of a new file passes.
bool PassesThroughLink(const std::filesystem::path& folder, const std::filesystem::path& path) {
  std::filesystem::path relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
  if (relative.empty() || *relative.begin() == "..") return true;
  std::filesystem::path walked = folder;
  for (const std::filesystem::path& part : relative) {
    walked /= part;
    std::error_code error;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(walked, error))) return true;
  }
  return false;
}

// The probe runs once per process, with the context of the first caller; later calls get the same
// record whatever context they pass. call_once makes threads that arrive meanwhile wait until the
// record is filled.
const LauncherProxySettings& GetLauncherProxySettings(const UpdateContext& context) {
  static LauncherProxySettings record;
  static std::once_flag probed;
  std::call_once(probed, [&] { record = ProbeConnectivity(context); });
  return record;
}

int DownloadListedFile(const UpdateContext& context, std::string_view path, const std::filesystem::path& local_file,
                       int64_t max_bytes) {
  // The result is not needed here; the call makes sure that the probe has run before the first
  // download.
  GetLauncherProxySettings(context);
  if (!IsServerPath(path)) return -1;
  // The tick count makes requests at different milliseconds differ in their URL: "/a/b.bin" at
  // tick 12345 is asked for as "/a/b.bin?v=12345".
  std::string url = "http://" + context.settings->update_host + std::string(path) + "?v=" +
                    std::to_string(TickCount());
  return DownloadUrlToFile(url, local_file, context.stop, max_bytes) ? 0 : -1;
}

void KillFolderExecutables(const std::filesystem::path& folder, std::string_view launcher_image_name) {
  std::error_code error;
  std::filesystem::recursive_directory_iterator walk(
      folder, std::filesystem::directory_options::skip_permission_denied, error);
  // An error on a single entry does not end the walk, since increment sets the error anew before
  // the condition is tested. An error of increment itself does.
  for (; !error && walk != std::filesystem::recursive_directory_iterator(); walk.increment(error)) {
    const auto& entry = *walk;
    if (!entry.is_regular_file(error)) continue;
    bool executable = (entry.status(error).permissions() & (std::filesystem::perms::owner_exec |
                                                             std::filesystem::perms::group_exec |
                                                             std::filesystem::perms::others_exec)) !=
                      std::filesystem::perms::none;
    // Compared by file name alone, so a file with the launcher's name is passed over in any
    // subfolder.
    std::string name = entry.path().filename().string();
    if (executable && name != launcher_image_name) TaskKill(name, folder);
  }
}

UpdateRun::UpdateRun(const UpdateContext& context)
    : context_(context), staging_folder_(context.program_folder / "update") {
  std::error_code ignored;
  // Goes first because create_directory makes one level only, and the staging folder lies inside
  // this one.
  std::filesystem::create_directory(context.program_folder, ignored);
  std::filesystem::create_directory(staging_folder_, ignored);
}

// Returns the number of changed entries, or -1 when no attempt brought the list. A list that
// cannot be opened counts as 0 changes. With keep_lists false only the number survives, which is
// why Download runs the check again with true.
int UpdateRun::Check(bool keep_lists) {
  bool downloaded = false;
  for (int attempt = 0; attempt < kListAttempts && !downloaded && !context_.stop.stop_requested(); ++attempt) {
    downloaded =
        DownloadListedFile(context_, context_.settings->update_list_path, DownloadedList(), kMostListBytes) == 0;
  }
  if (!downloaded) return -1;

  changed_.clear();
  if (list_.Open(DownloadedList())) {
    while (list_.Next()) {
      UpdateEntry entry;
      // Entries skipped here are not counted, so they do not stop CanInstall from reaching its
      // number.
      if (!ReadUpdateEntry(list_, &entry) ||
          PassesThroughLink(context_.program_folder, InstalledPath(context_.program_folder, entry))) {
        continue;
      }
      if (CompareFileMd5(context_.program_folder, entry)) {
        changed_.push_back(entry);
        // Kept apart from changed_, which Download empties before the install; RunOnceEntries
        // needs these afterwards.
        if (entry.type == "runonce") run_once_.push_back(entry);
      } else {
        std::error_code ignored;
        std::filesystem::remove(StagedPath(entry), ignored);
      }
    }
    list_.Close();
  }
  int count = static_cast<int>(changed_.size());
  if (!keep_lists) {
    changed_.clear();
    run_once_.clear();
  }
  return count;
}

int UpdateRun::Download() {
  int count = Check(true);
  if (count == -1) return -1;
  // Set before any file is fetched: a file dropped later leaves fewer staged files than this, and
  // CanInstall then refuses.
  changed_count_ = count;
  if (count == 0) return 0;
  ClearUnwantedStagedFiles();
  // Measured after the clearing, so that files about to go do not use up the allowance. With a
  // limit of 100 bytes and 30 staged, 70 remain; a download of 50 leaves 20 for the next one.
  room_ = context_.most_staged_bytes - FolderBytes(staging_folder_);
  for (const UpdateEntry& entry : changed_) {
    // Files left from an earlier run with the right digest are not fetched again.
    if (SameDigest(StagedMd5(StagedPath(entry)), entry.file_md5)) continue;
    if (StageListedFile(entry) != 0) {
      changed_.clear();
      return -1;
    }
  }
  CleanStaging();
  changed_.clear();
  return 0;
}

// Returns -1 when the room is used up or the download fails, which ends Download. A wrong digest
// returns 0 instead: the file and its block are dropped and the remaining entries are still
// fetched.
int UpdateRun::StageListedFile(const UpdateEntry& entry) {
  if (room_ <= 0) return -1;
  const std::filesystem::path staged = StagedPath(entry);
  if (DownloadListedFile(context_, entry.download_url, staged, std::min(kMostFileBytes, room_)) != 0)
    return -1;
  std::error_code error;
  const auto size = std::filesystem::file_size(staged, error);
  // Charged before the digest is checked, so a rejected file uses up room as well. If the size
  // cannot be read, the room falls to 0 and no further file is fetched.
  room_ -= error ? room_ : static_cast<int64_t>(size);
  if (!SameDigest(StagedMd5(staged), entry.file_md5)) {
    std::filesystem::remove(staged, error);
    RemoveListedBlock(entry.name);
  }
  return 0;
}

void UpdateRun::ClearUnwantedStagedFiles() {
  for (const std::filesystem::path& file : StagedFiles(staging_folder_)) {
    const std::string name = file.filename().string();
    // The list was downloaded just before into this folder and is still needed for the install.
    if (name == kUpdateListName) continue;
    auto entry = std::find_if(changed_.begin(), changed_.end(),
                              [&](const UpdateEntry& changed) { return changed.name == name; });
    std::error_code ignored;
    if (entry == changed_.end() || !SameDigest(StagedMd5(file), entry->file_md5)) {
      std::filesystem::remove(file, ignored);
    }
  }
}

void UpdateRun::ClearPartialDownloads() {
  for (const std::filesystem::path& file : StagedFiles(staging_folder_)) {
    std::error_code ignored;
    if (IsPartialDownload(file)) std::filesystem::remove(file, ignored);
  }
}

void UpdateRun::RemoveListedBlock(std::string_view name) {
  // Takes the lock of list_, so it must be called while no other walk over the list is open; Check
  // closes its own before Download gets here.
  if (!list_.Open(DownloadedList())) return;
  std::string listed;
  while (list_.Next()) {
    if (list_.GetValue("<name>", &listed) && listed == name) {
      list_.RemoveCurrentBlock();
      // Ends at the first match: a further block of the same name stays in the list.
      break;
    }
  }
  list_.Close();
}

// A second look at the whole folder once the downloads are done. Files that no changed entry names
// are deleted; a file with a wrong digest loses its block in the list too, so that the list does
// not name a file that was dropped.
void UpdateRun::CleanStaging() {
  for (const std::filesystem::path& file : StagedFiles(staging_folder_)) {
    std::string name = file.filename().string();
    std::string digest = StagedMd5(file);
    auto entry = std::find_if(changed_.begin(), changed_.end(),
                              [&](const UpdateEntry& changed) { return changed.name == name; });
    std::error_code ignored;
    if (entry == changed_.end()) {
      if (name != kUpdateListName) std::filesystem::remove(file, ignored);
    } else if (!SameDigest(digest, entry->file_md5)) {
      std::filesystem::remove(file, ignored);
      RemoveListedBlock(name);
    }
  }
}

int UpdateRun::CountStagedFiles() const {
  std::vector<std::filesystem::path> files = StagedFiles(staging_folder_);
  return static_cast<int>(std::count_if(files.begin(), files.end(), [](const std::filesystem::path& file) {
    return file.filename() != kUpdateListName;
  }));
}

// Compares numbers, not names: with 3 changes, 2 staged files mean that one was dropped and
// nothing is installed. It relies on CleanStaging having removed files that belong to no changed
// entry.
bool UpdateRun::CanInstall() const { return changed_count_ > 0 && CountStagedFiles() == changed_count_; }

bool UpdateRun::Install() { return CanInstall() && MoveStagedFiles(); }

bool UpdateRun::MoveStagedFiles() {
  // Read in full before the first move, because the list is itself one of the staged files and
  // leaves the folder in the loop below.
  std::vector<std::pair<std::string, std::string>> listed;  // name, dir
  if (list_.Open(DownloadedList())) {
    std::string name, dir;
    while (list_.Next()) {
      list_.GetValue("<name>", &name);
      list_.GetValue("<dir>", &dir);
      listed.emplace_back(name, dir);
    }
    list_.Close();
  }
  for (const std::filesystem::path& staged : StagedFiles(staging_folder_)) {
    std::string name = staged.filename().string();
    auto found = std::find_if(listed.begin(), listed.end(), [&](const auto& entry) { return entry.first == name; });
    std::error_code error;
    UpdateEntry target;
    target.name = name;
    if (found != listed.end() && IsSafeFolder(found->second)) {
      target.dir = found->second;
    } else if (found == listed.end() && name == kUpdateListName) {
      target.dir = "\\";  // the list itself becomes the installed list
    } else {
      // Reached by a file the list does not name and by one whose listed folder is refused;
      // neither has a place to go.
      std::filesystem::remove(staged, error);
      continue;
    }
    std::filesystem::path target_path = InstalledPath(context_.program_folder, target);
    if (PassesThroughLink(context_.program_folder, target_path)) {
      std::filesystem::remove(staged, error);
      continue;
    }
    std::filesystem::create_directories(target_path.parent_path(), error);
    // The path is walked again now that its folders exist. Returning here leaves files moved
    // earlier in place, and the client is not started.
    if (error || PassesThroughLink(context_.program_folder, target_path)) return false;
    // Only a successful rename is recorded, and RunOnceEntries depends on that.
    if (ReplaceFileWithRetry(target_path, staged)) moved_.push_back(target_path);
  }
  return true;
}

void UpdateRun::RunOnceEntries() {
  for (const UpdateEntry& entry : run_once_) {
    std::filesystem::path installed = InstalledPath(context_.program_folder, entry);
    // Both paths come from InstalledPath, so they can be compared directly. An entry whose file
    // was not moved in this run is not started.
    if (std::find(moved_.begin(), moved_.end(), installed) != moved_.end()) platform::StartProgram(installed);
  }
  run_once_.clear();
}

void UpdateThreadProc(const UpdateContext& context) {
  UpdateRun run(context);
  // Comes before the first deletion in the staging folder: through a link, the files removed would
  // be those of another folder.
  if (PassesThroughLink(context.program_folder, run.staging_folder())) return;
  run.ClearPartialDownloads();
  // Both -1 and 0 end the run: no list, or nothing to change.
  if (run.Check(false) <= 0 || context.stop.stop_requested()) return;
  if (run.Download() == -1 || context.stop.stop_requested()) return;
  // The client's programs are ended only for an install that can go ahead.
  if (!run.CanInstall()) return;
  // Lives to the end of the function, so the flag stays set through the moves and the program
  // starts, and is cleared on each way out. From here on the stop request is no longer asked.
  InstallingScope installing(context.installing);
  // Must precede the moves, and follows CanInstall so that an incomplete download does not end
  // running programs.
  KillFolderExecutables(context.program_folder, context.launcher_image_name);
  if (run.MoveStagedFiles()) {
    run.RunOnceEntries();
    StartFromLauncherFolder(context.program_folder, kClientImageName);
  }
}

}  // namespace launcher
