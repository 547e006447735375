/*
 * Keeps an owned list of child controls and passes position, visibility, manager, search and paint
 * calls down to them. A layout pass stores the container's rectangle, works out the inner area,
 * places the children, and, in the line layouts, ends in ProcessScrollBar, which may run the pass
 * once more when a bar appears or goes. Scroll offsets live in the two optional bars; every scroll
 * method ends in SetScrollPos, and the next line layout subtracts the offset from the children's
 * positions. Removal detaches a child first and then either queues it with the manager or deletes
 * it.
 */
#include "kit/container_ui.h"

#include <algorithm>

#include "kit/paint_manager_ui.h"
#include "kit/render_engine.h"
#include "kit/scroll_bar_ui.h"
#include "platform/text.h"

namespace DuiLib {

// Defined here rather than in the header because the scroll bar class is only declared there, and
// the unique_ptr members need its full type.
CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
  // Children go first, while this container is still whole.
  items_.clear();
  vertical_bar_.reset();
  horizontal_bar_.reset();
}

void* CContainerUI::GetInterface(std::string_view name) {
  if (name == "IContainer") return static_cast<IContainerUI*>(this);
  if (name == "Container") return this;
  return CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const {
  if (index < 0 || index >= static_cast<int>(items_.size())) return nullptr;
  return items_[index].get();
}

// Compares pointers from the front. Null gives -1 like a stranger does, since AddAt never lets a
// null child in.
int CContainerUI::GetItemIndex(CControlUI* control) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == control) return static_cast<int>(i);
  }
  return -1;
}

// `index` is the child's final place, counted after it has been taken out: with A, B, C, moving A
// to 2 leaves B, C and then gives B, C, A. The base GetItemIndex is named outright so that the
// result is an index into items_ even when a subclass numbers its children differently.
bool CContainerUI::SetItemIndex(CControlUI* control, int index) {
  int from = CContainerUI::GetItemIndex(control);
  if (from < 0 || index < 0 || index >= ItemCount()) return false;
  auto moved = std::move(items_[from]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + index, std::move(moved));
  NeedUpdate();
  return true;
}

int CContainerUI::GetCount() const { return ItemCount(); }

// Both calls are virtual, so a subclass that overrides them appends in its own numbering.
bool CContainerUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

// Ownership passes only when this returns true; after a false the caller still holds the control.
// An index equal to the count appends.
bool CContainerUI::AddAt(CControlUI* control, int index) {
  if (control == nullptr || index < 0 || index > ItemCount()) return false;
  items_.insert(items_.begin() + index, std::unique_ptr<CControlUI>(control));
  if (manager_ != nullptr) {
    manager_->InitControls(control, this);
  } else {
    control->SetManager(nullptr, this, false);
  }
  // A hidden container needs no new layout now, but the newcomer must learn that it is hidden too,
  // as the existing children did.
  if (IsVisible()) {
    NeedUpdate();
  } else {
    control->SetInternVisible(false);
  }
  return true;
}

bool CContainerUI::Remove(CControlUI* control) {
  int index = GetItemIndex(control);
  return index >= 0 && RemoveAt(index);
}

// Detaching comes before disposal, so the child is out of items_ by the time anything is done to
// destroy it.
bool CContainerUI::RemoveAt(int index) {
  auto taken = TakeAt(index);
  if (!taken) return false;
  ReleaseRemoved(std::move(taken));
  return true;
}

// Goes from the back so that no remaining child has to shift, and calls the base RemoveAt so that
// an override with other indexes cannot get in the way of emptying items_.
void CContainerUI::RemoveAll() {
  while (!items_.empty()) CContainerUI::RemoveAt(ItemCount() - 1);
  NeedUpdate();
}

// The caller becomes the owner. The child's parent and manager are not changed by this method; on
// the removal path ReleaseRemoved deals with them. ReapObjects runs while the child is still
// alive, because the manager is given a pointer to it.
std::unique_ptr<CControlUI> CContainerUI::TakeAt(int index) {
  if (index < 0 || index >= ItemCount()) return nullptr;
  std::unique_ptr<CControlUI> taken = std::move(items_[index]);
  items_.erase(items_.begin() + index);
  if (manager_ != nullptr) manager_->ReapObjects(taken.get());
  NeedUpdate();
  return taken;
}

