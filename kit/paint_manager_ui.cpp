/*
 * Runs one window's control tree from input records to painted pixels. Input enters through
 * HandleInput, which settles the layout, finds the target control and sends it an event; handlers
 * may answer with notifications, timers, focus changes or removals. These paths share raw pointers
 * into the tree (hot, focus, capture, click, timers, option groups), which ForgetControl clears
 * when a control goes away. A depth counter spans the handling, so removed controls wait in a
 * queue until the outermost call ends. Fonts, images and attribute lists belong to the manager,
 * while the skin source is one state for the whole process.
 */
#include "kit/paint_manager_ui.h"

#include <pango/pango.h>

#include <algorithm>

#include "kit/control_ui.h"
#include "kit/image_decoder.h"
#include "kit/option_ui.h"
#include "kit/skin_resources.h"
#include "kit/text_renderer.h"
#include "platform/folders.h"
#include "platform/text.h"

namespace DuiLib {

// Counts nested handling; the outermost one deletes what was removed meanwhile.
class CPaintManagerUI::DispatchScope {
 public:
  explicit DispatchScope(CPaintManagerUI* manager) : manager_(manager) { ++manager_->dispatch_depth_; }
  ~DispatchScope() {
    // The count drops before the test, so with two nested scopes the inner one leaves 1 and does
    // nothing, and the outer one reaches 0 and flushes.
    if (--manager_->dispatch_depth_ == 0) manager_->FlushDelayedCleanup();
  }
  // A copy would lower the counter twice for one increment, so copying is ruled out.
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;

