#pragma once
// CTextMD5Dlg: the text page of Sumvane's dialog: a multi-line text field,
// the "md5" button and the result field. The digest is taken over the text's
// bytes as typed (UTF-8, line breaks LF), so it agrees with md5sum of the
// same text in a file.
//
// Threads: window thread only.

#include <gtk/gtk.h>

#include <string>
#include <string_view>

namespace sumvane {

// The digest text of a typed text, its bytes as they are.
std::string TypedTextDigest(std::string_view typed);

class CTextMD5Dlg {
 public:
  CTextMD5Dlg();
  ~CTextMD5Dlg();
  CTextMD5Dlg(const CTextMD5Dlg&) = delete;
  CTextMD5Dlg& operator=(const CTextMD5Dlg&) = delete;

  GtkWidget* widget() const { return page_; }
  GtkTextView* text_field() const { return GTK_TEXT_VIEW(text_); }
  GtkButton* md5_button() const { return GTK_BUTTON(button_); }
  GtkEntry* result_field() const { return GTK_ENTRY(result_); }

  // The "md5" button: an empty text is refused with a message box.
  void OnBnClickedMd5();

 private:
  GtkWidget* page_ = nullptr;
  GtkWidget* text_ = nullptr;
  GtkWidget* button_ = nullptr;
  GtkWidget* result_ = nullptr;
};

}  // namespace sumvane
