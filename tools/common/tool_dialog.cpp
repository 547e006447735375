/*
 * Builds a tool's main window and runs it like a modal dialog on its own main loop. The
 * constructor chooses the texts, draws the icon, assembles the header bar and content box, and
 * registers the window last; the destructor unregisters it first. Run blocks until Close quits the
 * loop, then hides the window without destroying it, so the object stays usable. The About box
 * opens from the menu or from a system command message.
 */
#include "tools/common/tool_dialog.h"

#include <cmath>

#include "tools/common/tool_language.h"

namespace tools {
namespace {

constexpr uint32_t kSysCommand = 0x0112;  // WM_SYSCOMMAND
// Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so the entry numbered 16 can
// arrive as 16 to 31; masking any of these with 0xFFF0 gives 16.
constexpr uintptr_t kFirstAboutCommand = 16;
constexpr uintptr_t kLastAboutCommand = 31;

const char* InLanguage(const char* english, const char* chinese) {
  return ThreadToolLanguage() == ToolLanguage::kEnglish ? english : chinese;
}

// Traces the corners clockwise from the top right; cairo joins one arc to the next with a straight
// line, which forms the sides. The radius must not exceed half of the width or height.
void RoundedRectangle(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

}  // namespace

GdkPixbuf* MakeToolIcon(const ToolIdentity& identity, int size) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  const double s = size;
  RoundedRectangle(cr, 0.5, 0.5, s - 1, s - 1, s / 6);
  // Cairo takes colour parts from 0 to 1, so 0x2E6DB4 becomes 46/255, 109/255 and 180/255.
  cairo_set_source_rgb(cr, ((identity.icon_rgb >> 16) & 0xff) / 255.0, ((identity.icon_rgb >> 8) & 0xff) / 255.0,
                       (identity.icon_rgb & 0xff) / 255.0);
  cairo_fill(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, s * 0.36);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, identity.icon_letters, &extents);
  // Centres the inked area, not the text origin, hence the subtracted bearings. At size 48, ink 30
  // wide with a bearing of 2 puts the origin at 9 - 2 = 7, and the ink starts at 9.
  cairo_move_to(cr, (s - extents.width) / 2 - extents.x_bearing, (s - extents.height) / 2 - extents.y_bearing);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_show_text(cr, identity.icon_letters);
  cairo_destroy(cr);
  // The pixbuf gets its own copy of the pixels, so the surface can be released right after.
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, size, size);
  cairo_surface_destroy(surface);
  return pixbuf;
}

// Keeps a reference to the identity, which must therefore outlive the dialog. The texts follow the
// thread's language at this moment; a later change of language does not alter them.
ToolDialog::ToolDialog(const ToolIdentity& identity)
    : identity_(identity),
      caption_(InLanguage(identity.english_caption, identity.chinese_caption)),
      about_entry_(ToGtkMnemonic(InLanguage(identity.english_about, identity.chinese_about))) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, caption_.c_str());
  // Must exist before BuildMenuButton, which scales this icon down for the button.
  icon_ = MakeToolIcon(identity_, 48);
  gtk_window_set_icon(window_, icon_);

  GtkWidget* header = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(header), caption_.c_str());
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header), TRUE);
  gtk_header_bar_pack_start(GTK_HEADER_BAR(header), BuildMenuButton());
  gtk_window_set_titlebar(window_, header);

  content_ = GTK_BOX(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(content_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) -> gboolean {
                     static_cast<ToolDialog*>(self)->Close();
                     return TRUE;  // the window lives until the dialog object goes
                   }),
                   this);

  // Comes last, so that the window and its content box exist by the time the caption can be found.
  handle_ = platform::RegisterWindow(this, "#32770", caption_, /*top_level=*/true);
}

ToolDialog::~ToolDialog() {
  platform::UnregisterWindow(handle_);
  gtk_widget_destroy(GTK_WIDGET(window_));
  g_object_unref(icon_);
  if (loop_ != nullptr) g_main_loop_unref(loop_);
}

GtkWidget* ToolDialog::BuildMenuButton() {
  GtkWidget* button = gtk_menu_button_new();
  gtk_widget_set_name(button, "system-menu");
  GdkPixbuf* small = gdk_pixbuf_scale_simple(icon_, 16, 16, GDK_INTERP_BILINEAR);
  gtk_button_set_image(GTK_BUTTON(button), gtk_image_new_from_pixbuf(small));
  g_object_unref(small);
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);

  GtkWidget* menu = gtk_menu_new();
  if (!about_entry_.empty()) {
    GtkWidget* about = gtk_menu_item_new_with_mnemonic(about_entry_.c_str());
    gtk_widget_set_name(about, "about");
    g_signal_connect(about, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer self) {
                       static_cast<ToolDialog*>(self)->ShowAboutBox();
                     }),
                     this);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), about);
  }
  // Menu items start hidden, and showing the main window does not reach a popup menu's items.
  gtk_widget_show_all(menu);
  gtk_menu_button_set_popup(GTK_MENU_BUTTON(button), menu);
  gtk_widget_set_sensitive(button, !about_entry_.empty());
  return button;
}

// The loop is created on the first call and kept for later ones. Close ends a Run in progress;
// called earlier, it has no effect on the next Run.
void ToolDialog::Run() {
  gtk_widget_show_all(GTK_WIDGET(window_));
  if (loop_ == nullptr) loop_ = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop_);
  gtk_widget_hide(GTK_WIDGET(window_));
}

void ToolDialog::Close() {
  if (loop_ != nullptr) g_main_loop_quit(loop_);
}

void ToolDialog::ShowAboutBox() {
  GtkWidget* about = gtk_about_dialog_new();
  gtk_window_set_transient_for(GTK_WINDOW(about), window_);
  gtk_window_set_modal(GTK_WINDOW(about), TRUE);
  gtk_about_dialog_set_program_name(GTK_ABOUT_DIALOG(about), identity_.name);
  gtk_about_dialog_set_version(GTK_ABOUT_DIALOG(about), kToolVersion);
  gtk_about_dialog_set_logo(GTK_ABOUT_DIALOG(about), icon_);
  // Runs a nested main loop and returns once the box is answered or closed, so a message that
  // opened it is not answered until then.
  gtk_dialog_run(GTK_DIALOG(about));
  gtk_widget_destroy(about);
}

intptr_t ToolDialog::OnWindowMessage(uint32_t message, uintptr_t wparam, intptr_t) {
  // System commands 16..31 are the About entry's, as the frame numbers them.
  if (message == kSysCommand && wparam >= kFirstAboutCommand && wparam <= kLastAboutCommand) ShowAboutBox();
  return 0;
}

void ToolDialog::RestoreAndBringToFront() {
  gtk_window_deiconify(window_);
  gtk_window_present(window_);
}

}  // namespace tools
