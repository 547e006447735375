/*
 * Maps a command id to a dialog, builds that dialog on the stack and runs it modally, so it lives
 * exactly as long as the call. The result tells whether the command was handled, not how the user
 * closed the dialog: cancelling still gives true. Objects from the context are passed on to the
 * dialogs that work on them.
 */
#include "app/dialog_commands.h"

#include "app/dialog_support.h"
#include "app/first_screen_setup.h"
#include "app/frame_about.h"
#include "app/frame_define_header.h"
#include "app/frame_explorer_time_out.h"
#include "app/frame_filter.h"
#include "app/frame_forbidden_pop_win.h"
#include "app/frame_page_fill.h"
#include "app/frame_page_struct.h"
#include "app/frame_set_path.h"

namespace app {

namespace {

template <class Dialog, class... Args>
bool Open(DuiLib::HWND owner, Args&&... args) {
  Dialog dialog(std::forward<Args>(args)...);
  RunFixedDialog(dialog, owner);
  return true;
}

bool OpenAbout(DuiLib::HWND owner) {
  CFrameAbout dialog;
  RunFixedDialog(dialog, owner, "title");
  return true;
}

bool Clean(const DialogCommandContext& context, DuiLib::HWND owner, CleanMode mode, std::string_view title) {
  // The dialog takes the cleaner by reference, so a missing one has to be refused before it is
  // built.
  if (context.cleaner == nullptr) return false;
  CFrameProgressBar dialog(*context.cleaner);
  dialog.Run(owner, mode, title);
  return true;
}

}  // namespace

bool RunDialogCommand(int command_id, DuiLib::HWND owner, const DialogCommandContext& context) {
  switch (command_id) {
    case kPageTimeoutCommand: return Open<CFrameExplorerTimeOut>(owner);
    case kFirstScreenCommand: return Open<FirstScreenSetup>(owner);
    case kBrowserRestrictionsCommand: return Open<CFrameForbiddenPopWin>(owner);
    case kDataFolderCommand: return Open<CFrameSetPath>(owner);
    case kRuleWeightsCommand: return Open<CFramePageStruct>(owner);
    case kThresholdsCommand: return Open<CFramePageFill>(owner);
    // The filter is handed over as a pointer without a check, so this command opens its dialog and
    // returns true even when it is null.
    case kRequestFilterCommand: return Open<CFrameFilter>(owner, context.chart_filter);
    case kAboutCommand: return OpenAbout(owner);
    case kDefineHeaderCommand:
      // The null test comes first, so the header is dereferenced only when there is one.
      return context.custom_header != nullptr && Open<CFrameDefineHeader>(owner, *context.custom_header);
    case kProxyCommand:
      if (context.proxy == nullptr) return false;
      RunProxySetup(owner, context.proxy);
      return true;
    case kCleanCacheAndCookiesCommand: return Clean(context, owner, CleanMode::kBoth, "清理缓存和cookie");
    case kCleanCacheCommand: return Clean(context, owner, CleanMode::kCache, "清理缓存");
    case kCleanCookiesCommand: return Clean(context, owner, CleanMode::kCookies, "清理cookie");
    default: return false;
  }
}

}  // namespace app
