/*
 * Runs ScriptTreeWnd against a real layout, tree, script manager and script files, with just the
 * host replaced by a recorder. The string builders nest actions in steps and steps in a script,
 * Write stores the text in a temporary file and OpenScriptFile loads it; Rows then reads the tree
 * back as text to compare. Loads and status changes reach the pane through the manager, so SetUp
 * wires the pane before a test opens a script. Action pointers are fetched again after a load,
 * because a load replaces the document they came from.
 */
#include "script/script_tree_wnd.h"

#include <gtest/gtest.h>

#include "kit/check_box_ui.h"
#include "kit/dialog_builder.h"
#include "kit/html_text.h"
#include "kit/paint_manager_ui.h"
#include "kit/tree_node_ui.h"
#include "kit/tree_view_ui.h"
#include "platform/folders.h"
#include "script/script_test_support.h"

namespace script_manager {
namespace {

// The defaults the pane applies, each marked by a tooltip on the folder
// button it reaches.
const char* kPaneXml = R"(<Window>
  <Default name="TreeNode" value="height=&quot;24&quot;"/>
  <Default name="scriptfoderbtn" value="tooltip=&quot;scriptfoderbtn&quot;"/>
  <Default name="foderbtn" value="tooltip=&quot;foderbtn&quot;"/>
  <Default name="deffoderbtn" value="tooltip=&quot;deffoderbtn&quot;"/>
  <TreeView name="ScriptTree"/>
</Window>)";

// `inside` goes into the XML unescaped so that callers can pass child elements; plain text with
// markup characters must arrive already escaped. Actions with the same `group` in one step form
// one group of the tree.
std::string Action(const std::string& type, int group, const std::string& inside = "", bool enabled = true) {
  return "<action type=\"" + type + "\"><group_id>" + std::to_string(group) + "</group_id><enabled>" +
         (enabled ? "YES" : "NO") + "</enabled>" + inside + "</action>";
}

std::string ClickById(const std::string& id, int group, bool enabled = true) {
  return Action("Click", group,
                "<locator><frame>T(FRAME[0])</frame><doms><dom type=\"ID\">I(" + id +
                    ")</dom><dom type=\"Hierarchy\">T(HTML[0]).T(BODY[0])</dom></doms></locator>",
                enabled);
}

// Every step gets the same id, so the tests address steps by index. An empty name gives a row with
// the number alone, "步骤_2".
std::string Step(const std::string& name, const std::string& actions) {
  return "<step><id>x</id><name>" + name + "</name><actions>" + actions + "</actions></step>";
}

std::string Script(const std::string& steps) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><transaction><steps>" + steps + "</steps></transaction>";
}

// Logs the calls into one list, so a single comparison checks their order, their arguments and
// that no other logged call was made. IsScriptPlaying is a query and leaves no entry.
class RecordingHost : public IScriptPaneHost {
 public:
  void StartScriptReplay() override { calls.push_back("start"); }
  void StopScriptReplay() override { calls.push_back("stop"); }
  bool IsScriptPlaying() const override { return playing; }
  void ShowScriptPane() override { calls.push_back("pane"); }
  void AddScriptHistoryEntry(const std::string& path, const std::string& title, const std::string& image) override {
    calls.push_back("history " + path + " " + title + " " + image);
  }
  void UpdateStartPlayState() override { calls.push_back("start state"); }
  void ShowScriptMessage(const std::string& text) override { calls.push_back("message " + text); }
  // Set by a test to act as a running replay; nothing in the recorder changes it, not even
  // StartScriptReplay.
  bool playing = false;
  std::vector<std::string> calls;
};

class ScriptPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DuiLib::CDialogBuilder builder;
    DuiLib::CControlUI* root = builder.Create(kPaneXml, nullptr, &paint_);
    // A fatal failure in SetUp keeps the test body from running, so no test meets a null tree_.
    ASSERT_NE(root, nullptr) << builder.GetLastErrorMessage();
    paint_.AttachDialog(root);
    // The cast is unchecked; it holds because kPaneXml gives this name to a TreeView.
    tree_ = static_cast<DuiLib::CTreeViewUI*>(paint_.FindControl("ScriptTree"));
    pane_.SetPaintManager(&paint_);
    pane_.SetScriptTree(tree_);
    pane_.SetScriptManager(&manager_);
    pane_.SetPaneHost(&host_);
    manager_.AttachScriptView(&pane_);
  }
  std::filesystem::path Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = platform::PrivateTempFolder() / name;
    testing::WriteTextFile(path.string(), text);
    return path;
  }
  // Texts of the nodes in row order, children indented by two blanks per level.
  std::vector<std::string> Rows() const {
    // The level sets the indent: the root and the steps are at level 0, groups at 1 and members of
    // a two-member group at 2. The single blank before "脚本" is part of the root's own text.
    std::vector<std::string> rows;
    for (int i = 0; i < tree_->GetCount(); ++i) {
      auto* node = static_cast<DuiLib::CTreeNodeUI*>(tree_->GetItemAt(i)->GetInterface("TreeNode"));
      rows.push_back(std::string(2 * node->GetTreeLevel(), ' ') + node->GetItemText());
    }
    return rows;
  }
  // Needs a loaded script and valid indexes, as nothing is checked here. The result must not be
  // kept across another load.
  CAction* ActionAt(int step, int action) const {
    return manager_.GetScriptDocument()->GetStepAt(step)->GetActionAt(action);
  }

  // Members are destroyed in reverse order, so pane_ goes first and the paint manager, script
  // manager and host it borrows outlive it. Keep pane_ last.
  DuiLib::CPaintManagerUI paint_;
  DuiLib::CTreeViewUI* tree_ = nullptr;
  CScriptManager manager_;
  RecordingHost host_;
  ScriptTreeWnd pane_;
};

TEST_F(ScriptPaneTest, TheTreeShowsStepsAndGroupsWithThePlayedMemberOfATwoMemberGroupOnTop) {
  // Covers one-member groups, a step without actions, a two-member group whose second member is
  // disabled, and a gap in the group numbers (1, then 3).
  const std::string script = Script(
      Step("login", ClickById("user", 1) + Action("SetValue", 2, "<locator><frame>T(FRAME[0])</frame></locator>"
                                                                 "<value>$RANDOM</value>")) +
      Step("", "") +
      Step("pick", ClickById("first", 1) + ClickById("second", 1, false) +
                       Action("PageLoad", 3, "<locator><frame>T(FRAME[0])</frame></locator>")));
  ASSERT_TRUE(pane_.OpenScriptFile(Write("login.ksx", script)));
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        " 脚本",
                        "<i multi_scripts.png> 步骤_1::login",
                        "  <i single_script.png> Click::ID=user",
                        "  <i single_script.png> SetValue::$RANDOM",
                        "<i multi_scripts.png> 步骤_2",
                        "<i multi_scripts.png> 步骤_3::pick",
                        "  <i single_script.png> Click::ID=first",  // the second is disabled
                        "    <i single_script.png> Click::ID=first",
                        "    <i single_script.png> Click::ID=second",
                        "  <i single_script.png> PageLoad::T(FRAME[0])",
                    }));
  // Folder buttons: the root's list, "foderbtn" on a step with groups and
  // on a two-member group, the plain list on actions.
  auto folder_of = [&](int row) {
    return static_cast<DuiLib::CTreeNodeUI*>(tree_->GetItemAt(row)->GetInterface("TreeNode"))
        ->GetFolderButton()
        ->GetToolTip();
  };
  // Row numbers follow the list above: 4 is the step without actions, which gets no folder list, 6
  // the two-member group and 7 its first member.
  EXPECT_EQ(folder_of(0), "scriptfoderbtn");
  EXPECT_EQ(folder_of(1), "foderbtn");
  EXPECT_EQ(folder_of(2), "deffoderbtn");
  EXPECT_EQ(folder_of(4), "");
  EXPECT_EQ(folder_of(6), "foderbtn");
  EXPECT_EQ(folder_of(7), "deffoderbtn");
  // The expected path asks for the temporary folder again, so this relies on PrivateTempFolder
  // returning the same folder on each call.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{
                             "pane", "history " + (platform::PrivateTempFolder() / "login.ksx").string() +
                                         " login script_logo.png",
                             "start state"}));
}

