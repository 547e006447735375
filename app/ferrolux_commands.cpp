/*
 * Turns menu ids and key presses into actions on the main window, and greys out what cannot run at
 * the moment. Both routes meet in RunMenuCommand: it tries the side tools, then its own switch,
 * and hands every other id to the shared dialog commands. The greyed states are computed only when
 * a refresh or update method is called, and neither the key table nor the dispatcher consults
 * them, so the save, delete and screenshot commands test their conditions again when they run. Hub
 * items are read under the hub's lock, which is released before a dialog opens.
 */
#include "app/ferrolux_commands.h"

#include <glib.h>

#include <cctype>
#include <optional>
#include <system_error>
#include <variant>

#include "app/dialog_commands.h"
#include "app/disabled_commands.h"
#include "app/ferrolux.h"
#include "app/outside_programs.h"
#include "capture/data_control_center.h"
#include "capture/result_data_file.h"
#include "capture/settings_store.h"
#include "capture/tab_browser.h"
#include "kit/desktop_open.h"
#include "kit/file_dialog.h"
#include "kit/paint_manager_ui.h"
#include "platform/image/image.h"
#include "platform/message_box.h"
#include "platform/virtual_keys.h"
#include "platform/window_directory.h"

namespace app {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kInformation = 0x40;
constexpr unsigned kWarning = 0x30;
constexpr unsigned kError = 0x10;
// In the Win32 flag layout this is 0x20, the question icon, plus 0x01, the OK and Cancel buttons.
// The three values above carry an icon but no button bits, which gives a single OK button.
constexpr unsigned kOkCancelQuestion = 0x21;

// What a shortcut does: run a command, click a menu button, or close.
struct CloseWindow {};
using ShortcutAction = std::variant<int, const char*, CloseWindow>;

// The three modifier flags are compared for equality, so false means the modifier must be up, not
// that it is ignored.
struct Shortcut {
  unsigned key;
  bool ctrl;
  bool alt;
  bool shift;
  ShortcutAction action;
};

// Virtual key codes of letters equal their upper-case ASCII codes, so 'A' gives 65. A lower-case
// letter here would produce the code of a different key.
constexpr unsigned Key(char letter) { return static_cast<unsigned>(letter); }
constexpr unsigned kF4 = platform::VK_F1 + 3;

// No two rows share both key and modifiers, so their order has no effect; if two did, the first
// would win. A text action is the name of a control looked up at run time, and a name that is not
// found makes the shortcut do nothing.
const Shortcut kShortcuts[] = {
    {Key('A'), true, false, false, kAboutCommand},
    {Key('B'), true, false, false, kStartReplayCommand},
    {Key('C'), false, true, true, kCleanCacheCommand},
    {Key('C'), false, true, false, "ScriptMenuBtn"},
    {Key('D'), true, true, false, kDataFolderCommand},
    {Key('D'), true, false, false, kCleanCacheAndCookiesCommand},
    {Key('F'), true, false, false, kRequestFilterCommand},
    {Key('F'), false, true, false, "DataMenuBtn"},
    {Key('H'), true, false, false, kHidePaneButtonCommand},
    {Key('H'), false, true, false, "HelpMenuBtn"},
    {Key('K'), true, true, false, kBrowserRestrictionsCommand},
    {Key('K'), true, false, false, kCleanCookiesCommand},
    {Key('M'), true, false, false, kDefineHeaderCommand},
    {Key('O'), true, true, false, kOpenScriptCommand},
    {Key('O'), true, false, false, kOpenDataCommand},
    {Key('P'), true, true, false, kScreenshotCommand},
    {Key('P'), true, false, true, kRuleWeightsCommand},
    {Key('R'), true, false, false, kRecorderCommand},
    {Key('S'), true, true, false, kStopReplayCommand},
    {Key('S'), true, false, true, kSaveSelectedCommand},
    {Key('S'), true, false, false, kSaveAllCommand},
    {Key('S'), false, true, false, "SetupMenuBtn"},
    {Key('T'), true, false, false, kPageTimeoutCommand},
    {Key('T'), false, true, false, "ToolsMenuBtn"},
    {Key('V'), false, true, false, "ViewMenuBtn"},
    {Key('W'), true, false, false, kThresholdsCommand},
    {kF4, false, true, false, CloseWindow{}},
};

// The caption finds a copy that is already running, so it must match the tool's window title; the
// program is the file name below "tools".
struct SideTool {
  int command;
  const char* caption;
  const char* program;
};
const SideTool kSideTools[] = {
    {kImageToolCommand, "衡岚 图片压缩", "Pictrim"},
    {kScriptMinifierCommand, "衡岚 Js压缩", "Scriptrim"},
    {kMd5ToolCommand, "衡岚 Md5工具", "Sumvane"},
};

// Makes the data folder when it is missing; one that cannot be made leaves
// the chooser in its own folder.
std::string PreparedDataFolder() {
  // The file system queries take an error code, so a path that cannot be examined does not throw
  // here. The directory test comes after the creation attempt, so a failed creation, or an
  // ordinary file at that path, gives an empty string.
  const fs::path folder = capture::GetSettingsStore().defdatapath;
  std::error_code failure;
  if (!folder.empty() && !fs::exists(folder, failure)) capture::SettingsStore::CreateFolderPath(folder);
  return fs::is_directory(folder, failure) ? folder.string() : std::string();
}

}  // namespace

