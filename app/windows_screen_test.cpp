/*
 * Checks the program's windows on a live X screen: the modal message box, a dialog, the shadow
 * around a window and the message box service. A modal call blocks the test, so the tests that
 * make one first register with When what to do once the window is seen, and that step presses a
 * button or closes the window to let the test go on. Values seen under a modal window are copied
 * into locals and checked after it has closed. Colours are read from the screen itself, since a
 * window can count as visible before it is drawn.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/dui_message_box.h"
#include "app/fixed_window.h"
#include "app/shadow_wnd.h"
#include "browser/testing/browser_fixture.h"
#include "kit/on_screen/screen_fixture.h"
#include "testing/message_box_recorder.h"

namespace {

using namespace DuiLib;
using app::DUIMessageBox;
using kit_screen::ClickAt;
using kit_screen::RunUntil;
using kit_screen::When;
using kit_screen::Xdotool;

// A main window on the program's base: no owner, a button along its top.
class MainWindow : public app::ShadowWnd {
 public:
  std::vector<std::string> clicks;
  // The layout must hold a control of this name; its centre is turned from client to screen
  // coordinates for ClickAt.
  POINT ScreenCenterOf(std::string_view name) {
    const RECT& rc = m_PaintManager.FindControl(name)->GetPos();
    return ClientToScreen(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  }
  void Notify(TNotifyUI& msg) override {
    if (msg.sType == DUI_MSGTYPE_CLICK) clicks.push_back(msg.pSender->GetName());
  }

 protected:
  std::string_view GetWindowClassName() const override { return "TestMain"; }
  std::string GetSkinFolder() override { return "UI\\"; }
  std::string GetSkinFile() override {
    return R"(<Window size="640,420" caption="0,0,0,30"><VerticalLayout bkcolor="#FF2080C0">
        <Button name="mainbtn" height="40" text="Main" bkcolor="#FF80FF80"/><Control/>
      </VerticalLayout></Window>)";
  }
};

// A dialog on the dialog base; "ok" closes it.
class Dialog : public app::FixedWindow {
 public:
  void Notify(TNotifyUI& msg) override {
    if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender->GetName() == "ok") Close(IDOK);
  }

 protected:
  std::string_view GetWindowClassName() const override { return "UIMainFrame"; }
  std::string GetSkinFolder() override { return "UI\\"; }
  std::string GetSkinFile() override { return kit_screen::kDialogXml; }
};

DUIMessageBox* OpenBox() {
  return dynamic_cast<DUIMessageBox*>(CWindowWnd::FromHandle(platform::FindLocalWindow("DuiMessageBox", "")));
}

// Whether a window shows this colour at this client point on the screen:
// the X server has it on screen, not just the program.
bool ShowsColourAt(CWindowWnd& window, POINT client, uint32_t rgb) {
  const POINT at = window.ClientToScreen(client);
  return window.IsWindowVisible() && kit_screen::ScreenPixel(at.x, at.y) == rgb;
}

// The box is on screen: its caption bar (the layout's colour) shows.
bool BoxOnScreen() {
  DUIMessageBox* box = OpenBox();
  return box != nullptr && ShowsColourAt(*box, POINT{RectWidth(box->GetWindowRect()) / 2, 4}, 0x2B3A4F);
}

// Presses a button of the box as a click would, or Escape as the keyboard would.
void Press(DUIMessageBox& box, std::string_view what) {
  if (what == "Escape") {
    // Escape goes to the box's window as a key message, the other names straight to the control,
    // so neither way needs the pointer or the keyboard focus.
    box.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  } else {
    box.GetPaintManager().FindControl(what)->Activate();
  }
}

int ShadowWindows() {
  int count = 0;
  // Takes in each listed window of the class without asking whether it is visible, so a shadow
  // left behind by a closed box is noticed.
  for (const platform::WindowInfo& window : platform::LocalTopLevelWindows()) count += window.class_name == "Shadow";
  return count;
}

bool ShadowShownAround(app::ShadowWnd& window) {
  const RECT rc = window.GetWindowRect();
  const RECT shadow = window.GetShadow().GetWindowRect();
  const int m = app::CShadowBorder::kMargin;
  // The shadow has to reach exactly kMargin past its window on all four sides. Both rectangles are
  // read afresh, so the test also fits a moved or maximised window.
  return window.GetShadow().IsWindowVisible() && shadow.left == rc.left - m && shadow.top == rc.top - m &&
         shadow.right == rc.right + m && shadow.bottom == rc.bottom + m;
}

// Closes a box that stays open for the suite's patience, so that no test
// can hang. Each box has its own time: a test that runs long on a loaded
// machine keeps the box it just opened.
class BoxGuard {
 public:
  // The timer is served by the GLib main loop ten times a second, so it can act while the test
  // itself is stuck inside a modal call.
  BoxGuard() : source_(g_timeout_add(100, &BoxGuard::Look, this)) {}
  // The timer holds a bare pointer to this guard, so it has to be gone before the guard is.
  ~BoxGuard() { g_source_remove(source_); }
  BoxGuard(const BoxGuard&) = delete;
  BoxGuard& operator=(const BoxGuard&) = delete;

 private:
  static gboolean Look(gpointer data) {
    auto* guard = static_cast<BoxGuard*>(data);
    DUIMessageBox* box = OpenBox();
    const HWND window = box != nullptr ? box->GetHWND() : 0;
    const auto now = std::chrono::steady_clock::now();
    // A changed handle, also to or from none, restarts the clock, so a box that follows another
    // between two looks gets its full time.
    if (window != guard->window_) {
      guard->window_ = window;
      guard->opened_ = now;
    } else if (box != nullptr && now - guard->opened_ > browser_testing::kPatience) {
      box->Close(kit_screen::kGuardClose);
    }
    return G_SOURCE_CONTINUE;
  }

  guint source_;
  HWND window_ = 0;  // the open box's, known since opened_
  std::chrono::steady_clock::time_point opened_;
};

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    main_.CreateWithShadow(0, "Ferrolux", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0);
    ASSERT_NE(main_.GetHWND(), 0u);
    main_.CenterWindow();
    // The shadow may appear some time after the window, so the tests start only when it lies in
    // place.
    ASSERT_TRUE(RunUntil([&] { return ShadowShownAround(main_); }));
  }
  void TearDown() override { main_.DestroyWindow(); }
  bool MainTakesClicks() {
    const size_t before = main_.clicks.size();
    ClickAt(main_.ScreenCenterOf("mainbtn"));
    return RunUntil([&] { return main_.clicks.size() != before; });
  }

  MainWindow main_;
  BoxGuard guard_;
};

TEST_F(Windows, TheMessageBoxAnswersOkOnlyForOkAndShowsWhatItsFlagsSay) {
  struct Case {
    const char* name;
    unsigned flags;
    const char* press;  // a control of the box, or "Escape"
    int result;
    bool cancel_shown;
    const char* icon;
  };
  // Only pressing OK gives 1; Cancel, the close button and Escape give 2, also in the row for the
  // error box, which shows no Cancel button. The last row expects the same icon as the information
  // row.
  const Case cases[] = {
      {"question, OK", 0x21, "OK", 1, true, "question.png"},
      {"question, Cancel", 0x21, "Cancel", 2, true, "question.png"},
      {"question, close button", 0x21, "CloseButton", 2, true, "question.png"},
      {"question, Escape", 0x21, "Escape", 2, true, "question.png"},
      {"information", 0x40, "OK", 1, false, "infomation.png"},
      {"warning", 0x30, "OK", 1, false, "warning.png"},
      {"error", 0x10, "Escape", 2, false, "close.png"},
      {"unknown icon keeps the layout's", 0x50, "OK", 1, false, "infomation.png"},
  };
  for (const Case& c : cases) {
    bool seen = false;
    bool cancel_shown = false;
    std::string icon, text, caption;
    bool main_enabled = true;
    When(BoxOnScreen,
         [&] {
           DUIMessageBox* box = OpenBox();
           seen = true;
           cancel_shown = box->GetCancelButton()->IsVisible();
           icon = box->GetIcon()->GetBkImage();
           text = box->GetText()->GetText();
           caption = box->GetCaption()->GetText();
           main_enabled = CWindowWnd::IsWindowEnabled(main_.GetHWND());
           const RECT around = box->GetWindowRect();
           kit_screen::KeepScreenshot(RECT{around.left - 20, around.top - 20, around.right + 20, around.bottom + 20},
                                      "message_box_" + std::to_string(c.flags) + ".png");
           // Last in the step: the press closes the box, and its controls must not be read after
           // that.
           Press(*box, c.press);
         });
    EXPECT_EQ(app::ShowDuiMessageBox(main_.GetHWND(), "正文", "衡岚页面分析专家", c.flags), c.result) << c.name;
    // Had the step never run, the locals would hold only their starting values, and the checks
    // below would say nothing about the box.
    ASSERT_TRUE(seen) << c.name;
    EXPECT_EQ(cancel_shown, c.cancel_shown) << c.name;
    EXPECT_EQ(icon, c.icon) << c.name;
    EXPECT_EQ(text, "正文") << c.name;
    EXPECT_EQ(caption, "衡岚页面分析专家") << c.name;
    EXPECT_FALSE(main_enabled) << c.name;
    // The next box is only found on screen once this one has left it.
    const RECT rc = main_.GetWindowRect();
    EXPECT_TRUE(RunUntil([&] { return ShowsColourAt(main_, POINT{RectWidth(rc) / 2, RectHeight(rc) / 2}, 0x2080C0); }))
        << c.name;
    EXPECT_EQ(OpenBox(), nullptr) << c.name;
    EXPECT_EQ(ShadowWindows(), 1) << c.name;  // the main window's own
    EXPECT_TRUE(CWindowWnd::IsWindowEnabled(main_.GetHWND())) << c.name;
    EXPECT_TRUE(MainTakesClicks()) << c.name;
  }
}

TEST_F(Windows, ABoxOverADialogDisablesTheDialogWhileTheMainWindowStaysDisabledByTheDialog) {
  Dialog dialog;
  dialog.CreateWithShadow(main_.GetHWND(), "", WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW);
  dialog.CenterWindow();
  // Each flag starts at the opposite of what is expected, so a step that never ran fails the test.
  bool dialog_enabled_under_box = true;
  bool main_enabled_under_box = true;
  bool dialog_enabled_after_box = false;
  bool main_enabled_after_box = true;
  // The outer step runs once the dialog shows, registers the inner step and then blocks in the
  // box. The inner step presses Escape, which lets the outer one go on, read the state after the
  // box and end the dialog.
  When([&] { return ShowsColourAt(dialog, POINT{5, 5}, 0x3060A0); },
       [&] {
         When(BoxOnScreen,
              [&] {
                dialog_enabled_under_box = CWindowWnd::IsWindowEnabled(dialog.GetHWND());
                main_enabled_under_box = CWindowWnd::IsWindowEnabled(main_.GetHWND());
                Press(*OpenBox(), "Escape");
              });
         app::ShowDuiMessageBox(dialog.GetHWND(), "?", "衡岚页面分析专家", 0x21);
         dialog_enabled_after_box = CWindowWnd::IsWindowEnabled(dialog.GetHWND());
         main_enabled_after_box = CWindowWnd::IsWindowEnabled(main_.GetHWND());
         dialog.GetPaintManager().FindControl("ok")->Activate();
       });
  kit_screen::ShowModalGuarded(dialog);
  EXPECT_FALSE(dialog_enabled_under_box);
  EXPECT_FALSE(main_enabled_under_box);
  EXPECT_TRUE(dialog_enabled_after_box);
  // Closing the box enables only the box's own owner again; the main window waits for the dialog
  // to close.
  EXPECT_FALSE(main_enabled_after_box);
  EXPECT_TRUE(CWindowWnd::IsWindowEnabled(main_.GetHWND()));
  EXPECT_EQ(platform::FindLocalWindow("UIMainFrame", ""), 0u);
}

TEST_F(Windows, ADoubleClickOnADialogsCaptionNeitherMaximisesNorRestoresIt) {
  Dialog dialog;
  dialog.CreateWithShadow(main_.GetHWND(), "", WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW);
  dialog.CenterWindow();
  const RECT before = dialog.GetWindowRect();
  When([&] { return ShadowShownAround(dialog) && ShowsColourAt(dialog, POINT{5, 5}, 0x3060A0); },
       [&] {
         const POINT caption = dialog.ClientToScreen(POINT{40, 15});
         // Both presses go through the X server 50 milliseconds apart, like a user's double click,
         // instead of as a message to the window.
         Xdotool({"mousemove", std::to_string(caption.x), std::to_string(caption.y), "click", "--repeat", "2",
                  "--delay", "50", "1"});
         kit_screen::Settle();
         kit_screen::Settle();
         dialog.Close(IDOK);
       });
  kit_screen::ShowModalGuarded(dialog);
  EXPECT_FALSE(dialog.IsZoomed());
  const RECT after = dialog.GetWindowRect();
  EXPECT_EQ(RectWidth(after), RectWidth(before));
  EXPECT_EQ(RectHeight(after), RectHeight(before));
}

TEST_F(Windows, TheShadowLiesBeneathItsWindowAndFollowsAMaximise) {
  const RECT rc = main_.GetWindowRect();
  // Beneath: the window's own colour at its middle; the shadow's edge
  // around it, where the bare screen would be otherwise.
  auto middle = [&] { return kit_screen::ScreenPixel((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2); };
  auto edge = [&] { return kit_screen::ScreenPixel(rc.left - 3, (rc.top + rc.bottom) / 2); };
  // Taken near the corner of the screen, which the centred window has to leave free. The edge only
  // has to differ from this colour, as the shadow's own shade is not fixed here.
  const uint32_t bare = kit_screen::ScreenPixel(5, 5);
  EXPECT_TRUE(RunUntil([&] { return middle() == 0x2080C0u && edge() != bare; }))
      << std::hex << middle() << " " << edge();
  kit_screen::KeepScreenshot(RECT{rc.left - 30, rc.top - 30, rc.right + 30, rc.bottom + 30}, "shadow.png");

  main_.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE);
  // SendMessage returns after the window has handled the command, so the shadow has to be hidden
  // at this very moment; it comes back around the new bounds later.
  EXPECT_FALSE(main_.GetShadow().IsWindowVisible());
  ASSERT_TRUE(main_.IsZoomed());
  EXPECT_TRUE(RunUntil([&] { return ShadowShownAround(main_); }));
  main_.SendMessage(WM_SYSCOMMAND, SC_RESTORE);
  EXPECT_FALSE(main_.GetShadow().IsWindowVisible());
  EXPECT_TRUE(RunUntil([&] { return ShadowShownAround(main_); }));
  EXPECT_EQ(main_.GetWindowRect().left, rc.left);
}

TEST_F(Windows, TheServiceShowsTheProgramsBoxOnTheWindowThreadAndHandsOnFromOthers) {
  // Made before the service, so that the recorder is in place as the one to hand calls on to.
  testing_support::MessageBoxRecorder recorder(platform::kMessageBoxResultCancel);
  app::DuiMessageBoxService service;
  When(BoxOnScreen,
       [&] { Press(*OpenBox(), "OK"); });
  EXPECT_EQ(platform::ShowMessageBox("保存成功", "衡岚页面分析专家", 0x40, main_.GetHWND()), 1);
  EXPECT_TRUE(recorder.boxes().empty());

  int from_worker = 0;
  // The window thread waits in join() during this call, so the answer cannot come from a box which
  // that thread would have to run.
  std::thread worker([&] { from_worker = platform::ShowMessageBox("?", "衡岚页面分析专家", 0x21); });
  worker.join();
  EXPECT_EQ(from_worker, platform::kMessageBoxResultCancel);
  ASSERT_EQ(recorder.boxes().size(), 1u);
  EXPECT_EQ(recorder.boxes()[0].flags, 0x21u);
}

}  // namespace
