/*
 * Builds the text page and hashes what was typed when the button is clicked. The click reaches
 * OnBnClickedMd5, which copies the buffer's text, refuses it if empty and otherwise puts
 * TypedTextDigest's result in the entry. The page holds its own reference to its top widget from
 * construction to destruction.
 */
#include "tools/sumvane/text_md5_page.h"

#include "platform/message_box.h"
#include "tools/common/md5.h"
#include "tools/sumvane/sumvane_strings.h"

namespace sumvane {

// The length is passed along, so the view needs no terminating zero.
std::string TypedTextDigest(std::string_view typed) {
  char digest[260];
  return tools::Md5String(digest, typed.data(), typed.size());
}

CTextMD5Dlg::CTextMD5Dlg() {
  text_ = gtk_text_view_new();
  gtk_widget_set_name(text_, "text");
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text_), GTK_WRAP_WORD_CHAR);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(scrolled), text_);
  gtk_widget_set_margin_start(scrolled, 2);
  gtk_widget_set_margin_end(scrolled, 2);
  gtk_widget_set_margin_top(scrolled, 2);
  gtk_widget_set_vexpand(scrolled, TRUE);

  button_ = gtk_button_new_with_label("md5");
  gtk_widget_set_name(button_, "md5");
  gtk_widget_set_size_request(button_, 80, 26);
  // The unary plus turns the lambda into a plain function pointer, and the page travels as user
  // data.
  g_signal_connect(button_, "clicked", G_CALLBACK(+[](GtkButton*, gpointer self) {
                     static_cast<CTextMD5Dlg*>(self)->OnBnClickedMd5();
                   }),
                   this);
  result_ = gtk_entry_new();
  gtk_widget_set_name(result_, "result");
  gtk_widget_set_hexpand(result_, TRUE);

  GtkWidget* bottom = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_widget_set_margin_start(bottom, 2);
  gtk_widget_set_margin_end(bottom, 2);
  gtk_widget_set_margin_top(bottom, 2);
  gtk_widget_set_margin_bottom(bottom, 2);
  gtk_box_pack_start(GTK_BOX(bottom), button_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bottom), result_, TRUE, TRUE, 0);

  page_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(page_), scrolled, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(page_), bottom, FALSE, FALSE, 0);
  // Takes over the floating reference, so page_ stays valid whether or not a container holds it.
  g_object_ref_sink(page_);
}

CTextMD5Dlg::~CTextMD5Dlg() {
  // Destroying takes the page out of its container and ends its signals; only then is the own
  // reference released.
  gtk_widget_destroy(page_);
  g_object_unref(page_);
}

void CTextMD5Dlg::OnBnClickedMd5() {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text_));
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  // The returned string belongs to the caller, hence the copy and g_free.
  gchar* typed = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  const std::string text = typed != nullptr ? typed : "";
  g_free(typed);
  // Returning here leaves an earlier digest in the result field.
  if (text.empty()) {
    platform::ShowMessageBox(LoadSumvaneString(kStringEnterText), kSumvaneIdentity.name, platform::kMessageBoxOk);
    return;
  }
  gtk_entry_set_text(GTK_ENTRY(result_), "");
  gtk_widget_show(result_);
  gtk_entry_set_text(GTK_ENTRY(result_), TypedTextDigest(text).c_str());
}

}  // namespace sumvane