TEST_F(ScriptPaneTest, LabelsTellActionsApartAndScriptTextNeverBecomesMarkup) {
  const struct {
    const char* name;
    std::string action;
    const char* label;
  } cases[] = {
      {"click by id, hierarchy left out", ClickById("user", 1), "Click::ID=user"},
      {"click by id and name",
       Action("Click", 1,
              "<locator><doms><dom type=\"ID\">I(user)</dom><dom type=\"Name\">N(user[0])</dom></doms></locator>"),
       "Click::ID=user Name=user[0]"},
      {"click by hierarchy only",
       Action("Click", 1, "<locator><doms><dom type=\"Hierarchy\">T(HTML[0])</dom></doms></locator>"), "Click"},
      {"value as stored", Action("SetValue", 1, "<locator/><value>$RANDOM</value>"), "SetValue::$RANDOM"},
      {"page load", Action("PageLoad", 1, "<locator><frame>T(FRAME[0])</frame></locator>"), "PageLoad::T(FRAME[0])"},
      {"without locator", Action("SetValue", 1, "<value>x</value>"), "SetValue"},
      {"other type", Action("Navigate", 1, "<url>http://a/</url>"), "Navigate"},
      {"markup in the script", ClickById("&lt;i evil.png&gt;&lt;b&gt;", 1), "Click::ID=<i evil.png><b>"},
  };
  for (const auto& c : cases) {
    // Each round writes the same file name and replaces the loaded document, so the action and
    // nodes below belong to the current case.
    ASSERT_TRUE(pane_.OpenScriptFile(Write("label.ksx", Script(Step("&lt;b&gt;bold&lt;/b&gt;", c.action))))) << c.name;
    EXPECT_EQ(ScriptTreeWnd::BuildActionLabel(*ActionAt(0, 0)), c.label) << c.name;
    // The node's markup shows the label as written.
    const std::string row = pane_.FindGroupNode(0, 1)->GetItemText();
    // The three bytes are U+FFFC in UTF-8, which stands in the plain text for the node's leading
    // image. If the script's own image tag were taken as markup, its text would vanish from the
    // result and the comparison would fail.
    EXPECT_EQ(DuiLib::ParseHtmlText(row).plain, "\xEF\xBF\xBC " + std::string(c.label)) << c.name;
  }
  EXPECT_EQ(DuiLib::ParseHtmlText(pane_.FindStepNode(0)->GetItemText()).plain, "\xEF\xBF\xBC 步骤_1::<b>bold</b>");
}