 private:
  CPaintManagerUI* manager_;
};

namespace {

// Where skin files come from. The zip name is set only while an archive is open, and the resources
// pointer stays null until a path or archive is set or a first read opens the folder.
struct ResourceState {
  std::string folder;
  std::string zip_name;
  std::unique_ptr<SkinResources> resources;
};

// A function-local static is built on first use, so static setup calls work in whatever order they
// run.
ResourceState& Resources() {
  static ResourceState state;
  return state;
}

// Search callbacks return a control to end the walk with it, or null to go on. The data pointer
// must refer to a string_view that outlives the search.
CControlUI* MatchName(CControlUI* control, void* data) {
  return control->GetName() == *static_cast<std::string_view*>(data) ? control : nullptr;
}

CControlUI* MatchAny(CControlUI* control, void*) { return control; }

// Gathers instead of searching: it returns null even on a match so that the walk reaches the rest
// of the tree.
CControlUI* MatchUpdateNeeded(CControlUI* control, void* data) {
  if (control->IsUpdateNeeded()) static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
  return nullptr;
}

CControlUI* CollectAll(CControlUI* control, void* data) {
  static_cast<std::vector<CControlUI*>*>(data)->push_back(control);
  return nullptr;
}

struct ClassSearch {
  std::string_view class_name;
  int index;
};

// Counts the index down on class matches only. With index 1, the first match compares 1 with 0,
// fails and leaves 0; the second match is returned.
CControlUI* MatchClass(CControlUI* control, void* data) {
  auto* search = static_cast<ClassSearch*>(data);
  if (control->GetClass() != search->class_name) return nullptr;
  return search->index-- == 0 ? control : nullptr;
}

// Whether tab moves the focus to this control.
bool TakesTabFocus(CControlUI* control) {
  return control->IsVisible() && control->IsEnabled() && control->IsKeyboardEnabled() &&
         control->GetInterface("IContainer") == nullptr;
}

}  // namespace

// Takes over one reference to the surface, which the destructor gives back. It must be an image
// surface, since the size is read from it here once.
TImageInfo::TImageInfo(cairo_surface_t* s, bool alpha)
    : surface(s),
      nX(cairo_image_surface_get_width(s)),
      nY(cairo_image_surface_get_height(s)),
      bAlpha(alpha) {}

TImageInfo::~TImageInfo() { cairo_surface_destroy(surface); }

// Defined here because the header only forward-declares types held by unique_ptr, and those need
// to be complete where they are created or destroyed.
CPaintManagerUI::CPaintManagerUI() = default;

CPaintManagerUI::~CPaintManagerUI() {
  // Controls call back into the manager while they die; the window that
  // hosted us may already be half gone, so it hears nothing more.
  host_ = nullptr;
  // A depth that stays above zero makes AddDelayedCleanup only queue, so no flush starts in the
  // middle of the teardown.
  dispatch_depth_ = 1;
  // The tree goes first, while the timers, groups and fonts that dying controls may still reach
  // through the manager exist.
  root_.reset();
  delayed_cleanup_.clear();
  // TFontInfo holds its description as a raw pointer and has no destructor, so the descriptions
  // are freed by hand before the vector goes.
  for (auto& font : fonts_) {
    if (font && font->description != nullptr) pango_font_description_free(font->description);
  }
  if (fallback_font_ && fallback_font_->description != nullptr) {
    pango_font_description_free(fallback_font_->description);
  }
}

// Selecting a folder also drops an open archive, so SetResourceZip has to come after this call. A
// folder given as skin\main is stored as skin/main.
void CPaintManagerUI::SetResourcePath(const std::string& folder) {
  ResourceState& state = Resources();
  state.folder = folder;
  for (char& c : state.folder) {
    if (c == '\\') c = '/';
  }
  state.resources = SkinResources::OpenFolder(state.folder);
  state.zip_name.clear();
}

const std::string& CPaintManagerUI::GetResourcePath() { return Resources().folder; }

std::string CPaintManagerUI::GetInstancePath() {
  std::string folder = platform::ProgramFolder().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The archive is looked up relative to the current folder. On failure the source falls back to
// that folder, even if another archive was open before.
bool CPaintManagerUI::SetResourceZip(const std::string& zip_name) {
  ResourceState& state = Resources();
  std::string path = state.folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += zip_name;
  std::string error;
  auto archive = SkinResources::OpenZip(path, &error);
  if (!archive) {
    state.resources = SkinResources::OpenFolder(state.folder);
    state.zip_name.clear();
    return false;
  }
  state.resources = std::move(archive);
  state.zip_name = zip_name;
  return true;
}

const std::string& CPaintManagerUI::GetResourceZip() { return Resources().zip_name; }

bool CPaintManagerUI::ReadResourceFile(std::string_view name, std::string* bytes) {
  // Names starting with a slash bypass the skin source and are read straight from disk.
  if (!name.empty() && name[0] == '/') return SkinResources::ReadAbsoluteFile(std::string(name), bytes);
  ResourceState& state = Resources();
  // Reading works before any setup call: the first read then opens whatever folder is stored.
  if (!state.resources) state.resources = SkinResources::OpenFolder(state.folder);
  return state.resources->Read(name, bytes);
}

// A null root is refused and the present tree stays. Otherwise the manager owns the new root from
// here on.
bool CPaintManagerUI::AttachDialog(CControlUI* root) {
  if (root == nullptr) return false;
  DispatchScope scope(this);
  if (root_) {
    // The old tree is forgotten while it is still whole, then queued rather than deleted, because
    // this call may come from a handler of one of its own controls.
    ReapObjects(root_.get());
    delayed_cleanup_.push_back(std::move(root_));
  }
  root_.reset(root);
  update_needed_ = true;
  return InitControls(root, nullptr);
}

bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
  if (control == nullptr) return false;
  DispatchScope scope(this);
  // Without an explicit parent the control keeps the one it has, so a subtree already in place can
  // be initialised again.
  control->SetManager(this, parent != nullptr ? parent : control->GetParent(), true);
  control->NeedUpdate();
  return true;
}

void CPaintManagerUI::AddDelayedCleanup(std::unique_ptr<CControlUI> control) {
  if (!control) return;
  delayed_cleanup_.push_back(std::move(control));
  // Outside any handling nobody up the stack can still be using the control, so it is deleted at
  // once.
  if (dispatch_depth_ == 0) FlushDelayedCleanup();
}

void CPaintManagerUI::FlushDelayedCleanup() {
  // Destructors may remove more controls; take the list in rounds.
  while (!delayed_cleanup_.empty()) {
    auto batch = std::move(delayed_cleanup_);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before
    // destructors can append to it.
    delayed_cleanup_.clear();
    // The raised depth keeps AddDelayedCleanup from entering this function again while the batch
    // dies; what it queues is taken by the next round of the loop.
    ++dispatch_depth_;
    batch.clear();
    --dispatch_depth_;
  }
}

void CPaintManagerUI::ReapObjects(CControlUI* control) {
  if (control == nullptr) return;
  std::vector<CControlUI*> all;
  // The subtree is collected first and forgotten afterwards. The control itself is handled
  // separately below, which does no harm if the list already holds it.
  control->FindControl(&CollectAll, &all, UIFIND_ALL);
  for (CControlUI* c : all) ForgetControl(c);
  ForgetControl(control);
}

// Compares addresses only and never calls into the control, so it can run from the control's
// destructor. A group that loses its last member here stays in the map as an empty list.
void CPaintManagerUI::ForgetControl(CControlUI* control) {
  if (hot_ == control) hot_ = nullptr;
  if (focus_ == control) focus_ = nullptr;
  if (capture_ == control) capture_ = nullptr;
  if (click_ == control) click_ = nullptr;
  KillTimer(control);
  for (auto& [name, group] : option_groups_) {
    std::erase_if(group, [control](COptionUI* o) { return static_cast<CControlUI*>(o) == control; });
  }
}

void CPaintManagerUI::SetClientSize(int cx, int cy) {
  // An unchanged size returns early, which spares a full layout and repaint when a window reports
  // the same size again.
  if (client_size_.cx == cx && client_size_.cy == cy) return;
  client_size_ = SIZE{cx, cy};
  update_needed_ = true;
  if (root_) root_->NeedUpdate();
  Invalidate(RECT{0, 0, cx, cy});
}

void CPaintManagerUI::UpdateLayout() {
  if (!root_) return;
  DispatchScope scope(this);
  RECT client{0, 0, client_size_.cx, client_size_.cy};
  // Comparing the root's position with the client area catches a resize even if no control asked
  // for an update. Laying out the root then covers the whole tree.
  if (root_->IsUpdateNeeded() || !(root_->GetPos() == client)) {
    root_->SetPos(client, true);
  } else if (update_needed_) {
    // Only the parts that asked lay themselves out again, outermost first.
    for (int round = 0; round < 8; ++round) {
      std::vector<CControlUI*> pending;
      root_->FindControl(&MatchUpdateNeeded, &pending, UIFIND_VISIBLE | UIFIND_ME_FIRST);
      if (pending.empty()) break;
      for (CControlUI* control : pending) {
        // Asked again because an ancestor earlier in the list may have laid this control out
        // already.
        if (control->IsUpdateNeeded()) control->SetPos(control->GetPos(), true);
      }
    }
  }
  update_needed_ = false;
}

// Areas outside the client area are dropped. The rest grows one bounding rectangle, so two small
// areas in opposite corners end up covering nearly everything between them.
void CPaintManagerUI::Invalidate(const RECT& rc) {
  RECT clipped;
  if (!IntersectRect(&clipped, rc, RECT{0, 0, client_size_.cx, client_size_.cy})) return;
  invalid_ = UnionRect(invalid_, clipped);
  if (host_ != nullptr) host_->InvalidateRect(clipped);
}

RECT CPaintManagerUI::TakeInvalidRect() {
  RECT rc = invalid_;
  invalid_ = RECT{};
  return rc;
}

void CPaintManagerUI::Paint(cairo_t* cr, const RECT& rcPaint) {
  // Layout runs first so that controls paint at their final positions. The root is tested after
  // it, because handlers run by the layout may have changed the tree.
  UpdateLayout();
  if (!root_) return;
  DispatchScope scope(this);
  root_->DoPaint(cr, rcPaint);
}

cairo_surface_t* CPaintManagerUI::RenderToSurface() {
  // A side of zero is raised to 1, so a window without a size yet still yields a usable surface of
  // one pixel.
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, client_size_.cx), std::max(1, client_size_.cy));
  cairo_t* cr = cairo_create(surface);
  Paint(cr, RECT{0, 0, client_size_.cx, client_size_.cy});
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  // The whole window has just been painted, so areas collected until now, including those from the
  // layout, count as done.
  invalid_ = RECT{};
  return surface;
}

