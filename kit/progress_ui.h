#pragma once
// A bar showing value between min and max: the fore image (or colour) fills
// the share of the control that the value has reached.

#include "kit/label_ui.h"

namespace DuiLib {

class CProgressUI : public CLabelUI {
 public:
  CProgressUI();

  std::string_view GetClass() const override { return "ProgressUI"; }
  void* GetInterface(std::string_view name) override;

  bool IsHorizontal() const { return horizontal_; }
  void SetHorizontal(bool horizontal = true);
  int GetMinValue() const { return min_; }
  void SetMinValue(int value);
  int GetMaxValue() const { return max_; }
  void SetMaxValue(int value);
  int GetValue() const { return value_; }
  void SetValue(int value);
  // The filled part of the control for the current value.
  RECT GetFilledRect() const;

  void PaintStatusImage(cairo_t* cr) override;
  void SetAttribute(std::string_view name, std::string_view value) override;

 private:
  bool horizontal_ = true;
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
  DWORD fore_color_ = 0;
};

}  // namespace DuiLib
