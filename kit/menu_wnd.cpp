/*
 * Runs popup menus as a chain of windows, one for each open level. Creating a window builds,
 * measures and places its items; hovering or clicking then opens the next level or posts the
 * chosen command to the root. Levels reach each other through parent_menu_ and submenu_, and a
 * shared list of open menus serves focus checks and closing. A submenu borrows its rows from the
 * owner item, so WM_DESTROY returns them before OnFinalMessage deletes the object.
 */
#include "kit/menu_wnd.h"

#include <algorithm>
#include <vector>

#include "kit/dialog_builder.h"

namespace DuiLib {
namespace {

// The open menu windows, root first. Window thread only.
std::vector<CMenuWnd*>& OpenMenus() {
  static std::vector<CMenuWnd*> menus;
  return menus;
}
HWND open_root_menu = 0;

// Whatever is not one of the four tested messages becomes Wheel, so callers must filter first. The
// wheel delta is the signed high word of wParam: 0xFF880000 gives 0xFF88, which is -120.
InputEvent MouseInput(UINT msg, WPARAM wParam, LPARAM lParam) {
  InputEvent input;
  input.kind = msg == WM_MOUSEMOVE     ? InputKind::MouseMove
               : msg == WM_MOUSELEAVE  ? InputKind::MouseLeave
               : msg == WM_LBUTTONDOWN ? InputKind::ButtonDown
               : msg == WM_LBUTTONUP   ? InputKind::ButtonUp
                                       : InputKind::Wheel;
  input.point = PointFromParam(lParam);
  input.modifiers = static_cast<WORD>(wParam & 0xFFFF);
  if (msg == WM_MOUSEWHEEL) input.wheelDelta = static_cast<int16_t>(wParam >> 16);
  return input;
}

}  // namespace

CMenuWnd::CMenuWnd() { paint_manager_.SetHost(this); }

CMenuWnd::~CMenuWnd() {
  paint_manager_.SetHost(nullptr);
  auto& menus = OpenMenus();
  menus.erase(std::remove(menus.begin(), menus.end(), this), menus.end());
}

CMenuWnd* CMenuWnd::Open(std::unique_ptr<CMenuWnd> menu, HWND parent, std::string_view menu_file, POINT point) {
  if (menu == nullptr || !gtk_init_check(nullptr, nullptr)) return nullptr;
  CMenuWnd* window = menu.release();  // from here it deletes itself when its window goes
  // WM_CREATE arrives inside Create and reads file_ and point_, so they are set before it. The 1
  // by 1 size lasts until PlaceWindow.
  window->file_ = std::string(menu_file);
  window->point_ = point;
  const HWND hwnd = window->Create(parent, "", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, point.x, point.y, 1, 1);
  if (hwnd == 0) return nullptr;  // the window went, and with it the object
  window->ShowWindow(true, false);
  window->GrabInput();
  return window;
}

HWND CMenuWnd::GetOpenRootMenu() { return open_root_menu; }

bool CMenuWnd::IsMenuWindow(HWND hwnd) {
  if (hwnd == 0) return false;
  for (CMenuWnd* menu : OpenMenus()) {
    if (menu->GetHWND() == hwnd) return true;
  }
  return false;
}

void CMenuWnd::CloseAllMenus() {
  // Posted, not sent: a menu that closes removes itself from this list, which would break the loop
  // walking it.
  for (CMenuWnd* menu : OpenMenus()) menu->PostMessage(WM_CLOSE, 1, 0);
}

CMenuWnd* CMenuWnd::Root() {
  CMenuWnd* menu = this;
  while (menu->parent_menu_ != nullptr) menu = menu->parent_menu_;
  return menu;
}

CMenuElementUI* CMenuWnd::FindMenuElementById(int id) {
  if (menu_ == nullptr) return nullptr;
  // Nested items of a closed submenu are not searched; those of the open one now live in submenu_,
  // so the search goes on there.
  for (CMenuElementUI* item : menu_->GetMenuItems()) {
    if (item->GetCommandId() == id) return item;
    if (item == submenu_item_ && submenu_ != nullptr) {
      if (CMenuElementUI* found = submenu_->FindMenuElementById(id)) return found;
    }
  }
  return nullptr;
}

void CMenuWnd::OnMenuCommand(int id, int kind) { (void)id, (void)kind; }

bool CMenuWnd::BuildItems() {
  if (parent_menu_ == nullptr) {
    CDialogBuilder builder;
    CControlUI* root = builder.Create(file_, nullptr, &paint_manager_);
    if (root == nullptr) return false;
    paint_manager_.AttachDialog(root);
    menu_ = static_cast<CMenuUI*>(root->GetInterface("Menu"));
    if (menu_ == nullptr) menu_ = static_cast<CMenuUI*>(paint_manager_.FindSubControlByClass(root, "MenuUI"));
    return menu_ != nullptr;
  }
  // A submenu shows its owner item's nested items, lent to it while it is open.
  auto menu = std::make_unique<CMenuUI>();
  std::string attributes = parent_menu_->paint_manager_.GetDefaultAttributeList("Menu");
  if (!attributes.empty()) menu->ApplyAttributeList(attributes);
  menu_ = menu.get();
  paint_manager_.AttachDialog(menu.release());
  // TakeAt closes the gap, so i moves on just for children that stay. With a label, A and B, the
  // label is skipped at 0, then A and B are both taken at index 1.
  for (int i = 0; i < owner_item_->GetCount();) {
    if (owner_item_->GetItemAt(i)->GetInterface("MenuElement") == nullptr) {
      ++i;
      continue;
    }
    std::unique_ptr<CControlUI> item = owner_item_->TakeAt(i);
    item->SetVisible(true);
    menu_->Add(item.release());
  }
  return true;
}

void CMenuWnd::GiveItemsBack() {
  if (owner_item_ == nullptr || menu_ == nullptr) return;
  CContainerUI* body = menu_->GetList();
  // Taking from the front keeps the order. Clearing owner_item_ afterwards makes a second call do
  // nothing.
  while (body->GetCount() > 0) {
    std::unique_ptr<CControlUI> item = body->TakeAt(0);
    owner_item_->Add(item.release());  // nested items are hidden in their row
  }
  owner_item_ = nullptr;
}

void CMenuWnd::PlaceWindow() {
  int width = 0;
  int height = 0;
  // The widest visible item sets the width and the heights add up, with 26 for an item that
  // reports none. Items of 100 by 24 and 140 by 0 give 140 by 50, before the minimum width, the
  // insets and 2 more pixels.
  for (CMenuElementUI* item : menu_->GetMenuItems()) {
    if (!item->IsVisible()) continue;
    SIZE size = item->EstimateSize(SIZE{9999, 9999});
    width = std::max(width, size.cx);
    height += size.cy > 0 ? size.cy : 26;
  }
  const RECT& inset = menu_->GetInset();
  width = std::max(width, paint_manager_.GetInitSize().cx);
  if (width <= 0) width = 160;
  width += inset.left + inset.right + 2;
  height += inset.top + inset.bottom + 2;
  const RECT area = GetWorkArea();
  POINT at = point_;
  if (parent_menu_ != nullptr) {
    // Beside the owner item, on the left when the right side has no room.
    const RECT parent = parent_menu_->GetWindowRect();
    // The item's top is relative to the parent window. With a parent from 100 to 260, a width of
    // 200 and a work area from 0 to 400, 260 + 200 is too far right, so x becomes -100 and the
    // clamp below makes it 0.
    at = POINT{parent.right, parent.top + owner_item_->GetPos().top};
    if (at.x + width > area.right) at.x = parent.left - width;
  }
  at.x = std::max(area.left, std::min(at.x, area.right - width));
  at.y = std::max(area.top, std::min(at.y, area.bottom - height));
  MoveWindow(RECT{at.x, at.y, at.x + width, at.y + height});
  paint_manager_.UpdateLayout();  // item places are known as soon as the menu is open
}

LRESULT CMenuWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      if (!BuildItems()) return -1;
      paint_manager_.AddNotifier(this);
      OpenMenus().push_back(this);
      if (parent_menu_ == nullptr) open_root_menu = GetHWND();
      PlaceWindow();
      // The root is asked at each level, since submenus are plain CMenuWnd objects whose own hook
      // is empty. By now the new items can be found from the root, because OpenSubMenu links the
      // levels before Create.
      Root()->DisableListedCommands();
      return 0;
    case WM_SIZE: {
      POINT size = PointFromParam(lParam);
      paint_manager_.SetClientSize(size.x, size.y);
      return 0;
    }
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEWHEEL: {
      // The input may end with this object deleted, so the handle is kept in a local and looked up
      // again before a member is touched.
      const HWND self = GetHWND();
      paint_manager_.HandleInput(MouseInput(msg, wParam, lParam));
      if (msg == WM_MOUSEMOVE && CWindowWnd::FromHandle(self) == this) OnHover();
      return 0;
    }
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU:
    case WM_CHAR:
    case WM_KEYUP:
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      CloseAllMenus();
      return 0;
    case WM_KILLFOCUS:
      if (!IsMenuWindow(static_cast<HWND>(wParam))) CloseAllMenus();
      return 0;
    case WM_NOTIFY: {
      const int id = static_cast<int>(wParam);
      const int kind = static_cast<int>(lParam);
      // Kinds other than 0 pass straight through. If 40 was chosen, a run of 41 is ignored and 40
      // still waits; the first run of 40 clears the flag, and a second is ignored.
      if (kind == 0) {
        if (!command_chosen_ || chosen_command_ != id) return 0;  // not the item chosen here
        command_chosen_ = false;
      }
      OnMenuCommand(id, kind);
      return 0;
    }
    case WM_DESTROY: {
      if (parent_menu_ != nullptr && parent_menu_->submenu_ == this) {
        parent_menu_->submenu_ = nullptr;
        parent_menu_->submenu_item_ = nullptr;
      }
      GiveItemsBack();
      if (open_root_menu == GetHWND()) open_root_menu = 0;
      auto& menus = OpenMenus();
      menus.erase(std::remove(menus.begin(), menus.end(), this), menus.end());
      return 0;
    }
    default:
      return CWindowWnd::HandleMessage(msg, wParam, lParam);
  }
}

