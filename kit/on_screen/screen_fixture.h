#pragma once
// Helpers for the kit's whole-window tests: each test process gets its own
// X server (Xvfb), so pointer grabs and real input sent with xdotool never
// meet another test's windows; the main loop is run until a condition
// holds; screenshots come from the X server itself.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kit/window_impl_base.h"

namespace kit_screen {

// Starts a private Xvfb for the whole test process and initialises GTK on it.
class PrivateDisplay : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* argv[] = {"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr};
    int out = -1;
    GError* error = nullptr;
    ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr,
                                         static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                                                  G_SPAWN_STDERR_TO_DEV_NULL),
                                         nullptr, nullptr, &pid_, nullptr, &out, nullptr, &error))
        << (error ? error->message : "");
    std::string number;
    char c;
    while (read(out, &c, 1) == 1 && c != '\n') number += c;
    close(out);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
    setenv("GDK_BACKEND", "x11", 1);
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  GPid pid_ = 0;
};

// Every test program of the folder runs on its own display (gtest owns it).
inline ::testing::Environment* const kPrivateDisplay = ::testing::AddGlobalTestEnvironment(new PrivateDisplay);

// Runs the main loop until `done` holds; false after 10 s without it.
inline bool RunUntil(const std::function<bool()>& done) {
  bool expired = false;
  guint timeout = g_timeout_add(
      10000, [](gpointer flag) -> gboolean { *static_cast<bool*>(flag) = true; return G_SOURCE_REMOVE; }, &expired);
  while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
  if (!expired) g_source_remove(timeout);
  return !expired;
}

// Lets the main loop handle what is pending now.
inline void Settle() {
  gdk_display_sync(gdk_display_get_default());
  // Dispatching stops once nothing more runs (a source that is itself
  // dispatching stays pending without running).
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

// Runs xdotool with these arguments once the server has seen every request
// of ours; returns its exit status. xdotool sends real input through the
// X server (XTEST); the events arrive when the main loop runs next.
inline int Xdotool(const std::vector<std::string>& args) {
  gdk_display_sync(gdk_display_get_default());
  std::vector<char*> argv{const_cast<char*>("xdotool")};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int status = -1;
  g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr, &status,
               nullptr);
  return status;
}

inline void ClickAt(DuiLib::POINT screen) {
  Xdotool({"mousemove", std::to_string(screen.x), std::to_string(screen.y), "click", "1"});
}

// Runs `action` once, from the main loop, as soon as `ready` holds.
inline void When(std::function<bool()> ready, std::function<void()> action) {
  struct Pending {
    std::function<bool()> ready;
    std::function<void()> action;
  };
  auto* pending = new Pending{std::move(ready), std::move(action)};
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 10,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Pending*>(data);
        if (!p->ready()) return G_SOURCE_CONTINUE;
        p->action();
        return G_SOURCE_REMOVE;
      },
      pending, [](gpointer data) { delete static_cast<Pending*>(data); });
}

// ShowModal that cannot hang a test: after 10 s the window is closed
// with kGuardClose.
inline constexpr DuiLib::UINT kGuardClose = 0xDEAD;
inline DuiLib::UINT ShowModalGuarded(DuiLib::CWindowWnd& window) {
  struct Guard {
    DuiLib::HWND hwnd;
    bool fired;
  } guard{window.GetHWND(), false};
  guint source = g_timeout_add(
      10000,
      [](gpointer data) -> gboolean {
        auto* g = static_cast<Guard*>(data);
        g->fired = true;
        platform::PostMessage(g->hwnd, DuiLib::WM_CLOSE, kGuardClose);
        return G_SOURCE_REMOVE;
      },
      &guard);
  const DuiLib::UINT result = window.ShowModal();
  if (!guard.fired) g_source_remove(source);
  return result;
}

// A pixel of the screen as 0xRRGGBB.
inline uint32_t ScreenPixel(int x, int y) {
  gdk_display_sync(gdk_display_get_default());
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
  if (pixbuf == nullptr) return 0xFFFFFFFF;
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
  uint32_t rgb = (p[0] << 16) | (p[1] << 8) | p[2];
  g_object_unref(pixbuf);
  return rgb;
}

inline bool SaveScreenshot(const DuiLib::RECT& rc, const std::string& path) {
  gdk_display_sync(gdk_display_get_default());
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rc.left, rc.top,
                                                 DuiLib::RectWidth(rc), DuiLib::RectHeight(rc));
  if (pixbuf == nullptr) return false;
  const bool saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  return saved;
}

// Saves a screenshot for a person to look at when KIT_SCREENSHOTS names a folder.
inline void KeepScreenshot(const DuiLib::RECT& rc, const std::string& name) {
  if (const char* folder = std::getenv("KIT_SCREENSHOTS")) SaveScreenshot(rc, std::string(folder) + "/" + name);
}

// A skinned window from XML text that records its notifications as
// "type:name", its paints and the messages tests send it.
class RecordingWindow : public DuiLib::WindowImplBase {
 public:
  explicit RecordingWindow(std::string xml, std::string class_name = "KitTestWindow")
      : xml_(std::move(xml)), class_name_(std::move(class_name)) {}

  std::vector<std::string> notes;
  int paints = 0;
  std::function<void(DuiLib::TNotifyUI&)> on_notify;
  std::function<DuiLib::LRESULT(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&)> on_message;

  DuiLib::POINT ScreenCenterOf(std::string_view name) {
    DuiLib::CControlUI* control = m_PaintManager.FindControl(name);
    if (control == nullptr) return DuiLib::POINT{-1, -1};
    const DuiLib::RECT& rc = control->GetPos();
    return ClientToScreen(DuiLib::POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  }
  template <class T>
  T* Find(std::string_view name) {
    return static_cast<T*>(m_PaintManager.FindControl(name));
  }
  void Notify(DuiLib::TNotifyUI& msg) override {
    notes.push_back(msg.sType + ":" + msg.pSender->GetName());
    if (on_notify) on_notify(msg);
    WindowImplBase::Notify(msg);
  }

 protected:
  std::string GetSkinFile() override { return xml_; }
  std::string_view GetWindowClassName() const override { return class_name_; }
  void OnPaint(cairo_t* cr, const DuiLib::RECT& rc) override {
    ++paints;
    WindowImplBase::OnPaint(cr, rc);
  }
  DuiLib::LRESULT HandleMessage(DuiLib::UINT msg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam) override {
    if (on_message) {
      bool handled = false;
      DuiLib::LRESULT result = on_message(msg, wParam, lParam, handled);
      if (handled) return result;
    }
    return WindowImplBase::HandleMessage(msg, wParam, lParam);
  }

 private:
  std::string xml_;
  std::string class_name_;
};

// A test window: a caption with a close box, two buttons and an edit.
inline const char* kDialogXml = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="300,200" caption="0,0,0,30">
  <VerticalLayout bkcolor="#FFE0E8F0">
    <HorizontalLayout height="30" bkcolor="#FF3060A0">
      <Label text="Test" textcolor="#FFFFFFFF"/>
      <Button name="closebtn" width="30" text="X" bkcolor="#FFC03030"/>
    </HorizontalLayout>
    <Button name="ok" height="40" text="OK" bkcolor="#FF40A040"/>
    <Edit name="edit" height="30" bkcolor="#FFFFFFFF"/>
    <Button name="cancel" height="40" text="Cancel" bkcolor="#FFA04040"/>
  </VerticalLayout>
</Window>)";

}  // namespace kit_screen
