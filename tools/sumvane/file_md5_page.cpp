/*
 * Shows the hashing list in a tree view and turns the user's drops, right-clicks and menu choices
 * into calls on it. Dropped URIs become local paths and go to the list, whose worker writes the
 * rows on its own thread. Its notices are posted to the window thread, where the recorded changes
 * are applied to a second copy of the rows in the GTK store. A hidden column carries each row's
 * id, which leads from a clicked line back to the row the commands act on.
 */
#include "tools/sumvane/file_md5_page.h"

#include <algorithm>
#include <atomic>

#include "tools/common/tool_worker.h"
#include "tools/sumvane/sumvane_strings.h"

namespace sumvane {
namespace {

// The first four are the visible columns, numbered as the list numbers its cells. The row id must
// stay behind them: AddColumns stops there, so it is stored but not shown.
enum Column { kName, kDigest, kTime, kPath, kRowId, kColumnCount };

struct ColumnLayout {
  int heading_string;  // 0: "MD5"
  int width;
};
// Indexed by Column, so the order must match it.
constexpr ColumnLayout kColumns[] = {
    {kStringColumnName, 210}, {0, 210}, {kStringColumnTime, 100}, {kStringColumnPath, 400}};

// The digest column is at least wide enough for a whole digest in the
// list's font, which is wider than the one the widths were chosen for.
int DigestColumnWidth(GtkTreeView* view, int width) {
  // The sample has 32 characters, the length of an MD5 digest in hexadecimal. With a given width
  // of 210, a text 180 pixels wide leaves 210, while one of 250 gives 266.
  PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(view), "0123456789abcdef0123456789abcdef");
  int text_width = 0;
  pango_layout_get_pixel_size(layout, &text_width, nullptr);
  g_object_unref(layout);
  return std::max(width, text_width + 16);
}

void AddColumns(GtkTreeView* view) {
  for (int i = 0; i < kRowId; ++i) {
    const std::string heading = kColumns[i].heading_string != 0 ? LoadSumvaneString(kColumns[i].heading_string) : "MD5";
    GtkTreeViewColumn* column =
        gtk_tree_view_column_new_with_attributes(heading.c_str(), gtk_cell_renderer_text_new(), "text", i, nullptr);
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(
        column, i == kDigest ? DigestColumnWidth(view, kColumns[i].width) : kColumns[i].width);
    gtk_tree_view_column_set_resizable(column, TRUE);
    gtk_tree_view_append_column(view, column);
  }
}

}  // namespace

// The widget's copy of the rows, kept in step with the list's changes.
struct CFileMD5Dlg::Mirror {
  GtkListStore* store = nullptr;
  // References follow their row when others are inserted above it; a plain path would then point
  // at the wrong line.
  std::unordered_map<uint64_t, GtkTreeRowReference*> rows;

