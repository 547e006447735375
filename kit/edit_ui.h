#pragma once
// A single-line text box: its text, a selection (character positions,
// start <= end, the caret at end), password mode, a character limit,
// read-only and number-only modes. Keys and characters sent to it while it
// has the focus edit the text; Enter sends "return" and every change
// "textchanged". On-screen niceties (caret blinking, mouse selection, input
// methods) belong to the window that hosts it.

#include "kit/label_ui.h"

namespace DuiLib {

class CEditUI : public CLabelUI {
 public:
  CEditUI();

  std::string_view GetClass() const override { return "EditUI"; }
  void* GetInterface(std::string_view name) override;

  void SetText(std::string_view text) override;
  int GetMaxChar() const { return max_char_; }
  void SetMaxChar(int max);
  bool IsReadOnly() const { return read_only_; }
  void SetReadOnly(bool read_only);
  bool IsPasswordMode() const { return password_; }
  void SetPasswordMode(bool password);
  char GetPasswordChar() const { return password_char_; }
  void SetPasswordChar(char c);
  bool IsNumberOnly() const { return number_only_; }
  void SetNumberOnly(bool number_only) { number_only_ = number_only; }
  const std::string& GetTipValue() const { return tip_value_; }

  // Selection in characters; -1 for end means the end of the text.
  void SetSel(int start, int end);
  void SetSelAll() { SetSel(0, -1); }
  int GetSelStart() const { return sel_start_; }
  int GetSelEnd() const { return sel_end_; }
  std::string GetSelText() const;
  // Replaces the selection with text, within the limits of the box.
  void ReplaceSel(std::string_view text);
  // The text as shown (password characters in password mode).
  std::string GetDisplayText() const;

  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(cairo_t* cr) override;
  void PaintText(cairo_t* cr) override;
  void SetAttribute(std::string_view name, std::string_view value) override;

 private:
  int CharCount() const;
  void EraseSelectionOr(int direction);
  void NotifyChanged();

  int max_char_ = 255;
  bool read_only_ = false;
  bool password_ = false;
  char password_char_ = '*';
  bool number_only_ = false;
  int sel_start_ = 0;
  int sel_end_ = 0;
  std::string tip_value_;
  DWORD tip_value_color_ = 0xFFBAC0C5;
  std::string normal_image_;
  std::string hot_image_;
  std::string focused_image_;
  std::string disabled_image_;
  UINT button_state_ = 0;
};

}  // namespace DuiLib