void CContainerUI::ReleaseRemoved(std::unique_ptr<CControlUI> control) {
  if (manager_ != nullptr) {
    // It keeps its manager so that code still running on it stays harmless,
    // but it has no parent any more.
    control->parent_ = nullptr;
    manager_->AddDelayedCleanup(std::move(control));
  } else {
    // Without a manager there is no cleanup queue: the control is destroyed when the parameter
    // goes out of scope at the end of this method.
    control->SetManager(nullptr, nullptr, false);
  }
}

void CContainerUI::SetInset(RECT rc) {
  rc_inset_ = rc;
  NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding) {
  child_padding_ = padding;
  NeedUpdate();
}

// Children are given IsVisible(), not the argument, so they follow the container's effective
// state: showing a container whose own parent is hidden must not show its children.
void CContainerUI::SetVisible(bool visible) {
  if (visible_ == visible) return;
  CControlUI::SetVisible(visible);
  for (auto& item : items_) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
  CControlUI::SetInternVisible(visible);
  for (auto& item : items_) item->SetInternVisible(IsVisible());
}

// Only the bars are switched along; the children keep their own flags. A search with
// UIFIND_ENABLED still misses them, because FindControl stops at a disabled container.
void CContainerUI::SetEnabled(bool enable) {
  CControlUI::SetEnabled(enable);
  if (vertical_bar_) vertical_bar_->SetEnabled(enable);
  if (horizontal_bar_) horizontal_bar_->SetEnabled(enable);
}

void CContainerUI::SetMouseEnabled(bool enable) {
  CControlUI::SetMouseEnabled(enable);
  if (vertical_bar_) vertical_bar_->SetMouseEnabled(enable);
  if (horizontal_bar_) horizontal_bar_->SetMouseEnabled(enable);
}

// Children and bars get this container as their parent, whatever `parent` is; that argument
// concerns only the container itself.
void CContainerUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  for (auto& item : items_) item->SetManager(manager, this, init);
  if (vertical_bar_) vertical_bar_->SetManager(manager, this, init);
  if (horizontal_bar_) horizontal_bar_->SetManager(manager, this, init);
  CControlUI::SetManager(manager, parent, init);
}

// Tests the container's own state first, so one failed test rules out the whole subtree. With
// UIFIND_HITTEST, `data` must point to a POINT, as it is read as one here; otherwise only `proc`
// interprets it.
CControlUI* CContainerUI::FindControl(FINDCONTROLPROC proc, void* data, UINT flags) {
  if ((flags & UIFIND_VISIBLE) != 0 && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) != 0 && !IsEnabled()) return nullptr;
  const bool hit_test = (flags & UIFIND_HITTEST) != 0;
  if (hit_test && !PtInRect(rc_item_, *static_cast<const POINT*>(data))) return nullptr;
  // With mouse access to children off, the container answers for its whole area, or nobody does if
  // it takes no mouse input itself.
  if (hit_test && !mouse_child_enabled_) return mouse_enabled_ ? proc(this, data) : nullptr;
  if ((flags & UIFIND_ME_FIRST) != 0) {
    if (CControlUI* found = proc(this, data)) return found;
  }
  // Bars are asked before children because they are painted over them.
  for (CScrollBarUI* bar : {vertical_bar_.get(), horizontal_bar_.get()}) {
    if (bar == nullptr) continue;
    if (CControlUI* found = bar->FindControl(proc, data, flags)) return found;
  }
  const int count = ItemCount();
  // Painting runs from first to last, so the last child lies on top; searching backwards finds the
  // one the user sees.
  if ((flags & UIFIND_TOPFIRST) != 0) {
    for (int i = count - 1; i >= 0; --i) {
      CControlUI* item = items_[i].get();
      // Ordinary children are painted clipped to the inner area, so a point in the inset or on a
      // bar cannot hit them. Float children may reach outside it and are tested by themselves.
      if (hit_test && !item->IsFloat() && !PtInRect(GetInnerRect(rc_item_), *static_cast<const POINT*>(data))) {
        continue;
      }
      if (CControlUI* found = item->FindControl(proc, data, flags)) return found;
    }
  } else {
    for (int i = 0; i < count; ++i) {
      CControlUI* item = items_[i].get();
      if (hit_test && !item->IsFloat() && !PtInRect(GetInnerRect(rc_item_), *static_cast<const POINT*>(data))) {
        continue;
      }
      if (CControlUI* found = item->FindControl(proc, data, flags)) return found;
    }
  }
  // Reached when nothing inside matched. With UIFIND_ME_FIRST the container was already asked
  // above and is not asked twice.
  if ((flags & UIFIND_ME_FIRST) == 0 && (!hit_test || mouse_enabled_)) return proc(this, data);
  return nullptr;
}