// A null control is ignored, which lets callers pass a hit-test result on unchecked.
void CPaintManagerUI::SendEvent(CControlUI* control, int type, const InputEvent& input, WPARAM wParam) {
  if (control == nullptr) return;
  TEventUI event;
  event.Type = type;
  event.pSender = control;
  event.dwTimestamp = GetTickCount();
  event.ptMouse = input.point;
  // Character events carry the code point, the others the key code. A Char record with character
  // 0x4E2D arrives as chKey 20013, whatever its keyCode says.
  event.chKey = type == UIEVENT_CHAR ? static_cast<int>(input.character) : input.keyCode;
  event.wKeyState = input.modifiers;
  event.wParam = wParam;
  control->Event(event);
}

void CPaintManagerUI::UpdateHot(CControlUI* now_hot, const InputEvent& input) {
  if (now_hot == hot_) return;
  CControlUI* old = hot_;
  // The new value is stored before any event goes out, so a leave handler that removes the new
  // control has ForgetControl reset it, and the test below then skips the enter event.
  hot_ = now_hot;
  if (old != nullptr) SendEvent(old, UIEVENT_MOUSELEAVE, input);
  // A handler of the leave may have removed the new control.
  if (hot_ == now_hot && now_hot != nullptr) SendEvent(now_hot, UIEVENT_MOUSEENTER, input);
}

