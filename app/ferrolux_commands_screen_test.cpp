// The main window's commands on a private X server, without a browser:
// every command id with its effect or its box, the dialogs they open, the
// command states in the menus and on the toolbar, the shortcut table, the
// side tools raised or started, and saving and deleting the selected item.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/data_list_wnd.h"
#include "app/data_pane_test_support.h"
#include "app/dialog_commands.h"
#include "app/disabled_commands.h"
#include "app/ferrolux.h"
#include "app/ferrolux_commands.h"
#include "app/file_chooser_test_support.h"
#include "app/outside_program_environment.h"
#include "app/pane_states.h"
#include "app/quiet_chart_host.h"
#include "capture/settings_store.h"
#include "kit/edit_ui.h"
#include "kit/menu_wnd.h"
#include "kit/on_screen/screen_fixture.h"
#include "outside/hook/hook_script.h"
#include "platform/folders.h"
#include "testing/message_box_recorder.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using app_testing::AnswerFileChooserWith;
using app_testing::ChooserProposal;
using app_testing::Item;
using app_testing::Page;
using app_testing::QuietChartHost;
using DuiLib::MK_ALT;
using DuiLib::MK_CONTROL;
using DuiLib::MK_SHIFT;
using kit_screen::RunUntil;

// Runs the main window's commands by id, by key and by mouse, and checks what they leave behind.
// The fixture builds the window from parts that write their outward effects into vectors: scripts
// opened, addresses given to the desktop, cleaning modes. A test either lets the commands run and
// looks at boxes, files and data items, or switches noting on, after which ids, menu clicks and
// the close request are just written down. The data items live in the window's hub; the tests
// touch its list under the hub's lock and call ShowHistoryData when the pane must follow.
class RecordingScriptPane : public IScriptPanePart {
 public:
  explicit RecordingScriptPane(std::vector<std::string>* opened) : opened_(opened) {}
  // Reports success without opening anything, so a test sees the path exactly as the window passed
  // it on.
  bool OpenScriptFile(const std::string& path) override {
    opened_->push_back(path);
    return true;
  }

 private:
  // Not owned: it points at the fixture's opened_scripts_, which must outlive the window holding
  // this pane.
  std::vector<std::string>* opened_;
};

// A cleaner that notes the modes it was asked for and ends at once.
class NotingCleaner : public ICacheCleaner {
 public:
  explicit NotingCleaner(std::vector<CleanMode>* modes) : modes_(modes) {}
  // One entry per call, so the vector's size counts the cleaning runs.
  void Clean(CleanMode mode, const std::atomic<bool>&) override { modes_->push_back(mode); }

 private:
  std::vector<CleanMode>* modes_;
};

// The commands, which a test may have note the ids they are asked to run
// instead of running them.
class WatchedCommands : public FerroluxCommands {
 public:
  using FerroluxCommands::FerroluxCommands;
  // The shortcuts of HandleKey come through here too, which lets the shortcut test read off the id
  // a key stands for.
  void RunMenuCommand(int command_id) override {
    if (noting) {
      actions.push_back("command " + std::to_string(command_id));
    } else {
      FerroluxCommands::RunMenuCommand(command_id);
    }
  }
  // CommandsFerrolux reads this same flag, so one switch covers ids, clicks and the close request.
  bool noting = false;
  std::vector<std::string> actions;
};

// The window, which notes the menu buttons' clicks and the close request
// while the commands note theirs.
class CommandsFerrolux : public CFerrolux {
 public:
  using CFerrolux::CFerrolux;
  using CFerrolux::HandleMessage;
  // Not owned. SetUp fills it in after the constructor has returned, so the handlers below check
  // for null first.
  WatchedCommands* commands = nullptr;

  void Notify(DuiLib::TNotifyUI& msg) override {
    // A noted click ends here, so the window does not act on it. The sender's name is what the
    // shortcut table compares, as in "click DataMenuBtn".
    if (commands != nullptr && commands->noting && msg.sType == DuiLib::DUI_MSGTYPE_CLICK) {
      commands->actions.push_back("click " + msg.pSender->GetName());
      return;
    }
    CFerrolux::Notify(msg);
  }
  DuiLib::LRESULT HandleMessage(DuiLib::UINT msg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam) override {
    // Not passing the request on keeps the window alive, so the shortcut test can go on after
    // Alt+F4.
    if (commands != nullptr && commands->noting && msg == DuiLib::WM_SYSCOMMAND && wParam == DuiLib::SC_CLOSE) {
      commands->actions.push_back("close");
      return 0;
    }
    return CFerrolux::HandleMessage(msg, wParam, lParam);
  }
  // The cast is unchecked; it holds because SetUp's data_pane factory makes a DataListWnd.
  DataListWnd* pane() { return static_cast<DataListWnd*>(data_pane()); }
};

