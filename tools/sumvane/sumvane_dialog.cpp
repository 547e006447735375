/*
 * Assembles the dialog in its constructor: the notebook with both pages, a separator and the
 * status bar are stacked in the frame's content box. Labels are loaded here once, so a later
 * language change does not reach them.
 */
#include "tools/sumvane/sumvane_dialog.h"

#include "tools/sumvane/sumvane_strings.h"

namespace sumvane {
namespace {

GtkWidget* TabLabel(int string_id) { return gtk_label_new(LoadSumvaneString(string_id).c_str()); }

}  // namespace

// frame_ is declared before the pages, so it is built first and destroyed after them.
CKVmd5Dlg::CKVmd5Dlg() : frame_(kSumvaneIdentity) {
  gtk_window_set_default_size(frame_.window(), 960, 560);

  tabs_ = gtk_notebook_new();
  gtk_widget_set_name(tabs_, "tabs");
  gtk_notebook_append_page(GTK_NOTEBOOK(tabs_), file_page_.widget(), TabLabel(kStringFileTab));
  gtk_notebook_append_page(GTK_NOTEBOOK(tabs_), text_page_.widget(), TabLabel(kStringTextTab));
  gtk_container_set_border_width(GTK_CONTAINER(tabs_), 5);

  // The status bar: the hint in the left half, the right half empty.
  status_ = gtk_label_new(LoadSumvaneString(kStringStatusHint).c_str());
  gtk_label_set_xalign(GTK_LABEL(status_), 0);
  // A hint too long for its half is cut with an ellipsis instead of widening the window.
  gtk_label_set_ellipsize(GTK_LABEL(status_), PANGO_ELLIPSIZE_END);
  GtkWidget* status_bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  // Equal widths make the empty label hold the right half free.
  gtk_box_set_homogeneous(GTK_BOX(status_bar), TRUE);
  gtk_container_set_border_width(GTK_CONTAINER(status_bar), 4);
  gtk_box_pack_start(GTK_BOX(status_bar), status_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(status_bar), gtk_label_new(""), TRUE, TRUE, 0);

  // Only the notebook expands, so it takes all extra height.
  gtk_box_pack_start(frame_.content(), tabs_, TRUE, TRUE, 0);
  gtk_box_pack_start(frame_.content(), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  gtk_box_pack_start(frame_.content(), status_bar, FALSE, FALSE, 0);
  gtk_notebook_set_current_page(GTK_NOTEBOOK(tabs_), 0);
}

CKVmd5Dlg::~CKVmd5Dlg() = default;

}  // namespace sumvane