CMenuElementUI* CMenuWnd::ItemAt(CControlUI* control) const {
  for (; control != nullptr; control = control->GetParent()) {
    auto* item = static_cast<CMenuElementUI*>(control->GetInterface("MenuElement"));
    if (item != nullptr) return item;
  }
  return nullptr;
}

void CMenuWnd::OnHover() {
  CMenuElementUI* item = ItemAt(paint_manager_.GetHot());
  if (item == nullptr || item == hover_item_) return;
  hover_item_ = item;
  if (item == submenu_item_) return;
  // Closed before the enabled check, so a disabled row also ends its neighbour's submenu.
  CloseSubMenu();
  if (!item->IsEnabled()) return;
  if (item->HasSubMenu()) {
    OpenSubMenu(item);
  } else {
    menu_->SelectItem(menu_->GetItemIndex(item));
  }
}

void CMenuWnd::Notify(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_ITEMCLICK) return;
  CMenuElementUI* item = ItemAt(msg.pSender);
  if (item == nullptr || !item->IsEnabled()) return;
  if (item == submenu_item_) return;  // its submenu is open already
  if (item->HasSubMenu()) {
    CloseSubMenu();
    OpenSubMenu(item);
    return;
  }
  // The command first, then the closing, both posted: the root runs the
  // command while every menu is still open. One choice runs one command.
  CMenuWnd* root = Root();
  if (root->command_chosen_) return;
  root->command_chosen_ = true;
  root->chosen_command_ = item->GetCommandId();
  platform::PostMessage(root->GetHWND(), WM_NOTIFY, static_cast<WPARAM>(item->GetCommandId()), 0);
  CloseAllMenus();
}