// The order matters at both ends: the outside program environment is there before the window is
// made, and goes after the window is gone.
class CommandsOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    hook_script::Reset();
    program_folder_ = platform::PrivateTempFolder() / "program";
    // Just the folder is made, with no program in it. The rows for the recorder and the updater
    // rely on that for their failure boxes.
    fs::create_directories(program_folder_ / "tools");
    MainWindowParts parts;
    parts.chart_host = [](capture::DataControlCenter*) { return std::make_unique<QuietChartHost>(); };
    // A real data list rather than a recorder, because the tests select, save and delete through
    // it.
    parts.data_pane = [](const DataPaneContext& context) -> std::unique_ptr<IDataPanePart> {
      auto pane = std::make_unique<DataListWnd>(*context.hub, *context.chart_host, *context.host);
      pane->Init(context.manager);
      return pane;
    };
    parts.script_pane = [this](DuiLib::CPaintManagerUI*, CFerrolux*) {
      return std::make_unique<RecordingScriptPane>(&opened_scripts_);
    };
    parts.data_pane_state = [](DuiLib::CPaintManagerUI* manager) { return MakeDataPaneStatePart(manager); };
    parts.view_pane_state = [](DuiLib::CPaintManagerUI* manager) { return MakeViewPaneStatePart(manager); };
    // The outside programs come from a folder of the test's own, and
    // their boxes go where the test's boxes go.
    outside_ = std::make_unique<OutsideProgramEnvironment>(
        [this] { return program_folder_; },
        [](DuiLib::HWND owner, std::string_view text, std::string_view caption, unsigned flags) {
          return platform::ShowMessageBox(text, caption, flags, owner);
        });
    // The unique_ptr goes to the window, while commands_ keeps a plain pointer that is good only
    // as long as the window keeps its commands.
    parts.commands = [this](CFerrolux* window) {
      CommandOptions options;
      // The address is copied into a string, since a string_view need not outlast the call.
      options.open_with_desktop = [this](std::string_view address) {
        desktop_opened_.emplace_back(address);
        return true;
      };
      options.cleaner = std::make_unique<NotingCleaner>(&cleaned_);
      // Reads session_ends_ when the command runs, not when the options are made, so a test can
      // change the answer between two commands.
      options.end_session = [this] { return session_ends_; };
      auto commands = std::make_unique<WatchedCommands>(*window, std::move(options));
      commands_ = commands.get();
      return commands;
    };
    frame_ = std::make_unique<CommandsFerrolux>(nullptr, std::move(parts));
    frame_->commands = commands_;
    hub_ = &frame_->hub();
    ASSERT_TRUE(frame_->CreateMainWindow());
    // Clicks at screen positions need a window that is really shown, so the tests start only after
    // that.
    ASSERT_TRUE(RunUntil([&] { return frame_->IsWindowVisible(); }));
    kit_screen::Settle();
  }
  // The chooser hook goes first, or it would answer a chooser of the next test. The menus are
  // closed, and their end awaited, before the window they belong to is destroyed.
  void TearDown() override {
    DuiLib::SetFileDialogHookForTesting(nullptr);
    DuiLib::CMenuWnd::CloseAllMenus();
    RunUntil([] { return DuiLib::CMenuWnd::GetOpenRootMenu() == 0; });
    frame_.reset();
    outside_.reset();
    kit_screen::Settle();
  }

  DuiLib::CControlUI* Find(std::string_view name) { return frame_->GetPaintManager().FindControl(name); }
  // Takes the hub's lock itself; the tests call it with no guard of their own held.
  size_t ItemCount() {
    std::lock_guard guard(hub_->lock());
    return hub_->items().size();
  }
  // The address becomes the item's title as well, which is what later checks compare. The pane is
  // refreshed here because tests go on to select rows by index.
  void AddItem(const std::string& address) {
    hub_->AppendDataItem(Item(capture::kBrowsingData, address, {Page(address)}));
    frame_->pane()->ShowHistoryData();
  }
  // Asks the shared list of ids and not a control, so a wrong list and a button that does not
  // follow it show up as separate failures.
  bool Disabled(int id) {
    const std::vector<int>& list = DisabledCommands();
    return std::find(list.begin(), list.end(), id) != list.end();
  }
  fs::path DataFolder() { return capture::GetSettingsStore().defdatapath; }

  // The window's parts point into the members from here down to frame_. Members are destroyed in
  // reverse order, so frame_ has to stay below the ones it uses.
  fs::path program_folder_;
  std::unique_ptr<OutsideProgramEnvironment> outside_;
  std::vector<std::string> opened_scripts_;
  std::vector<std::string> desktop_opened_;
  std::vector<CleanMode> cleaned_;
  bool session_ends_ = true;
  WatchedCommands* commands_ = nullptr;
  std::unique_ptr<CommandsFerrolux> frame_;
  // Points at the window's own hub, so it may be used only while frame_ lives.
  capture::DataControlCenter* hub_ = nullptr;
};