// The time part is fourteen digits, down to the second, so two items with the same base name get
// equal default names only within one second.
std::string DefaultDataFileName(const capture::DataItem& item) {
  return capture::DataFileBaseName(item) + capture::SettingsStore::FormatLocalTime("%Y%m%d%H%M%S");
}

// For example "page.PNG" is kept, "page.jpg" becomes "page.jpg.png", and "a" becomes "a.png".
std::string ScreenshotFilePath(std::string chosen) {
  static constexpr std::string_view kExtension = ".png";
  // The length test comes first because the size is unsigned: for a name shorter than four
  // characters the subtraction would wrap and substr would throw.
  std::string tail = chosen.size() >= kExtension.size() ? chosen.substr(chosen.size() - kExtension.size()) : "";
  // tolower is undefined for negative values other than EOF, and bytes of non-ASCII names can be
  // negative as char, hence the cast to unsigned char.
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (tail != kExtension) chosen += kExtension;
  return chosen;
}

// Moving the options moves the cleaner's owning pointer, not the cleaner itself, so an end_session
// callback that captured its raw pointer stays valid.
FerroluxCommands::FerroluxCommands(CFerrolux& window, CommandOptions options)
    : window_(window), options_(std::move(options)) {}

// The body runs before the members are destroyed, while the password's storage still exists to be
// overwritten.
FerroluxCommands::~FerroluxCommands() { WipeSecret(proxy_.password); }

void FerroluxCommands::RunMenuCommand(int command_id) {
  for (const SideTool& tool : kSideTools) {
    if (tool.command == command_id) return StartSideTool(tool.caption, tool.program);
  }
  switch (command_id) {
    case kOpenDataCommand: return OpenData();
    case kSaveAllCommand: return SaveAllDataCommand();
    // Two ids share this action, but UpdateSaveSelectedState switches only the first.
    // SaveSelectedData therefore has to cope with an empty selection itself.
    case kSaveSelectedCommand:
    case kSaveSelectedMenuCommand: return SaveSelectedData();
    // Returns straight after sending: the window owns this object, so no member may be touched
    // once the close has been handled.
    case kExitCommand: window_.SendMessage(DuiLib::WM_CLOSE); return;
    case kRecorderCommand: return StartRecorder(window_.GetHWND());
    case kUpdaterCommand: return StartUpdater(window_.GetHWND());
    case kIpLibUpdateCommand: return StartIpLibUpdate(window_.GetHWND());
    case kOpenScriptCommand: return OpenScript();
    case kStartReplayCommand: window_.StartScriptReplay(); return;
    case kStopReplayCommand: return window_.StopScriptReplay();
    case kHidePaneButtonCommand:
      if (DuiLib::CControlUI* button = window_.GetPaintManager().FindControl("ShowPaneBtn")) button->SetEnabled(false);
      return;
    case kScreenshotCommand: return SaveScreenshot();
    case kDeleteSelectedCommand: return DeleteSelectedData();
    case kBreakSessionCommand: return BreakSession();
    case kHelpCommand: OpenWithDesktop(options_.help_address); return;
    default: break;
  }
  // Built afresh for each call from borrowed pointers, since the chart host may be absent and its
  // filter is then null. The proxy is passed by address so that what the dialog confirms outlasts
  // the call.
  DialogCommandContext context;
  context.chart_filter = window_.chart_host() != nullptr ? window_.chart_host()->GetTabFilter() : nullptr;
  context.custom_header = &window_.custom_header();
  context.proxy = &proxy_;
  context.cleaner = options_.cleaner.get();
  RunDialogCommand(command_id, window_.GetHWND(), context);
}

// The message kind is ignored, so ordinary and system key messages are treated alike.
bool FerroluxCommands::HandleKey(unsigned, unsigned key, unsigned modifiers) {
  return OnMainWindowKeyDown(key, modifiers);
}

