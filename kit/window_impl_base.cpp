/*
 * Connects a native window to its skin's control tree. Creation reads the layout, attaches the
 * tree to the paint manager and then lets the subclass set up; from there window messages become
 * input events, sizes and timer calls for the paint manager, and its notifications come back
 * through Notify. A press is first tried as a sizing or moving drag and goes to the controls if it
 * is neither. The combo list is a separate popup window that shares the combo with its host and
 * owns itself.
 */
#include "kit/window_impl_base.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "kit/combo_ui.h"
#include "kit/edit_ui.h"
#include "platform/message_box.h"

namespace DuiLib {
namespace {

// The default case is not reached from ForwardInput, because each message that HandleMessage
// passes to it has a case here. A new input message needs an entry in both places.
InputKind KindOf(UINT msg) {
  switch (msg) {
    case WM_MOUSEMOVE: return InputKind::MouseMove;
    case WM_MOUSELEAVE: return InputKind::MouseLeave;
    case WM_LBUTTONDOWN: return InputKind::ButtonDown;
    case WM_LBUTTONUP: return InputKind::ButtonUp;
    case WM_LBUTTONDBLCLK: return InputKind::DoubleClick;
    case WM_RBUTTONDOWN: return InputKind::RightButtonDown;
    case WM_RBUTTONUP: return InputKind::RightButtonUp;
    case WM_MOUSEWHEEL: return InputKind::Wheel;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return InputKind::KeyDown;
    case WM_KEYUP: return InputKind::KeyUp;
    case WM_CHAR: return InputKind::Char;
    case WM_CONTEXTMENU: return InputKind::ContextMenu;
    default: return InputKind::WindowFocusLost;
  }
}

// Controls that take a press themselves rather than moving the window.
bool TakesPress(CControlUI* control) {
  for (const char* kind : {"Button", "Edit", "Combo", "ScrollBar", "List", "ListItem"}) {
    if (control->GetInterface(kind) != nullptr) return true;
  }
  return false;
}

// The open drop-down list of a combo: a popup under the combo that paints
// its items and reports a click on one; any other press, a key or the
// focus leaving closes it. It deletes itself when its window is gone.
class ComboDropWindow : public CWindowWnd, public IComboDropDown {
 public:
  explicit ComboDropWindow(CComboUI* combo) : combo_(combo) {}

  void Open(CWindowWnd* host, const RECT& combo_rect) {
    // Items without a fixed height count as 24. Three such items make 72, which stays 72 under a
    // drop box height of 150, while a drop box height of 0 cuts the list to 24.
    int height = 0;
    for (int i = 0; i < combo_->GetCount(); ++i) {
      int cy = combo_->GetItemAt(i)->GetFixedHeight();
      height += cy > 0 ? cy : 24;
    }
    height = std::min(std::max(height, 24), std::max(combo_->GetDropBoxSize().cy, 24));
    int width = combo_->GetDropBoxSize().cx > 0 ? combo_->GetDropBoxSize().cx : RectWidth(combo_rect);
    POINT at = host->ClientToScreen(POINT{combo_rect.left, combo_rect.bottom});
    const RECT area = GetWorkArea();
    // A list that would run past the work area opens above the combo instead. With the combo at
    // 700 to 724 on screen, a height of 100 and an area bottom of 768, 824 is too low, so the top
    // becomes 600.
    if (at.y + height > area.bottom) at.y = host->ClientToScreen(POINT{0, combo_rect.top}).y - height;
    combo_->SetDropDown(this);
    // WM_CREATE gets the base's answer of 0 here, so a failed Create means that no window was
    // built and no final message will come. The object has to unlink and delete itself.
    if (Create(host->GetHWND(), "", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, at.x, at.y, width, height) == 0) {
      combo_->SetDropDown(nullptr);
      delete this;
      return;
    }
    // Showing comes before the grab, because GrabInput needs the GdkWindow that exists once the
    // popup is realized.
    ShowWindow(true, false);
    GrabInput();
  }

  // Posted rather than done at once, so a caller inside one of this window's handlers does not
  // lose the object under its feet. The combo stays linked until WM_DESTROY.
  void CloseDropDown() override { PostMessage(WM_CLOSE, 0, 0); }

