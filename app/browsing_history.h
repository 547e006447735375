#pragma once
// BrowsingHistory: the pages the user visited and the scripts the user
// opened, kept in "history.ini" in the history folder (the documents
// folder's "Kestrin/Ferrolux3.0", made when missing) beside the page
// thumbnails and the site icons.
//
// Two lists, pages and scripts, each ordered by Count, larger first
// (equal counts keep their order). The file is read once, at construction;
// every change and the destruction rewrite it whole, sorted, as one atomic
// replacement: sections "RESOURCE<n>" numbered from 0, scripts first, each
// with the keys Type, Url, Title, Count, ImagePath and FavIcon. A file that
// cannot be written keeps its previous content; the lists keep the change.
// A file that is there but cannot be read (larger than kMaxFileBytes, not a
// plain file) is never rewritten: the lists start empty and changes stay in
// memory, so that the user's history is not replaced by an empty one.
//
// What the file says is not trusted: a thumbnail is deleted only when it is
// a regular file directly inside the history folder, damaged sections are
// skipped, values are cut at kMaxValueBytes and lose any line break (a lone
// CR of a hand-edited file), so that every entry read can be written back.
//
// The first visit of a host whose icon file is missing starts a site-icon
// job (site_icon_download.h) that reports to the notify window.
//
// Owned by the history pane. Window thread only.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/history_item.h"
#include "app/site_icon_download.h"
#include "platform/window_messages.h"

namespace app {

class BrowsingHistory {
 public:
  enum EntryType { kPageEntry = 0, kScriptEntry = 1 };
  using SiteIconStarter = std::function<void(SiteIconJob)>;

  // The longest value read from the file, in bytes.
  static constexpr size_t kMaxValueBytes = 1044480;
  // The largest file read; enough for thousands of entries with long
  // addresses while keeping the load's memory bounded.
  static constexpr size_t kMaxFileBytes = size_t{64} << 20;

  // Reads "history.ini" of the history folder; on the first start (no file)
  // the two default pages stand in an empty page list. start_icon runs the
  // site-icon jobs (a detached thread each unless told otherwise).
  explicit BrowsingHistory(SiteIconStarter start_icon = StartSiteIconThread);
  ~BrowsingHistory();
  BrowsingHistory(const BrowsingHistory&) = delete;
  BrowsingHistory& operator=(const BrowsingHistory&) = delete;

  // Records a visit: the address with its scheme and host in lower case, the
  // title without line breaks, the thumbnail path. Rewrites the file.
  void VisitPage(std::string_view url, std::string_view title, std::string_view image_path);
  // Records an opened script. Rewrites the file. A path with a line break
  // cannot be stored and is not recorded.
  void AddScriptHistoryEntry(std::string_view path, std::string_view title, std::string_view image);
  // Removes the first entry of that list whose Url is the address exactly
  // (a page entry's thumbnail file goes with it) and rewrites the file;
  // false when there is none.
  bool RemoveEntry(EntryType type, std::string_view url);

  // Sorts both lists and replaces the file with them; false when the file
  // could not be written or was there but could not be read.
  bool WriteHistoryFile();

  const std::vector<HistoryItem>& GetPageList() const { return pages_; }
  const std::vector<HistoryItem>& GetScriptList() const { return scripts_; }
  const std::filesystem::path& GetHistoryFolder() const { return folder_; }
  const std::filesystem::path& GetHistoryFile() const { return file_; }
  bool IsNewFile() const { return new_file_; }

  // Where finished site icons are announced; 0 announces nothing.
  void SetNotifyWindow(platform::WindowHandle window) { notify_window_ = window; }

  // A new GUID as "{XXXXXXXX-XXXX-xxxx-XXXX-XXXXXXXXXXXX}" (the third group
  // in lower case), for thumbnail names; empty when none can be made.
  static std::string MakeGuidFileName();

 private:
  void LoadHistoryFile();
  void AddEntry(EntryType type, HistoryItem item);
  void StartSiteIcon(std::string_view url, HistoryItem& item);
  // Deletes path when it is a regular file directly inside the history
  // folder; anything else is left alone.
  void DeleteHistoryFile(const std::string& path) const;
  void SortLists();

  std::filesystem::path folder_;
  std::filesystem::path file_;
  bool new_file_ = false;
  // The file is there but was not read; it is left as it is.
  bool keep_file_ = false;
  std::vector<HistoryItem> pages_;
  std::vector<HistoryItem> scripts_;
  SiteIconStarter start_icon_;
  platform::WindowHandle notify_window_ = 0;
};

// The address as the history keeps it: scheme and host in lower case, the
// rest (user, port, path, query) as given.
std::string NormaliseHistoryAddress(std::string_view url);

// The host of the address as it may stand in a file name: lower case, only
// letters, digits, '.', '-', '_' and ':'; empty when the address has no
// host or its host holds anything else.
std::string HistoryIconKey(std::string_view url);

}  // namespace app
