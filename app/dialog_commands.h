#pragma once
// The menu and toolbar commands that open the program's dialogs, for the
// main window's command handling to call: each opens its dialog modally
// over the owner and returns when it has closed.
//
// Window thread only.

#include "app/chart_manager.h"
#include "app/frame_progress_bar.h"
#include "app/proxy_setup.h"
#include "capture/custom_header.h"
#include "kit/window_wnd.h"

namespace app {

// The command ids of the dialogs.
enum DialogCommand : int {
  kCleanCacheAndCookiesCommand = 40010,
  kCleanCacheCommand = 40011,
  kCleanCookiesCommand = 40012,
  kDefineHeaderCommand = 40017,
  kBrowserRestrictionsCommand = 40018,
  kPageTimeoutCommand = 40019,
  kRuleWeightsCommand = 40020,
  kThresholdsCommand = 40021,
  kRequestFilterCommand = 40022,
  kDataFolderCommand = 40023,
  kAboutCommand = 40024,
  kProxyCommand = 40030,
  kFirstScreenCommand = 40033,
};

// What the dialogs act on, owned by the main window; a null member leaves
// its commands unhandled.
struct DialogCommandContext {
  ITabFilter* chart_filter = nullptr;
  capture::CCustomHeader* custom_header = nullptr;
  ProxyCredentials* proxy = nullptr;
  ICacheCleaner* cleaner = nullptr;
};

// Opens the dialog of `command_id`; false (nothing shown) for any other id
// or when what the dialog needs is missing from `context`.
bool RunDialogCommand(int command_id, DuiLib::HWND owner, const DialogCommandContext& context);

}  // namespace app
