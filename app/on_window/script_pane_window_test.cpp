// The script pane in a window made from the program's own main layout, on
// the private X server: the tree of a sample script with groups and
// disabled actions, and a replay started with the pane's button that plays
// a page served on 127.0.0.1 in Debian's Chromium while the pane marks each
// action.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/control_test_support.h"
#include "app/custom_controls.h"
#include "browser/testing/browser_fixture.h"
#include "capture/replay/replay_action_executors.h"
#include "capture/tab_browser.h"
#include "capture/tab_test_support.h"
#include "kit/tab_layout_ui.h"
#include "kit/testing/private_display.h"
#include "kit/tree_node_ui.h"
#include "kit/tree_view_ui.h"
#include "kit/window_impl_base.h"
#include "platform/folders.h"
#include "script/player.h"
#include "script/script_tree_wnd.h"

namespace app {
namespace {

using browser_testing::RunMainLoopUntil;

// The program's main layout with a paint counter added, so that a test can wait until the window
// has really drawn before it looks up controls or clicks on them.
class MainLayoutWindow : public DuiLib::WindowImplBase {
 public:
  int paints = 0;
  DuiLib::CControlUI* CreateControl(std::string_view tag) override { return CreateCustomControl(tag, &m_PaintManager); }
  // Clicks go to the X server by screen point, so the middle of the control's rectangle is taken
  // in window coordinates and then converted. The division drops the half: edges at 100 and 131
  // give 115. The name has to exist in the layout.
  DuiLib::POINT ScreenCenterOf(std::string_view name) {
    const DuiLib::RECT& rc = m_PaintManager.FindControl(name)->GetPos();
    return ClientToScreen(DuiLib::POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  }

 protected:
  std::string GetSkinFile() override { return "Skin.xml"; }
  std::string_view GetWindowClassName() const override { return "ScriptPaneTestWindow"; }
  void OnPaint(cairo_t* cr, const DuiLib::RECT& rc) override {
    ++paints;
    WindowImplBase::OnPaint(cr, rc);
  }
};

// The main window's side of the pane: it plays the loaded script in the
// window's tab browser and deletes the player when the replay ends.
class ReplayHost : public script_manager::IScriptPaneHost, public script_manager::IPlayerCallback {
 public:
  // All three pointers are borrowed, so the host must be gone before the tab browser and the
  // window are; TearDown keeps to that order.
  ReplayHost(capture::TabBrowser* tabs, script_manager::CScriptManager* manager, DuiLib::CPaintManagerUI* paint)
      : tabs_(tabs), manager_(manager), paint_(paint) {}
  void StartScriptReplay() override {
    // The manager outlives each player, so its cursor is reset here; making a new player does not
    // touch it.
    manager_->ResetReplayCursor();
    player_ = std::make_unique<script_manager::Player>();
    player_->SetPlayerCallback(this);
    // Set before StartReplay, because an end reported from inside that call would otherwise be
    // overwritten and leave the host playing for good.
    playing_ = true;
    // A start that fails takes the same path as a finished replay. The code -2 differs from the
    // initial -1, so a test waiting for the end stops at once instead of running out of time.
    if (!player_->StartReplay(tabs_, manager_)) OnReplayEnded(-2);
  }
  // This only passes the request on: playing_ and the player stay as they are until OnReplayEnded.
  // Without a player it does nothing.
  void StopScriptReplay() override {
    if (player_) player_->StopReplay();
  }
  bool IsScriptPlaying() const override { return playing_; }
  void ShowScriptPane() override {
    static_cast<DuiLib::CTabLayoutUI*>(paint_->FindControl("DataPane"))->SelectItem(1);
  }
  void AddScriptHistoryEntry(const std::string&, const std::string&, const std::string&) override {}
  void UpdateStartPlayState() override {}
  void ShowScriptMessage(const std::string& text) override { messages.push_back(text); }
  // When the player calls this, reset() destroys the caller itself. It therefore comes last, and
  // the player must not use its own members once the callback returns.
  void OnReplayEnded(int code) override {
    end_code = code;
    playing_ = false;
    player_.reset();
  }

