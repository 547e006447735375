#pragma once
// ScriptPanePart: the script pane (ScriptTreeWnd) as a part of the main
// window: it owns the pane, is its host, and passes the pane's requests
// (replay start and stop, the history entry of an opened script, messages)
// back to the main window.
//
// Made by the main window's part factory, owned by the main window, which
// outlives them. Window thread only.

#include <memory>
#include <string>

#include "app/main_window_parts.h"
#include "script/script_pane_host.h"
#include "script/script_tree_wnd.h"

namespace app {

class CFerrolux;

class ScriptPanePart : public IScriptPanePart, public script_manager::IScriptPaneHost {
 public:
  ScriptPanePart(DuiLib::CPaintManagerUI* manager, CFerrolux* window);
  ~ScriptPanePart() override;
  bool OpenScriptFile(const std::string& path) override { return pane_.OpenScriptFile(path); }
  void BindControls() override;
  DuiLib::CNotifyPump* NotifyPump() override { return &pane_; }

  // script_manager::IScriptPaneHost.
  void StartScriptReplay() override;
  void StopScriptReplay() override;
  bool IsScriptPlaying() const override;
  void ShowScriptPane() override;
  void AddScriptHistoryEntry(const std::string& path, const std::string& title, const std::string& image) override;
  void UpdateStartPlayState() override;
  void ShowScriptMessage(const std::string& text) override;

 private:
  DuiLib::CPaintManagerUI* manager_;
  CFerrolux* window_;
  script_manager::ScriptTreeWnd pane_;
};

}  // namespace app