 protected:
  std::string_view GetWindowClassName() const override { return "ComboWnd"; }

  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_LBUTTONUP: {
        if (combo_ == nullptr) return 0;
        // The items are placed again before the hit test, since the wheel may have changed scroll_
        // after the last paint.
        combo_->PlaceDropDownItems(ClientArea(), scroll_);
        const int index = combo_->DropDownItemAt(PointFromParam(lParam));
        if (index >= 0) {
          combo_->ClickDropDownItem(index);
          PostMessage(WM_CLOSE, 0, 0);
        }
        return 0;
      }
      case WM_MOUSEWHEEL:
        // The high word is a signed distance of 120 per notch, and a notch moves 24 pixels. From
        // 48, a delta of -120 gives 72 and a delta of 120 gives 24; the result does not go below
        // 0.
        scroll_ = std::max(0, scroll_ - static_cast<int16_t>(wParam >> 16) / 120 * 24);
        InvalidateRect(ClientArea());
        return 0;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_KILLFOCUS:
        PostMessage(WM_CLOSE, 0, 0);
        return 0;
      case WM_DESTROY:
        // The combo is unlinked only if it still points at this list, so that another list's link
        // is not cleared.
        if (combo_ != nullptr && combo_->GetDropDown() == this) combo_->SetDropDown(nullptr);
        combo_ = nullptr;
        return 0;
      default:
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }
  }

  void OnPaint(cairo_t* cr, const RECT& rcPaint) override {
    CWindowWnd::OnPaint(cr, rcPaint);
    if (combo_ == nullptr) return;
    const RECT area = ClientArea();
    combo_->PlaceDropDownItems(area, scroll_);
    combo_->PaintDropDownItems(cr, area);
    cairo_set_source_rgb(cr, 0.6, 0.6, 0.6);
    // A line is centred on its path, so the half pixel puts it on whole pixels: in a width of 100
    // it runs from 0.5 to 99.5 and fills columns 0 and 99.
    cairo_rectangle(cr, 0.5, 0.5, area.right - 1, area.bottom - 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }

  void OnFinalMessage(HWND) override { delete this; }

 private:
  // The window rectangle is in screen coordinates; painting and hit tests need the same size with
  // its origin at 0,0.
  RECT ClientArea() const { return RECT{0, 0, RectWidth(GetWindowRect()), RectHeight(GetWindowRect())}; }

  CComboUI* combo_;
  int scroll_ = 0;
};

}  // namespace

WindowImplBase::WindowImplBase() = default;

// Members are destroyed after this body, so the paint manager drops its host first and cannot call
// into a window that is half gone.
WindowImplBase::~WindowImplBase() { m_PaintManager.SetHost(nullptr); }

LRESULT WindowImplBase::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      bool handled = true;
      LRESULT result = OnCreate(msg, wParam, lParam, handled);
      // An override of OnCreate that clears handled passes the message on to the base class.
      if (handled) return result;
      break;
    }
    case WM_SIZE: {
      POINT size = PointFromParam(lParam);
      m_PaintManager.SetClientSize(size.x, size.y);
      return 0;
    }
    case WM_TIMER:
      // The bit separates control timers from a subclass's own window timers. Control timer 5 is
      // set as 0x40000005 and reaches the paint manager as 5 again; an id without the bit goes to
      // the base.
      if (wParam & kControlTimerBit) {
        m_PaintManager.OnTimer(wParam & ~kControlTimerBit);
        return 0;
      }
      break;
    case WM_KILLFOCUS:
    {
      InputEvent lost;
      lost.kind = InputKind::WindowFocusLost;
      m_PaintManager.HandleInput(lost);
      return 0;
    }
    case WM_SYSCOMMAND: {
      // The base runs first because it changes the zoomed state that the buttons show. If the
      // command closes the window, the object still exists here, as its final message waits for
      // the outermost dispatch.
      LRESULT result = CWindowWnd::HandleMessage(msg, wParam, lParam);
      SyncZoomButtons();
      return result;
    }
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_CONTEXTMENU:
      ForwardInput(msg, wParam, lParam);
      return 0;
    default:
      break;
  }
  return CWindowWnd::HandleMessage(msg, wParam, lParam);
}

LRESULT WindowImplBase::OnCreate(UINT, WPARAM, LPARAM, bool& handled) {
  handled = true;
  const std::string folder = GetSkinFolder();
  if (!folder.empty()) {
    // The resource path is static state of the paint manager class, so it must be set before the
    // builder looks up the skin file.
    CPaintManagerUI::SetResourcePath(CPaintManagerUI::GetInstancePath() + folder);
    if (GetResourceType() == UILIB_ZIP) CPaintManagerUI::SetResourceZip(GetZIPFileName());
  }
  m_PaintManager.SetHost(this);
  m_PaintManager.SetBuilderCallback(this);
  CDialogBuilder builder;
  CControlUI* root = builder.Create(GetSkinFile(), this, &m_PaintManager);
  if (root == nullptr) {
    // The default handler ends the process. An override that returns leads to -1, on which Create
    // destroys the window and returns 0.
    OnLayoutLoadFailed(builder.GetLastErrorMessage());
    return -1;
  }
  m_PaintManager.AttachDialog(root);
  m_PaintManager.AddNotifier(this);
  const SIZE init = m_PaintManager.GetInitSize();
  if (init.cx > 0 && init.cy > 0) ResizeClient(init.cx, init.cy);
  const RECT rc = GetWindowRect();
  // ResizeClient sends WM_SIZE only when the size changes, so the paint manager is told the size
  // here in either case.
  m_PaintManager.SetClientSize(RectWidth(rc), RectHeight(rc));
  InitWindow();
  m_PaintManager.SendNotify(m_PaintManager.GetRoot(), DUI_MSGTYPE_WINDOWINIT);
  return 0;
}