  // -1 stands for "no replay has ended yet" and is what the test polls. StartScriptReplay does not
  // set it back, so a second replay on the same host would need that first.
  int end_code = -1;
  std::vector<std::string> messages;

 private:
  capture::TabBrowser* tabs_;
  script_manager::CScriptManager* manager_;
  DuiLib::CPaintManagerUI* paint_;
  std::unique_ptr<script_manager::Player> player_;
  bool playing_ = false;
};

// The pane, which also writes down the mark each action change left on the
// action's group node and, at the first change, tries to open another
// script, as a user could in the middle of a replay.
class MarkingPane : public script_manager::ScriptTreeWnd {
 public:
  explicit MarkingPane(script_manager::CScriptManager* manager) : manager_(manager) {}
  // The base class runs first because it puts the new mark on the node; read earlier, the text
  // would still show the previous one. From "<i action-executing.png> Navigate" everything up to
  // '>' is kept, giving "0.0 <i action-executing.png>" for step 0, action 0. Without a '>', npos +
  // 1 wraps to 0 and the mark is empty.
  void OnActionChanged(int step, int action) override {
    ScriptTreeWnd::OnActionChanged(step, action);
    // The action index counts every action in the step, disabled ones too, while the tree has one
    // node per group. The group id leads from one to the other.
    const int group = manager_->GetScriptDocument()->GetStepAt(step)->GetActionAt(action)->GetActionGroupId();
    const std::string text = FindGroupNode(step, group)->GetItemText();
    marks.push_back(std::to_string(step) + "." + std::to_string(action) + " " + text.substr(0, text.find('>') + 1));
    // The path is cleared after the attempt, so later changes do not try again.
    if (!other_script.empty()) {
      opened_during_replay = OpenScriptFile(other_script);
      other_script.clear();
    }
  }

  std::vector<std::string> marks;
  std::filesystem::path other_script;
  // Starts as true so that the test's check for false passes only if the attempt was made and
  // refused, not if it never happened.
  bool opened_during_replay = true;

 private:
  script_manager::CScriptManager* manager_;
};

// Joins the real window, a tab browser, the script manager, the pane and the host. A click on the
// start button ends up in the host, whose player works in the tab browser while the pane records
// the changes.
class ScriptPaneOnScreen : public browser_testing::SharedBrowserTest {
 protected:
  void SetUp() override {
    SharedBrowserTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so its result has to be
    // checked before going on.
    if (HasFatalFailure()) return;
    app_testing::UseProgramSkin();
    ASSERT_NE(window_.Create(0, "ScriptPaneTest", DuiLib::WS_OVERLAPPEDWINDOW | DuiLib::WS_VISIBLE, 0, 10, 10, 1280, 800), 0u);
    ASSERT_TRUE(RunMainLoopUntil([&] { return window_.paints > 0; }));
    DuiLib::CPaintManagerUI& paint = window_.GetPaintManager();
    tabs_ = new capture::TabBrowser(browser());
    static_cast<DuiLib::CContainerUI*>(paint.FindControl("browser_area"))->Add(tabs_);
    static_cast<DuiLib::CTabLayoutUI*>(paint.FindControl("ViewTab"))->SelectItem(1);
    listener_ = std::make_unique<capture_testing::RecordingListener>(tabs_);
    tabs_->SetBrowserListener(listener_.get());
    capture::InstallReplayExecutors(*tabs_);
    // The host copies the tabs_ pointer, so it can only be made once the tab browser exists.
    host_ = std::make_unique<ReplayHost>(tabs_, &manager_, &paint);
    // The pane gets everything it works with before the manager and the window learn of it, so no
    // call reaches a half-connected pane.
    pane_.SetPaintManager(&paint);
    pane_.SetScriptTree(static_cast<DuiLib::CTreeViewUI*>(paint.FindControl("ScriptTree")));
    pane_.SetScriptManager(&manager_);
    pane_.SetPaneHost(host_.get());
    manager_.AttachScriptView(&pane_);
    window_.AddVirtualWnd("ScriptWnd", &pane_);
  }
  // Runs even when SetUp stopped early, hence the null check. The host goes first, taking along a
  // player that a failed test left running, while the tabs still exist. Destroying the window then
  // takes its controls with it, and the browser is left to the base class.
  void TearDown() override {
    host_.reset();
    if (tabs_ != nullptr) tabs_->RemoveAllTabs();
    window_.DestroyWindow();
    SharedBrowserTest::TearDown();
  }
  // Flattens the tree into one string per row, with two spaces per level, so a single comparison
  // covers order, nesting, icon and text. A group member at level 2 starts with four spaces.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    DuiLib::CTreeViewUI* tree = pane_.GetScriptTree();
    for (int i = 0; i < tree->GetCount(); ++i) {
      auto* node = static_cast<DuiLib::CTreeNodeUI*>(tree->GetItemAt(i)->GetInterface("TreeNode"));
      rows.push_back(std::string(2 * node->GetTreeLevel(), ' ') + node->GetItemText());
    }
    return rows;
  }
  // The picture is saved only if APP_SCREENSHOTS names a folder; it is not compared with anything.
  void Keep(const char* name) {
    kit_screen::Settle();
    if (const char* folder = std::getenv("APP_SCREENSHOTS")) {
      kit_screen::SaveScreenshot(window_.GetWindowRect(), std::string(folder) + "/" + name);
    }
  }

