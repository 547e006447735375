#pragma once
// A scroll bar belonging to a container (its owner): a track with an up
// (left) button, a thumb and a down (right) button. Dragging the thumb,
// clicking the track or a button moves the owner's scroll position.

#include "kit/control_ui.h"

namespace DuiLib {

class CContainerUI;

class CScrollBarUI : public CControlUI {
 public:
  CScrollBarUI();

  std::string_view GetClass() const override { return "ScrollBarUI"; }
  void* GetInterface(std::string_view name) override;

  CContainerUI* GetOwner() const { return owner_; }
  void SetOwner(CContainerUI* owner) { owner_ = owner; }
  bool IsHorizontal() const { return horizontal_; }
  void SetHorizontal(bool horizontal = true);
  int GetScrollRange() const { return range_; }
  void SetScrollRange(int range);
  int GetScrollPos() const { return pos_; }
  void SetScrollPos(int pos);
  int GetLineSize() const { return line_size_; }
  void SetLineSize(int size) { line_size_ = size > 0 ? size : 8; }
  bool IsShowButtons() const { return show_buttons_; }

  // The thumb's rectangle as last laid out.
  const RECT& GetThumbRect() const { return rc_thumb_; }

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoPaint(cairo_t* cr, const RECT& rcPaint) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(std::string_view name, std::string_view value) override;

 private:
  void LayoutParts();
  void MoveOwnerTo(int pos);

  CContainerUI* owner_ = nullptr;
  bool horizontal_ = false;
  int range_ = 100;
  int pos_ = 0;
  int line_size_ = 8;
  bool show_buttons_ = true;
  int button_size_ = 16;
  RECT rc_button1_;
  RECT rc_button2_;
  RECT rc_thumb_;
  bool dragging_thumb_ = false;
  int drag_start_pos_ = 0;
  POINT drag_start_point_;
  UINT thumb_state_ = 0;
  DWORD thumb_color_ = 0xFFC0C0C0;
  DWORD button_color_ = 0xFFE0E0E0;
  std::string button1_image_;
  std::string button2_image_;
  std::string thumb_image_;
  std::string thumb_hot_image_;
  std::string thumb_pushed_image_;
  std::string rail_image_;
  std::string bk_normal_image_;
};

}  // namespace DuiLib