  ~Mirror() {
    // Must come first, as it still uses the store.
    Clear();
    g_object_unref(store);
  }
  void Clear() {
    for (auto& [id, reference] : rows) gtk_tree_row_reference_free(reference);
    rows.clear();
    gtk_list_store_clear(store);
  }
  bool Find(uint64_t id, GtkTreeIter* iter) {
    auto found = rows.find(id);
    if (found == rows.end()) return false;
    GtkTreePath* path = gtk_tree_row_reference_get_path(found->second);
    // The path is null once the referenced row has left the store; freeing a null path is allowed.
    const bool valid = path != nullptr && gtk_tree_model_get_iter(GTK_TREE_MODEL(store), iter, path);
    gtk_tree_path_free(path);
    return valid;
  }
  void Fill(GtkTreeIter* iter, const HashRow& row) {
    // Each value must have the type its column was created with, and -1 ends the list.
    gtk_list_store_set(store, iter, kName, row.name.c_str(), kDigest, row.digest.c_str(), kTime, row.time.c_str(),
                       kPath, row.path.c_str(), kRowId, row.id, -1);
  }
  void Apply(const RowChange& change, const DropListState& state) {
    GtkTreeIter iter;
    switch (change.kind) {
      case RowChange::kInserted:
        // The row is read as it is now, not as it was when the change was recorded. If it was
        // inserted and deleted before this sync, nothing is found here, and the removal that
        // follows finds nothing either.
        if (auto row = state.Row(change.id)) {
          // Position 0 matches the list, which also puts new rows at the top: inserting 1 and then
          // 2 shows 2 above 1.
          gtk_list_store_insert(store, &iter, 0);
          Fill(&iter, *row);
          GtkTreePath* path = gtk_tree_model_get_path(GTK_TREE_MODEL(store), &iter);
          rows[change.id] = gtk_tree_row_reference_new(GTK_TREE_MODEL(store), path);
          gtk_tree_path_free(path);
        }
        break;
      case RowChange::kUpdated:
        if (auto row = state.Row(change.id); row && Find(change.id, &iter)) Fill(&iter, *row);
        break;
      case RowChange::kRemoved:
        // The store's row goes first, because finding it needs the reference that is freed next.
        if (Find(change.id, &iter)) gtk_list_store_remove(store, &iter);
        if (auto found = rows.find(change.id); found != rows.end()) {
          gtk_tree_row_reference_free(found->second);
          rows.erase(found);
        }
        break;
      case RowChange::kCleared:
        Clear();
        break;
    }
  }
};

CFileMD5Dlg::CFileMD5Dlg() : mirror_(std::make_shared<Mirror>()) {
  mirror_->store = gtk_list_store_new(kColumnCount, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING,
                                      G_TYPE_UINT64);
  // Tells a posted sync whether the page still exists. The sync runs on the window thread, where
  // the page is also destroyed, so the page can't go between that check and SyncRows.
  std::weak_ptr<Mirror> weak_mirror = mirror_;
  auto sync_pending = std::make_shared<std::atomic<bool>>(false);
  list_ = std::make_unique<CDropListCtrl>(CDropListCtrl::Hooks{
      // Any thread: one pending sync at a time brings the widget up to date
      // with every change made before it runs.
      [this, weak_mirror, sync_pending] {
        // The exchange returns the old value, so only the first notice posts. Three changes made
        // before the sync runs lead to one post, which applies all three.
        if (sync_pending->exchange(true)) return;
        tools::PostToWindowThread([this, weak_mirror, sync_pending] {
          // Cleared before the changes are taken: a change that comes during the sync then posts
          // another. Clearing it afterwards could leave such a change unseen until the next one.
          sync_pending->store(false);
          if (weak_mirror.lock()) SyncRows();
        });
      },
      [](const std::string& text) {
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), -1);
      }});

  view_ = gtk_tree_view_new_with_model(GTK_TREE_MODEL(mirror_->store));
  gtk_widget_set_name(view_, "file-list");
  gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(view_), GTK_TREE_VIEW_GRID_LINES_BOTH);
  AddColumns(GTK_TREE_VIEW(view_));

  static GtkTargetEntry kUriList = {const_cast<gchar*>("text/uri-list"), 0, 0};
  // With all the defaults GTK answers the drag and finishes it by itself, so the handler only
  // reads the data.
  gtk_drag_dest_set(view_, GTK_DEST_DEFAULT_ALL, &kUriList, 1, GDK_ACTION_COPY);
  g_signal_connect(view_, "drag-data-received",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                                  gpointer self) {
                     // Null when the data holds no URIs; the loop and g_strfreev both accept that.
                     gchar** uris = gtk_selection_data_get_uris(data);
                     std::vector<std::string> list;
                     for (gchar** uri = uris; uri != nullptr && *uri != nullptr; ++uri) list.emplace_back(*uri);
                     g_strfreev(uris);
                     static_cast<CFileMD5Dlg*>(self)->DropUris(list);
                   }),
                   this);
  g_signal_connect(view_, "button-press-event",
                   G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, gpointer self) -> gboolean {
                     return static_cast<CFileMD5Dlg*>(self)->OnButtonPress(event);
                   }),
                   this);

  scrolled_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(scrolled_), view_);
  // The page keeps its own reference, so the widget outlasts removal from a container until the
  // destructor gives it up.
  g_object_ref_sink(scrolled_);
}