void WindowImplBase::OnLayoutLoadFailed(const std::string& reason) {
  (void)reason;
  platform::ShowMessageBox("加载资源文件失败", "Duilib", platform::kMessageBoxIconError, GetHWND());
  std::exit(1);
}

void WindowImplBase::OnPaint(cairo_t* cr, const RECT& rcPaint) {
  // The white base fill serves a window that has no controls yet. With an alpha visual it is
  // skipped, or it would cover the transparent background.
  if (!HasAlphaVisual() && m_PaintManager.GetRoot() == nullptr) CWindowWnd::OnPaint(cr, rcPaint);
  m_PaintManager.Paint(cr, rcPaint);
}

// The caption's left and right are distances from the window's edges, while top and bottom are
// heights from its top. For a width of 400 and a caption of 0, 0, 60, 30, x from 0 to 339 and y
// from 0 to 29 count. A control there that takes presses is excluded.
bool WindowImplBase::IsInCaption(POINT pt) const {
  const RECT window = GetWindowRect();
  const RECT& caption = m_PaintManager.GetCaptionRect();
  const int width = RectWidth(window);
  if (pt.x < caption.left || pt.x >= width - caption.right || pt.y < caption.top || pt.y >= caption.bottom) {
    return false;
  }
  CControlUI* control = m_PaintManager.FindControl(pt);
  return control == nullptr || !TakesPress(control);
}

// An all-zero size box turns sizing off, as does a zoomed window. With 4 on each side of a 400 by
// 300 window, the point 2, 297 is left of 4 and not above 296, so it drags the south-west corner.
bool WindowImplBase::StartSizing(POINT pt) {
  const RECT& box = m_PaintManager.GetSizeBox();
  if (IsZoomed() || (box.left == 0 && box.top == 0 && box.right == 0 && box.bottom == 0)) return false;
  const RECT rc = GetWindowRect();
  const int w = RectWidth(rc);
  const int h = RectHeight(rc);
  const bool left = pt.x < box.left;
  const bool right = pt.x >= w - box.right;
  const bool top = pt.y < box.top;
  const bool bottom = pt.y >= h - box.bottom;
  if (!(left || right || top || bottom)) return false;
  GdkWindowEdge edge = top ? (left ? GDK_WINDOW_EDGE_NORTH_WEST : right ? GDK_WINDOW_EDGE_NORTH_EAST : GDK_WINDOW_EDGE_NORTH)
                       : bottom ? (left ? GDK_WINDOW_EDGE_SOUTH_WEST
                                        : right ? GDK_WINDOW_EDGE_SOUTH_EAST : GDK_WINDOW_EDGE_SOUTH)
                                : (left ? GDK_WINDOW_EDGE_WEST : GDK_WINDOW_EDGE_EAST);
  BeginResizeDrag(pt, edge);
  return true;
}

