#pragma once
// A button that stays selected. Options of one group (same "group" name in
// one window) exclude each other. A click sends "click" first and then
// changes the selection, which sends "selectchanged" (in a group only for
// the option that became selected).

#include "kit/button_ui.h"

namespace DuiLib {

class COptionUI : public CButtonUI {
 public:
  ~COptionUI() override;

  std::string_view GetClass() const override { return "OptionUI"; }
  void* GetInterface(std::string_view name) override;

  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  bool Activate() override;

  const std::string& GetGroup() const { return group_; }
  void SetGroup(std::string_view group);
  bool IsSelected() const { return selected_; }
  virtual void Selected(bool selected, bool trigger_event = true);

  void SetSelectedImage(std::string_view image);
  const std::string& GetSelectedImage() const { return selected_image_; }
  void SetSelectedTextColor(DWORD color) { selected_text_color_ = color; }

  void PaintStatusImage(cairo_t* cr) override;
  void SetAttribute(std::string_view name, std::string_view value) override;

 protected:
  DWORD StateTextColor() const override;

  bool selected_ = false;
  std::string group_;
  std::string selected_image_;
  std::string selected_hot_image_;
  std::string selected_pushed_image_;
  std::string selected_fore_image_;
  DWORD selected_text_color_ = 0;
  DWORD selected_bk_color_ = 0;
};

}  // namespace DuiLib