bool CPaintManagerUI::HandleInput(const InputEvent& input) {
  DispatchScope scope(this);
  // Pending layout is settled before hit testing; otherwise a click would be matched against old
  // positions.
  UpdateLayout();
  switch (input.kind) {
    case InputKind::KeyDown:
    case InputKind::KeyUp:
    case InputKind::Char:
      return HandleKeyInput(input);
    case InputKind::WindowFocusLost:
      // The button may be released over another window, so the press is dropped without a
      // button-up event. The focused control is kept.
      capture_ = nullptr;
      click_ = nullptr;
      return true;
    default:
      return HandleMouseInput(input);
  }
}

bool CPaintManagerUI::HandleMouseInput(const InputEvent& input) {
  // A leave record does not update the position, so later timer events and notifications still
  // report the last point inside the window.
  if (input.kind != InputKind::MouseLeave) last_mouse_ = input.point;
  switch (input.kind) {
    case InputKind::MouseMove: {
      // Hover follows the pointer even during a drag, but the move event goes to the pressed
      // control first, then to the capturing one, and only then to the hovered one.
      UpdateHot(FindControl(input.point), input);
      CControlUI* target = click_ != nullptr ? click_ : (capture_ != nullptr ? capture_ : hot_);
      SendEvent(target, UIEVENT_MOUSEMOVE, input);
      return target != nullptr;
    }
    case InputKind::MouseLeave:
      // While a button is held the hot control stays hot, so a drag out of the window does not end
      // its hover state.
      if (click_ == nullptr) UpdateHot(nullptr, input);
      return true;
    case InputKind::ButtonDown:
    case InputKind::DoubleClick: {
      CControlUI* control = FindControl(input.point);
      if (control == nullptr) return false;
      SetFocus(control);
      // Focus handlers may have removed the control.
      control = FindControl(input.point);
      if (control == nullptr) return false;
      // The press is remembered before the event is sent, so a handler can release the capture or
      // remove the control and have that take effect.
      click_ = control;
      capture_ = control;
      SendEvent(control, input.kind == InputKind::ButtonDown ? UIEVENT_BUTTONDOWN : UIEVENT_DBLCLICK, input);
      return true;
    }
    case InputKind::ButtonUp: {
      // The release goes to the control that was pressed, wherever the pointer is now. Both
      // pointers are cleared first, so the handler already runs without capture and may set a new
      // one.
      CControlUI* control = click_;
      click_ = nullptr;
      capture_ = nullptr;
      SendEvent(control, UIEVENT_BUTTONUP, input);
      return control != nullptr;
    }
    case InputKind::RightButtonDown: {
      CControlUI* control = FindControl(input.point);
      if (control == nullptr) return false;
      SetFocus(control);
      // Hit-tested again because focus handlers may have changed the tree; if nothing is there any
      // more, the event is dropped.
      SendEvent(FindControl(input.point), UIEVENT_RBUTTONDOWN, input);
      return true;
    }
    case InputKind::RightButtonUp:
      SendEvent(FindControl(input.point), UIEVENT_RBUTTONUP, input);
      return true;
    case InputKind::ContextMenu: {
      CControlUI* control = FindControl(input.point);
      SendEvent(control, UIEVENT_CONTEXTMENU, input);
      return control != nullptr;
    }
    case InputKind::Wheel: {
      CControlUI* control = FindControl(input.point);
      // Only the sign of the delta counts: 120 and 240 both give a single SB_LINEUP, and zero
      // counts as down.
      SendEvent(control, UIEVENT_SCROLLWHEEL, input, input.wheelDelta > 0 ? SB_LINEUP : SB_LINEDOWN);
      return control != nullptr;
    }
    case InputKind::SetCursor: {
      // A capturing control decides the cursor even when the pointer is over another one. The
      // arrow is set only where there is no control at all.
      CControlUI* control = capture_ != nullptr ? capture_ : FindControl(input.point);
      if (control != nullptr) {
        SendEvent(control, UIEVENT_SETCURSOR, input);
      } else if (host_ != nullptr) {
        host_->SetCursor(UICURSOR_ARROW);
      }
      return true;
    }
    default:
      return false;
  }
}

