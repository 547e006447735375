#pragma once
// A control that shows a line (or, with "multiline"/"wordbreak", lines) of
// text in one of the window's fonts, aligned and optionally ellipsised, as
// plain text or markup ("showhtml", see html_text.h).

#include <vector>

#include "kit/control_ui.h"
#include "kit/render_engine.h"

namespace DuiLib {

class CLabelUI : public CControlUI {
 public:
  CLabelUI();

  std::string_view GetClass() const override { return "LabelUI"; }
  void* GetInterface(std::string_view name) override;

  UINT GetTextStyle() const { return text_style_; }
  void SetTextStyle(UINT style);
  DWORD GetTextColor() const { return text_color_; }
  void SetTextColor(DWORD color);
  DWORD GetDisabledTextColor() const { return disabled_text_color_; }
  void SetDisabledTextColor(DWORD color);
  int GetFont() const { return font_; }
  void SetFont(int index);
  const RECT& GetTextPadding() const { return rc_text_padding_; }
  void SetTextPadding(RECT rc);
  bool IsShowHtml() const { return show_html_; }
  void SetShowHtml(bool show = true);
  bool IsAutoCalcWidth() const { return auto_calc_width_; }
  void SetAutoCalcWidth(bool enable) { auto_calc_width_ = enable; }

  SIZE EstimateSize(SIZE available) override;
  void PaintText(cairo_t* cr) override;
  void SetAttribute(std::string_view name, std::string_view value) override;

 protected:
  // Draws text in the label's font and style inside rc.
  void DrawLabelText(cairo_t* cr, RECT rc, std::string_view text, DWORD color, std::vector<HtmlLink>* links);
  // The colour for the current state; 0 falls back to the window's default.
  DWORD EffectiveTextColor(DWORD state_color) const;

  UINT text_style_ = DT_VCENTER | DT_SINGLELINE;
  DWORD text_color_ = 0;
  DWORD disabled_text_color_ = 0;
  int font_ = -1;
  RECT rc_text_padding_;
  bool show_html_ = false;
  bool auto_calc_width_ = false;
};

}  // namespace DuiLib