// The rows share one window. Before each row the items and desktop_opened_ are cleared, so the
// order of most rows does not matter; opened_scripts_ is not cleared, and the row for opening a
// script with a full hub expects that nothing has reached it.
TEST_F(CommandsOnScreen, EachCommandHasItsEffectOrItsBox) {
  struct Case {
    const char* what;
    int id;
    std::function<void()> before;
    const char* box;  // the one box shown, or null for none
    unsigned flags;
    std::function<bool()> effect;  // holds afterwards
  };
  auto fill_hub = [this] {
    // With twenty items the hub counts as full, so 40001 and 40005 answer with the box about too
    // many items before any chooser opens.
    for (int i = 0; i < 20; ++i) hub_->NewDataItem();
  };
  auto nothing = [] {};
  auto no_effect = [] { return true; };
  const Case cases[] = {
      {"open data, hub full", 40001, fill_hub, "数据节点数量过多，请删除后再进行网页浏览操作。", 0x40, no_effect},
      {"save all, no data", 40002, nothing, "没有需要保存的数据。", 0x40, no_effect},
      {"save selected, no selection", 40003, nothing, "当前没有选中的数据。", 0x40, no_effect},
      {"save selected (data menu), no selection", 40027, nothing, "当前没有选中的数据。", 0x40, no_effect},
      {"recorder, not installed", 40008, nothing, "打开录制器失败！", 0x10, no_effect},
      {"updater, not installed", 40025, nothing, "打开更新程序失败！", 0x10, no_effect},
      {"address library update, not installed", 40032, nothing, "打开更新程序失败", 0x10, no_effect},
      {"open script, hub full", 40005, fill_hub, "数据节点数量过多，请删除后再进行网页浏览操作。", 0x40,
       [this] { return opened_scripts_.empty(); }},
      {"stop replay, none running", 40007, nothing, nullptr, 0, [this] { return frame_->play_state() == kIdle; }},
      {"hide the pane button", 40009, nothing, nullptr, 0, [this] { return !Find("ShowPaneBtn")->IsEnabled(); }},
      {"screenshot, no tab", 40013, nothing, "没有当前浏览的网页。", 0x40, no_effect},
      {"delete selected, no selection", 40028, [this] { AddItem("http://a.test/"); }, nullptr, 0,
       [this] { return ItemCount() == 1; }},
      {"end the session", 40029, [this] { session_ends_ = true; }, "中断Session成功。", 0x40, no_effect},
      {"end the session, refused", 40029, [this] { session_ends_ = false; }, "中断Session失败！", 0x30, no_effect},
      {"help page", 40031, nothing, nullptr, 0,
       [this] { return desktop_opened_ == std::vector<std::string>{kHelpPageAddress}; }},
      {"unknown id", 40026, nothing, nullptr, 0, no_effect},
      {"unknown id", 39999, nothing, nullptr, 0, no_effect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::lock_guard guard(hub_->lock());
      hub_->items().clear();
    }
    // Clearing the list does not change the rows already drawn; this brings the pane back in step
    // before the row's own setup.
    frame_->pane()->ShowHistoryData();
    desktop_opened_.clear();
    c.before();
    // Made after the setup and anew for each row, so only the boxes of this one command are
    // counted.
    testing_support::MessageBoxRecorder boxes(platform::kMessageBoxResultCancel);
    frame_->RunMenuCommand(c.id);
    if (c.box == nullptr) {
      EXPECT_TRUE(boxes.boxes().empty());
    } else {
      // Ends the test on a wrong count, because the next lines read box 0.
      ASSERT_EQ(boxes.boxes().size(), 1u);
      EXPECT_EQ(boxes.boxes()[0].text, c.box);
      EXPECT_EQ(boxes.boxes()[0].caption, kMessageCaption);
      EXPECT_EQ(boxes.boxes()[0].flags, c.flags);
    }
    EXPECT_TRUE(c.effect());
  }
}

