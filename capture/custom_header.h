#pragma once
// CCustomHeader: the custom request header the user enters in the header
// dialog: when it applies (0 never, 1 the next page only, 2 every page), the
// mode handed to the interception library with it (1 or 2; any other value
// sends nothing) and the header text as typed.
//
// The main window owns the only instance; window thread only.

#include <string>
#include <string_view>

namespace capture {

class CCustomHeader {
 public:
  virtual ~CCustomHeader() = default;

  virtual int GetApplyIndex() const { return apply_index_; }
  virtual int GetModifyMode() const { return mode_; }
  virtual void GetHeaderText(std::string* text) const { *text = header_text_; }
  virtual void SetApplyIndex(int index) { apply_index_ = index; }
  virtual void SetModifyMode(int mode) { mode_ = mode; }
  // Typed as wide text; kept as UTF-8, the program's narrow text.
  virtual void SetHeaderText(std::wstring_view text);

 private:
  int apply_index_ = 0;
  int mode_ = 0;
  std::string header_text_;
};

// Hands the header to the interception library before a top-level
// navigation: drops the previous page's header, sends this one when it is to
// apply and has a text and a mode of 1 or 2, and spends a next-page-only
// header (apply index 1 becomes 0, sent or not).
void ApplyCustomHeader(CCustomHeader& header);

}  // namespace capture
