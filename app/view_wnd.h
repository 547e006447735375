#pragma once
// ViewWnd: the history pane, the view that fills the browser area while no
// page is shown: eight history buttons, "HistoryBtn_0" to "HistoryBtn_3"
// for the most used pages and "HistoryBtn_4" to "HistoryBtn_7" for the most
// used scripts, filled from the browsing history it owns. Four columns
// show while the buttons' zone has room (its parent at least 882 pixels
// wide), three once it shrinks to 873 or less; in between nothing changes.
//
// The main window makes the pane (and with it the history, which reads
// "history.ini") when it is made, binds it to its controls with
// InitViewWnd and forwards visits, opened scripts and removals to it. The
// controls belong to the window's control tree; the pane borrows them
// while the window lives. Window thread only.

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "app/browsing_history.h"
#include "kit/notify_pump.h"

namespace DuiLib {
class CControlUI;
class CPaintManagerUI;
}  // namespace DuiLib

namespace app {

class HistoryButtonUI;

class ViewWnd : public DuiLib::CNotifyPump {
 public:
  static constexpr int kButtonCount = 8;
  static constexpr int kPageButtons = 4;

  explicit ViewWnd(BrowsingHistory::SiteIconStarter start_icon = StartSiteIconThread);
  ~ViewWnd() override;

  // Binds "ViewTab", "HistoryPane", "ButtonZone" and the eight buttons of
  // the window's layout, follows the zone's size and fills the buttons.
  // Site icons are announced to the main window, when there is one.
  void InitViewWnd(DuiLib::CPaintManagerUI* manager);

  void VisitPage(std::string_view url, std::string_view title, std::string_view image_path);
  void AddScriptHistoryEntry(std::string_view path, std::string_view title, std::string_view image);
  // Removes the entry shown on a button with exactly this address (pages
  // first, then scripts), then refreshes the buttons; an address on no
  // button removes nothing.
  void RemoveHistoryEntry(const std::string& url);
  void RefreshHistoryButtons();

  std::string GetHistoryFolder() const { return history_->GetHistoryFolder().string(); }
  static std::string MakeGuidFileName() { return BrowsingHistory::MakeGuidFileName(); }
  const std::vector<HistoryItem>& GetPageList() const { return history_->GetPageList(); }
  const std::vector<HistoryItem>& GetScriptList() const { return history_->GetScriptList(); }
  const std::shared_ptr<BrowsingHistory>& GetBrowsingHistory() const { return history_; }
  HistoryButtonUI* GetHistoryButton(int index) const;

  // The image texts of the buttons.
  static std::string PageEntryImage(const HistoryItem& item);
  static std::string ScriptEntryImage(const HistoryItem& item);
  static std::string BlankEntryImage();

 private:
  bool OnButtonZoneSize(void* param);

  DuiLib::CPaintManagerUI* manager_ = nullptr;
  DuiLib::CControlUI* view_tab_ = nullptr;
  DuiLib::CControlUI* history_pane_ = nullptr;
  DuiLib::CControlUI* button_zone_ = nullptr;
  DuiLib::CControlUI* zone_parent_ = nullptr;
  std::shared_ptr<BrowsingHistory> history_;
  std::array<HistoryButtonUI*, kButtonCount> buttons_{};
};

}  // namespace app
