#pragma once
// ToolDialog: the main window every side tool is built on, the GTK form of
// their modal main dialog. It carries the caption in the thread's language,
// the tool's icon, and an About entry in the window's menu (the icon button
// at the top left, where the system menu sits on the original platform).
// The window is registered in the per-user window directory under its
// caption, so the main program finds a running copy by its Chinese caption
// and brings it to the front instead of starting another.
//
// Threads: built, run and destroyed on the window thread, after gtk_init
// and ApplyToolLanguage. The tool fills content() with its own widgets.

#include <gtk/gtk.h>

#include <string>

#include "platform/window_messages.h"

namespace tools {

// What tells the three tools apart in the frame.
struct ToolIdentity {
  const char* name;             // shown in the About box
  const char* english_caption;  // caption of the main dialog
  const char* chinese_caption;
  const char* english_about;  // the About entry, with a "&" mnemonic
  const char* chinese_about;
  const char* icon_letters;  // drawn on the icon
  uint32_t icon_rgb;         // 0xRRGGBB
};

inline constexpr const char* kToolVersion = "2.0";

// The tool's icon, drawn at size x size pixels; the caller owns the reference.
GdkPixbuf* MakeToolIcon(const ToolIdentity& identity, int size);

class ToolDialog : public platform::MessageTarget {
 public:
  explicit ToolDialog(const ToolIdentity& identity);
  ~ToolDialog() override;
  ToolDialog(const ToolDialog&) = delete;
  ToolDialog& operator=(const ToolDialog&) = delete;

  GtkWindow* window() const { return window_; }
  GtkBox* content() const { return content_; }
  platform::WindowHandle handle() const { return handle_; }
  const std::string& caption() const { return caption_; }
  // The About entry's text as the menu shows it; empty: no entry.
  const std::string& about_entry() const { return about_entry_; }

  // Shows the window and runs the main loop until it is closed.
  void Run();
  // Ends Run (the "Close" button, the window's close box).
  void Close();
  // The modal About box: icon, name and version.
  void ShowAboutBox();

 private:
  intptr_t OnWindowMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
  void RestoreAndBringToFront() override;
  GtkWidget* BuildMenuButton();

  const ToolIdentity& identity_;
  std::string caption_;
  std::string about_entry_;
  GtkWindow* window_ = nullptr;
  GtkBox* content_ = nullptr;
  GdkPixbuf* icon_ = nullptr;
  GMainLoop* loop_ = nullptr;
  platform::WindowHandle handle_ = 0;
};

}  // namespace tools
