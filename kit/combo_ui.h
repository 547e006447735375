#pragma once
// A drop-down list: it holds list rows as its items, shows the selected
// row's text in its box, and selects with "itemselect" (wParam the new
// index, lParam the old one). Opening the list is the window's business:
// Activate asks the window host to show a drop-down for the combo and sends
// "dropdown"; while one is open it is registered with SetDropDown, and a
// selection closes it.

#include "kit/container_ui.h"
#include "kit/list_ui.h"

namespace DuiLib {

// The open drop-down of a combo, as the window shows it.
class IComboDropDown {
 public:
  virtual ~IComboDropDown() = default;
  virtual void CloseDropDown() = 0;
};

class CComboUI : public CContainerUI, public IListOwnerUI {
 public:
  CComboUI();

  std::string_view GetClass() const override { return "ComboUI"; }
  void* GetInterface(std::string_view name) override;

  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control) override;
  bool RemoveAt(int index) override;
  void RemoveAll() override;

  // The text of the selected item, or empty.
  const std::string& GetText() const override;
  TListInfoUI* GetListInfo() override { return &info_; }
  int GetCurSel() const override { return cur_sel_; }
  bool SelectItem(int index, bool take_focus = false) override;
  bool Activate() override;

  IComboDropDown* GetDropDown() const { return drop_down_; }
  void SetDropDown(IComboDropDown* drop_down) { drop_down_ = drop_down; }
  bool IsDropDownOpen() const { return drop_down_ != nullptr; }
  // The attribute list and size the window gives the drop-down ("dropbox", "dropboxsize").
  const std::string& GetDropBoxAttributeList() const { return drop_box_attributes_; }
  SIZE GetDropBoxSize() const { return drop_box_size_; }

  // The drop-down's side: the window showing the list lays the items out in
  // its own area (top to bottom, each at its fixed height or 24, shifted up
  // by `scroll`), paints them there, finds the item under a point (-1 for
  // none) and reports a click on one ("itemclick" from the item, then the
  // selection).
  int PlaceDropDownItems(const RECT& area, int scroll);
  void PaintDropDownItems(cairo_t* cr, const RECT& area);
  int DropDownItemAt(POINT pt) const;
  void ClickDropDownItem(int index);

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoPaint(cairo_t* cr, const RECT& rcPaint) override;
  void PaintStatusImage(cairo_t* cr) override;
  void PaintText(cairo_t* cr) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(std::string_view name, std::string_view value) override;

 protected:
  int cur_sel_ = -1;
  TListInfoUI info_;
  IComboDropDown* drop_down_ = nullptr;
  UINT button_state_ = 0;
  RECT rc_text_padding_;
  std::string drop_box_attributes_;
  SIZE drop_box_size_{0, 150};
  std::string normal_image_;
  std::string hot_image_;
  std::string pushed_image_;
  std::string focused_image_;
  std::string disabled_image_;
};

}  // namespace DuiLib