bool FerroluxCommands::OnMainWindowKeyDown(unsigned key, unsigned modifiers) {
  const bool ctrl = (modifiers & DuiLib::MK_CONTROL) != 0;
  const bool alt = (modifiers & DuiLib::MK_ALT) != 0;
  const bool shift = (modifiers & DuiLib::MK_SHIFT) != 0;
  // Remembers that the key occurs in the table even if no row matches exactly. Ctrl+Shift+D passes
  // both D rows without running anything and still returns true, whereas X with any modifiers
  // returns false.
  bool listed = false;
  for (const Shortcut& shortcut : kShortcuts) {
    if (shortcut.key != key) continue;
    listed = true;
    if (shortcut.ctrl != ctrl || shortcut.alt != alt || shortcut.shift != shift) continue;
    // The close action is reached by elimination, so a further alternative in the variant needs
    // its own branch before the last else.
    if (const int* command = std::get_if<int>(&shortcut.action)) {
      RunMenuCommand(*command);
    } else if (const char* const* button = std::get_if<const char*>(&shortcut.action)) {
      ClickMenuButton(*button);
    } else {
      // Posted, not sent, so the close is handled from the message loop after this key handler has
      // returned.
      window_.PostMessage(DuiLib::WM_SYSCOMMAND, DuiLib::SC_CLOSE);
    }
    return true;
  }
  return listed;
}

// Sends the click notification a press on the button would give, so opening the menu stays with
// the window's own click handling.
void FerroluxCommands::ClickMenuButton(const char* name) {
  DuiLib::CPaintManagerUI& manager = window_.GetPaintManager();
  if (DuiLib::CControlUI* button = manager.FindControl(name)) manager.SendNotify(button, DuiLib::DUI_MSGTYPE_CLICK);
}

void FerroluxCommands::RefreshCommandStates() {
  UpdateSaveAllState();
  UpdateSaveSelectedState();
  UpdateStartPlayState();
  UpdateStopPlayState();
  UpdateScreenshotState();
}

// The disabled list serves the menu item and the control serves the toolbar. A null name marks a
// command without a button, and a button that is not found is skipped after the list has been
// updated.
void FerroluxCommands::SetCommandState(int command_id, const char* button, bool enabled) {
  if (enabled) {
    RemoveDisabledCommand(command_id);
  } else {
    AddDisabledCommand(command_id);
  }
  if (button == nullptr) return;
  if (DuiLib::CControlUI* control = window_.GetPaintManager().FindControl(button)) control->SetEnabled(enabled);
}

// The guard lasts until the size has been read. The result is a snapshot, and the list may change
// as soon as the lock is released.
size_t FerroluxCommands::DataItemCount() {
  std::lock_guard guard(window_.hub().lock());
  return window_.hub().items().size();
}

void FerroluxCommands::UpdateSaveAllState() {
  SetCommandState(kSaveAllCommand, "SaveAllToolBtn", DataItemCount() > 0);
}

// Selection indexes start at 0 and a negative one means none, hence the comparison with >= 0.
void FerroluxCommands::UpdateSaveSelectedState() {
  IDataPanePart* pane = window_.data_pane();
  SetCommandState(kSaveSelectedCommand, nullptr, pane != nullptr && pane->FindSelectedDataItem() >= 0);
}

void FerroluxCommands::UpdateScreenshotState() {
  capture::TabBrowser* tabs = window_.tab_browser();
  SetCommandState(kScreenshotCommand, nullptr, tabs != nullptr && tabs->GetTabCount() > 0);
}

// With no script loaded and none playing, start and stop are both off; loaded but idle, only start
// is on; while playing, only stop is on.
void FerroluxCommands::UpdateStartPlayState() {
  SetCommandState(kStartReplayCommand, "StartPlayToolBtn",
                  window_.script_manager().IsScriptLoaded() && window_.play_state() != kScriptPlaying);
}

void FerroluxCommands::UpdateStopPlayState() {
  SetCommandState(kStopReplayCommand, "StopPlayToolBtn", window_.play_state() == kScriptPlaying);
}

int FerroluxCommands::MessageBox(std::string_view text, unsigned flags) {
  return platform::ShowMessageBox(text, kMessageCaption, flags, window_.GetHWND());
}

bool FerroluxCommands::OpenWithDesktop(std::string_view address) {
  if (options_.open_with_desktop) return options_.open_with_desktop(address);
  return DuiLib::OpenWithDesktopHandler(address);
}

void FerroluxCommands::OpenData() { window_.OpenData(); }

void FerroluxCommands::OfferDataFolder() {
  // Any answer but OK, including a failure to show the box, leaves the folder closed.
  if (MessageBox("数据保存成功！是否打开数据文件夹？", kOkCancelQuestion) != platform::kMessageBoxResultOk) return;
  OpenWithDesktop(capture::GetSettingsStore().defdatapath);
}

