#pragma once
// The base of every control: a rectangle in the window with a name, text,
// colours, images and size rules, placed by its parent container and painted
// by the paint manager of its window.
//
// Ownership: a control belongs to its parent container (or, for the root, to
// its paint manager); CContainerUI::Add takes ownership of a control made
// with new. A removed control is deleted once the event or notification that
// removed it has returned, so a handler may remove its own sender.
// Window thread only.

#include <cairo.h>

#include <string>
#include <string_view>

#include "kit/event_source.h"
#include "kit/ui_types.h"

namespace DuiLib {

class CControlUI;
class CPaintManagerUI;

using FINDCONTROLPROC = CControlUI* (*)(CControlUI* control, void* data);

class CControlUI {
 public:
  CControlUI();
  virtual ~CControlUI();
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  // Identity.
  const std::string& GetName() const { return name_; }
  virtual void SetName(std::string_view name) { name_ = name; }
  virtual std::string_view GetClass() const { return "ControlUI"; }
  // The control itself when it answers to the interface name, else null.
  virtual void* GetInterface(std::string_view name);

  // Tree.
  CPaintManagerUI* GetManager() const { return manager_; }
  CControlUI* GetParent() const { return parent_; }
  virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);
  // Whether `ancestor` is this control or one of its parents.
  bool IsDescendantOf(const CControlUI* ancestor) const;

  // Texts and data.
  virtual const std::string& GetText() const { return text_; }
  virtual void SetText(std::string_view text);
  const std::string& GetToolTip() const { return tooltip_; }
  void SetToolTip(std::string_view text) { tooltip_ = text; }
  const std::string& GetUserData() const { return user_data_; }
  void SetUserData(std::string_view text) { user_data_ = text; }
  UINT_PTR GetTag() const { return tag_; }
  void SetTag(UINT_PTR tag) { tag_ = tag; }
  // The virtual window of this control: its own "virtualwnd" or the nearest parent's.
  std::string GetVirtualWnd() const;
  void SetVirtualWnd(std::string_view name) { virtual_wnd_ = name; }

  // Colours and images (image strings, see render_engine.h).
  DWORD GetBkColor() const { return bk_color_; }
  void SetBkColor(DWORD color);
  void SetBkColor2(DWORD color);
  DWORD GetBorderColor() const { return border_color_; }
  void SetBorderColor(DWORD color);
  void SetFocusBorderColor(DWORD color);
  int GetBorderSize() const { return border_size_; }
  void SetBorderSize(int size);
  const std::string& GetBkImage() const { return bk_image_; }
  void SetBkImage(std::string_view image);
  const std::string& GetForeImage() const { return fore_image_; }
  void SetForeImage(std::string_view image);

  // Position and size rules.
  const RECT& GetPos() const { return rc_item_; }
  // Places the control; containers place their children here.
  virtual void SetPos(RECT rc, bool needInvalidate = true);
  int GetWidth() const { return RectWidth(rc_item_); }
  int GetHeight() const { return RectHeight(rc_item_); }
  const RECT& GetPadding() const { return rc_padding_; }
  void SetPadding(RECT rc);
  // Position inside the parent of a float control (left and top of "pos").
  SIZE GetFixedXY() const { return fixed_xy_; }
  void SetFixedXY(SIZE xy);
  int GetFixedWidth() const { return fixed_.cx; }
  void SetFixedWidth(int cx);
  int GetFixedHeight() const { return fixed_.cy; }
  void SetFixedHeight(int cy);
  int GetMinWidth() const { return min_.cx; }
  void SetMinWidth(int cx);
  int GetMaxWidth() const { return max_.cx; }
  void SetMaxWidth(int cx);
  int GetMinHeight() const { return min_.cy; }
  void SetMinHeight(int cy);
  int GetMaxHeight() const { return max_.cy; }
  void SetMaxHeight(int cy);
  // The size the control asks its container for; 0 in a direction means
  // "whatever is left".
  virtual SIZE EstimateSize(SIZE available);

