#pragma once
// ScriptTreeWnd: the script pane: the loaded script as a tree ("ScriptTree"
// of the skin) and the two replay buttons. The tree holds a root node
// " 脚本", then one node per step ("步骤_<n>" and "::<name>" when named),
// and under a step one node per action group: a one-member group is the
// action's node; a two-member group is the node of the member it plays
// holding both members' nodes. While a replay runs, an action's nodes show
// its status mark. Texts from the script are escaped before they become
// the nodes' markup.
//
// It is the script manager's view; it opens script files for the whole
// program (OpenScriptFile) and refuses to while a replay runs, since the
// player holds actions of the loaded script until the replay ends.
//
// Borrows the paint manager, the tree, the script manager and the host
// (the main window), all of which outlive it; the tree owns its nodes.
// Window thread only.

#include <filesystem>
#include <string>

#include "kit/notify_pump.h"
#include "script/script_manager.h"
#include "script/script_pane_host.h"
#include "script/script_view.h"

namespace DuiLib {
class CPaintManagerUI;
class CTreeNodeUI;
class CTreeViewUI;
}  // namespace DuiLib

namespace script_manager {

// Shown when a script is opened while a replay runs.
inline constexpr const char* kScriptLoadRefusedText = "脚本正在播放，请先停止后再打开脚本！";

class ScriptTreeWnd : public DuiLib::CNotifyPump, public IScriptView {
  DUI_DECLARE_MESSAGE_MAP()

 public:
  ScriptTreeWnd();
  ~ScriptTreeWnd() override;

  void SetPaintManager(DuiLib::CPaintManagerUI* manager) { manager_ = manager; }
  void SetScriptTree(DuiLib::CTreeViewUI* tree) { tree_ = tree; }
  void SetScriptManager(CScriptManager* manager) { script_manager_ = manager; }
  void SetPaneHost(IScriptPaneHost* host) { host_ = host; }
  DuiLib::CTreeViewUI* GetScriptTree() const { return tree_; }

  // Loads the script (the tree is rebuilt during the load), brings the pane
  // to the front, records the script in the history and refreshes the start
  // command. False, changing nothing, when the file does not load; false
  // after the host's message while a replay runs.
  bool OpenScriptFile(const std::filesystem::path& path);

  bool BuildScriptTree(const ScriptDocument* document);
  // The action's type and what tells it apart, as plain text.
  static std::string BuildActionLabel(const CAction& action);

  void OnStartPlayClick(DuiLib::TNotifyUI& msg);
  void OnStopPlayClick(DuiLib::TNotifyUI& msg);
  void OnOtherClick(DuiLib::TNotifyUI& msg);

  void OnScriptLoaded() override;
  void OnScriptChanged() override {}
  void OnScriptUnloaded() override {}
  void OnStepInserted(int) override {}
  void OnStepChanged(int) override {}
  void OnStepRemoved(int) override {}
  void OnActionInserted(int, int) override {}
  void OnActionChanged(int step, int action) override;
  void OnActionRemoved(int, int) override {}
  void OnCruiseListSet() override {}
  void OnCruiseListDropped() override {}
  void OnCruiseActionInserted(int) override {}
  void OnCruiseActionChanged(int) override {}
  void OnCruiseActionRemoved(int) override {}

  // The node of step `step` and, with a group, the node built for that
  // group of it; null when there is none.
  DuiLib::CTreeNodeUI* FindStepNode(int step) const;
  DuiLib::CTreeNodeUI* FindGroupNode(int step, int group) const;

 private:
  DuiLib::CTreeNodeUI* MakeNode(const std::string& text, bool html, const char* folder_list) const;
  DuiLib::CTreeNodeUI* MakeActionNode(const CAction& action) const;
  void ApplyFolderList(DuiLib::CTreeNodeUI* node, const char* list) const;

  DuiLib::CPaintManagerUI* manager_ = nullptr;
  DuiLib::CTreeViewUI* tree_ = nullptr;
  CScriptManager* script_manager_ = nullptr;
  IScriptPaneHost* host_ = nullptr;
};

}  // namespace script_manager