  MainLayoutWindow window_;
  capture::TabBrowser* tabs_ = nullptr;  // owned by the window's controls
  std::unique_ptr<capture_testing::RecordingListener> listener_;
  script_manager::CScriptManager manager_;
  // Declared after manager_, whose address it takes, so it is built later and destroyed earlier.
  MarkingPane pane_{&manager_};
  std::unique_ptr<ReplayHost> host_;
};

// A group with one action is a single row; a group with several gets a row of its own, showing the
// member that will play, with the members one level below.
TEST_F(ScriptPaneOnScreen, ASampleScriptShowsItsStepsGroupsAndTheMemberEachGroupPlays) {
  ASSERT_TRUE(pane_.OpenScriptFile(std::filesystem::path(SCRIPT_TESTDATA_DIR) / "full_names.ksx"));
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        " 脚本",
                        "<i multi_scripts.png> 步骤_1::打开首页",
                        "  <i single_script.png> Navigate",
                        "  <i single_script.png> PageLoad::T(FRAME[0])",
                        "<i multi_scripts.png> 步骤_2::login",
                        "  <i single_script.png> SetValue::$STRING(guest)",
                        "  <i single_script.png> Click::ID=login.button",  // the first member is disabled
                        "    <i single_script.png> Click::Name=submit[0]",
                        "    <i single_script.png> Click::ID=login.button",
                        "  <i single_script.png> MouseEvent",
                        "  <i single_script.png> KeyEvent",
                        "  <i single_script.png> SetInnerHtml",
                        "  <i single_script.png> Script",
                    }));
  Keep("scriptpane_sample.png");
}

// Step 1 can succeed and step 2 must fail at its first click, which leaves the second click to
// show whether the replay stops there. The address goes into the XML unescaped, so it must not
// contain '&' or '<'.
std::string ReplayScript(const std::string& start) {
  const std::string top = "<frame>T(FRAME[0])</frame>";
  auto action = [](const std::string& type, int group, const std::string& inside) {
    return "<action type=\"" + type + "\"><group_id>" + std::to_string(group) + "</group_id>" + inside +
           "<wait_time>0</wait_time></action>";
  };
  auto by_id = [&](const std::string& id) {
    return "<locator><window>0</window>" + top + "<doms><dom type=\"ID\">I(" + id + ")</dom></doms></locator>";
  };
  const std::string page_load = "<locator><window>0</window>" + top + "</locator><timeout>60000</timeout>";
  // Positions in step 1 are Navigate 0, PageLoad 1, SetValue 2, the disabled Click 3, the enabled
  // Click 4 and PageLoad 5. The two clicks share group 4.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><transaction><steps>"
         "<step><id>s1</id><name>本地登录</name><actions>" +
         action("Navigate", 1, "<url>" + start + "</url>") + action("PageLoad", 2, page_load) +
         action("SetValue", 3, by_id("user") + "<value>guest</value>") +
         action("Click", 4, "<enabled>NO</enabled>" + by_id("old-button")) +
         action("Click", 4, "<enabled>YES</enabled>" + by_id("go")) + action("PageLoad", 5, page_load) +
         "</actions></step>"
         "<step><id>s2</id><name>结果</name><actions>" +
         action("Click", 1, by_id("not-on-the-page")) + action("Click", 2, by_id("never-played")) +
         "</actions></step></steps></transaction>";
}