// Cancel is tried first and OK last, so the check after the loop sees the OK round: one address,
// the data folder. With Cancel the file is written all the same, but nothing is opened.
TEST_F(CommandsOnScreen, SaveAllWritesTheDataAndOffersTheDataFolder) {
  AddItem("http://saved.test/");
  for (int answer : {platform::kMessageBoxResultCancel, platform::kMessageBoxResultOk}) {
    {
      std::lock_guard guard(hub_->lock());
      hub_->items()[0]->data_file_path.clear();  // unsaved again
    }
    desktop_opened_.clear();
    testing_support::MessageBoxRecorder boxes(answer);
    frame_->RunMenuCommand(40002);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "数据保存成功！是否打开数据文件夹？");
    EXPECT_EQ(boxes.boxes()[0].flags, 0x21u);
    std::lock_guard guard(hub_->lock());
    EXPECT_TRUE(fs::is_regular_file(hub_->items()[0]->data_file_path));
    EXPECT_EQ(desktop_opened_.size(), answer == platform::kMessageBoxResultOk ? 1u : 0u);
  }
  EXPECT_EQ(desktop_opened_, std::vector<std::string>{DataFolder().string()});
}

TEST_F(CommandsOnScreen, SavingTheSelectedItemAlwaysAddsLxrAndDeletingRemovesIt) {
  AddItem("http://first.test/a");
  AddItem("http://second.test:8080/b");
  frame_->pane()->SelectFirstPage(1);
  // Index 1 is the second item. Without a selection 40003 would only show its box and the rest of
  // the test would say nothing.
  ASSERT_EQ(frame_->pane()->FindSelectedDataItem(), 1);
  const fs::path folder = platform::PrivateTempFolder() / "chosen";
  fs::create_directories(folder);
  fs::remove_all(DataFolder());  // made again before the chooser opens

  testing_support::MessageBoxRecorder boxes(platform::kMessageBoxResultOk);
  struct Case {
    const char* typed;
    const char* written;
  };
  // The extension is added to whatever was typed, so "mine" gives mine.lxr and "mine.lxr" gives
  // mine.lxr.lxr. The second round also shows that an item already saved can be saved again.
  for (const Case& c : {Case{"mine", "mine.lxr"}, Case{"mine.lxr", "mine.lxr.lxr"}}) {
    // Filled in while the chooser is open, so it is read only after the command has returned.
    auto proposal = std::make_shared<ChooserProposal>();
    AnswerFileChooserWith(folder / c.typed, proposal);
    frame_->RunMenuCommand(40003);
    EXPECT_TRUE(fs::is_regular_file(folder / c.written)) << c.written;
    EXPECT_EQ(proposal->title, "请输入要保存的文件名");
    EXPECT_EQ(fs::path(proposal->folder), DataFolder().parent_path());
    EXPECT_EQ(proposal->name.rfind("second.test20", 0), 0u) << proposal->name;
  }
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[1].text, "数据保存成功！是否打开数据文件夹？");
  // The recorder answers OK to both boxes, so the folder is opened once for each save.
  EXPECT_EQ(desktop_opened_.size(), 2u);
  {
    std::lock_guard guard(hub_->lock());
    // The item keeps the path of its latest save, not of its first.
    EXPECT_EQ(hub_->items()[1]->data_file_path, (folder / "mine.lxr.lxr").string());
  }

  // A cancelled chooser saves nothing.
  AnswerFileChooserWith({});
  frame_->RunMenuCommand(40027);
  // A cancel brings no box either: the count stays at the two from the saves.
  EXPECT_EQ(boxes.boxes().size(), 2u);

  // Acts on the selection made at the top, which the saves have left alone, so the item at index 0
  // is the one that remains.
  frame_->RunMenuCommand(40028);
  std::lock_guard guard(hub_->lock());
  ASSERT_EQ(hub_->items().size(), 1u);
  EXPECT_EQ(hub_->items()[0]->title, "http://first.test/a");
}

TEST_F(CommandsOnScreen, OpenDataAndOpenScriptTakeTheChosenFiles) {
  AddItem("http://kept.test/");
  const fs::path file = platform::PrivateTempFolder() / "kept.lxr";
  // The name already ends in .lxr and is written as given; adding the extension is the work of the
  // save command, not of SaveDataItem. The hub is emptied next, so an item found after 40001 can
  // only come from this file.
  ASSERT_TRUE(frame_->pane()->SaveDataItem(0, file.filename().string(), file.parent_path()));
  {
    std::lock_guard guard(hub_->lock());
    hub_->items().clear();
  }
  frame_->pane()->ShowHistoryData();
  AnswerFileChooserWith(file);
  frame_->RunMenuCommand(40001);
  {
    std::lock_guard guard(hub_->lock());
    ASSERT_EQ(hub_->items().size(), 1u);
    EXPECT_EQ(hub_->items()[0]->title, "http://kept.test/");
  }

  const fs::path script = platform::PrivateTempFolder() / "Flow.ksx";
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // command runs.
  std::ofstream(script) << "<transaction/>";
  AnswerFileChooserWith(script);
  frame_->RunMenuCommand(40005);
  // The capital F has to arrive unchanged, as file names may differ by letter case alone.
  EXPECT_EQ(opened_scripts_, std::vector<std::string>{script.string()});
}

