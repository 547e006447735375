#pragma once
// A private X server for a test program that shows real windows: each
// program gets its own Xvfb, so pointer grabs and real input sent with
// xdotool never meet another program's windows. The main loop is run until
// a condition holds; screenshots come from the X server itself.
//
// Including this header starts the server for the whole test program
// (gtest owns the environment). Main thread only.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kit/ui_types.h"
#include "testing/main_loop_wait.h"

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

// Every test program that includes this header runs on its own display.
inline ::testing::Environment* const kPrivateDisplay = ::testing::AddGlobalTestEnvironment(new PrivateDisplay);

// Runs the main loop until `done` holds; false after 10 s without it.
inline bool RunUntil(const std::function<bool()>& done) {
  return testing_support::RunMainLoopUntil(done, std::chrono::seconds(10));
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

}  // namespace kit_screen