bool CPaintManagerUI::HandleKeyInput(const InputEvent& input) {
  // Tab is taken before the focused control sees it, and counts as handled even when nothing can
  // take the focus. Shift reverses the direction.
  if (input.kind == InputKind::KeyDown && input.keyCode == VK_TAB) {
    MoveFocus((input.modifiers & MK_SHIFT) == 0);
    return true;
  }
  // The focused control may have been hidden or disabled since it got the focus. It then receives
  // no keys, and key presses go to the host instead.
  if (focus_ == nullptr || !focus_->IsVisible() || !focus_->IsEnabled()) {
    if (input.kind == InputKind::KeyDown && host_ != nullptr) host_->OnUnhandledKey(input.keyCode);
    return false;
  }
  int type = input.kind == InputKind::KeyDown ? UIEVENT_KEYDOWN
             : input.kind == InputKind::KeyUp ? UIEVENT_KEYUP
                                              : UIEVENT_CHAR;
  SendEvent(focus_, type, input);
  // Escape reaches the host even after the focused control has had it, so a window can close while
  // the focus is in one of its controls.
  if (input.kind == InputKind::KeyDown && input.keyCode == VK_ESCAPE && host_ != nullptr) {
    host_->OnUnhandledKey(input.keyCode);
  }
  return true;
}

void CPaintManagerUI::MoveFocus(bool forward) {
  if (!root_) return;
  std::vector<CControlUI*> all;
  root_->FindControl(&CollectAll, &all, UIFIND_VISIBLE | UIFIND_ME_FIRST);
  std::erase_if(all, [](CControlUI* c) { return !TakesTabFocus(c); });
  if (all.empty()) return;
  auto at = std::find(all.begin(), all.end(), focus_);
  size_t index;
  // Without a focus, or with it on a control tab does not reach, the walk starts at the first
  // control going forward and at the last going back.
  if (at == all.end()) {
    index = forward ? 0 : all.size() - 1;
  } else {
    size_t now = static_cast<size_t>(at - all.begin());
    // The order wraps at both ends. Going back from 0 among three controls gives (0 + 3 - 1) % 3 =
    // 2; adding the size first keeps the unsigned value from dropping below zero.
    index = forward ? (now + 1) % all.size() : (now + all.size() - 1) % all.size();
  }
  SetFocus(all[index]);
}

void CPaintManagerUI::OnTimer(UINT_PTR key) {
  DispatchScope scope(this);
  for (const TimerRecord& timer : timers_) {
    // A key without a record, such as a late tick of a stopped timer, matches nothing and is
    // ignored.
    if (timer.key != key) continue;
    CControlUI* control = timer.control;
    TEventUI event;
    event.Type = UIEVENT_TIMER;
    event.pSender = control;
    event.dwTimestamp = GetTickCount();
    event.ptMouse = last_mouse_;
    event.wParam = timer.id;
    event.lParam = timer.elapse;
    control->Event(event);
    // The loop must end here: the handler may have set or killed timers, which invalidates the
    // iteration and the record reference.
    return;
  }
}

// The callback accepts whatever it is given; the flags limit the walk to visible controls under
// the point, topmost first.
CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
  if (!root_) return nullptr;
  return root_->FindControl(&MatchAny, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOPFIRST);
}