// The manager does the lookup when there is one. Before that, a walk over the tree compares names,
// and `name` is passed by address, which is fine because the walk ends before this method returns.
CControlUI* CContainerUI::FindSubControl(std::string_view name) {
  if (manager_ != nullptr) return manager_->FindSubControlByName(this, name);
  struct Finder {
    static CControlUI* Match(CControlUI* control, void* data) {
      return control->GetName() == *static_cast<std::string_view*>(data) ? control : nullptr;
    }
  };
  return FindControl(&Finder::Match, &name, UIFIND_ALL);
}

// For a rectangle 0,0,200,100 with an inset of 5 on each side and a visible vertical bar 16 wide,
// the result is 5,5,179,95. A hidden bar takes no room. Nothing is clamped, so a rectangle smaller
// than its insets comes out with right below left.
RECT CContainerUI::GetInnerRect(const RECT& rc) const {
  RECT inner{rc.left + rc_inset_.left, rc.top + rc_inset_.top, rc.right - rc_inset_.right,
             rc.bottom - rc_inset_.bottom};
  if (vertical_bar_ && vertical_bar_->IsVisible()) inner.right -= vertical_bar_->GetFixedWidth();
  if (horizontal_bar_ && horizontal_bar_->IsVisible()) inner.bottom -= horizontal_bar_->GetFixedHeight();
  return inner;
}

// Counts from the container's outer rectangle, so neither the inset nor the scroll offset moves a
// float child. It reads rc_item_, which must already hold the new position.
void CContainerUI::SetFloatPos(int index) {
  if (index < 0 || index >= ItemCount()) return;
  CControlUI* item = items_[index].get();
  if ( !item->IsVisible() || !item->IsFloat()) return;
  SIZE xy = item->GetFixedXY();
  SIZE size{item->GetFixedWidth(), item->GetFixedHeight()};
  RECT rc{rc_item_.left + xy.cx, rc_item_.top + xy.cy, rc_item_.left + xy.cx + size.cx,
          rc_item_.top + xy.cy + size.cy};
  item->SetPos(rc, false);
}

void CContainerUI::SetPos(RECT rc, bool needInvalidate) {
  // Must come first: SetFloatPos below works from the rectangle stored here.
  CControlUI::SetPos(rc, needInvalidate);
  if (items_.empty()) return;
  RECT inner = GetInnerRect(rc);
  for (int i = 0; i < ItemCount(); ++i) {
    CControlUI* item = items_[i].get();
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) {
      SetFloatPos(i);
      continue;
    }
    // Every ordinary child gets the same area less its own padding, so several visible ones
    // overlap.
    const RECT& pad = item->GetPadding();
    item->SetPos(RECT{inner.left + pad.left, inner.top + pad.top, inner.right - pad.right,
                      inner.bottom - pad.bottom},
                 false);
  }
}

