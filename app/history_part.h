#pragma once
// HistoryPart: the history pane as the main window hosts it: a ViewWnd,
// with its browsing history, behind the main window's history interface.
//
// Made with the window's paint manager (borrowed; it outlives the part).
// Window thread only.

#include <memory>
#include <string>
#include <vector>

#include "app/main_window_parts.h"
#include "app/view_wnd.h"

namespace app {

class HistoryPart : public IHistoryPart {
 public:
  explicit HistoryPart(DuiLib::CPaintManagerUI* manager,
                       BrowsingHistory::SiteIconStarter start_icon = StartSiteIconThread);

  void BuildButtons() override { pane_.InitViewWnd(manager_); }
  std::string ImageFolder() const override { return pane_.GetHistoryFolder(); }
  std::string NewThumbnailPath() const override;
  void RecordVisit(const std::string& address, const std::string& title,
                   const std::string& thumbnail_path) override {
    pane_.VisitPage(address, title, thumbnail_path);
  }
  void RemoveEntry(const std::string& address) override { pane_.RemoveHistoryEntry(address); }
  void RecordScript(const std::string& path, const std::string& title, const std::string& image) override {
    pane_.AddScriptHistoryEntry(path, title, image);
  }
  DuiLib::CNotifyPump* NotifyPump() override { return &pane_; }
  void RefreshButtons() override { pane_.RefreshHistoryButtons(); }
  // The page entries, then the script entries, each in list order.
  std::vector<HistoryListEntry> Entries() const override;

  ViewWnd& GetViewWnd() { return pane_; }

 private:
  DuiLib::CPaintManagerUI* manager_;
  ViewWnd pane_;
};

}  // namespace app
