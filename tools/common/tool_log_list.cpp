/*
 * Shows text lines in a one-column GTK list and accepts new ones from any thread. Lines from the
 * window thread are added directly; others are posted to it, so GTK is touched there alone. Posted
 * lines hold a weak reference to the shared Rows, which lets the list be destroyed while some are
 * still waiting.
 */
#include "tools/common/tool_log_list.h"

#include "tools/common/tool_worker.h"

namespace tools {

struct ToolLogList::Rows {
  GtkListStore* store = nullptr;

  void Append(const std::string& line) {
    GtkTreeIter iter;
    gtk_list_store_append(store, &iter);
    gtk_list_store_set(store, &iter, 0, line.c_str(), -1);
  }
};

ToolLogList::ToolLogList() : rows_(std::make_shared<Rows>()) {
  rows_->store = gtk_list_store_new(1, G_TYPE_STRING);
  view_ = gtk_tree_view_new_with_model(GTK_TREE_MODEL(rows_->store));
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view_), FALSE);
  gtk_tree_view_append_column(
      GTK_TREE_VIEW(view_),
      gtk_tree_view_column_new_with_attributes("", gtk_cell_renderer_text_new(), "text", 0, nullptr));
  g_signal_connect(view_, "row-activated",
                   G_CALLBACK(+[](GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer self) {
                     auto* list = static_cast<ToolLogList*>(self);
                     if (!list->on_double_click_) return;
                     GtkTreeIter iter;
                     if (!gtk_tree_model_get_iter(GTK_TREE_MODEL(list->rows_->store), &iter, path)) return;
                     gchar* text = nullptr;
                     gtk_tree_model_get(GTK_TREE_MODEL(list->rows_->store), &iter, 0, &text, -1);
                     // The model hands out an allocated copy. It is moved into a string and freed
                     // before the handler runs, so the handler may change the list.
                     const std::string line = text != nullptr ? text : "";
                     g_free(text);
                     list->on_double_click_(line);
                   }),
                   this);
  scrolled_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(scrolled_), view_);
  // Takes a reference of its own, so the widget pointer stays valid even if the surrounding
  // container is destroyed first.
  g_object_ref_sink(scrolled_);
}

ToolLogList::~ToolLogList() {
  gtk_widget_destroy(scrolled_);
  g_object_unref(scrolled_);
  g_object_unref(rows_->store);
  // Marks the rows as gone for a posted line that still finds the Rows object.
  rows_->store = nullptr;
}

void ToolLogList::AppendLine(std::string line) {
  // A direct append skips the posting queue, so a window-thread line can appear ahead of worker
  // lines posted earlier.
  if (std::this_thread::get_id() == window_thread_) {
    rows_->Append(line);
    return;
  }
  PostToWindowThread([weak = std::weak_ptr<Rows>(rows_), line = std::move(line)] {
    if (auto rows = weak.lock(); rows && rows->store != nullptr) rows->Append(line);
  });
}

// Reads the GTK model itself, so it belongs on the window thread and does not include lines still
// waiting to be posted.
std::vector<std::string> ToolLogList::Lines() const {
  std::vector<std::string> lines;
  GtkTreeModel* model = GTK_TREE_MODEL(rows_->store);
  GtkTreeIter iter;
  for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more; more = gtk_tree_model_iter_next(model, &iter)) {
    gchar* text = nullptr;
    gtk_tree_model_get(model, &iter, 0, &text, -1);
    lines.emplace_back(text != nullptr ? text : "");
    g_free(text);
  }
  return lines;
}

void ToolLogList::SetOnDoubleClick(std::function<void(const std::string& line)> handler) {
  on_double_click_ = std::move(handler);
}

}  // namespace tools
