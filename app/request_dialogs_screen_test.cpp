// The header, proxy and About dialogs on screen, driven through their controls.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/dialog_support.h"
#include "app/fixed_dialog_test_support.h"
#include "app/frame_about.h"
#include "app/frame_define_header.h"
#include "app/proxy_setup.h"
#include "kit/combo_ui.h"
#include "kit/edit_ui.h"
#include "kit/on_screen/screen_fixture.h"

namespace {

using namespace DuiLib;

using app_testing::DialogControl;
using app_testing::kDialogStillOpen;
using app_testing::RunDialogWhileShown;

// `name` must belong to a combo box in the dialog's layout, because the results of both lookups
// are used unchecked.
CComboUI* Combo(app::FixedWindow& dialog, std::string_view name) {
  return static_cast<CComboUI*>(DialogControl(dialog, name)->GetInterface("Combo"));
}

// The -1 defaults match no combo entry a test expects, so a dialog that was never shown fails the
// comparison.
struct HeaderShown {
  int apply = -1;
  int mode = -1;
  std::string text;
};

// Opens the header dialog on `header`, notes what it shows, then runs `act`.
HeaderShown OpenHeader(capture::CCustomHeader& header, const std::function<void(app::FixedWindow&)>& act,
                       const char* shot = nullptr) {
  // The dialog works on the caller's header, and each call makes a new dialog. What a second call
  // shows can therefore only have come through the header.
  app::CFrameDefineHeader dialog(header);
  HeaderShown shown;
  RunDialogWhileShown(dialog, [&](app::FixedWindow& d) {
    // Noted before `act` runs, so its own changes do not appear in the result.
    shown = {Combo(d, "accountcombo")->GetCurSel(), Combo(d, "accountcombo2")->GetCurSel(),
             DialogControl(d, "Text_Header")->GetText()};
    if (shot != nullptr) {
      kit_screen::Settle();
      kit_screen::KeepScreenshot(d.GetWindowRect(), shot);
    }
    act(d);
  });
  return shown;
}

TEST(HeaderDialog, FirstOpeningShowsTheExampleAndOkStoresItForTheNextPageWithModeOne) {
  capture::CCustomHeader header;
  const HeaderShown shown =
      OpenHeader(header, [](app::FixedWindow& d) { DialogControl(d, "ok")->Activate(); }, "dialog-header.png");
  EXPECT_EQ(shown.apply, 0);
  EXPECT_EQ(shown.mode, 0);
  EXPECT_EQ(shown.text, "example1: example2");
  std::string text;
  header.GetHeaderText(&text);
  // OK stores the entry's index plus one: entry 0 was showing in both combos, and 1 is stored for
  // each.
  EXPECT_EQ(header.GetApplyIndex(), 1);
  EXPECT_EQ(header.GetModifyMode(), 1);
  EXPECT_EQ(text, "example1: example2");
}

TEST(HeaderDialog, OkTakesTheChosenEntriesAndTextWhileCancelAndResetStoreNothing) {
  capture::CCustomHeader header;
  OpenHeader(header, [](app::FixedWindow& d) {
    // Entry 1 in both combos must come back as 2 from the header below.
    Combo(d, "accountcombo")->SelectItem(1);
    Combo(d, "accountcombo2")->SelectItem(1);
    DialogControl(d, "Text_Header")->SetText("X-Probe: 数据");
    DialogControl(d, "ok")->Activate();
  });
  std::string text;
  header.GetHeaderText(&text);
  EXPECT_EQ(header.GetApplyIndex(), 2);
  EXPECT_EQ(header.GetModifyMode(), 2);
  EXPECT_EQ(text, "X-Probe: 数据");

  std::string after_reset;
  const HeaderShown shown = OpenHeader(header, [&](app::FixedWindow& d) {
    DialogControl(d, "reset")->Activate();
    // Read while the dialog is open, to show that reset empties the edit on screen. The header
    // must still hold the old text after cancel.
    after_reset = DialogControl(d, "Text_Header")->GetText();
    Combo(d, "accountcombo")->SelectItem(0);
    DialogControl(d, "cancel")->Activate();
  });
  // The stored 2 is turned back into entry 1 on reopening, the reverse of what OK does.
  EXPECT_EQ(shown.apply, 1);
  EXPECT_EQ(shown.mode, 1);
  EXPECT_EQ(shown.text, "X-Probe: 数据");
  EXPECT_EQ(after_reset, "");
  header.GetHeaderText(&text);
  EXPECT_EQ(header.GetApplyIndex(), 2);
  EXPECT_EQ(text, "X-Probe: 数据");

  header.SetApplyIndex(0);  // a next-page header that has been used
  // A stored 0 has no entry one below it, so the dialog falls back to the first entry instead of
  // showing none.
  EXPECT_EQ(OpenHeader(header, [](app::FixedWindow& d) { DialogControl(d, "cancel")->Activate(); }).apply, 0);
}

TEST(ProxyDialog, OkHandsBackTheTypedCredentialsAndEveryOtherWayOutLeavesThemAlone) {
  struct Case {
    const char* way;  // a button, or "Escape"
    bool confirmed;
  };
  for (const Case& c : {Case{"OK", true}, Case{"Cancel", false}, Case{"CloseButton", false}, Case{"Escape", false}}) {
    // Recognisable old values, so the checks can tell an output left alone from one that was
    // emptied or replaced.
    app::ProxyCredentials kept{"old-user", "old-secret"};
    bool masked = false;
    // Set up before the dialog runs, because RunProxySetup blocks until it closes. The callback
    // finds the window by its class name.
    kit_screen::When([] { return platform::FindLocalWindow("SetupProxy", "") != 0; },
                     [&] {
                       auto* dialog = dynamic_cast<app::ProxySetup*>(
                           CWindowWnd::FromHandle(platform::FindLocalWindow("SetupProxy", "")));
                       ASSERT_NE(dialog, nullptr);
                       DialogControl(*dialog, "UserName")->SetText("probe");
                       auto* password = static_cast<CEditUI*>(DialogControl(*dialog, "Password")->GetInterface("Edit"));
                       password->SetText("s3cret");
                       // Noted here and checked later, since the dialog no longer exists once
                       // RunProxySetup returns.
                       masked = password->IsPasswordMode();
                       if (c.confirmed) {
                         kit_screen::Settle();
                         kit_screen::KeepScreenshot(dialog->GetWindowRect(), "dialog-proxy.png");
                       }
                       // Wrapped in a string_view so that the text is compared, not the two
                       // pointers.
                       if (std::string_view(c.way) == "Escape") {
                         // Escape is sent to the window as a key press, which tests a way out that
                         // does not pass through a button.
                         dialog->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
                       } else {
                         DialogControl(*dialog, c.way)->Activate();
                       }
                     });
    // The return value and the two kept fields are checked together: a refusal must give false and
    // also leave both old values in place.
    EXPECT_EQ(app::RunProxySetup(0, &kept), c.confirmed) << c.way;
    EXPECT_TRUE(masked);
    EXPECT_EQ(kept.user_name, c.confirmed ? "probe" : "old-user") << c.way;
    EXPECT_EQ(kept.password, c.confirmed ? "s3cret" : "old-secret") << c.way;
  }
}

TEST(AboutDialog, ALinkOpensTheTargetBetweenItsMarkupOnlyWhenTheMarkupIsWhole) {
  struct Case {
    const char* text;
    std::optional<std::string> target;
  };
  // The target is the text between "<a " and the next ">", with blanks, tabs and line breaks
  // trimmed from its ends. Whole markup with nothing in it gives an empty target, while a missing
  // opening or closing part gives none at all. "<ahref>" has no blank after "<a", so it does not
  // count as an opening.
  for (const Case& c : {Case{"<a https://example.test/ >主页</a>", "https://example.test/"},
                        Case{"前 <a \t mailto:x@example.test\n>x</a>", "mailto:x@example.test"},
                        Case{"<a >空</a>", ""}, Case{"<a https://example.test/", std::nullopt},
                        Case{"https://example.test/>", std::nullopt}, Case{"<ahref>", std::nullopt}}) {
    EXPECT_EQ(app::LinkTarget(c.text), c.target) << c.text;
  }
  app::CFrameAbout about;
  // Expects the close value 1, which shows that "ok" closed the dialog and not the helper.
  EXPECT_EQ(RunDialogWhileShown(about, [](app::FixedWindow& d) {
              kit_screen::Settle();
              kit_screen::KeepScreenshot(d.GetWindowRect(), "dialog-about.png");
              DialogControl(d, "ok")->Activate();
            }),
            1u);
}

}  // namespace
