#pragma once
// CFileMD5Dlg: the file page of Sumvane's dialog. Its list accepts dropped
// files and folders (a "text/uri-list" drop) and mirrors the rows of its
// CDropListCtrl; a right-click on a row opens the row menu.
//
// Threads: window thread only; the worker's row changes reach the widget
// through posts to the window thread.

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/sumvane/drop_list_ctrl.h"

namespace sumvane {

class CFileMD5Dlg {
 public:
  CFileMD5Dlg();
  ~CFileMD5Dlg();
  CFileMD5Dlg(const CFileMD5Dlg&) = delete;
  CFileMD5Dlg& operator=(const CFileMD5Dlg&) = delete;

  GtkWidget* widget() const { return scrolled_; }
  GtkTreeView* list_view() const { return GTK_TREE_VIEW(view_); }
  CDropListCtrl& list() { return *list_; }

  // What a drop of these "file://" URIs does (the drop handler's work).
  void DropUris(const std::vector<std::string>& uris);
  // The menu of the last right-click on a row, while it is up (for tests).
  GtkMenu* open_menu() const { return open_menu_; }
  // Applies the rows' pending changes to the widget now.
  void SyncRows();

 private:
  struct Mirror;
  bool OnButtonPress(GdkEventButton* event);
  void PopUpRowMenu(const GdkEvent* event);

  GtkWidget* scrolled_ = nullptr;
  GtkWidget* view_ = nullptr;
  GtkMenu* open_menu_ = nullptr;
  std::shared_ptr<Mirror> mirror_;
  std::unique_ptr<CDropListCtrl> list_;
};

}  // namespace sumvane
