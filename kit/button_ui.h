#pragma once
// A label that can be pressed: it tracks hot (under the mouse), pushed and
// focused states, draws the image and colours of its state, shows the hand
// cursor and sends "click" when released over itself, or on Space or Enter
// while it has the focus.

#include "kit/label_ui.h"

namespace DuiLib {

class CButtonUI : public CLabelUI {
 public:
  CButtonUI();

  std::string_view GetClass() const override { return "ButtonUI"; }
  void* GetInterface(std::string_view name) override;

  bool Activate() override;
  void SetEnabled(bool enable = true) override;
  void DoEvent(TEventUI& event) override;

  UINT GetButtonState() const { return button_state_; }
  void SetButtonState(UINT state);

  const std::string& GetNormalImage() const { return normal_image_; }
  void SetNormalImage(std::string_view image);
  const std::string& GetHotImage() const { return hot_image_; }
  void SetHotImage(std::string_view image);
  const std::string& GetPushedImage() const { return pushed_image_; }
  void SetPushedImage(std::string_view image);
  const std::string& GetFocusedImage() const { return focused_image_; }
  void SetFocusedImage(std::string_view image);
  const std::string& GetDisabledImage() const { return disabled_image_; }
  void SetDisabledImage(std::string_view image);
  void SetHotTextColor(DWORD color) { hot_text_color_ = color; }
  void SetPushedTextColor(DWORD color) { pushed_text_color_ = color; }
  void SetFocusedTextColor(DWORD color) { focused_text_color_ = color; }
  void SetHotBkColor(DWORD color) { hot_bk_color_ = color; }

  void PaintStatusImage(cairo_t* cr) override;
  void PaintText(cairo_t* cr) override;
  void SetAttribute(std::string_view name, std::string_view value) override;

 protected:
  // The text colour for the current state, before the label's fallbacks.
  virtual DWORD StateTextColor() const;

  UINT button_state_ = 0;
  std::string normal_image_;
  std::string hot_image_;
  std::string hot_fore_image_;
  std::string pushed_image_;
  std::string pushed_fore_image_;
  std::string focused_image_;
  std::string disabled_image_;
  DWORD hot_text_color_ = 0;
  DWORD pushed_text_color_ = 0;
  DWORD focused_text_color_ = 0;
  DWORD hot_bk_color_ = 0;
  DWORD pushed_bk_color_ = 0;
};

}  // namespace DuiLib