bool WindowImplBase::ForwardInput(UINT msg, WPARAM wParam, LPARAM lParam) {
  InputEvent input;
  input.kind = KindOf(msg);
  const bool keyboard = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_KEYUP || msg == WM_CHAR;
  if (keyboard) {
    input.point = GetCursorPos();
    // WM_CHAR carries a character and the other key messages a virtual key, so one of the two
    // fields stays 0.
    input.keyCode = msg == WM_CHAR ? 0 : static_cast<int>(wParam);
    input.character = msg == WM_CHAR ? static_cast<uint32_t>(wParam) : 0;
    input.modifiers = static_cast<WORD>(lParam);
  } else {
    input.point = PointFromParam(lParam);
    input.modifiers = static_cast<WORD>(wParam & 0xFFFF);
    if (msg == WM_MOUSEWHEEL) input.wheelDelta = static_cast<int16_t>(wParam >> 16);
  }
  if (msg == WM_LBUTTONDOWN) {
    // Sizing is tried before the caption, since the top border usually lies inside the caption and
    // would otherwise move the window. Controls do not see a press that starts a drag.
    if (StartSizing(input.point)) return true;
    if (IsInCaption(input.point)) {
      BeginMoveDrag(input.point);
      return true;
    }
  }
  if (msg == WM_LBUTTONDBLCLK && IsInCaption(input.point)) {
    SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, lParam);
    return true;
  }
  if (msg == WM_KEYDOWN && (input.modifiers & MK_CONTROL) != 0 && EditClipboardKey(input.keyCode)) return true;
  // The handle is saved because the input may destroy the window. The check below compares
  // addresses and touches no member.
  const HWND self = GetHWND();
  const bool handled = m_PaintManager.HandleInput(input);
  if (CWindowWnd::FromHandle(self) != this) return handled;  // the input closed the window
  if (msg == WM_MOUSEMOVE) {
    // Each move is sent a second time as a cursor query, so the control under the pointer can
    // choose the shape.
    InputEvent cursor = input;
    cursor.kind = InputKind::SetCursor;
    m_PaintManager.HandleInput(cursor);
  }
  if (keyboard || msg == WM_LBUTTONDOWN) UpdateTextCursor();
  return handled;
}

// True means that the key is used up, even if nothing was copied or pasted, as with a paste into a
// read-only edit. Letters arrive as capitals from the key translation.
bool WindowImplBase::EditClipboardKey(int key) {
  auto* edit = m_PaintManager.GetFocus() != nullptr
                   ? static_cast<CEditUI*>(m_PaintManager.GetFocus()->GetInterface("Edit"))
                   : nullptr;
  if (edit == nullptr || (key != 'C' && key != 'X' && key != 'V')) return false;
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  if (key == 'V') {
    if (edit->IsReadOnly() || !edit->IsEnabled()) return true;
    if (gchar* text = gtk_clipboard_wait_for_text(clipboard)) {
      edit->ReplaceSel(text);
      g_free(text);
    }
    return true;
  }
  // A password is never copied out of its box.
  if (edit->IsPasswordMode()) return true;
  const std::string selected = edit->GetSelText();
  if (!selected.empty()) gtk_clipboard_set_text(clipboard, selected.c_str(), static_cast<gint>(selected.size()));
  // The cut removes text after it has been copied; an empty selection leaves both the edit and the
  // clipboard alone.
  if (key == 'X' && !edit->IsReadOnly() && edit->IsEnabled() && !selected.empty()) edit->ReplaceSel("");
  return true;
}

void WindowImplBase::UpdateTextCursor() {
  CControlUI* focus = m_PaintManager.GetFocus();
  if (focus != nullptr && focus->GetInterface("Edit") != nullptr) SetTextCursorRect(focus->GetPos());
}

void WindowImplBase::SyncZoomButtons() {
  CControlUI* max_button = m_PaintManager.FindControl("maxbtn");
  CControlUI* restore_button = m_PaintManager.FindControl("restorebtn");
  if (max_button == nullptr || restore_button == nullptr) return;
  max_button->SetVisible(!IsZoomed());
  restore_button->SetVisible(IsZoomed());
}

void WindowImplBase::Notify(TNotifyUI& msg) {
  if (NotifyPump(msg)) return;
  if (msg.sType == DUI_MSGTYPE_CLICK) OnClick(msg);
}

void WindowImplBase::OnClick(TNotifyUI& msg) {
  const std::string& name = msg.pSender->GetName();
  if (name == "closebtn") {
    Close(IDOK);
  } else if (name == "minbtn") {
    // Sent as a system command so that it passes through HandleMessage, which updates the zoom
    // buttons afterwards.
    SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  } else if (name == "maxbtn") {
    SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  } else if (name == "restorebtn") {
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  }
}

CControlUI* WindowImplBase::CreateControl(std::string_view) { return nullptr; }

void WindowImplBase::StartTimer(UINT_PTR key, UINT elapse) { SetTimer(key | kControlTimerBit, elapse); }
void WindowImplBase::StopTimer(UINT_PTR key) { KillTimer(key | kControlTimerBit); }

void WindowImplBase::OpenDropDown(CComboUI* combo) {
  if (combo == nullptr || combo->IsDropDownOpen()) return;
  auto drop = std::make_unique<ComboDropWindow>(combo);
  // Ownership is released before Open, because Open deletes the object itself when the window
  // cannot be created.
  drop.release()->Open(this, combo->GetPos());  // deletes itself when its window goes
}

void WindowImplBase::OnUnhandledKey(int key) {
  if (key == VK_ESCAPE) Close(IDOK);
}

}  // namespace DuiLib
