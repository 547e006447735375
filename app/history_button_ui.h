#pragma once
// HistoryButtonUI ("HistoryButton"): one entry of the history pane, built
// from "HistoryBtn.xml": a thumbnail ("CommonButton"), a title
// ("TextButton") and a close button ("CloseButton") shown while the mouse
// is over an entry that has an address.
//
// A click on the thumbnail or the title opens the entry (a page entry
// navigates to its address, a script entry opens the script at that path);
// the close button removes the entry from the history. An entry without an
// address shows no close button and ignores clicks. The three parts share
// one hot and pushed state, so the entry lights up as one.
//
// The main window's paint manager (borrowed) supplies the factory the
// layout is built with. Lives in its window's control tree, which owns it.
// Window thread only.

#include <string>
#include <string_view>

#include "kit/button_ui.h"
#include "kit/container_ui.h"

namespace app {

class HistoryButtonUI : public DuiLib::CContainerUI {
 public:
  enum EntryType { kPageEntry = 0, kScriptEntry = 1 };

  explicit HistoryButtonUI(DuiLib::CPaintManagerUI* main_manager);
  ~HistoryButtonUI() override;

  std::string_view GetClass() const override { return "HistoryButtonUI"; }
  void* GetInterface(std::string_view name) override;
  void DoInit() override;
  void DoEvent(DuiLib::TEventUI& event) override;

  void SetHistoryEntry(std::string_view address, std::string_view title, std::string_view thumbnail);
  // Empties the address and both texts and hides the close button; the
  // thumbnail stays until the next entry.
  void ClearHistoryEntry();
  void SetEntryType(int type) { entry_type_ = type; }
  int GetEntryType() const { return entry_type_; }
  const std::string& GetAddress() const { return address_; }
  const std::string& GetTitle() const { return title_; }

 private:
  bool OnPartEvent(void* param);
  bool OnPartNotify(void* param);
  void ShareButtonState(DuiLib::CButtonUI* from);
  void ShowCloseButton(bool show);

  DuiLib::CPaintManagerUI* main_manager_;
  DuiLib::CButtonUI* common_button_ = nullptr;
  DuiLib::CButtonUI* close_button_ = nullptr;
  DuiLib::CButtonUI* text_button_ = nullptr;
  int entry_type_ = kPageEntry;
  std::string title_;
  std::string address_;
  std::string thumbnail_;
  bool built_ = false;
};

}  // namespace app