CControlUI* CPaintManagerUI::FindControl(std::string_view name) const {
  // An empty name is refused, since it would match the first control that has no name.
  if (!root_ || name.empty()) return nullptr;
  return root_->FindControl(&MatchName, &name, UIFIND_ALL | UIFIND_ME_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* parent, POINT pt) const {
  if (parent == nullptr) parent = root_.get();
  if (parent == nullptr) return nullptr;
  return parent->FindControl(&MatchAny, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOPFIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, std::string_view name) const {
  if (parent == nullptr) parent = root_.get();
  if (parent == nullptr || name.empty()) return nullptr;
  return parent->FindControl(&MatchName, &name, UIFIND_ALL | UIFIND_ME_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* parent, std::string_view class_name,
                                                   int index) const {
  if (parent == nullptr) parent = root_.get();
  if (parent == nullptr) return nullptr;
  ClassSearch search{class_name, index};
  return parent->FindControl(&MatchClass, &search, UIFIND_ALL | UIFIND_ME_FIRST);
}

// Null clears the focus. A control that is hidden, disabled or under another manager is refused,
// and the present focus stays.
void CPaintManagerUI::SetFocus(CControlUI* control) {
  if (control == focus_) return;
  if (control != nullptr && (control->GetManager() != this || !control->IsVisible() || !control->IsEnabled())) {
    return;
  }
  DispatchScope scope(this);
  InputEvent none;
  none.point = last_mouse_;
  if (CControlUI* old = focus_) {
    // Cleared before the old control hears about it, so a focus set by one of its handlers can be
    // told apart from none and wins over this call.
    focus_ = nullptr;
    SendEvent(old, UIEVENT_KILLFOCUS, none);
    SendNotify(old, DUI_MSGTYPE_KILLFOCUS);
  }
  // A kill-focus handler may have moved the focus elsewhere already.
  if (control != nullptr && focus_ == nullptr) {
    focus_ = control;
    SendEvent(control, UIEVENT_SETFOCUS, none);
    SendNotify(control, DUI_MSGTYPE_SETFOCUS);
  }
}

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
  // A receiver is listed once at most, so it gets each message once and a single RemoveNotifier
  // takes it off.
  if (notifier == nullptr || std::find(notifiers_.begin(), notifiers_.end(), notifier) != notifiers_.end()) {
    return false;
  }
  notifiers_.push_back(notifier);
  return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
  return std::erase(notifiers_, notifier) > 0;
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg) {
  DispatchScope scope(this);
  if (msg.dwTimestamp == 0) msg.dwTimestamp = GetTickCount();
  if (msg.pSender != nullptr) {
    if (msg.sVirtualWnd.empty()) msg.sVirtualWnd = msg.pSender->GetVirtualWnd();
    msg.pSender->OnNotify(&msg);
  }
  // Iterating over a copy keeps the loop valid when receivers change the list. One added meanwhile
  // first hears the next message.
  auto receivers = notifiers_;
  for (INotifyUI* receiver : receivers) {
    // A receiver may take another off the list while we go.
    if (std::find(notifiers_.begin(), notifiers_.end(), receiver) == notifiers_.end()) continue;
    receiver->Notify(msg);
  }
}

void CPaintManagerUI::SendNotify(CControlUI* control, std::string_view type, WPARAM wParam, LPARAM lParam) {
  TNotifyUI msg;
  msg.sType = type;
  msg.pSender = control;
  msg.ptMouse = last_mouse_;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg);
}

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT id, UINT elapse) {
  if (control == nullptr) return false;
  // A control and id pair names one timer. Setting it again restarts it with the new interval
  // under the same key.
  for (TimerRecord& timer : timers_) {
    if (timer.control == control && timer.id == id) {
      timer.elapse = elapse;
      if (host_ != nullptr) {
        host_->StopTimer(timer.key);
        host_->StartTimer(timer.key, elapse);
      }
      return true;
    }
  }
  // Keys are counted up and not reused for later timers, so a tick still under way for a killed
  // timer cannot reach a newer one. Without a host the record is still kept and FireTimer can
  // drive it.
  TimerRecord timer{control, id, elapse, next_timer_key_++};
  timers_.push_back(timer);
  if (host_ != nullptr) host_->StartTimer(timer.key, elapse);
  return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT id) {
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->control == control && it->id == id) {
      if (host_ != nullptr) host_->StopTimer(it->key);
      timers_.erase(it);
      return true;
    }
  }
  return false;
}

