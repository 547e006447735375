#pragma once
// A control that holds other controls: it owns its children, places float
// children at their "pos" and lays the others over its whole inner area
// (layouts override SetPos), paints them clipped to itself and scrolls them
// with optional scroll bars.
//
// Add/AddAt take ownership. Remove/RemoveAt/RemoveAll delete the removed
// controls, deferred while an event or notification is being handled; TakeAt
// hands a child back to the caller instead.

#include <memory>
#include <vector>

#include "kit/control_ui.h"

namespace DuiLib {

class CScrollBarUI;

class IContainerUI {
 public:
  virtual ~IContainerUI() = default;
  virtual CControlUI* GetItemAt(int index) const = 0;
  virtual int GetItemIndex(CControlUI* control) const = 0;
  virtual bool SetItemIndex(CControlUI* control, int index) = 0;
  virtual int GetCount() const = 0;
  virtual bool Add(CControlUI* control) = 0;
  virtual bool AddAt(CControlUI* control, int index) = 0;
  virtual bool Remove(CControlUI* control) = 0;
  virtual bool RemoveAt(int index) = 0;
  virtual void RemoveAll() = 0;
};

class CContainerUI : public CControlUI, public IContainerUI {
 public:
  CContainerUI();
  ~CContainerUI() override;

  std::string_view GetClass() const override { return "ContainerUI"; }
  void* GetInterface(std::string_view name) override;

  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;
  bool SetItemIndex(CControlUI* control, int index) override;
  int GetCount() const override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control) override;
  bool RemoveAt(int index) override;
  void RemoveAll() override;
  std::unique_ptr<CControlUI> TakeAt(int index);

  const RECT& GetInset() const { return rc_inset_; }
  void SetInset(RECT rc);
  int GetChildPadding() const { return child_padding_; }
  void SetChildPadding(int padding);
  bool IsMouseChildEnabled() const { return mouse_child_enabled_; }
  void SetMouseChildEnabled(bool enable = true) { mouse_child_enabled_ = enable; }

  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void SetEnabled(bool enable = true) override;
  void SetMouseEnabled(bool enable = true) override;
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  CControlUI* FindControl(FINDCONTROLPROC proc, void* data, UINT flags) override;
  // A named control inside this container.
  CControlUI* FindSubControl(std::string_view name);

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoPaint(cairo_t* cr, const RECT& rcPaint) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(std::string_view name, std::string_view value) override;

  // Scrolling. The range is how far the content reaches past the inner area.
  SIZE GetScrollPos() const;
  SIZE GetScrollRange() const;
  void SetScrollPos(SIZE pos);
  void LineUp();
  void LineDown();
  void PageUp();
  void PageDown();
  void HomeUp();
  void EndDown();
  void LineLeft();
  void LineRight();
  void EnableScrollBar(bool enable_vertical = true, bool enable_horizontal = false);
  // True when a wheel turn would scroll this container: a scroll bar of it
  // is shown and enabled.
  bool CanScrollByWheel() const;
  CScrollBarUI* GetVerticalScrollBar() const { return vertical_bar_.get(); }
  CScrollBarUI* GetHorizontalScrollBar() const { return horizontal_bar_.get(); }
  // Puts a scroll bar of the program's own class in place of the standard one
  // (takes ownership; null removes the bar).
  void SetVerticalScrollBar(CScrollBarUI* bar);
  void SetHorizontalScrollBar(CScrollBarUI* bar);

 protected:
  // The children this container itself holds (the overridable GetCount
  // may answer for something else, such as a list's rows).
  int ItemCount() const { return static_cast<int>(items_.size()); }
  // The inner area: the position less the inset and the visible scroll bars.
  RECT GetInnerRect(const RECT& rc) const;
  // Places float children relative to rc (the container's position).
  void SetFloatPos(int index);
  // Updates the scroll bars for content of the given size and places them.
  void ProcessScrollBar(RECT rc, int cxRequired, int cyRequired);
  virtual void OnScrollPosChanged() { NeedUpdate(); }
  // Lays the children out one after the other, down (vertical) or across:
  // fixed sizes first, the rest shared among the children without one,
  // within their minimum and maximum sizes.
  void LayoutInLine(RECT rc, bool vertical);

  std::vector<std::unique_ptr<CControlUI>> items_;
  RECT rc_inset_;
  int child_padding_ = 0;
  bool mouse_child_enabled_ = true;
  bool scroll_processing_ = false;
  std::unique_ptr<CScrollBarUI> vertical_bar_;
  std::unique_ptr<CScrollBarUI> horizontal_bar_;

 private:
  void AdoptScrollBar(CScrollBarUI* bar);
  void ReplaceScrollBar(std::unique_ptr<CScrollBarUI>& slot, CScrollBarUI* bar, bool horizontal);
  void ReleaseRemoved(std::unique_ptr<CControlUI> control);
};

}  // namespace DuiLib
