/*
 * Shows the loaded script as a tree and keeps its icons in step with the replay. Opening a file
 * goes through the script manager, and the tree is rebuilt from the document when the load is
 * announced. Building tags step and group nodes with their place in the script; later status
 * changes use these tags to find the node to redraw. Start and stop clicks are passed to the host,
 * which runs the replay.
 */
#include "script/script_tree_wnd.h"

#include "kit/check_box_ui.h"
#include "kit/html_text.h"
#include "kit/option_ui.h"
#include "kit/paint_manager_ui.h"
#include "kit/tree_node_ui.h"
#include "kit/tree_view_ui.h"
#include "platform/text.h"

namespace script_manager {
namespace {

constexpr const char* kRootText = " 脚本";
// The icons are markup inside the item text, so they appear only on nodes with HTML display
// switched on.
constexpr const char* kStepIcon = "<i multi_scripts.png> ";
constexpr const char* kActionIcon = "<i single_script.png> ";
constexpr const char* kStepWord = "步骤";
constexpr const char* kScriptLogo = "script_logo.png";
// The file title is cut where a 260-byte buffer with its terminator ends.
constexpr size_t kMaxFileTitleBytes = 259;

// Null for any other status tells the caller to leave the node as it is.
const char* StatusIcon(int status) {
  switch (status) {
    case kActionExecuting:
      return "<i action-executing.png> ";
    case kActionSucceeded:
      return "<i action-succeeded.png> ";
    case kActionFailed:
      return "<i action-failed.png> ";
    default:
      return nullptr;
  }
}

// Nodes carry where they belong in the script, so that a redraw finds them
// by step and group whatever their position.
std::string StepTag(int step) { return "step:" + std::to_string(step); }
// The colons keep numbers apart: step 1, group 11 is "group:1:11", while step 11, group 1 is
// "group:11:1".
std::string GroupTag(int step, int group) { return "group:" + std::to_string(step) + ":" + std::to_string(group); }

// A locator path without its first two characters and its last one:
// "I(user)" shows "user".
std::string PathInside(const std::string& path) { return path.size() < 3 ? std::string() : path.substr(2, path.size() - 3); }

}  // namespace

// clang-format off
DUI_BEGIN_MESSAGE_MAP(ScriptTreeWnd, DuiLib::CNotifyPump)
  DUI_ON_CLICK_CTRNAME("StartPlayToolBtn", OnStartPlayClick)
  DUI_ON_CLICK_CTRNAME("StopPlayToolBtn", OnStopPlayClick)
  DUI_ON_MSGTYPE("click", OnOtherClick)
DUI_END_MESSAGE_MAP()
// clang-format on

ScriptTreeWnd::ScriptTreeWnd() = default;
ScriptTreeWnd::~ScriptTreeWnd() = default;

void ScriptTreeWnd::OnStartPlayClick(DuiLib::TNotifyUI&) {
  if (host_ != nullptr) host_->StartScriptReplay();
}

void ScriptTreeWnd::OnStopPlayClick(DuiLib::TNotifyUI&) {
  if (host_ != nullptr) host_->StopScriptReplay();
}

void ScriptTreeWnd::OnOtherClick(DuiLib::TNotifyUI&) {}

// True only when the file was loaded. The host is optional: without one the script still loads,
// but nothing checks for a running replay and no history entry is made.
bool ScriptTreeWnd::OpenScriptFile(const std::filesystem::path& path) {
  if (script_manager_ == nullptr) return false;
  // The player and the tab browser hold actions of the loaded script until
  // the replay ends: it must not be replaced before.
  if (host_ != nullptr && host_->IsScriptPlaying()) {
    host_->ShowScriptMessage(kScriptLoadRefusedText);
    return false;
  }
  // A failed load returns before the host is touched, so neither the history nor the visible pane
  // changes.
  if (!script_manager_->LoadScriptFile(path)) return false;
  if (host_ != nullptr) {
    host_->ShowScriptPane();
    // The stem drops the folder and the last extension only: "login.test.xml" gives "login.test".
    // The cut works on UTF-8 text, while the history still gets the full path.
    const std::string title(platform::CutUtf8(path.stem().string(), kMaxFileTitleBytes));
    host_->AddScriptHistoryEntry(path.string(), title, kScriptLogo);
    host_->UpdateStartPlayState();
  }
  return true;
}

void ScriptTreeWnd::OnScriptLoaded() {
  if (tree_ == nullptr || script_manager_ == nullptr) return;
  // Old nodes must go first: their tags also start at step 0, and a search would find them before
  // the new ones.
  tree_->RemoveAll();
  BuildScriptTree(script_manager_->GetScriptDocument());
}

// A click lists its locator pairs: id with path "I(user)" and name with path "N(go)" give
// "Click::id=user name=go". The result is plain text; callers must escape it before placing it in
// an HTML item.
std::string ScriptTreeWnd::BuildActionLabel(const CAction& action) {
  const std::string type = action.GetActionType();
  const ActionLocator* locator = action.GetActionLocator();
  // Comes before the type checks, so a SetValue action without a locator shows its bare type and
  // not its value.
  if (locator == nullptr) return type;
  if (type == "Click") {
    std::string label = type;
    bool first = true;
    for (int i = 0; i < locator->GetLocatorPairCount(); ++i) {
      const LocatorPair pair = locator->GetLocatorPair(i);
      // Skipped before first is cleared, so the next pair shown still gets the "::" separator.
      if (pair.key == "Hierarchy") continue;
      label += (first ? "::" : " ") + pair.key + "=" + PathInside(pair.path);
      first = false;
    }
    return label;
  }
  if (type == "SetValue") return type + "::" + action.GetActionValue();
  if (type == "PageLoad") return type + "::" + locator->GetLocatorFrame();
  return type;
}

void ScriptTreeWnd::ApplyFolderList(DuiLib::CTreeNodeUI* node, const char* list) const {
  if (manager_ == nullptr) return;
  // An empty result means there is no such default list; the folder button then keeps the look it
  // has.
  const std::string attributes = manager_->GetDefaultAttributeList(list);
  if (!attributes.empty()) node->GetFolderButton()->ApplyAttributeList(attributes);
}

// The general node defaults go on before the folder list, so the more specific look wins where
// both set the same attribute. The node is returned without a parent; the caller has to add it to
// the tree or to another node.
DuiLib::CTreeNodeUI* ScriptTreeWnd::MakeNode(const std::string& text, bool html, const char* folder_list) const {
  auto* node = new DuiLib::CTreeNodeUI();
  node->SetAttribute("itemattr", "endellipsis=\"true\"");
  node->GetItemButton()->SetTextStyle(DuiLib::DT_SINGLELINE | DuiLib::DT_VCENTER | DuiLib::DT_LEFT);
  if (manager_ != nullptr) {
    const std::string defaults = manager_->GetDefaultAttributeList("TreeNode");
    if (!defaults.empty()) node->ApplyAttributeList(defaults);
  }
  if (folder_list != nullptr) ApplyFolderList(node, folder_list);
  if (html) node->SetAttribute("showhtml", "true");
  node->SetItemText(text);
  return node;
}

DuiLib::CTreeNodeUI* ScriptTreeWnd::MakeActionNode(const CAction& action) const {
  // Only the label is escaped. A value such as "a<b" is shown literally, while the icon's markup
  // in front still works.
  return MakeNode(kActionIcon + DuiLib::EscapeHtmlText(BuildActionLabel(action)), true, "deffoderbtn");
}

// Step nodes are added to the tree itself, beside the script node and not beneath it. Inside a
// step there is one node per group, showing the action that would be played; a group of two also
// lists both alternatives below it, in script order.
bool ScriptTreeWnd::BuildScriptTree(const ScriptDocument* document) {
  if (document == nullptr || tree_ == nullptr) return false;
  DuiLib::CTreeNodeUI* root = MakeNode(kRootText, false, "scriptfoderbtn");
  tree_->Add(root);
  for (int s = 0; s < document->GetStepCount(); ++s) {
    const ScriptStep* step = document->GetStepAt(s);
    std::string text = kStepIcon;
    // The visible number counts from 1, while the tag set below counts from 0 like the document's
    // indexes, so the first step reads 1 but is tagged "step:0".
    text.append(kStepWord).append("_").append(std::to_string(step->GetStepIndex() + 1));
    if (!step->GetStepName().empty()) text += "::" + DuiLib::EscapeHtmlText(step->GetStepName());
    DuiLib::CTreeNodeUI* step_node = MakeNode(text, true, nullptr);
    step_node->SetUserData(StepTag(s));
    bool has_groups = false;
    // Takes the last action's group id as the upper bound, so ids are expected to rise through the
    // list. Numbering starts at 1: actions of group 0 get no node.
    for (int g = 1; g <= step->GetLastGroupId(); ++g) {
      CAction* first = nullptr;
      CAction* second = nullptr;
      CAction* played = step->GetGroupActions(g, &first, &second);
      // Ids may have gaps; with groups 1 and 3, the pass for 2 finds nothing and adds no node.
      if (played == nullptr) continue;
      has_groups = true;
      DuiLib::CTreeNodeUI* group_node = MakeActionNode(*played);
      group_node->SetUserData(GroupTag(s, g));
      step_node->AddChildNode(group_node);
      // Adding order matters: the first alternative becomes child 0 and the second child 1, which
      // the status redraw relies on.
      if (second != nullptr) {
        ApplyFolderList(group_node, "foderbtn");
        group_node->AddChildNode(MakeActionNode(*first));
        group_node->AddChildNode(MakeActionNode(*second));
      }
    }
    // Applied only when there is something to unfold, so a step without groups keeps the plain
    // button.
    if (has_groups) ApplyFolderList(step_node, "foderbtn");
    tree_->Add(step_node);
  }
  return true;
}

// Searches the top level by tag. The script node there carries no tag and is passed over.
DuiLib::CTreeNodeUI* ScriptTreeWnd::FindStepNode(int step) const {
  if (tree_ == nullptr) return nullptr;
  const std::string tag = StepTag(step);
  for (int i = 0; i < tree_->GetRootCount(); ++i) {
    DuiLib::CTreeNodeUI* node = tree_->GetRootNode(i);
    if (node != nullptr && node->GetUserData() == tag) return node;
  }
  return nullptr;
}

DuiLib::CTreeNodeUI* ScriptTreeWnd::FindGroupNode(int step, int group) const {
  DuiLib::CTreeNodeUI* step_node = FindStepNode(step);
  if (step_node == nullptr) return nullptr;
  const std::string tag = GroupTag(step, group);
  for (int i = 0; i < step_node->GetCountChild(); ++i) {
    if (step_node->GetChildNode(i)->GetUserData() == tag) return step_node->GetChildNode(i);
  }
  return nullptr;
}

// Redraws the group's node with the label of the action that changed, so it shows the alternative
// that reported last, even if another was shown when the tree was built. The matching child, if
// there is one, gets the same text.
void ScriptTreeWnd::OnActionChanged(int step, int action) {
  if (tree_ == nullptr || script_manager_ == nullptr || script_manager_->GetScriptDocument() == nullptr) return;
  tree_->SetEnabled(false);
  const ScriptStep* script_step = script_manager_->GetScriptDocument()->GetStepAt(step);
  const CAction* changed = script_step != nullptr ? script_step->GetActionAt(action) : nullptr;
  if (changed == nullptr) return;
  const char* icon = StatusIcon(changed->GetActionStatus());
  // A status without an icon leaves the text from the previous one in place.
  if (icon == nullptr) return;
  const int group = changed->GetActionGroupId();
  DuiLib::CTreeNodeUI* group_node = FindGroupNode(step, group);
  if (group_node == nullptr) return;
  const std::string text = icon + DuiLib::EscapeHtmlText(BuildActionLabel(*changed));
  group_node->SetAttribute("showhtml", "true");
  group_node->SetItemText(text);
  CAction* first = nullptr;
  CAction* second = nullptr;
  script_step->GetGroupActions(group, &first, &second);
  // A group with a single action has no child nodes, so its group node was all there was to
  // update.
  if (second == nullptr) return;
  // Maps the action to its child by the order used when building: 0 for the first, 1 for the
  // second. A third action of the same group has no node of its own and gets -1.
  DuiLib::CTreeNodeUI* member = group_node->GetChildNode(changed == first ? 0 : changed == second ? 1 : -1);
  if (member == nullptr) return;
  member->SetAttribute("showhtml", "true");
  member->SetItemText(text);
}

}  // namespace script_manager