void CPaintManagerUI::KillTimer(CControlUI* control) {
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->control == control) {
      if (host_ != nullptr) host_->StopTimer(it->key);
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
}

bool CPaintManagerUI::FireTimer(CControlUI* control, UINT id) {
  for (const TimerRecord& timer : timers_) {
    if (timer.control == control && timer.id == id) {
      // The key is passed by value and the loop left at once, because the handler may change the
      // timer list.
      OnTimer(timer.key);
      return true;
    }
  }
  return false;
}

void CPaintManagerUI::AddOptionGroup(const std::string& group, COptionUI* option) {
  auto& members = option_groups_[group];
  if (std::find(members.begin(), members.end(), option) == members.end()) members.push_back(option);
}

// Null means no such group. The pointer leads into the map, so it must not be kept past the
// group's removal.
const std::vector<COptionUI*>* CPaintManagerUI::GetOptionGroup(const std::string& group) const {
  auto found = option_groups_.find(group);
  return found == option_groups_.end() ? nullptr : &found->second;
}

void CPaintManagerUI::RemoveOptionGroup(const std::string& group, COptionUI* option) {
  auto found = option_groups_.find(group);
  if (found == option_groups_.end()) return;
  std::erase(found->second, option);
  // Dropping the empty group makes GetOptionGroup return null for it again.
  if (found->second.empty()) option_groups_.erase(found);
}

void CPaintManagerUI::SetWindowAttribute(std::string_view name, std::string_view value) {
  if (name == "size") {
    init_size_ = ParseSize(value);
  } else if (name == "caption") {
    caption_ = ParseRect(value);
  } else if (name == "sizebox") {
    size_box_ = ParseRect(value);
  } else if (name == "roundcorner") {
    round_corner_ = ParseSize(value);
  } else if (name == "mininfo") {
    min_info_ = ParseSize(value);
  } else if (name == "maxinfo") {
    max_info_ = ParseSize(value);
  } else if (name == "defaultfontcolor") {
    default_font_color_ = ParseColor(value);
  } else if (name == "disabledfontcolor") {
    disabled_font_color_ = ParseColor(value);
  } else if (name == "linkfontcolor") {
    link_font_color_ = ParseColor(value);
  } else if (name == "linkhoverfontcolor") {
    link_hover_font_color_ = ParseColor(value);
  } else if (name == "selectedcolor") {
    selected_color_ = ParseColor(value);
  }
  // The raw text is stored for every name, known or not, so GetWindowAttribute can return
  // attributes the manager does not interpret. A later value replaces an earlier one.
  window_attributes_[std::string(name)] = std::string(value);
}

std::string CPaintManagerUI::GetWindowAttribute(std::string_view name) const {
  auto found = window_attributes_.find(name);
  return found == window_attributes_.end() ? std::string() : found->second;
}

