/*
 * The edit shows the stored data folder and may be changed by typing or through the folder picker.
 * Neither touches the store; only "ok" does, after its checks, and the dialog closes only if the
 * store accepts the folder.
 */
#include "app/frame_set_path.h"

#include "app/dialog_support.h"
#include "capture/settings_store.h"
#include "kit/desktop_open.h"
#include "kit/file_dialog.h"

namespace app {

using namespace DuiLib;

void CFrameSetPath::InitWindow() {
  FixedWindow::InitWindow();
  path_ = GetPaintManager().FindControl("defPath");
  SetControlText(path_, capture::GetSettingsStore().defdatapath);
}

void CFrameSetPath::Notify(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK) return;
  const std::string& name = msg.pSender->GetName();
  if (name == "explorer") {
    PickFolder();
  } else if (name == "open_location") {
    // The stored folder, not a folder picked but not yet stored.
    OpenWithDesktopHandler(capture::GetSettingsStore().defdatapath);
  } else if (name == "ok") {
    OnOk();
  } else if (name == "cancel" || name == "CloseButton") {
    Close(1);
  }
}

void CFrameSetPath::PickFolder() {
  FileDialogOptions options;
  options.owner = GetHWND();
  options.title = "设置默认路径";
  options.initial_folder = capture::GetSettingsStore().defdatapath;
  // A picker that returns no folder leaves the edit's text alone.
  if (std::optional<std::string> folder = ShowFolderDialog(options)) SetControlText(path_, *folder);
}

void CFrameSetPath::OnOk() {
  capture::SettingsStore& store = capture::GetSettingsStore();
  // A missing edit reads as an empty folder and is refused like one.
  const std::string folder = path_ != nullptr ? path_->GetText() : std::string();
  if (folder.empty()) {
    ShowDialogMessage(*this, "路径设置不能为空！", 0x30);
    // An empty edit gets the stored folder back, whereas a folder that is too long or rejected by
    // the store stays in the edit to be corrected.
    SetControlText(path_, store.defdatapath);
    return;
  }
  // Stored whole or not at all: the folder in memory and in the file stay one.
  if (folder.size() > capture::SettingsStore::kMaxDataPathLength) {
    ShowDialogMessage(*this, "路径过长，不能超过259个字符！", 0x30);
    return;
  }
  if (!store.SetDataPath(folder)) {
    ShowDialogMessage(*this, "路径设置无效！", 0x30);
    return;
  }
  Close(1);
}

}  // namespace app