TEST_F(CommandsOnScreen, TheReplayCommandsStartAndStopAReplay) {
  const fs::path script = platform::PrivateTempFolder() / "empty.ksx";
  std::ofstream(script) << "<transaction><steps><step><id>s</id><actions></actions></step></steps></transaction>";
  ASSERT_TRUE(frame_->script_manager().LoadScriptFile(script));
  // The script was loaded straight into the manager, past the window, so the window has to be told
  // to look at its replay state again.
  frame_->RefreshStartPlayState();
  EXPECT_FALSE(Disabled(40006));
  EXPECT_TRUE(Find("StartPlayToolBtn")->IsEnabled());
  EXPECT_TRUE(Disabled(40007));
  EXPECT_FALSE(Find("StopPlayToolBtn")->IsEnabled());
  // The state goes to kScriptPlaying and back within this call: the player reports its end through
  // OnReplayEnded, which returns the window to idle.
  frame_->RunMenuCommand(40006);
  EXPECT_EQ(frame_->play_state(), kIdle);  // a script whose steps have nothing to do ends at once
  kit_screen::Settle();
  std::lock_guard guard(hub_->lock());
  // StartScriptReplay makes the data item before it starts the player, so even a script without
  // actions leaves one.
  ASSERT_EQ(hub_->items().size(), 1u);
  EXPECT_EQ(hub_->items()[0]->data_type, capture::kScriptData);
}

// A dialog command returns only when its dialog is closed. The look inside is therefore arranged
// beforehand with When, whose second function runs once the first holds, while the command is
// still waiting.
TEST_F(CommandsOnScreen, DialogCommandsOpenTheirDialogsAndTheProxyIsKeptOnlyWhenConfirmed) {
  struct Case {
    int id;
    const char* window_class;
    const char* control;  // a control only that dialog has
  };
  // The window class cannot tell the dialogs apart, as all but 40021 share UIMainFrame, so each
  // row names a control to look for.
  for (const Case& c : {Case{40019, "UIMainFrame", "time_show"}, Case{40033, "UIMainFrame", "firstheight"},
                        Case{40018, "UIMainFrame", "diablecache"}, Case{40023, "UIMainFrame", "defPath"},
                        Case{40020, "UIMainFrame", "gizpText"}, Case{40021, "ScanMainForm", "domainlist"},
                        Case{40022, "UIMainFrame", "enable_filter"}, Case{40017, "UIMainFrame", "Text_Header"},
                        Case{40024, "UIMainFrame", "kestrin_btn"}, Case{40010, "UIMainFrame", "progress_for"},
                        Case{40011, "UIMainFrame", "progress_for"}, Case{40012, "UIMainFrame", "progress_for"}}) {
    SCOPED_TRACE(c.id);
    bool found = false;
    kit_screen::When(
        [&] {
          // Waits for the root as well as the window, because FindControl has nothing to search
          // before the layout is there.
          auto* dialog = dynamic_cast<FixedWindow*>(
              DuiLib::CWindowWnd::FromHandle(platform::FindLocalWindow(c.window_class, "")));
          return dialog != nullptr && dialog->IsWindowVisible() && dialog->GetPaintManager().GetRoot() != nullptr;
        },
        [&] {
          auto* dialog = dynamic_cast<FixedWindow*>(
              DuiLib::CWindowWnd::FromHandle(platform::FindLocalWindow(c.window_class, "")));
          found = dialog->GetPaintManager().FindControl(c.control) != nullptr;
          // Sent whether or not the control was found; otherwise the dialog would stay open and
          // RunMenuCommand would not return.
          dialog->SendMessage(DuiLib::WM_KEYDOWN, DuiLib::VK_ESCAPE, 0);
        });
    frame_->RunMenuCommand(c.id);
    EXPECT_TRUE(found);
  }
  // Three runs for twelve dialogs, matching the three progress_for rows, 40010 to 40012.
  EXPECT_EQ(cleaned_.size(), 3u);

  // The confirmed round comes first so that there is something to keep. The second types "other"
  // and "x" and cancels, and the proxy must still hold the values of the first.
  for (const bool confirm : {true, false}) {
    kit_screen::When([] { return platform::FindLocalWindow("SetupProxy", "") != 0; },
                     [confirm] {
                       auto* dialog = dynamic_cast<FixedWindow*>(
                           DuiLib::CWindowWnd::FromHandle(platform::FindLocalWindow("SetupProxy", "")));
                       dialog->GetPaintManager().FindControl("UserName")->SetText(confirm ? "proxy-user" : "other");
                       dialog->GetPaintManager().FindControl("Password")->SetText(confirm ? "proxy-secret" : "x");
                       dialog->GetPaintManager().FindControl(confirm ? "OK" : "Cancel")->Activate();
                     });
    frame_->RunMenuCommand(40030);
    EXPECT_EQ(commands_->proxy().user_name, "proxy-user");
    EXPECT_EQ(commands_->proxy().password, "proxy-secret");
  }
}

