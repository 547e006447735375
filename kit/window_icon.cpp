/*
 * Turns an image of the skin into a window's icon: reads its bytes, decodes them in memory and
 * hands GTK one scaled copy per size. Each step that fails returns before the icon list is
 * touched.
 */
#include "kit/window_icon.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>

#include <string>

#include "kit/paint_manager_ui.h"
#include "kit/window_wnd.h"

namespace DuiLib {
namespace {

GdkPixbuf* DecodeImage(const std::string& bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    // The loader owns the pixbuf it returns, so this reference keeps it alive past the unref
    // below.
    if (pixbuf != nullptr) g_object_ref(pixbuf);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return pixbuf;
}

}  // namespace

bool SetWindowIconFromSkin(CWindowWnd& window, std::string_view image_name) {
  GtkWidget* gtk_window = window.GetGtkWindow();
  std::string bytes;
  if (gtk_window == nullptr || !CPaintManagerUI::ReadResourceFile(image_name, &bytes)) return false;
  GdkPixbuf* image = DecodeImage(bytes);
  if (image == nullptr) return false;
  GList* icons = nullptr;
  for (int size : {kLargeIconSize, kSmallIconSize}) {
    icons = g_list_append(icons, gdk_pixbuf_scale_simple(image, size, size, GDK_INTERP_BILINEAR));
  }
  gtk_window_set_icon_list(GTK_WINDOW(gtk_window), icons);
  // GTK holds its own references by now, so the list and the copies are given up here.
  g_list_free_full(icons, g_object_unref);
  g_object_unref(image);
  return true;
}

}  // namespace DuiLib