void CMenuWnd::OpenSubMenu(CMenuElementUI* item) {
  auto submenu = std::make_unique<CMenuWnd>();
  submenu->parent_menu_ = this;
  submenu->owner_item_ = item;
  CMenuWnd* window = submenu.release();  // deletes itself when its window goes
  submenu_ = window;
  submenu_item_ = item;
  if (window->Create(GetHWND(), "", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, 0, 0, 1, 1) == 0) {
    submenu_ = nullptr;
    submenu_item_ = nullptr;
    return;
  }
  window->ShowWindow(true, false);
  window->GrabInput();
}

// Destroys at once instead of posting, so WM_DESTROY has cleared the links and returned the items
// before the caller opens another submenu.
void CMenuWnd::CloseSubMenu() {
  if (submenu_ != nullptr) submenu_->DestroyWindow();
}

void CMenuWnd::OnPaint(cairo_t* cr, const RECT& rcPaint) {
  CWindowWnd::OnPaint(cr, rcPaint);
  paint_manager_.Paint(cr, rcPaint);
  const RECT rc = GetWindowRect();
  cairo_set_source_rgb(cr, 0.55, 0.55, 0.55);
  cairo_set_line_width(cr, 1);
  // The half pixel puts the line on whole pixels: at width 142 it runs from 0.5 to 141.5 and fills
  // columns 0 and 141.
  cairo_rectangle(cr, 0.5, 0.5, RectWidth(rc) - 1, RectHeight(rc) - 1);
  cairo_stroke(cr);
}

void CMenuWnd::OnFinalMessage(HWND) { delete this; }

}  // namespace DuiLib
