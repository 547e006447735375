/*
 * Tests whole windows from the outside: it reads pixels from the screen, sends clicks and keys
 * through xdotool, and checks the notes, messages and geometry that result. Open creates a window,
 * waits for its first paint and lets things settle, so that later clicks find the controls laid
 * out. Input takes effect after a delay, so the tests poll with RunUntil, while calls such as
 * SendMessage and MoveWindow are checked at once. Most windows live on the test's stack and are
 * destroyed before it ends; one test uses a window that deletes itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "kit/edit_ui.h"
#include "kit/native_host_ui.h"
#include "kit/on_screen/screen_fixture.h"

namespace {

using namespace DuiLib;
using kit_screen::ClickAt;
using kit_screen::RecordingWindow;
using kit_screen::RunUntil;
using kit_screen::Xdotool;

class OnScreen : public ::testing::Test {
 protected:
  // The default place matters to the pixel checks: with the window at (100, 100), the screen point
  // (110, 110) is ten pixels inside its corner and so within the caption, which is 30 high.
  void Open(RecordingWindow& window, int x = 100, int y = 100) {
    ASSERT_NE(window.Create(0, "Kit test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, x, y, 300, 200), 0u);
    ASSERT_TRUE(RunUntil([&] { return window.paints > 0; }));
    kit_screen::Settle();
  }
};

TEST_F(OnScreen, PaintsTheLayoutAndTakesClicksAndTypedText) {
  RecordingWindow window(kit_screen::kDialogXml);
  Open(window);
  EXPECT_EQ(RectWidth(window.GetWindowRect()), 300);

  // The layout as painted on the X server: caption blue, OK green, Cancel red.
  EXPECT_EQ(kit_screen::ScreenPixel(110, 110), 0x3060A0u);
  POINT ok = window.ScreenCenterOf("ok");
  POINT cancel = window.ScreenCenterOf("cancel");
  // Samples 100 pixels left of the centre, away from the button's text: "ok" has its centre at
  // (250, 150), so the pixel read is (150, 150). The expected value is the skin's colour without
  // its leading alpha byte.
  EXPECT_EQ(kit_screen::ScreenPixel(ok.x - 100, ok.y), 0x40A040u);
  EXPECT_EQ(kit_screen::ScreenPixel(cancel.x - 100, cancel.y), 0xA04040u);
  kit_screen::KeepScreenshot(window.GetWindowRect(), "kit_window.png");

  ClickAt(ok);
  ASSERT_TRUE(RunUntil([&] { return !window.notes.empty() && window.notes.back() == "click:ok"; }));

  ClickAt(window.ScreenCenterOf("edit"));
  Xdotool({"type", "--delay", "5", "ab c"});
  auto* edit = window.Find<CEditUI>("edit");
  ASSERT_TRUE(RunUntil([&] { return edit->GetText() == "ab c"; })) << edit->GetText();
  // BackSpace turns "ab c" into "ab ", Left puts the caret before the space, and x goes in there,
  // giving "abx " with the space still at the end.
  Xdotool({"key", "BackSpace", "Left", "x"});
  ASSERT_TRUE(RunUntil([&] { return edit->GetText() == "abx "; })) << edit->GetText();
  // Text beyond the keyboard map (Chinese, through the input method's
  // commit): two spare key codes are given the two characters first.
  ASSERT_EQ(g_spawn_command_line_sync("xmodmap -e 'keycode 200 = U4E2D' -e 'keycode 201 = U6587'", nullptr, nullptr,
                                      nullptr, nullptr),
            TRUE);
  // Gives the changed keyboard map time to take effect before keys that depend on it are sent.
  kit_screen::Settle();
  // Selects the old text so that the new characters replace it; otherwise "abx " would remain in
  // the result.
  Xdotool({"key", "ctrl+a"});
  Xdotool({"key", "U4E2D", "U6587"});
  ASSERT_TRUE(RunUntil([&] { return edit->GetText() == "中文"; })) << edit->GetText();
  EXPECT_EQ(window.notes.back(), "textchanged:edit");
  // Through the system clipboard: cut everything, paste it back twice.
  Xdotool({"key", "ctrl+a", "ctrl+x"});
  ASSERT_TRUE(RunUntil([&] { return edit->GetText().empty(); })) << edit->GetText();
  // The second paste shows that the clipboard still holds the text after the first.
  Xdotool({"key", "ctrl+v", "ctrl+v"});
  ASSERT_TRUE(RunUntil([&] { return edit->GetText() == "中文中文"; })) << edit->GetText();
  window.DestroyWindow();
}

TEST_F(OnScreen, EscapeAndTheCloseBoxCloseTheWindow) {
  // Each pass needs a window of its own, since the first one is closed by the time the second way
  // is tried.
  for (const bool by_escape : {true, false}) {
    RecordingWindow window(kit_screen::kDialogXml);
    Open(window);
    if (by_escape) {
      Xdotool({"key", "Escape"});
    } else {
      ClickAt(window.ScreenCenterOf("closebtn"));
    }
    // Either sign will do: the window has dropped its handle, or the handle no longer leads to a
    // window object.
    EXPECT_TRUE(RunUntil([&] { return window.GetHWND() == 0 || CWindowWnd::FromHandle(window.GetHWND()) == nullptr; }))
        << (by_escape ? "Escape" : "close box");
  }
}

// A window that deletes itself when its window is gone, recording the order.
class SelfDeletingWindow : public RecordingWindow {
 public:
  // The destructor writes to the log, so the log must outlive the window.
  SelfDeletingWindow(std::vector<std::string>* log) : RecordingWindow(kit_screen::kDialogXml), log_(log) {}
  ~SelfDeletingWindow() override { log_->push_back("deleted"); }

 protected:
  // Deleting the object here requires that it was created with new and that nothing touches a
  // member afterwards.
  void OnFinalMessage(HWND) override {
    log_->push_back("final");
    delete this;
  }

 private:
  std::vector<std::string>* log_;
};

TEST_F(OnScreen, AWindowDestroyedInsideItsOwnClickHandlerGoesAfterTheHandlerReturns) {
  std::vector<std::string> log;
  auto owned = std::make_unique<SelfDeletingWindow>(&log);
  // Ownership is given up because a unique_ptr that still held the window would delete it a second
  // time.
  SelfDeletingWindow* window = owned.release();  // deletes itself in its final message
  Open(*window);
  // Kept as a plain value because the window object is gone by the time the handle is tried again
  // at the end.
  const HWND hwnd = window->GetHWND();
  // The function object is stored in the window itself, so deleting the window inside the click
  // would destroy the handler while it runs. The handler also uses the window after DestroyWindow,
  // which works only because the deletion comes later.
  window->on_notify = [&log, window](TNotifyUI& msg) {
    if (msg.sType != DUI_MSGTYPE_CLICK) return;
    log.push_back("handler");
    window->DestroyWindow();
    window->PostMessage(WM_USER + 1);  // to a window already gone
    log.push_back("handler returns");
  };
  // A message posted before the window goes finds no window when it is due.
  platform::PostMessage(hwnd, WM_USER + 2);
  ClickAt(window->ScreenCenterOf("ok"));
  // Watches the log and not the window, whose pointer is no longer valid once "deleted" appears.
  ASSERT_TRUE(RunUntil([&] { return !log.empty() && log.back() == "deleted"; }));
  EXPECT_EQ(log, (std::vector<std::string>{"handler", "handler returns", "final", "deleted"}));
  // A handle whose window has gone is refused, not fatal: posting returns false and sending
  // returns an empty optional.
  EXPECT_FALSE(platform::PostMessage(hwnd, WM_USER + 3));
  EXPECT_FALSE(platform::SendMessage(hwnd, WM_USER + 3).has_value());
  kit_screen::Settle();
}

TEST_F(OnScreen, ControlTimersAndWindowTimersTick) {
  RecordingWindow window(kit_screen::kDialogXml);
  int window_ticks = 0;
  // Runs ahead of the window's own handling. Only timer 3 sets the handled flag; for other
  // messages the flag stays false, the returned 0 is ignored and the base class takes over.
  window.on_message = [&](UINT msg, WPARAM wParam, LPARAM, bool& handled) -> LRESULT {
    if (msg == WM_TIMER && wParam == 3) {
      ++window_ticks;
      // Stopped in its first tick, so the count must stay at 1.
      window.KillTimer(3);
      handled = true;
    }
    return 0;
  };
  Open(window);
  int control_ticks = 0;
  window.on_notify = [&](TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_TIMER) ++control_ticks;
  };
  ASSERT_TRUE(window.SetTimer(3, 20));
  CControlUI* ok = window.GetPaintManager().FindControl("ok");
  ASSERT_TRUE(window.GetPaintManager().SetTimer(ok, 9, 20));
  // Both timers run at 20 ms, so two ticks of the control's timer leave time for a window timer
  // that was not really stopped to tick again and break the first condition.
  EXPECT_TRUE(RunUntil([&] { return window_ticks == 1 && control_ticks >= 2; }));
  EXPECT_EQ(window_ticks, 1);
  window.DestroyWindow();
}

TEST_F(OnScreen, MaximiseAndRestoreKeepTheWindowsPlace) {
  RecordingWindow window(kit_screen::kDialogXml);
  Open(window, 40, 50);
  const RECT before = window.GetWindowRect();
  // The command is handled before SendMessage returns, so the new size is checked without waiting.
  // The client size must follow as well, as the layout is computed from it.
  window.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
  EXPECT_TRUE(window.IsZoomed());
  EXPECT_EQ(window.GetWindowRect(), GetWorkArea());
  EXPECT_EQ(window.GetPaintManager().GetClientSize().cx, RectWidth(GetWorkArea()));
  window.SendMessage(WM_SYSCOMMAND, SC_RESTORE);
  EXPECT_FALSE(window.IsZoomed());
  EXPECT_EQ(window.GetWindowRect(), before);
  window.DestroyWindow();
}

TEST_F(OnScreen, ALayeredClickThroughWindowKeepsItsGeometryWithoutACompositor) {
  RecordingWindow shadow(R"(<Window><VerticalLayout bkcolor="#80000000"/></Window>)", "Shadow");
  // Starts as a frame ten pixels wider on every side than a 300 by 200 window at (100, 100).
  ASSERT_NE(shadow.Create(0, "", WS_POPUP | WS_BORDER | WS_DLGFRAME, WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_TRANSPARENT,
                          90, 90, 320, 220),
            0u);
  shadow.ShowWindow(true, false);
  EXPECT_FALSE(shadow.HasAlphaVisual());  // Xvfb runs no compositor
  shadow.MoveWindow(RECT{10, 20, 350, 260});
  EXPECT_EQ(shadow.GetWindowRect(), (RECT{10, 20, 350, 260}));
  ASSERT_TRUE(RunUntil([&] { return shadow.paints > 0; }));
  // Clicks pass through it to the window beneath.
  RecordingWindow below(kit_screen::kDialogXml);
  Open(below, 100, 100);
  shadow.ShowWindow(true, false);
  kit_screen::Settle();
  // The button's centre, (250, 150), lies within the shadow's 10 to 350 by 20 to 260, and the
  // shadow was shown again last, so the click has to pass through it.
  ClickAt(below.ScreenCenterOf("ok"));
  EXPECT_TRUE(RunUntil([&] { return !below.notes.empty() && below.notes.back() == "click:ok"; }));
  below.DestroyWindow();
  shadow.DestroyWindow();
}

}  // namespace

namespace {

TEST_F(OnScreen, ANativeWidgetSitsAtItsControlsPlaceAndTakesItsOwnClicks) {
  RecordingWindow window(R"(<Window size="300,200"><VerticalLayout bkcolor="#FFFFFFFF">
      <Control height="40"/><NativeHost name="native" height="50"/><Control/></VerticalLayout></Window>)");
  Open(window);
  auto* host = window.Find<CNativeHostUI>("native");
  ASSERT_NE(host, nullptr);
  GtkWidget* button = gtk_button_new_with_label("native");
  bool clicked = false;
  // The plus sign turns the lambda into a plain function pointer, which G_CALLBACK needs for its
  // cast. Such a lambda cannot capture, so the flag travels as user data.
  g_signal_connect(button, "clicked", G_CALLBACK(+[](GtkButton*, gpointer flag) { *static_cast<bool*>(flag) = true; }),
                   &clicked);
  host->SetWidget(button);
  GtkAllocation at{};
  // GTK allocates the widget's place later, so the test polls for it. The spacer above is 40 high
  // and the host 50, hence y 40 and height 50.
  ASSERT_TRUE(RunUntil([&] {
    gtk_widget_get_allocation(button, &at);
    return at.y == 40 && at.height == 50;
  }));
  EXPECT_EQ(at.width, 300);
  kit_screen::Settle();
  ClickAt(window.ScreenCenterOf("native"));
  EXPECT_TRUE(RunUntil([&] { return clicked; }));
  // Hiding the control must hide the GTK widget too, because GTK draws it and not the kit.
  host->SetVisible(false);
  EXPECT_FALSE(gtk_widget_get_visible(button));
  window.DestroyWindow();
}

}  // namespace