TEST_F(ScriptPaneOnScreen, TheStartButtonReplaysALocalPageAndEachActionShowsItsOutcome) {
  server_.Page("/start",
               "<html><body><form action='/done'><input id='user' name='user'><input id='go' type='submit'>"
               "</form></body></html>");
  server_.Page("/done", "<html><body><h1>done</h1></body></html>");
  server_.Start();
  const std::filesystem::path script = platform::PrivateTempFolder() / "login.ksx";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // pane opens it.
  std::ofstream(script) << ReplayScript(server_.Url("/start"));
  ASSERT_TRUE(pane_.OpenScriptFile(script));
  // Drops whatever loading may have recorded, so the list compared at the end holds the replay
  // alone.
  pane_.marks.clear();
  pane_.other_script = platform::PrivateTempFolder() / "other.ksx";
  // A complete script of the same form, so a refusal cannot come from a missing or malformed file.
  std::ofstream(pane_.other_script) << ReplayScript(server_.Url("/other"));
  kit_screen::Settle();

  kit_screen::ClickAt(window_.ScreenCenterOf("StartPlayToolBtn"));
  // Any end code stops the wait, also that of a failed start; the next check tells them apart.
  ASSERT_TRUE(RunMainLoopUntil([&] { return host_->end_code != -1; }));
  EXPECT_EQ(host_->end_code, script_manager::kReplayFailed);
  // The form names no method, so the browser submits it with GET as /done?user=guest. This shows
  // that the value was typed and the button clicked in the real page.
  const auto done = server_.LastRequest("/done");
  ASSERT_TRUE(done);
  EXPECT_EQ(done->Param("user"), "guest");
  // The row of group 4 takes the outcome of the member that played, while the disabled member
  // keeps its plain icon. So does the click after the failed one, since the replay ended before
  // it.
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        " 脚本",
                        "<i multi_scripts.png> 步骤_1::本地登录",
                        "  <i action-succeeded.png> Navigate",
                        "  <i action-succeeded.png> PageLoad::T(FRAME[0])",
                        "  <i action-succeeded.png> SetValue::guest",
                        "  <i action-succeeded.png> Click::ID=go",
                        "    <i single_script.png> Click::ID=old-button",
                        "    <i action-succeeded.png> Click::ID=go",
                        "  <i action-succeeded.png> PageLoad::T(FRAME[0])",
                        "<i multi_scripts.png> 步骤_2::结果",
                        "  <i action-failed.png> Click::ID=not-on-the-page",
                        "  <i single_script.png> Click::ID=never-played",
                    }));
  Keep("scriptpane.png");
  // Each played action was marked executing, then with its outcome.
  EXPECT_EQ(pane_.marks, (std::vector<std::string>{
                                "0.0 <i action-executing.png>", "0.0 <i action-succeeded.png>",
                                "0.1 <i action-executing.png>", "0.1 <i action-succeeded.png>",
                                "0.2 <i action-executing.png>", "0.2 <i action-succeeded.png>",
                                "0.4 <i action-executing.png>", "0.4 <i action-succeeded.png>",
                                "0.5 <i action-executing.png>", "0.5 <i action-succeeded.png>",
                                "1.0 <i action-executing.png>", "1.0 <i action-failed.png>",
                            }));
  // The load tried in the middle was refused with a message; the replay
  // went on with the script it had.
  EXPECT_FALSE(pane_.opened_during_replay);
  // Comparing the whole list also shows that the refusal was reported exactly once.
  EXPECT_EQ(host_->messages, std::vector<std::string>{script_manager::kScriptLoadRefusedText});
}

}  // namespace
}  // namespace app
