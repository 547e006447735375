/*
 * Makes thumbnail paths in the pane's history folder and joins the pane's page and script lists
 * into one list of copies, so a caller can keep the result while the history changes.
 */
#include "app/history_part.h"

#include <filesystem>

namespace app {

HistoryPart::HistoryPart(DuiLib::CPaintManagerUI* manager, BrowsingHistory::SiteIconStarter start_icon)
    : manager_(manager), pane_(std::move(start_icon)) {}

std::string HistoryPart::NewThumbnailPath() const {
  const std::string name = ViewWnd::MakeGuidFileName();
  // Checked before the extension is added; otherwise a failed name would yield a path ending in
  // just ".png".
  if (name.empty()) return {};
  return (std::filesystem::path(pane_.GetHistoryFolder()) / (name + ".png")).string();
}

std::vector<HistoryListEntry> HistoryPart::Entries() const {
  std::vector<HistoryListEntry> entries;
  for (const HistoryItem& item : pane_.GetPageList()) entries.push_back({false, item.Url, item.FavIcon});
  for (const HistoryItem& item : pane_.GetScriptList()) entries.push_back({true, item.Url, ""});
  return entries;
}

}  // namespace app