TEST_F(CommandsOnScreen, CommandStatesGreyTheMenusAndToolbarUntilThereIsSomethingToAct) {
  // At the start there is no data, no selection, no tab and no script, so these five ids are
  // disabled together.
  EXPECT_TRUE(Disabled(40002));
  EXPECT_TRUE(Disabled(40003));
  EXPECT_TRUE(Disabled(40013));
  EXPECT_TRUE(Disabled(40006));
  EXPECT_TRUE(Disabled(40007));
  for (const char* button : {"SaveAllToolBtn", "StartPlayToolBtn", "StopPlayToolBtn"}) {
    EXPECT_FALSE(Find(button)->IsEnabled()) << button;
  }
  auto open_data_menu = [this]() -> DuiLib::CMenuWnd* {
    DuiLib::CControlUI* button = Find("DataMenuBtn");
    const DuiLib::RECT& rc = button->GetPos();
    // The middle of the button is turned into screen coordinates for a real click: edges at 10 and
    // 50 would give 30.
    kit_screen::ClickAt(frame_->ClientToScreen({(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}));
    // Null leaves the failure to the caller, since a gtest ASSERT cannot be used in a function
    // that returns a value.
    if (!RunUntil([] { return DuiLib::CMenuWnd::GetOpenRootMenu() != 0; })) return nullptr;
    kit_screen::Settle();
    return static_cast<DuiLib::CMenuWnd*>(DuiLib::CWindowWnd::FromHandle(DuiLib::CMenuWnd::GetOpenRootMenu()));
  };
  // Waits until the menu is really gone; otherwise the next open_data_menu could take the old menu
  // for the new one.
  auto close_menus = [] {
    DuiLib::CMenuWnd::CloseAllMenus();
    return RunUntil([] { return DuiLib::CMenuWnd::GetOpenRootMenu() == 0; });
  };

  DuiLib::CMenuWnd* menu = open_data_menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->FindMenuElementById(40002)->IsEnabled());
  EXPECT_FALSE(menu->FindMenuElementById(40013)->IsEnabled());
  // Opening data needs nothing loaded beforehand, so it stays enabled beside the greyed entries.
  EXPECT_TRUE(menu->FindMenuElementById(40001)->IsEnabled());
  kit_screen::KeepScreenshot(frame_->GetWindowRect(), "commands-menu-greyed.png");
  ASSERT_TRUE(close_menus());

  // The first data item of a page that starts loading.
  bool cancel = false;
  // Called directly, so no browser has to load anything. The tab -1 selects no tab, and the call
  // itself makes the item and refreshes the command states.
  frame_->OnBeforeNavigate(-1, "http://127.0.0.1:9/", &cancel);
  ASSERT_EQ(ItemCount(), 1u);
  EXPECT_FALSE(Disabled(40002));
  EXPECT_TRUE(Find("SaveAllToolBtn")->IsEnabled());
  // The earlier pointer belonged to a menu now closed, so the entry is looked up in a newly opened
  // one.
  menu = open_data_menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->FindMenuElementById(40002)->IsEnabled());
  ASSERT_TRUE(close_menus());

  AddItem("http://127.0.0.1:9/b");
  // Having items is not enough for 40003: it is the selection of the item just added, at index 1,
  // that enables it.
  frame_->pane()->SelectFirstPage(1);
  EXPECT_FALSE(Disabled(40003));
}

