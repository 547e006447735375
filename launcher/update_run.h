#pragma once
// One update run of the launcher: download the update list, compare the MD5
// digest of every listed file with the installed file, download each changed
// file into the staging folder, keep only staged files whose digest matches
// the list, end the programs of the program folder, move the staged files
// into place, run the files marked "runonce" and start the client again.
//
// A staged file is installed or run only after its digest was checked, and
// only entries whose name and folder stay inside the program folder are
// used at all. A download whose digest is wrong is deleted at once; the
// staging folder never holds more than most_staged_bytes, which is also all
// one run may download into it; a run begins by clearing the unfinished
// downloads a killed run left.
//
// Threads: a run lives on its own update thread (UpdateThreadProc) and is
// that thread's alone. The watchdog asks a run to stop through the stop
// token; the run then ends at its next step and a running download at once.
// Whatever a stopped run left is picked up by the next run.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/launcher_settings.h"
#include "launcher/update_list_file.h"

namespace launcher {

inline constexpr char kUpdateListName[] = "UpdateXml.xml";
inline constexpr char kClientImageName[] = "Gantrix";

// The update list is small; a larger answer is not an update list.
inline constexpr int64_t kMostListBytes = 1 << 20;
// A listed file may be at most this large. Its listed size is kept but never
// compared: the digest decides whether the download is the listed file.
inline constexpr int64_t kMostFileBytes = int64_t{1} << 30;
// What the staging folder may hold, the list included, and so all that one
// run may download into it.
inline constexpr int64_t kMostStagedBytes = int64_t{2} << 30;

struct UpdateContext {
  std::filesystem::path program_folder;
  std::string launcher_image_name = "Wakestone";  // never ended by an update
  const LauncherSettings* settings = nullptr;
  std::stop_token stop;
  // Set while the run ends the programs and moves files into place; a stop
  // is not taken then, and the watchdog leaves the client alone.
  std::atomic<bool>* installing = nullptr;
  int64_t most_staged_bytes = kMostStagedBytes;
};

struct UpdateEntry {
  std::string name;
  std::string version;
  std::string download_url;
  int32_t filesize = 0;
  std::string dir;  // "\" or "\sub\"
  std::string file_md5;
  std::string type;
};

// Reads the seven tags of the list's current block. False when a value does
// not fit its field or the entry would reach outside the program folder (a
// name with a separator, a folder with "..", an address that is not a path
// on the update server).
bool ReadUpdateEntry(const UpdateListFile& list, UpdateEntry* entry);

// Program folder + dir + name, the dir's backslashes read as separators.
std::filesystem::path InstalledPath(const std::filesystem::path& program_folder, const UpdateEntry& entry);

// True when the installed file is missing or its digest is not fileMd5
// (compared without regard to case).
bool CompareFileMd5(const std::filesystem::path& program_folder, const UpdateEntry& entry);

// True when a folder or file of path below folder is a symbolic link, or
// path does not lie below folder: nothing is installed through such a path.
bool PassesThroughLink(const std::filesystem::path& folder, const std::filesystem::path& path);

// The digest text of a file, empty when it cannot be read.
std::string FileMd5(const std::filesystem::path& file);

// Fetches "http://" + update host + path + "?v=<ticks>" into local_file,
// refusing a body larger than max_bytes. 0 or -1.
int DownloadListedFile(const UpdateContext& context, std::string_view path, const std::filesystem::path& local_file,
                       int64_t max_bytes);

// Ends every running program of the folder (and its subfolders) except the
// launcher itself, by name, only where its executable lies in the folder.
void KillFolderExecutables(const std::filesystem::path& folder, std::string_view launcher_image_name);

// The proxy's password in "proxy.ini" is never read: downloads use the
// environment's proxy settings, and a password kept in memory could only leak.
struct LauncherProxySettings {
  bool probed = false;
  int enable = 0;
  std::string user;
};

// Probes once per process whether the home page can be fetched directly or
// through the system proxy; when neither works, "proxy.ini" decides. Each
// fetch of the probe takes at most 64 KiB of the page within 5 s and follows
// no redirect off the page's host.
const LauncherProxySettings& GetLauncherProxySettings(const UpdateContext& context);

class UpdateRun {
 public:
  explicit UpdateRun(const UpdateContext& context);

  // Downloads the list and counts the changed files; -1 when the list
  // cannot be had in five attempts.
  int Check(bool keep_lists);
  // Downloads every changed file whose staged copy is not right yet, within
  // the room of the staging folder; a download that does not match its
  // digest is deleted at once. 0, or -1 when a download fails or finds no
  // room.
  int Download();
  // Deletes what downloads that never finished left in the staging folder.
  void ClearPartialDownloads();
  // Deletes staged files that are not wanted or do not match their digest.
  void CleanStaging();
  // True when every changed file is staged, so an install can go ahead.
  bool CanInstall() const;
  // Moves the staged files into place when all changed files are staged.
  bool Install();
  bool MoveStagedFiles();
  // Runs the run-once files that were moved into place.
  void RunOnceEntries();

  const std::filesystem::path& staging_folder() const { return staging_folder_; }
  const std::vector<UpdateEntry>& changed() const { return changed_; }
  const std::vector<UpdateEntry>& run_once() const { return run_once_; }

 private:
  std::filesystem::path StagedPath(const UpdateEntry& entry) const { return staging_folder_ / entry.name; }
  std::filesystem::path DownloadedList() const { return staging_folder_ / kUpdateListName; }
  void RemoveListedBlock(std::string_view name);
  int CountStagedFiles() const;
  // Deletes staged files that no changed entry will use, so they take no room.
  void ClearUnwantedStagedFiles();
  int StageListedFile(const UpdateEntry& entry);

  const UpdateContext& context_;
  std::filesystem::path staging_folder_;
  UpdateListFile list_;
  int changed_count_ = 0;
  int64_t room_ = 0;  // bytes this run may still download into the staging folder
  std::vector<UpdateEntry> changed_;
  std::vector<UpdateEntry> run_once_;
  std::vector<std::filesystem::path> moved_;
};

// The whole run: check, download, and only when every changed file is
// staged: end the programs, install, run-once files and the client.
void UpdateThreadProc(const UpdateContext& context);

}  // namespace launcher
