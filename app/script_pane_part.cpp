/*
 * Connects the script pane with the main window in both directions. The constructor equips the
 * pane with its managers and its host, then registers it as the script manager's view; the pane's
 * requests come back through the host methods, which pass them to the window.
 */
#include "app/script_pane_part.h"

#include "app/ferrolux.h"
#include "kit/paint_manager_ui.h"
#include "kit/tree_view_ui.h"
#include "platform/message_box.h"

namespace app {

ScriptPanePart::ScriptPanePart(DuiLib::CPaintManagerUI* manager, CFerrolux* window)
    : manager_(manager), window_(window) {
  pane_.SetPaintManager(manager);
  pane_.SetScriptManager(&window->script_manager());
  pane_.SetPaneHost(this);
  window->script_manager().AttachScriptView(&pane_);
}

// Runs before the member pane_ is destroyed, so the script manager, which belongs to the window,
// is not left pointing at a dead pane.
ScriptPanePart::~ScriptPanePart() { window_->script_manager().AttachScriptView(nullptr); }

void ScriptPanePart::BindControls() {
  // A missing control, or one that is not a tree, reaches the pane as null.
  pane_.SetScriptTree(dynamic_cast<DuiLib::CTreeViewUI*>(manager_->FindControl("ScriptTree")));
}

void ScriptPanePart::StartScriptReplay() { window_->StartScriptReplay(); }
void ScriptPanePart::StopScriptReplay() { window_->StopScriptReplay(); }
bool ScriptPanePart::IsScriptPlaying() const { return window_->play_state() == kScriptPlaying; }
void ScriptPanePart::ShowScriptPane() { window_->HandleDataPaneEvent(0); }

void ScriptPanePart::AddScriptHistoryEntry(const std::string& path, const std::string& title,
                                           const std::string& image) {
  window_->AddScriptHistoryEntry(path, title, image);
}

void ScriptPanePart::UpdateStartPlayState() { window_->RefreshStartPlayState(); }

void ScriptPanePart::ShowScriptMessage(const std::string& text) {
  platform::ShowMessageBox(text, kMessageCaption, 0x40, window_->GetHWND());
}

}  // namespace app