void FerroluxCommands::SaveAllDataCommand() {
  if (DataItemCount() == 0) {
    MessageBox("没有需要保存的数据。", kInformation);
    return;
  }
  if (capture::SaveAllData(window_.hub())) OfferDataFolder();
}

void FerroluxCommands::SaveSelectedData() {
  IDataPanePart* pane = window_.data_pane();
  const int selected = pane != nullptr ? pane->FindSelectedDataItem() : -1;
  if (selected < 0) {
    MessageBox("当前没有选中的数据。", kInformation);
    return;
  }
  std::string default_name;
  {
    // The selection comes from the pane and the items from the hub, so the index is checked
    // against the list under the lock. The name is built here as a string of its own, so no
    // reference to the item is needed while the chooser is open.
    std::lock_guard guard(window_.hub().lock());
    const auto& items = window_.hub().items();
    if (selected >= static_cast<int>(items.size())) return;
    default_name = DefaultDataFileName(*items[selected]);
  }
  DuiLib::FileDialogOptions options;
  options.owner = window_.GetHWND();
  options.title = "请输入要保存的文件名";
  options.filters = {{"数据(*.lxr)", "*.lxr*"}};
  options.initial_folder = PreparedDataFolder();
  options.initial_name = default_name;
  const std::optional<std::string> chosen = DuiLib::ShowSaveFileDialog(options);
  if (!chosen) return;
  const fs::path path(*chosen);
  // The extension is always added, so that the pictures saved beside the
  // file take their names from the whole chosen name.
  const std::string file_name = path.filename().string() + ".lxr";
  // The pane takes name and folder separately: choosing "/d/news" passes "news.lxr" and "/d", and
  // choosing "/d/news.lxr" passes "news.lxr.lxr".
  if (pane->SaveDataItem(selected, file_name, path.parent_path())) OfferDataFolder();
}

void FerroluxCommands::OpenScript() {
  // Checked before the chooser opens, so the user is not asked for a script that would then be
  // refused.
  if (window_.RefuseWhenTooManyItems()) return;
  DuiLib::FileDialogOptions options;
  options.owner = window_.GetHWND();
  options.filters = {{"脚本(*.ksx)", "*.ksx"}};
  const std::optional<std::string> chosen = DuiLib::ShowOpenFileDialog(options);
  if (chosen) window_.OpenScriptFromAddress(*chosen);
}

void FerroluxCommands::SaveScreenshot() {
  capture::TabBrowser* tabs = window_.tab_browser();
  if (tabs == nullptr || tabs->GetTabCount() == 0) {
    MessageBox("没有当前浏览的网页。", kInformation);
    return;
  }
  DuiLib::FileDialogOptions options;
  options.owner = window_.GetHWND();
  options.title = "请输入要保存的文件名";
  options.filters = {{"截图(*.png)", "*.png"}};
  options.initial_folder = PreparedDataFolder();
  const std::optional<std::string> chosen = DuiLib::ShowSaveFileDialog(options);
  if (!chosen) return;
  // The tab may have gone while the chooser was open.
  if (tabs->GetTabCount() == 0) return;
  // A null bitmap means there is no picture, and no file is written. The extension is settled here
  // because the chooser may return a name without one.
  if (std::unique_ptr<image::Bitmap> page = tabs->CaptureWholePage()) {
    image::SavePngFile(ScreenshotFilePath(*chosen), *page);
  }
}

void FerroluxCommands::StartSideTool(std::string_view caption, std::string_view program) {
  if (platform::WindowHandle running = platform::FindWindow("", caption)) {
    // Finding the window is not enough: if it cannot be brought to the front, control falls
    // through and a new copy is started.
    if (platform::BringWindowToFront(running)) return;
  }
  // The program must be a relative name, because joining an absolute path would discard "tools".
  if (!RunProgram(fs::path("tools") / program)) MessageBox("打开工具失败！", kError);
}

void FerroluxCommands::DeleteSelectedData() {
  IDataPanePart* pane = window_.data_pane();
  if (pane == nullptr) return;
  const int selected = pane->FindSelectedDataItem();
  if (selected >= 0) pane->DeleteDataItem(selected);
}

void FerroluxCommands::BreakSession() {
  // The function is tested before the call because calling an empty std::function throws; a
  // missing function and a false result both lead to the failure message.
  if (options_.end_session && options_.end_session()) {
    MessageBox("中断Session成功。", kInformation);
  } else {
    MessageBox("中断Session失败！", kWarning);
  }
}

}  // namespace app