void CContainerUI::DoPaint(cairo_t* cr, const RECT& rcPaint) {
  RECT rcTemp;
  if (!IntersectRect(&rcTemp, rcPaint, rc_item_)) return;
  cairo_save(cr);
  cairo_rectangle(cr, rcTemp.left, rcTemp.top, RectWidth(rcTemp), RectHeight(rcTemp));
  cairo_clip(cr);
  // The border goes over the children, so that they cannot hide it.
  rc_paint_ = rcTemp;
  PaintBkColor(cr);
  PaintBkImage(cr);
  PaintStatusImage(cr);
  PaintText(cr);

  if (!items_.empty()) {
    RECT inner = GetInnerRect(rc_item_);
    RECT clip_inner;
    // When the dirty area touches only the inset or a bar, this is false and the loop paints float
    // children only.
    const bool inner_visible = IntersectRect(&clip_inner, rcTemp, inner);
    for (auto& owned : items_) {
      CControlUI* item = owned.get();
      if (!item->IsVisible()) continue;
      RECT rcChild;
      if (!IntersectRect(&rcChild, rcTemp, item->GetPos())) continue;
      if (item->IsFloat()) {
        item->DoPaint(cr, rcTemp);
        continue;
      }
      if (!inner_visible || !IntersectRect(&rcChild, clip_inner, item->GetPos())) continue;
      // cairo_clip can only narrow the current clip, so each child gets its own save and restore;
      // without them one child's clipping would carry over to its siblings.
      cairo_save(cr);
      cairo_rectangle(cr, clip_inner.left, clip_inner.top, RectWidth(clip_inner), RectHeight(clip_inner));
      cairo_clip(cr);
      item->DoPaint(cr, clip_inner);
      cairo_restore(cr);
    }
  }
  for (CScrollBarUI* bar : {vertical_bar_.get(), horizontal_bar_.get()}) {
    if (bar != nullptr && bar->IsVisible()) bar->DoPaint(cr, rcTemp);
  }
  PaintBorder(cr);
  cairo_restore(cr);
}

bool CContainerUI::CanScrollByWheel() const {
  for (const auto* bar : {vertical_bar_.get(), horizontal_bar_.get()}) {
    if (bar != nullptr && bar->IsVisible() && bar->IsEnabled()) return true;
  }
  return false;
}

// The vertical bar has first claim on the wheel and the horizontal one gets it only when the
// vertical cannot scroll. A wheel event used here does not reach the base class; any wParam other
// than SB_LINEUP counts as down or right.
void CContainerUI::DoEvent(TEventUI& event) {
  if (event.Type == UIEVENT_SCROLLWHEEL) {
    if (vertical_bar_ && vertical_bar_->IsVisible() && vertical_bar_->IsEnabled()) {
      if (event.wParam == SB_LINEUP) {
        LineUp();
      } else {
        LineDown();
      }
      return;
    }
    if (horizontal_bar_ && horizontal_bar_->IsVisible() && horizontal_bar_->IsEnabled()) {
      if (event.wParam == SB_LINEUP) {
        LineLeft();
      } else {
        LineRight();
      }
      return;
    }
  }
  CControlUI::DoEvent(event);
}

void CContainerUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "inset") {
    SetInset(ParseRect(value));
  } else if (name == "childpadding") {
    SetChildPadding(ParseMeasure(value));
  } else if (name == "mousechild") {
    SetMouseChildEnabled(ParseBool(value));
  } else if (name == "vscrollbar") {
    // EnableScrollBar sets both bars at once, so the other bar's present state is passed back to
    // leave it as it is.
    EnableScrollBar(ParseBool(value), horizontal_bar_ != nullptr);
  } else if (name == "hscrollbar") {
    EnableScrollBar(vertical_bar_ != nullptr, ParseBool(value));
  } else if (name == "vscrollbarstyle") {
    // Creates the bar if there is none, which makes the pointer valid for the next line. A style
    // attribute therefore also turns its bar on.
    EnableScrollBar(true, horizontal_bar_ != nullptr);
    vertical_bar_->ApplyAttributeList(value);
  } else if (name == "hscrollbarstyle") {
    EnableScrollBar(vertical_bar_ != nullptr, true);
    horizontal_bar_->ApplyAttributeList(value);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

SIZE CContainerUI::GetScrollPos() const {
  return SIZE{horizontal_bar_ ? horizontal_bar_->GetScrollPos() : 0,
              vertical_bar_ ? vertical_bar_->GetScrollPos() : 0};
}

// A hidden bar counts as no range, whereas GetScrollPos reads hidden bars as well;
// ProcessScrollBar sets their position to 0 when it hides them.
SIZE CContainerUI::GetScrollRange() const {
  return SIZE{horizontal_bar_ && horizontal_bar_->IsVisible() ? horizontal_bar_->GetScrollRange() : 0,
              vertical_bar_ && vertical_bar_->IsVisible() ? vertical_bar_->GetScrollRange() : 0};
}

void CContainerUI::SetScrollPos(SIZE pos) {
  SIZE old = GetScrollPos();
  if (vertical_bar_) vertical_bar_->SetScrollPos(pos.cy);
  if (horizontal_bar_) horizontal_bar_->SetScrollPos(pos.cx);
  // Reads the positions back from the bars instead of comparing with `pos`, so a request that
  // moved neither bar causes no layout and no notification.
  if (GetScrollPos() == old) return;
  OnScrollPosChanged();
  if (manager_ != nullptr) manager_->SendNotify(this, DUI_MSGTYPE_SCROLL);
}

// The lower end is held at 0 here: at offset 5 with a line of 8 the result is 0, not -3. LineDown
// applies no upper limit of its own.
void CContainerUI::LineUp() {
  int line = vertical_bar_ ? vertical_bar_->GetLineSize() : 8;
  SIZE pos = GetScrollPos();
  SetScrollPos(SIZE{pos.cx, std::max(0, pos.cy - line)});
}

void CContainerUI::LineDown() {
  int line = vertical_bar_ ? vertical_bar_->GetLineSize() : 8;
  SIZE pos = GetScrollPos();
  SetScrollPos(SIZE{pos.cx, pos.cy + line});
}

// A page is the height of the inner area: with 90 visible, offset 200 goes to 110 and offset 50 to
// 0.
void CContainerUI::PageUp() {
  SIZE pos = GetScrollPos();
  SetScrollPos(SIZE{pos.cx, std::max(0, pos.cy - RectHeight(GetInnerRect(rc_item_)))});
}

void CContainerUI::PageDown() {
  SIZE pos = GetScrollPos();
  SetScrollPos(SIZE{pos.cx, pos.cy + RectHeight(GetInnerRect(rc_item_))});
}

void CContainerUI::HomeUp() { SetScrollPos(SIZE{GetScrollPos().cx, 0}); }

// The range is the content height less the visible height, so it is also the offset that shows the
// very end.
void CContainerUI::EndDown() { SetScrollPos(SIZE{GetScrollPos().cx, GetScrollRange().cy}); }

void CContainerUI::LineLeft() {
  SIZE pos = GetScrollPos();
  SetScrollPos(SIZE{std::max(0, pos.cx - 8), pos.cy});
}

void CContainerUI::LineRight() {
  SIZE pos = GetScrollPos();
  SetScrollPos(SIZE{pos.cx + 8, pos.cy});
}

// A bar that already exists is kept with its settings, so repeated calls are harmless. The
// manager's default attributes reach only bars created while a manager is set.
void CContainerUI::EnableScrollBar(bool enable_vertical, bool enable_horizontal) {
  if (enable_vertical && !vertical_bar_) {
    auto* bar = new CScrollBarUI();
    if (manager_ != nullptr) {
      std::string defaults = manager_->GetDefaultAttributeList("VScrollBar");
      if (!defaults.empty()) bar->ApplyAttributeList(defaults);
    }
    SetVerticalScrollBar(bar);
  } else if (!enable_vertical && vertical_bar_) {
    SetVerticalScrollBar(nullptr);
  }
  if (enable_horizontal && !horizontal_bar_) {
    auto* bar = new CScrollBarUI();
    bar->SetHorizontal(true);
    if (manager_ != nullptr) {
      std::string defaults = manager_->GetDefaultAttributeList("HScrollBar");
      if (!defaults.empty()) bar->ApplyAttributeList(defaults);
    }
    SetHorizontalScrollBar(bar);
  } else if (!enable_horizontal && horizontal_bar_) {
    SetHorizontalScrollBar(nullptr);
  }
  NeedUpdate();
}

void CContainerUI::AdoptScrollBar(CScrollBarUI* bar) {
  bar->SetOwner(this);
  // A new bar stays hidden until ProcessScrollBar finds content that does not fit.
  bar->SetVisible(false);
  if (manager_ != nullptr) {
    bar->SetManager(manager_, this, true);
  } else {
    bar->SetManager(nullptr, this, false);
  }
}

void CContainerUI::ReplaceScrollBar(std::unique_ptr<CScrollBarUI>& slot, CScrollBarUI* bar, bool horizontal) {
  // The old bar may be the one whose event is being handled, so it goes to the delayed cleanup.
  // The move leaves the slot empty; without a manager, the reset below deletes the old bar at
  // once.
  if (slot && manager_ != nullptr) {
    manager_->ReapObjects(slot.get());
    slot->parent_ = nullptr;
    manager_->AddDelayedCleanup(std::move(slot));
  }
  slot.reset(bar);
  if (bar != nullptr) {
    bar->SetHorizontal(horizontal);
    AdoptScrollBar(bar);
  }
  NeedUpdate();
}

void CContainerUI::SetVerticalScrollBar(CScrollBarUI* bar) { ReplaceScrollBar(vertical_bar_, bar, false); }

void CContainerUI::SetHorizontalScrollBar(CScrollBarUI* bar) { ReplaceScrollBar(horizontal_bar_, bar, true); }

// Shows a bar when the content exceeds the inner area: 250 needed with 100 visible gives a range
// of 150. Content that fits resets the range and offset before the bar is hidden, so no stale
// offset shifts the next layout.
void CContainerUI::ProcessScrollBar(RECT rc, int cxRequired, int cyRequired) {
  // The second layout started below ends up here again; returning at once limits the process to a
  // single repeat.
  if (scroll_processing_) return;
  const bool v_was = vertical_bar_ && vertical_bar_->IsVisible();
  const bool h_was = horizontal_bar_ && horizontal_bar_->IsVisible();
  RECT inner = GetInnerRect(rc);
  if (vertical_bar_) {
    int range = cyRequired - RectHeight(inner);
    if (range > 0) {
      vertical_bar_->SetVisible(true);
      vertical_bar_->SetScrollRange(range);
    } else {
      vertical_bar_->SetScrollRange(0);
      vertical_bar_->SetScrollPos(0);
      vertical_bar_->SetVisible(false);
    }
  }
  if (horizontal_bar_) {
    int range = cxRequired - RectWidth(inner);
    if (range > 0) {
      horizontal_bar_->SetVisible(true);
      horizontal_bar_->SetScrollRange(range);
    } else {
      horizontal_bar_->SetScrollRange(0);
      horizontal_bar_->SetScrollPos(0);
      horizontal_bar_->SetVisible(false);
    }
  }
  const bool v_now = vertical_bar_ && vertical_bar_->IsVisible();
  const bool h_now = horizontal_bar_ && horizontal_bar_->IsVisible();
  if (v_was != v_now || h_was != h_now) {
    // The inner area changed with the bars: lay out once more with them.
    scroll_processing_ = true;
    SetPos(rc, false);
    scroll_processing_ = false;
  }
  const int h_bar_height = h_now ? horizontal_bar_->GetFixedHeight() : 0;
  const int v_bar_width = v_now ? vertical_bar_->GetFixedWidth() : 0;
  // The bars sit between the inner area and the inset, in the strip GetInnerRect leaves free. When
  // both show, each stops short of the other and the corner stays empty.
  if (v_now) {
    vertical_bar_->SetPos(RECT{rc.right - rc_inset_.right - v_bar_width, rc.top + rc_inset_.top,
                               rc.right - rc_inset_.right, rc.bottom - rc_inset_.bottom - h_bar_height},
                          false);
  }
  if (h_now) {
    horizontal_bar_->SetPos(RECT{rc.left + rc_inset_.left, rc.bottom - rc_inset_.bottom - h_bar_height,
                                 rc.right - rc_inset_.right - v_bar_width, rc.bottom - rc_inset_.bottom},
                            false);
  }
}

}  // namespace DuiLib