  // State.
  virtual bool IsVisible() const { return visible_ && intern_visible_; }
  virtual void SetVisible(bool visible = true);
  // Visibility imposed by the parent (a hidden container hides its children).
  virtual void SetInternVisible(bool visible = true);
  virtual bool IsEnabled() const { return enabled_; }
  virtual void SetEnabled(bool enable = true);
  virtual bool IsMouseEnabled() const { return mouse_enabled_; }
  virtual void SetMouseEnabled(bool enable = true);
  virtual bool IsKeyboardEnabled() const { return keyboard_enabled_; }
  virtual void SetKeyboardEnabled(bool enable = true);
  virtual bool IsFocused() const { return focused_; }
  virtual void SetFocus();
  virtual bool IsFloat() const { return float_; }
  virtual void SetFloat(bool is_float = true);
  bool IsContextMenuUsed() const { return menu_used_; }
  void SetContextMenuUsed(bool used) { menu_used_ = used; }

  // Layout and painting requests.
  void Invalidate();
  bool IsUpdateNeeded() const { return update_needed_; }
  void NeedUpdate();
  void NeedParentUpdate();

  // Finds a control in this subtree (this control for a plain one).
  virtual CControlUI* FindControl(FINDCONTROLPROC proc, void* data, UINT flags);

  // Painting into the window's surface; rcPaint is the damaged area.
  virtual void DoPaint(cairo_t* cr, const RECT& rcPaint);
  virtual void PaintBkColor(cairo_t* cr);
  virtual void PaintBkImage(cairo_t* cr);
  virtual void PaintStatusImage(cairo_t* cr);
  virtual void PaintText(cairo_t* cr);
  virtual void PaintBorder(cairo_t* cr);
  // Draws an image string inside this control; false when the image is missing.
  bool DrawImage(cairo_t* cr, std::string_view image, std::string_view modify = {});

  // Events: Event() lets the OnEvent listeners see the event first, then DoEvent.
  void Event(TEventUI& event);
  virtual void DoEvent(TEventUI& event);
  // The default action (a click for buttons); false when the control cannot act.
  virtual bool Activate();

  // Attributes of the layout files; unknown names are ignored.
  virtual void SetAttribute(std::string_view name, std::string_view value);
  // Applies `name="value" name2="value2"` lists (double or single quotes).
  void ApplyAttributeList(std::string_view list);

  // Called once when the control joins a window's tree.
  virtual void DoInit() {}
  void Init();

  CEventSource OnInit;
  CEventSource OnDestroy;
  CEventSource OnSize;
  CEventSource OnEvent;
  CEventSource OnNotify;

 protected:
  CPaintManagerUI* manager_ = nullptr;
  CControlUI* parent_ = nullptr;
  std::string name_;
  std::string text_;
  std::string tooltip_;
  std::string user_data_;
  std::string virtual_wnd_;
  UINT_PTR tag_ = 0;
  RECT rc_item_;
  RECT rc_padding_;
  RECT rc_paint_;
  SIZE fixed_xy_;
  SIZE fixed_;
  SIZE min_;
  SIZE max_{9999, 9999};
  bool visible_ = true;
  bool intern_visible_ = true;
  bool enabled_ = true;
  bool mouse_enabled_ = true;
  bool keyboard_enabled_ = true;
  bool focused_ = false;
  bool float_ = false;
  bool menu_used_ = false;
  bool update_needed_ = true;
  DWORD bk_color_ = 0;
  DWORD bk_color2_ = 0;
  DWORD border_color_ = 0;
  DWORD focus_border_color_ = 0;
  int border_size_ = 0;
  SIZE border_round_;
  std::string bk_image_;
  std::string fore_image_;

  friend class CPaintManagerUI;
  friend class CContainerUI;
};

}  // namespace DuiLib
