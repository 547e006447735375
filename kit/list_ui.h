#pragma once
// A list: an optional header of columns above a scrolling body of rows.
// Rows are list items (CListLabelElementUI, CListTextElementUI,
// CListContainerElementUI or the program's own); Add, GetItemAt and friends
// act on the rows, except that a header or a header item goes to the
// header. One row may be selected; selecting sends "itemselect" (wParam the
// new index, lParam the old one). Rows get "itemclick" on a press and
// "itemdbclick" on a double click; a text callback may supply the cells of
// text rows.

#include <string>

#include "kit/vertical_layout_ui.h"

namespace DuiLib {

class CListHeaderUI;
class CListBodyUI;

constexpr int UILIST_MAX_COLUMNS = 32;

// How the rows of a list draw themselves.
struct TListInfoUI {
  int nColumns = 0;
  RECT rcColumn[UILIST_MAX_COLUMNS];
  int nFont = -1;
  UINT uTextStyle = DT_VCENTER | DT_SINGLELINE;
  RECT rcTextPadding;
  DWORD dwTextColor = 0;
  DWORD dwBkColor = 0;
  DWORD dwSelectedTextColor = 0;
  DWORD dwSelectedBkColor = 0;
  DWORD dwHotTextColor = 0;
  DWORD dwHotBkColor = 0;
  DWORD dwDisabledTextColor = 0;
  DWORD dwDisabledBkColor = 0;
  DWORD dwLineColor = 0;
  std::string sBkImage;
  std::string sSelectedImage;
  std::string sHotImage;
  std::string sDisabledImage;
  bool bShowHtml = false;
};

class IListCallbackUI {
 public:
  virtual ~IListCallbackUI() = default;
  // The text of cell (iItem, iSubItem) of the list pList.
  virtual std::string GetItemText(CControlUI* pList, int iItem, int iSubItem) = 0;
};

class IListOwnerUI {
 public:
  virtual ~IListOwnerUI() = default;
  virtual TListInfoUI* GetListInfo() = 0;
  virtual int GetCurSel() const = 0;
  virtual bool SelectItem(int index, bool take_focus = false) = 0;
  virtual void DoEvent(TEventUI& event) = 0;
  virtual IListCallbackUI* GetTextCallback() const { return nullptr; }
};

class IListItemUI {
 public:
  virtual ~IListItemUI() = default;
  virtual int GetIndex() const = 0;
  virtual void SetIndex(int index) = 0;
  virtual IListOwnerUI* GetOwner() = 0;
  virtual void SetOwner(CControlUI* owner) = 0;
  virtual bool IsSelected() const = 0;
  virtual bool Select(bool select = true) = 0;
};

class CListUI : public CVerticalLayoutUI, public IListOwnerUI {
 public:
  CListUI();

  std::string_view GetClass() const override { return "ListUI"; }
  void* GetInterface(std::string_view name) override;

  CListHeaderUI* GetHeader() const { return header_; }
  CListBodyUI* GetList() const { return body_; }

  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;
  bool SetItemIndex(CControlUI* control, int index) override;
  int GetCount() const override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control) override;
  bool RemoveAt(int index) override;
  void RemoveAll() override;

  TListInfoUI* GetListInfo() override { return &info_; }
  int GetCurSel() const override { return cur_sel_; }
  bool SelectItem(int index, bool take_focus = false) override;
  void EnsureVisible(int index);
  IListCallbackUI* GetTextCallback() const override { return callback_; }
  void SetTextCallback(IListCallbackUI* callback) { callback_ = callback; }

  SIZE GetScrollPos() const;
  SIZE GetScrollRange() const;
  void SetScrollPos(SIZE pos);

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(std::string_view name, std::string_view value) override;

 protected:
  // Renumbers the rows from `from` on after an insertion or removal.
  void Reindex(int from);

  CListHeaderUI* header_;
  CListBodyUI* body_;
  int cur_sel_ = -1;
  TListInfoUI info_;
  IListCallbackUI* callback_ = nullptr;
};

// The scrolling part of a list that holds the rows.
class CListBodyUI : public CVerticalLayoutUI {
 public:
  explicit CListBodyUI(CListUI* owner) : owner_(owner) {}
  std::string_view GetClass() const override { return "ListBodyUI"; }
  void DoEvent(TEventUI& event) override;

 private:
  CListUI* owner_;
};

}  // namespace DuiLib