namespace DuiLib {
namespace {

// One child's share of a line layout, along the line (main) and across it (cross).
struct LineSlot {
  CControlUI* item;
  int main = 0;
  int cross = 0;
  int min_main = 0;
  int max_main = 0;
  int pad_before = 0;
  int pad_after = 0;
  // Set when the estimated length along the line is 0, meaning that the child takes a share of the
  // free space.
  bool adjustable = false;
};

int MainOf(SIZE s, bool vertical) { return vertical ? s.cy : s.cx; }
int CrossOf(SIZE s, bool vertical) { return vertical ? s.cx : s.cy; }

// Shares `remaining` among the adjustable slots; a slot whose share breaks
// its minimum or maximum keeps that bound, and the rest is shared again.
void ShareRemaining(std::vector<LineSlot>& slots, int64_t remaining) {
  // Marks slots fixed at a bound. Sharing 300 among three slots, the first limited to 50, gives a
  // share of 100; the first settles at 50, and the next round splits 250 into 125 and 125.
  std::vector<bool> settled(slots.size(), false);
  // Each round either settles at least one more slot or returns, so the loop ends.
  for (;;) {
    int64_t open = 0;
    int64_t left = remaining;
    for (size_t i = 0; i < slots.size(); ++i) {
      if (!slots[i].adjustable) continue;
      if (settled[i]) {
        left -= slots[i].main;
      } else {
        ++open;
      }
    }
    if (open == 0) return;
    // If fixed children already overfill the line, `left` is negative and the share is 0, which
    // leaves open slots at their minimum.
    const int64_t share = std::max<int64_t>(0, left) / open;
    bool changed = false;
    for (size_t i = 0; i < slots.size(); ++i) {
      if (!slots[i].adjustable || settled[i]) continue;
      if (share < slots[i].min_main) {
        slots[i].main = slots[i].min_main;
        settled[i] = changed = true;
      } else if (share > slots[i].max_main) {
        slots[i].main = slots[i].max_main;
        settled[i] = changed = true;
      }
    }
    if (changed) continue;
    // The pixels a division leaves over go to the last open slot.
    const int64_t extra = std::max<int64_t>(0, left) - share * open;
    for (size_t i = 0; i < slots.size(); ++i) {
      if (!slots[i].adjustable || settled[i]) continue;
      slots[i].main = static_cast<int>(share);  // at most its maximum, see above
    }
    for (size_t i = slots.size(); i-- > 0;) {
      if (slots[i].adjustable && !settled[i]) {
        slots[i].main = static_cast<int>(std::min<int64_t>(slots[i].main + extra, slots[i].max_main));
        break;
      }
    }
    return;
  }
}

}  // namespace

void CContainerUI::LayoutInLine(RECT rc, bool vertical) {
  // Calls the base control's SetPos, since the container's own would first spread every child over
  // the whole inner area.
  CControlUI::SetPos(rc, false);
  RECT inner = GetInnerRect(rc);
  const SIZE available{RectWidth(inner), RectHeight(inner)};
  const int main_available = MainOf(available, vertical);
  const int cross_available = CrossOf(available, vertical);

  // Sums over the children are kept wide: many children of large measures
  // add up beyond int, and their positions are then held at the limit.
  std::vector<LineSlot> slots;
  int64_t fixed_total = 0;
  for (int i = 0; i < ItemCount(); ++i) {
    CControlUI* item = items_[i].get();
    if (!item->IsVisible()) continue;
    if (item->IsFloat()) {
      SetFloatPos(i);
      continue;
    }
    const RECT& pad = item->GetPadding();
    LineSlot slot{item};
    SIZE size = item->EstimateSize(available);
    slot.min_main = vertical ? item->GetMinHeight() : item->GetMinWidth();
    slot.max_main = vertical ? item->GetMaxHeight() : item->GetMaxWidth();
    slot.pad_before = vertical ? pad.top : pad.left;
    slot.pad_after = vertical ? pad.bottom : pad.right;
    slot.main = MainOf(size, vertical);
    slot.cross = CrossOf(size, vertical);
    if (slot.main == 0) {
      slot.adjustable = true;
    } else {
      // std::clamp requires the lower bound not to exceed the upper; when the two conflict, the
      // minimum wins, as it does in ShareRemaining.
      slot.main = std::clamp(slot.main, slot.min_main, std::max(slot.min_main, slot.max_main));
      fixed_total += slot.main;
    }
    // Padding is counted for adjustable children too, so that only truly free space is shared out.
    fixed_total += slot.pad_before + slot.pad_after;
    slots.push_back(slot);
  }
  // Spacing goes between children only: three children have two gaps. The test keeps an empty line
  // from counting minus one gap.
  if (!slots.empty()) fixed_total += int64_t{child_padding_} * (static_cast<int64_t>(slots.size()) - 1);
  ShareRemaining(slots, main_available - fixed_total);

  const SIZE scroll = GetScrollPos();
  // Scrolling moves the starting point back: with the inner area at 5 and an offset of 30, the
  // first child starts at -25, before its padding.
  const int64_t origin = vertical ? int64_t{inner.top} - scroll.cy : int64_t{inner.left} - scroll.cx;
  int64_t at = origin;
  int64_t cross_required = 0;
  for (const LineSlot& slot : slots) {
    const RECT& pad = slot.item->GetPadding();
    const int cross_before = vertical ? pad.left : pad.top;
    const int cross_after = vertical ? pad.right : pad.bottom;
    // A child without a cross size fills the width across the line. Its required size then equals
    // the available one, so it asks for no scroll bar unless its minimum is larger.
    int cross = slot.cross != 0 ? slot.cross : cross_available - cross_before - cross_after;
    const int min_cross = vertical ? slot.item->GetMinWidth() : slot.item->GetMinHeight();
    const int max_cross = vertical ? slot.item->GetMaxWidth() : slot.item->GetMaxHeight();
    cross = std::clamp(cross, min_cross, std::max(min_cross, max_cross));
    const int64_t begin = at + slot.pad_before;
    const int64_t side =
        (vertical ? int64_t{inner.left} - scroll.cx : int64_t{inner.top} - scroll.cy) + cross_before;
    const int begin_at = ClampCoordinate(begin), end_at = ClampCoordinate(begin + slot.main);
    const int side_at = ClampCoordinate(side), far_side_at = ClampCoordinate(side + cross);
    const RECT placed = vertical ? RECT{side_at, begin_at, far_side_at, end_at}
                                 : RECT{begin_at, side_at, end_at, far_side_at};
    slot.item->SetPos(placed, false);
    at = begin + slot.main + slot.pad_after + child_padding_;
    cross_required = std::max<int64_t>(cross_required, int64_t{cross} + cross_before + cross_after);
  }
  // `at` has run one gap past the last child. Two children of 40 with a gap of 10 end at 100 from
  // the origin, so 90 are required. Subtracting the origin also takes the scroll offset out, so
  // the content size does not change with scrolling.
  const int main_required = slots.empty() ? 0 : ClampCoordinate(at - child_padding_ - origin);
  // Comes last because it can call SetPos and place all children again; anything set after it
  // would overwrite that second pass with values from the first.
  if (vertical) {
    ProcessScrollBar(rc, ClampCoordinate(cross_required), main_required);
  } else {
    ProcessScrollBar(rc, main_required, ClampCoordinate(cross_required));
  }
}

}  // namespace DuiLib