// The table is used twice, as the list of keys to press and as the place to look up what a
// combination should do. A pair that is not listed must do nothing.
TEST_F(CommandsOnScreen, ShortcutsActOnlyWithTheirExactModifiers) {
  commands_->noting = true;
  struct Case {
    char key;
    unsigned modifiers;
    const char* action;
  };
  const Case shortcuts[] = {
      {'A', MK_CONTROL, "command 40024"},
      {'B', MK_CONTROL, "command 40006"},
      {'C', MK_ALT | MK_SHIFT, "command 40011"},
      {'C', MK_ALT, "click ScriptMenuBtn"},
      {'D', MK_CONTROL | MK_ALT, "command 40023"},
      {'D', MK_CONTROL, "command 40010"},
      {'F', MK_CONTROL, "command 40022"},
      {'F', MK_ALT, "click DataMenuBtn"},
      {'H', MK_CONTROL, "command 40009"},
      {'H', MK_ALT, "click HelpMenuBtn"},
      {'K', MK_CONTROL | MK_ALT, "command 40018"},
      {'K', MK_CONTROL, "command 40012"},
      {'M', MK_CONTROL, "command 40017"},
      {'O', MK_CONTROL | MK_ALT, "command 40005"},
      {'O', MK_CONTROL, "command 40001"},
      {'P', MK_CONTROL | MK_ALT, "command 40013"},
      {'P', MK_CONTROL | MK_SHIFT, "command 40020"},
      {'R', MK_CONTROL, "command 40008"},
      {'S', MK_CONTROL | MK_ALT, "command 40007"},
      {'S', MK_CONTROL | MK_SHIFT, "command 40003"},
      {'S', MK_CONTROL, "command 40002"},
      {'S', MK_ALT, "click SetupMenuBtn"},
      {'T', MK_CONTROL, "command 40019"},
      {'T', MK_ALT, "click ToolsMenuBtn"},
      {'V', MK_ALT, "click ViewMenuBtn"},
      {'W', MK_CONTROL, "command 40021"},
      {static_cast<char>(DuiLib::VK_F1 + 3), MK_ALT, "close"},
  };
  // Three modifiers, each held or not, make eight combinations.
  const unsigned kCombinations[] = {0,
                                    MK_CONTROL,
                                    MK_ALT,
                                    MK_SHIFT,
                                    MK_CONTROL | MK_ALT,
                                    MK_CONTROL | MK_SHIFT,
                                    MK_ALT | MK_SHIFT,
                                    MK_CONTROL | MK_ALT | MK_SHIFT};
  for (const Case& c : shortcuts) {
    for (unsigned modifiers : kCombinations) {
      std::string expected;
      // For C this finds "click ScriptMenuBtn" with Alt and "command 40011" with Alt and Shift;
      // the other six combinations leave expected empty.
      for (const Case& other : shortcuts) {
        if (other.key == c.key && other.modifiers == modifiers) expected = other.action;
      }
      SCOPED_TRACE(std::string(1, c.key) + " with " + std::to_string(modifiers) + ": " + expected);
      commands_->actions.clear();
      // Any combination with Alt is sent as WM_SYSKEYDOWN, also when Ctrl or Shift is held too.
      const DuiLib::UINT message = (modifiers & MK_ALT) != 0 ? DuiLib::WM_SYSKEYDOWN : DuiLib::WM_KEYDOWN;
      // True is expected even where nothing runs: a key in the table counts as handled whatever
      // the modifiers, such as A with Shift alone.
      EXPECT_TRUE(commands_->HandleKey(message, static_cast<unsigned char>(c.key), modifiers));
      if (static_cast<unsigned char>(c.key) == DuiLib::VK_F1 + 3) kit_screen::Settle();  // the close is posted
      EXPECT_EQ(commands_->actions, expected.empty() ? std::vector<std::string>{}
                                                     : std::vector<std::string>{expected});
    }
  }
  // Keys outside the table are refused even with Ctrl, which tells the caller that they were not
  // used.
  for (unsigned key : {unsigned{'E'}, unsigned{'Z'}, unsigned{DuiLib::VK_RETURN}, unsigned{DuiLib::VK_F1 + 4}}) {
    EXPECT_FALSE(commands_->HandleKey(DuiLib::WM_KEYDOWN, key, MK_CONTROL)) << key;
  }
  EXPECT_TRUE(commands_->actions.empty());
}

