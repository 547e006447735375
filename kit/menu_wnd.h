#pragma once
// Popup menus: one popup window per open menu level, built from a menu
// layout of the skin ("Menu" with "MenuElement" items, see menu_ui.h).
//
// - A root menu opens at a screen point (kept inside the work area); an
//   item with nested items opens its submenu beside it on hover or click.
// - Releasing the button on an enabled item without a submenu posts
//   WM_NOTIFY (wParam = the item's command id, lParam = 0) to the root menu
//   window and then WM_CLOSE to every open menu window, so the command runs
//   while the menus are still open and runs once.
// - A key, a press outside every menu, or the focus leaving closes every
//   level without a command. A disabled item does nothing.
// - WM_NOTIFY (id, kind) to a menu window calls OnMenuCommand (id, kind).
//   A run (kind 0) is taken only for the item chosen in this menu, once:
//   a WM_NOTIFY posted by anyone else (another part of the program, or
//   another process through the window directory) runs nothing.
//
// Ownership: Open takes the menu object; it deletes itself when its
// window is gone. Submenu windows are the kit's own. Window thread only.

#include <memory>
#include <string>
#include <string_view>

#include "kit/menu_ui.h"
#include "kit/paint_manager_ui.h"
#include "kit/window_wnd.h"

namespace DuiLib {

class CMenuWnd : public CWindowWnd, public INotifyUI, public IWindowHost {
 public:
  CMenuWnd();
  ~CMenuWnd() override;

  // Opens a root menu from a menu file (or XML text) at a screen point, owned
  // by `parent`. Returns the open menu, valid until it closes; null when the
  // layout cannot be built (the object is then gone too).
  static CMenuWnd* Open(std::unique_ptr<CMenuWnd> menu, HWND parent, std::string_view menu_file, POINT point);

  // The open root menu window, or 0; whether a handle is an open menu window.
  static HWND GetOpenRootMenu();
  static bool IsMenuWindow(HWND hwnd);
  // Posts WM_CLOSE (1) to every open menu window.
  static void CloseAllMenus();

  // The first item with this command id, in this menu or an open submenu reached from it.
  CMenuElementUI* FindMenuElementById(int id);
  CMenuUI* GetMenuUI() const { return menu_; }
  CPaintManagerUI& GetPaintManager() { return paint_manager_; }
  CMenuWnd* GetSubMenu() const { return submenu_; }

  // Hooks of a program's menu: a command for an item (kind 0 run, 1 enable,
  // 2 disable), and disabling what cannot run now (called as a menu level opens).
  virtual void OnMenuCommand(int id, int kind);
  virtual void DisableListedCommands() {}

  void Notify(TNotifyUI& msg) override;
  void InvalidateRect(const RECT& rc) override { CWindowWnd::InvalidateRect(rc); }
  void SetCursor(UiCursor cursor) override { SetCursorShape(cursor); }
  POINT ClientToScreen(POINT pt) override { return CWindowWnd::ClientToScreen(pt); }

 protected:
  std::string_view GetWindowClassName() const override { return "MenuWnd"; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnPaint(cairo_t* cr, const RECT& rcPaint) override;
  void OnFinalMessage(HWND hwnd) override;

 private:
  bool BuildItems();
  void PlaceWindow();
  void OnHover();
  void OpenSubMenu(CMenuElementUI* item);
  void CloseSubMenu();
  void GiveItemsBack();
  CMenuWnd* Root();
  CMenuElementUI* ItemAt(CControlUI* control) const;

  CPaintManagerUI paint_manager_;
  CMenuUI* menu_ = nullptr;
  std::string file_;
  POINT point_;
  CMenuWnd* parent_menu_ = nullptr;        // for a submenu
  CMenuElementUI* owner_item_ = nullptr;   // for a submenu, in the parent's tree
  CMenuWnd* submenu_ = nullptr;
  CMenuElementUI* submenu_item_ = nullptr;
  CMenuElementUI* hover_item_ = nullptr;
  int chosen_command_ = 0;  // the root: the id of the chosen item, until it runs
  bool command_chosen_ = false;
};

}  // namespace DuiLib