namespace {

// Skins number their fonts from 0 and size them in pixels; anything beyond
// these is no font a window could show.
constexpr int kMostFontId = 1023;
constexpr int kMostFontSize = 1000;

// The result owns a Pango description that its holder has to free. Sizes of zero or below become
// 12 and larger ones are capped, so 5000 becomes 1000.
std::unique_ptr<TFontInfo> MakeFont(const std::string& name, int size, bool bold, bool underline, bool italic) {
  auto font = std::make_unique<TFontInfo>();
  font->sFontName = name;
  font->iSize = size > 0 ? std::min(size, kMostFontSize) : 12;
  font->bBold = bold;
  font->bUnderline = underline;
  font->bItalic = italic;
  font->description = pango_font_description_new();
  // The skin's family first, then the CJK family every machine of ours has.
  std::string families = name.empty() ? std::string("Noto Sans CJK SC") : name + ",Noto Sans CJK SC";
  pango_font_description_set_family(font->description, families.c_str());
  // An absolute size is in device units rather than points, times PANGO_SCALE: 12 pixels are
  // passed as 12288. The cap above also keeps this product well within an int.
  pango_font_description_set_absolute_size(font->description, font->iSize * PANGO_SCALE);
  pango_font_description_set_weight(font->description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(font->description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return font;
}

}  // namespace

// A negative id appends after the last slot. One above the limit returns -1 and changes nothing,
// not even the default font.
int CPaintManagerUI::AddFont(int id, const std::string& name, int size, bool bold, bool underline, bool italic,
                             bool make_default) {
  if (id < 0) id = static_cast<int>(fonts_.size());
  if (id > kMostFontId) return -1;
  // Gaps stay null: with two fonts present, id 5 grows the list to six and leaves 2 to 4 empty,
  // which GetFontInfo treats as unknown.
  if (id >= static_cast<int>(fonts_.size())) fonts_.resize(id + 1);
  // Replacing a font frees its description and then its record, so pointers that GetFontInfo gave
  // out for this id end here. The text renderer is cleared below for the same reason.
  if (fonts_[id] && fonts_[id]->description != nullptr) pango_font_description_free(fonts_[id]->description);
  fonts_[id] = MakeFont(name, size, bold, underline, italic);
  if (make_default) default_font_ = id;
  if (text_renderer_) text_renderer_->Clear();
  return id;
}

// Never returns null: it tries the index, then the default font, then a built-in 12 pixel font.
const TFontInfo* CPaintManagerUI::GetFontInfo(int index) const {
  if (index >= 0 && index < static_cast<int>(fonts_.size()) && fonts_[index]) return fonts_[index].get();
  if (default_font_ >= 0 && default_font_ < static_cast<int>(fonts_.size()) && fonts_[default_font_]) {
    return fonts_[default_font_].get();
  }
  if (!fallback_font_) {
    // The fallback is made on first need, and the cast lets this const method store it.
    const_cast<CPaintManagerUI*>(this)->fallback_font_ = MakeFont(std::string(), 12, false, false, false);
  }
  return fallback_font_.get();
}

TextRenderer& CPaintManagerUI::GetTextRenderer() {
  if (!text_renderer_) text_renderer_ = std::make_unique<TextRenderer>();
  return *text_renderer_;
}

void CPaintManagerUI::AddDefaultAttributeList(const std::string& name, const std::string& list) {
  default_attributes_[name] = list;
}

std::string CPaintManagerUI::GetDefaultAttributeList(std::string_view name) const {
  auto found = default_attributes_.find(name);
  return found == default_attributes_.end() ? std::string() : found->second;
}

const TImageInfo* CPaintManagerUI::GetImage(std::string_view name) const {
  auto found = images_.find(name);
  return found == images_.end() ? nullptr : found->second.get();
}

const TImageInfo* CPaintManagerUI::GetImageEx(std::string_view name) {
  if (name.empty()) return nullptr;
  // The cache is asked before the disk. Failures are not remembered, so a file that appears later
  // is found by a later call.
  if (const TImageInfo* cached = GetImage(name)) return cached;
  std::string bytes;
  if (!ReadResourceFile(name, &bytes)) return nullptr;
  bool alpha = false;
  cairo_surface_t* surface = DecodeImageBytes(bytes, &alpha);
  if (surface == nullptr) return nullptr;
  auto info = std::make_unique<TImageInfo>(surface, alpha);
  const TImageInfo* result = info.get();
  images_[std::string(name)] = std::move(info);
  return result;
}

const TImageInfo* CPaintManagerUI::AddImage(std::string_view name, cairo_surface_t* surface, bool alpha) {
  if (name.empty() || surface == nullptr) return nullptr;
  // TImageInfo gives one reference back when it dies, so an extra one is taken and the caller
  // keeps its own.
  auto info = std::make_unique<TImageInfo>(cairo_surface_reference(surface), alpha);
  const TImageInfo* result = info.get();
  // An image already under this name is destroyed here, so pointers to it from earlier calls must
  // no longer be used.
  images_[std::string(name)] = std::move(info);
  if (text_renderer_) text_renderer_->Clear();
  return result;
}

void CPaintManagerUI::RemoveImage(std::string_view name) {
  auto found = images_.find(name);
  // The cache owns the record, so pointers handed out for this name end with it. An unknown name
  // is accepted.
  if (found != images_.end()) images_.erase(found);
  if (text_renderer_) text_renderer_->Clear();
}

}  // namespace DuiLib