TEST_F(CommandsOnScreen, KeysReachTheCommandsThroughTheWindowUnlessAnEditHasTheFocus) {
  testing_support::MessageBoxRecorder boxes;
  // Noting is off here, so the commands really run, and with no data they answer with their boxes.
  frame_->SendMessage(DuiLib::WM_KEYDOWN, 'S', MK_CONTROL);
  frame_->SendMessage(DuiLib::WM_KEYDOWN, 'S', MK_CONTROL | MK_SHIFT);
  // Ctrl+Alt+Shift+S is not a shortcut, so three keys bring only two boxes.
  frame_->SendMessage(DuiLib::WM_SYSKEYDOWN, 'S', MK_CONTROL | MK_ALT | MK_SHIFT);
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text, "没有需要保存的数据。");
  EXPECT_EQ(boxes.boxes()[1].text, "当前没有选中的数据。");

  // Alt+F4 with Ctrl held leaves the window open; Alt+F4 closes it.
  const platform::WindowHandle handle = frame_->GetHWND();
  frame_->SendMessage(DuiLib::WM_SYSKEYDOWN, DuiLib::VK_F1 + 3, MK_ALT | MK_CONTROL);
  kit_screen::Settle();
  EXPECT_TRUE(platform::IsWindow(handle));

  // Ctrl+S typed into the address box is the box's.
  auto* edit = static_cast<DuiLib::CEditUI*>(Find("UrlEdit"));
  edit->SetFocus();
  frame_->SendMessage(DuiLib::WM_KEYDOWN, 'S', MK_CONTROL);
  EXPECT_EQ(boxes.boxes().size(), 2u);
  // Takes the focus from the edit again, so that the last key is tried under the same conditions
  // as the first ones.
  Find("DataList")->SetFocus();

  frame_->SendMessage(DuiLib::WM_SYSKEYDOWN, DuiLib::VK_F1 + 3, MK_ALT);
  // The close is posted, so its effect has to be awaited. The handle was copied earlier, while the
  // window was sure to have one.
  EXPECT_TRUE(RunUntil([&] { return !platform::IsWindow(handle); }));
}

// Unlike Alt+F4, this command closes the window before it returns, so the check needs no waiting.
TEST_F(CommandsOnScreen, ExitClosesTheWindow) {
  const platform::WindowHandle handle = frame_->GetHWND();
  frame_->RunMenuCommand(40004);
  EXPECT_FALSE(platform::IsWindow(handle));
}

// A window of another program, as the window directory lists it.
class StandInToolWindow : public platform::MessageTarget {
 public:
  // Listed under its caption for exactly as long as the object lives, so leaving the scope makes
  // the tool look as if it had ended.
  explicit StandInToolWindow(std::string_view caption)
      : handle_(platform::RegisterWindow(this, "StandIn", caption, true)) {}
  ~StandInToolWindow() override { platform::UnregisterWindow(handle_); }
  intptr_t OnWindowMessage(uint32_t, uintptr_t, intptr_t) override { return 0; }
  void RestoreAndBringToFront() override { ++raised; }
  int raised = 0;

 private:
  platform::WindowHandle handle_;
};

TEST_F(CommandsOnScreen, ASideToolIsRaisedWhenItsWindowRunsAndStartedFromTheToolsFolderOtherwise) {
  struct Case {
    int id;
    const char* caption;
    const char* program;
  };
  for (const Case& c : {Case{40014, "衡岚 图片压缩", "Pictrim"}, Case{40015, "衡岚 Js压缩", "Scriptrim"},
                        Case{40016, "衡岚 Md5工具", "Sumvane"}}) {
    SCOPED_TRACE(c.program);
    testing_support::MessageBoxRecorder boxes;
    const fs::path program = program_folder_ / "tools" / c.program;
    const fs::path started = program_folder_ / (std::string(c.program) + ".started");
    // A stand-in that notes its arguments, so that a start is seen.
    std::ofstream(program) << "#!/bin/sh\necho \"$#\" > '" << started.string() << "'\n";
    // Without the right to execute, the start would fail just as it does for a missing program.
    fs::permissions(program, fs::perms::owner_all);
    {
      StandInToolWindow running(c.caption);
      frame_->RunMenuCommand(c.id);
      EXPECT_TRUE(RunUntil([&] { return running.raised == 1; }));
    }
    {
      // The window of the first block is no longer listed and this caption does not match, so the
      // command has to start the program.
      StandInToolWindow english("Sumvane Tool");  // not found by the caption
      frame_->RunMenuCommand(c.id);
      // The shell creates the file before echo writes to it, so its existence alone is not enough.
      ASSERT_TRUE(RunUntil([&] { return fs::exists(started) && fs::file_size(started) > 0; }));
      std::ifstream in(started);
      // Stays -1 when the file cannot be opened, which then does not pass for a count of zero.
      int arguments = -1;
      in >> arguments;
      EXPECT_EQ(arguments, 0);
    }
    fs::remove(program);
    frame_->RunMenuCommand(c.id);
    // Raising and starting showed no box, so the single one from three runs belongs to the missing
    // program.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "打开工具失败！");
    EXPECT_EQ(boxes.boxes()[0].flags, 0x10u);
  }
}

}  // namespace
}  // namespace app