CFileMD5Dlg::~CFileMD5Dlg() {
  list_.reset();  // silences the worker's notices before the widget goes
  // The menu's items hold a bare pointer to this page, so the menu must not outlive it.
  if (open_menu_ != nullptr) gtk_widget_destroy(GTK_WIDGET(open_menu_));
  gtk_widget_destroy(scrolled_);
  g_object_unref(scrolled_);
}

void CFileMD5Dlg::DropUris(const std::vector<std::string>& uris) {
  std::vector<std::string> paths;
  for (const std::string& uri : uris) {
    // Only local files can be hashed; other schemes are ignored.
    if (gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr)) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  // An empty drop must not reach the list: it would clear the stop flag and set a worker on paths
  // left over from an earlier stop.
  if (!paths.empty()) list_->OnDropFiles(paths);
}

void CFileMD5Dlg::SyncRows() {
  for (const RowChange& change : list_->state().TakeChanges()) mirror_->Apply(change, list_->state());
}

bool CFileMD5Dlg::OnButtonPress(GdkEventButton* event) {
  // A double click also arrives here, as a different event type. Returning false leaves the event
  // to the tree view's own handling.
  if (event->type != GDK_BUTTON_PRESS || event->button != GDK_BUTTON_SECONDARY) return false;
  GtkTreePath* path = nullptr;
  GtkTreeViewColumn* column = nullptr;
  if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view_), static_cast<gint>(event->x), static_cast<gint>(event->y),
                                     &path, &column, nullptr, nullptr)) {
    return false;  // only a click on a row opens the menu
  }
  GtkTreeIter iter;
  // Stays 0 if the lookup fails; no row has that id, so the commands then find nothing.
  guint64 row_id = 0;
  if (gtk_tree_model_get_iter(GTK_TREE_MODEL(mirror_->store), &iter, path)) {
    gtk_tree_model_get(GTK_TREE_MODEL(mirror_->store), &iter, kRowId, &row_id, -1);
  }
  gtk_tree_path_free(path);
  GList* columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(view_));
  // The columns can't be dragged into another order, so the position in the view is also the cell
  // number. Freeing the list leaves the columns themselves alone.
  const int column_index = g_list_index(columns, column);
  g_list_free(columns);
  // Must come before the menu is built, because the copy entry's label shows the clicked cell's
  // text.
  list_->OnRightClick(row_id, column_index);
  PopUpRowMenu(reinterpret_cast<const GdkEvent*>(event));
  return true;
}

void CFileMD5Dlg::PopUpRowMenu(const GdkEvent* event) {
  // A closed menu is kept until the next right-click or the destructor, so at most one exists at a
  // time.
  if (open_menu_ != nullptr) gtk_widget_destroy(GTK_WIDGET(open_menu_));
  open_menu_ = GTK_MENU(gtk_menu_new());
  gtk_menu_attach_to_widget(open_menu_, view_, nullptr);
  for (const RowMenuEntry& entry : list_->RowMenu()) {
    GtkWidget* item = gtk_menu_item_new_with_label(entry.label.c_str());
    // The number is stored in the pointer itself, so there is nothing to free with the item.
    g_object_set_data(G_OBJECT(item), "command", GINT_TO_POINTER(entry.command));
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* item, gpointer self) {
                       const int command = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "command"));
                       static_cast<CFileMD5Dlg*>(self)->list_->OnCommand(command);
                     }),
                     this);
    gtk_menu_shell_append(GTK_MENU_SHELL(open_menu_), item);
  }
  gtk_widget_show_all(GTK_WIDGET(open_menu_));
  gtk_window_present(GTK_WINDOW(gtk_widget_get_toplevel(view_)));
  gtk_menu_popup_at_pointer(open_menu_, event);
}

}  // namespace sumvane
