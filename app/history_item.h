#pragma once
// HistoryItem: one entry of the browsing history, a visited page or an
// opened script, as "history.ini" keeps it.

#include <string>

namespace app {

struct HistoryItem {
  // Page: the visited address (scheme and host in lower case). Script: the
  // script file's path.
  std::string Url;
  // The page's title or the script's file title; never holds a line break.
  std::string Title;
  // How often the entry was used; a new visit starts at 1.
  int Count = 0;
  // Page: its thumbnail in the history folder, or a built-in image name of
  // the default entries. Script: an image name of the skin.
  std::string ImagePath;
  // Page: the site icon (PNG) in the history folder; empty for scripts and
  // the default entries.
  std::string FavIcon;

  bool operator==(const HistoryItem&) const = default;
};

}  // namespace app
