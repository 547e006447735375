#pragma once
// FerroluxCommands: the commands of the main window's menus, toolbar and
// keyboard. One dispatcher runs every command id the skin's menus send;
// the command states grey the menu items (through the disabled-command
// list, disabled_commands.h) and the toolbar buttons of what cannot run
// now; the shortcut table turns keys into commands or opens the menu bar's
// menus.
//
// Messages go through platform::ShowMessageBox with the caption
// "衡岚页面分析专家"; file choosers are the kit's (kit/file_dialog.h).
// The side tools are raised when a window with their caption is found in
// the window directory and started from "tools/" of the program folder
// otherwise (outside_programs.h), with an argument vector, never through a
// shell.
//
// Ownership: the main window owns the part and outlives it; the part
// borrows the window and what the window owns. It keeps the proxy
// credentials of the proxy dialog in memory only, wiped when it goes.
// Window thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/frame_progress_bar.h"
#include "app/main_window_parts.h"
#include "app/proxy_setup.h"

namespace capture {
struct DataItem;
}

namespace app {

class CFerrolux;

// The command ids of the menus and shortcuts, beside the dialogs' own
// (dialog_commands.h).
enum MainCommand : int {
  kOpenDataCommand = 40001,
  kSaveAllCommand = 40002,
  kSaveSelectedCommand = 40003,
  kExitCommand = 40004,
  kOpenScriptCommand = 40005,
  kStartReplayCommand = 40006,
  kStopReplayCommand = 40007,
  kRecorderCommand = 40008,
  kHidePaneButtonCommand = 40009,
  kScreenshotCommand = 40013,
  kImageToolCommand = 40014,
  kScriptMinifierCommand = 40015,
  kMd5ToolCommand = 40016,
  kUpdaterCommand = 40025,
  kSaveSelectedMenuCommand = 40027,
  kDeleteSelectedCommand = 40028,
  kBreakSessionCommand = 40029,
  kHelpCommand = 40031,
  kIpLibUpdateCommand = 40032,
};

// The page the help command opens.
inline constexpr char kHelpPageAddress[] = "https://www.kestrin.example/ferrolux/help.html";

// What the commands are made with besides the window.
struct CommandOptions {
  std::string help_address = kHelpPageAddress;
  // Opens a folder or an address with the desktop's handler; empty: the kit's.
  std::function<bool(std::string_view)> open_with_desktop;
  // Clears the browser's cache and cookies for the cleaning dialogs; null
  // leaves those commands without effect.
  std::unique_ptr<ICacheCleaner> cleaner;
  // Ends the browser's session (drops its session cookies); true on
  // success. Empty: the command reports a failure.
  std::function<bool()> end_session;
};

// The default name of a saved item: the name made from its title followed
// by the local time as "YYYYmmddHHMMSS".
std::string DefaultDataFileName(const capture::DataItem& item);
// The path a screenshot is written to: the chosen path, with ".png" added
// unless it already ends so in any letter case.
std::string ScreenshotFilePath(std::string chosen);

class FerroluxCommands : public ICommandPart {
 public:
  FerroluxCommands(CFerrolux& window, CommandOptions options);
  ~FerroluxCommands() override;
  FerroluxCommands(const FerroluxCommands&) = delete;
  FerroluxCommands& operator=(const FerroluxCommands&) = delete;

  // ICommandPart. Ids outside the table do nothing.
  void ExecuteCommand(int command_id) override { RunMenuCommand(command_id); }
  bool HandleKey(unsigned message, unsigned key, unsigned modifiers) override;
  void RefreshCommandStates() override;

  // Virtual so that a test can see which command a key runs.
  virtual void RunMenuCommand(int command_id);
  // The shortcut table; modifiers must match exactly. True for the table's
  // keys with any modifiers (only an exact match acts), false for others.
  bool OnMainWindowKeyDown(unsigned key, unsigned modifiers);

  // The command states: each enables or disables its command id and, when
  // it has one, its toolbar button.
  void UpdateSaveAllState();
  void UpdateSaveSelectedState();
  void UpdateScreenshotState();
  void UpdateStartPlayState();
  void UpdateStopPlayState();

  void OpenData();
  void SaveAllDataCommand();
  void SaveSelectedData();
  void OpenScript();
  void SaveScreenshot();
  // Raises the running copy of a side tool, or starts it.
  void StartSideTool(std::string_view caption, std::string_view program);
  void DeleteSelectedData();
  void BreakSession();

  // The proxy credentials the proxy dialog confirmed last.
  const ProxyCredentials& proxy() const { return proxy_; }

 private:
  int MessageBox(std::string_view text, unsigned flags);
  void SetCommandState(int command_id, const char* button, bool enabled);
  // Asks whether to open the data folder after a save, and opens it.
  void OfferDataFolder();
  bool OpenWithDesktop(std::string_view address);
  void ClickMenuButton(const char* name);
  size_t DataItemCount();

  CFerrolux& window_;
  CommandOptions options_;
  ProxyCredentials proxy_;
};

}  // namespace app