TEST_F(ScriptPaneTest, AStatusChangeRedrawsTheNodesOfItsStepAndGroupOnly) {
  // Group 2 of the first step has no action: group 3's node sits second.
  const std::string script =
      Script(Step("a", ClickById("one", 1) + ClickById("three", 3)) + Step("b", ClickById("x", 1)) +
             Step("c", ClickById("first", 1) + ClickById("second", 1, false) + ClickById("y", 2)));
  ASSERT_TRUE(pane_.OpenScriptFile(Write("status.ksx", script)));
  const std::vector<std::string> before = Rows();

  // Action index 1 is the one of group 3, shown in row 3 because rows 0 to 2 are the root, step
  // "a" and group 1. A lookup that took the group number as a position would miss it.
  ActionAt(0, 1)->SetActionStatus(kActionSucceeded);
  // Changed rows stay in `expected`, so each later comparison also proves that earlier marks are
  // kept and the other rows are untouched.
  std::vector<std::string> expected = before;
  expected[3] = "  <i action-succeeded.png> Click::ID=three";
  EXPECT_EQ(Rows(), expected);

  ActionAt(2, 0)->SetActionStatus(kActionFailed);  // first member of a two-member group
  expected[7] = "  <i action-failed.png> Click::ID=first";
  expected[8] = "    <i action-failed.png> Click::ID=first";
  EXPECT_EQ(Rows(), expected);
  // The group's top node follows the member whose status changed, even though this one is
  // disabled: row 7 takes over the label and mark of "second", while row 8 keeps the failed mark
  // of "first".
  ActionAt(2, 1)->SetActionStatus(kActionExecuting);
  expected[7] = "  <i action-executing.png> Click::ID=second";
  expected[9] = "    <i action-executing.png> Click::ID=second";
  EXPECT_EQ(Rows(), expected);
  ActionAt(1, 0)->SetActionStatus(kActionNotPlayed);  // nothing to show
  EXPECT_EQ(Rows(), expected);
  EXPECT_FALSE(tree_->IsEnabled());
}

TEST_F(ScriptPaneTest, AFileThatDoesNotLoadAndALoadDuringAReplayChangeNothing) {
  ASSERT_TRUE(pane_.OpenScriptFile(Write("good.ksx", Script(Step("a", ClickById("one", 1))))));
  const std::vector<std::string> shown = Rows();
  ScriptDocument* document = manager_.GetScriptDocument();
  CAction* held = ActionAt(0, 0);
  // Drops the calls of the successful load, so that the list shows just what the failed ones do.
  host_.calls.clear();

  EXPECT_FALSE(pane_.OpenScriptFile(Write("text.ksx", "not a script")));
  EXPECT_FALSE(pane_.OpenScriptFile(platform::PrivateTempFolder() / "missing.ksx"));
  EXPECT_TRUE(host_.calls.empty());
  EXPECT_EQ(Rows(), shown);
  // The document the tree was built from is gone; the pane reaches none.
  EXPECT_FALSE(manager_.IsScriptLoaded());
  // Called directly, as an announcement would arrive, to show that the pane copes with having no
  // document.
  pane_.OnActionChanged(0, 0);
  EXPECT_EQ(Rows(), shown);

  // The failed loads destroyed the document, so a script is loaded again and both pointers are
  // taken anew; the earlier ones must not be used.
  ASSERT_TRUE(pane_.OpenScriptFile(Write("good.ksx", Script(Step("a", ClickById("one", 1))))));
  document = manager_.GetScriptDocument();
  held = ActionAt(0, 0);
  host_.calls.clear();
  host_.playing = true;
  // The file is a valid script with different content, so the replay alone can be the reason for
  // the refusal.
  EXPECT_FALSE(pane_.OpenScriptFile(Write("other.ksx", Script(Step("b", ClickById("two", 1))))));
  EXPECT_EQ(host_.calls, std::vector<std::string>{std::string("message ") + kScriptLoadRefusedText});
  // The document and the action a player would hold are the same objects.
  EXPECT_EQ(manager_.GetScriptDocument(), document);
  EXPECT_EQ(ActionAt(0, 0), held);
  // Reads through the held pointer, as a player would, and not just its address.
  EXPECT_EQ(held->GetActionType(), "Click");
}

TEST_F(ScriptPaneTest, TheReplayButtonsReachTheHost) {
  DuiLib::TNotifyUI msg;
  DuiLib::CControlUI start, stop, other;
  start.SetName("StartPlayToolBtn");
  stop.SetName("StopPlayToolBtn");
  other.SetName("ScriptTree");
  // No script is loaded here: the clicks are passed on regardless. The third sender shows that a
  // click from another control calls nothing on the host.
  for (DuiLib::CControlUI* sender : {&start, &stop, &other}) {
    msg.sType = "click";
    msg.pSender = sender;
    pane_.NotifyPump(msg);
  }
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"start", "stop"}));
}

}  // namespace
}  // namespace script_manager
