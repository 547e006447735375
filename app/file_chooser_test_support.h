#pragma once
// File choosers answered by a test in place of a user: the next chooser
// takes a path (its folder and name, for open and save alike) and is
// accepted once it shows that path, or is cancelled. What the chooser
// proposed before it was answered is kept for the test to read.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "browser/testing/browser_fixture.h"
#include "kit/file_dialog.h"

namespace app_testing {

// What the last answered chooser showed when it opened.
struct ChooserProposal {
  std::string title;
  std::string folder;
  std::string name;  // the proposed file name of a save chooser
};

inline std::string TakeGString(gchar* text) {
  std::string taken = text != nullptr ? text : "";
  g_free(text);
  return taken;
}

// GTK's path bar looks up the icons of its root, home and desktop buttons in
// the background, and a bar that drops such a button before its lookup has
// come back aborts the program when the lookup does (GTK 3.24 frees the
// button's data and then asserts on it). A test therefore changes the
// chooser's folder only once its bar has built its buttons and each shows
// its icon; the bar keeps those icons, so later folders need no lookup.
// Except after a style change (the dialog gaining or losing the focus is
// one): the bar then forgets its icons and looks them all up again while
// its buttons still show the old ones. Those are cleared here, so that a
// button waiting for its icon shows none until the lookup has come back.
inline void ClearImages(GtkWidget* widget, gpointer = nullptr) {
  if (GTK_IS_IMAGE(widget)) gtk_image_clear(GTK_IMAGE(widget));
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), &ClearImages, nullptr);
}

inline void ClearPathButtonImages(GtkWidget* bar) {
  gtk_container_forall(
      GTK_CONTAINER(bar),
      [](GtkWidget* child, gpointer) {
        if (GTK_IS_TOGGLE_BUTTON(child)) ClearImages(child);  // not the scroll arrows
      },
      nullptr);
}

inline void WatchPathBarRestyles(GtkWidget* bar) {
  static const char kWatched[] = "test-restyles-watched";
  if (g_object_get_data(G_OBJECT(bar), kWatched) != nullptr) return;
  g_object_set_data(G_OBJECT(bar), kWatched, GINT_TO_POINTER(1));
  // After GTK's own handler, which has started the new lookups.
  g_signal_connect_after(bar, "style-updated",
                         G_CALLBACK(+[](GtkWidget* restyled, gpointer) { ClearPathButtonImages(restyled); }),
                         nullptr);
}

inline void CollectPathBars(GtkWidget* widget, std::vector<GtkWidget*>& bars) {
  if (std::string_view(G_OBJECT_TYPE_NAME(widget)) == "GtkPathBar") bars.push_back(widget);
  if (!GTK_IS_CONTAINER(widget)) return;
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer found) {
        CollectPathBars(child, *static_cast<std::vector<GtkWidget*>*>(found));
      },
      &bars);
}

inline bool HoldsAnEmptyImage(GtkWidget* widget) {
  if (GTK_IS_IMAGE(widget)) return gtk_image_get_storage_type(GTK_IMAGE(widget)) == GTK_IMAGE_EMPTY;
  if (!GTK_IS_CONTAINER(widget)) return false;
  bool empty = false;
  gtk_container_forall(
      GTK_CONTAINER(widget),
      [](GtkWidget* child, gpointer found) { *static_cast<bool*>(found) |= HoldsAnEmptyImage(child); },
      &empty);
  return empty;
}

inline bool PathBarHasSettled(GtkFileChooser* chooser, bool shows_a_folder) {
  std::vector<GtkWidget*> bars;
  CollectPathBars(GTK_WIDGET(chooser), bars);
  for (GtkWidget* bar : bars) {
    WatchPathBarRestyles(bar);
    if (HoldsAnEmptyImage(bar)) return false;
    if (!shows_a_folder) continue;
    bool has_a_folder_button = false;
    gtk_container_forall(
        GTK_CONTAINER(bar),
        [](GtkWidget* child, gpointer found) { *static_cast<bool*>(found) |= GTK_IS_TOGGLE_BUTTON(child); },
        &has_a_folder_button);
    if (!has_a_folder_button) return false;
  }
  return true;
}

// Types path into the chooser: its folder and name when saving, the file
// itself when opening.
inline void Answer(GtkFileChooser* chooser, const std::filesystem::path& path, bool saving) {
  if (saving) {
    gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
  } else {
    gtk_file_chooser_set_filename(chooser, path.c_str());
  }
}

// Every chooser from now on (until the hook is cleared) is answered with
// path, or cancelled when path is empty; proposal, when given, receives
// what it showed first.
inline void AnswerFileChooserWith(const std::filesystem::path& path,
                                  std::shared_ptr<ChooserProposal> proposal = nullptr) {
  DuiLib::SetFileDialogHookForTesting([path, proposal](GtkFileChooser* chooser) {
    // A chooser shows its folder once it has loaded it (one showing its
    // recent files has none): what it proposed is noted then, the answer
    // given, and the chooser accepted once it has taken the answer. An open
    // chooser still loading its folder may drop the answer when the load
    // ends (on a loaded machine it was seen to select nothing, or the file
    // that the answer, a symbolic link, names): the answer is given again
    // then, as a user would. A chooser that never shows the answer is
    // cancelled after the suite's patience, failing the test instead of
    // hanging it.
    struct Pending {
      GtkFileChooser* chooser;
      std::filesystem::path path;
      std::shared_ptr<ChooserProposal> proposal;
      std::chrono::steady_clock::time_point deadline =
          std::chrono::steady_clock::now() + browser_testing::kPatience;
      bool answered = false;
    };
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, 20,
        [](gpointer data) -> gboolean {
          auto* pending = static_cast<Pending*>(data);
          GtkFileChooser* chooser = pending->chooser;
          const bool saving = gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE;
          if (std::chrono::steady_clock::now() > pending->deadline) {
            const std::string shown = TakeGString(gtk_file_chooser_get_filename(chooser));
            ADD_FAILURE() << "the file chooser shows \"" << shown << "\", never " << pending->path;
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
            return G_SOURCE_REMOVE;
          }
          if (!pending->answered) {
            const std::string folder = TakeGString(gtk_file_chooser_get_current_folder(chooser));
            if (folder.empty() && pending->proposal) return G_SOURCE_CONTINUE;
            if (!PathBarHasSettled(chooser, !folder.empty())) return G_SOURCE_CONTINUE;
            if (ChooserProposal* proposal = pending->proposal.get()) {
              const gchar* title = gtk_window_get_title(GTK_WINDOW(chooser));
              proposal->title = title != nullptr ? title : "";
              proposal->folder = folder;
              if (saving) proposal->name = TakeGString(gtk_file_chooser_get_current_name(chooser));
            }
            if (pending->path.empty()) {
              gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
              return G_SOURCE_REMOVE;
            }
            Answer(chooser, pending->path, saving);
            pending->answered = true;
          }
          const std::string shown = TakeGString(gtk_file_chooser_get_filename(chooser));
          if (shown == pending->path.string()) {
            gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
            return G_SOURCE_REMOVE;
          }
          if (!saving && PathBarHasSettled(chooser, true)) Answer(chooser, pending->path, saving);
          return G_SOURCE_CONTINUE;
        },
        new Pending{chooser, path, proposal}, [](gpointer data) { delete static_cast<Pending*>(data); });
  });
}

}  // namespace app_testing
