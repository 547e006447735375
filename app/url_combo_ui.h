#pragma once
// The URL box of the main window.
//
// UrlComboUI ("UrlCombo"): the list of addresses. Enter behaves as a click
// on the navigate button ("NavigateToolBtn"); choosing an entry keeps the
// open list open. Its entries show an icon markup before the address, so
// GetPlainText and GetPlainItemText give the text without markup.
//
// UrlComboElementUI (made by the main window, no tag): an entry of that
// list; a click on it posts kUrlEntryClickedMessage to the main window with
// wParam = the entry.
//
// UrlEditUI ("UrlEdit"): the edit over the combo; Up or Down opens the list.
//
// All live in their window's control tree, which owns them. Window thread only.

#include <string>
#include <string_view>

#include "kit/combo_ui.h"
#include "kit/edit_ui.h"
#include "kit/list_element_ui.h"

namespace app {

inline constexpr unsigned kUrlEntryClickedMessage = 1179;

// Removes every run from a '<' to the next '>' (as long as both are there),
// then the white space at both ends: "<i x.png> a.com " gives "a.com".
std::string StripMarkup(std::string_view text);

class UrlComboUI : public DuiLib::CComboUI {
 public:
  std::string_view GetClass() const override { return "UrlComboUI"; }
  void* GetInterface(std::string_view name) override;
  void DoEvent(DuiLib::TEventUI& event) override;
  bool SelectItem(int index, bool take_focus = false) override;

  std::string GetPlainText() const;
  // Empty for an index without an entry.
  std::string GetPlainItemText(int index) const;
};

class UrlComboElementUI : public DuiLib::CListLabelElementUI {
 public:
  UrlComboElementUI();
  ~UrlComboElementUI() override;
  std::string_view GetClass() const override { return "UrlComboElementUI"; }

 private:
  bool OnOwnNotify(void* param);
};

class UrlEditUI : public DuiLib::CEditUI {
 public:
  std::string_view GetClass() const override { return "UrlEditUI"; }
  void* GetInterface(std::string_view name) override;
  void DoEvent(DuiLib::TEventUI& event) override;
};

}  // namespace app
