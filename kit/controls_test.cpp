/*
 * Tests the controls through whole windows built from layout strings, plus the markup and image
 * string parsers on their own. The Window helper builds the layout, lays it out at a fixed size
 * and records notifications, so a test can act on a control and then check positions, pixels or
 * the last message. No real window is opened: painting goes to cairo image surfaces and mouse
 * input is passed straight to the manager. After rows are added or scrolled, UpdateLayout has to
 * run before positions are read.
 */
#include <gtest/gtest.h>

#include "kit/check_box_ui.h"
#include "kit/child_layout_ui.h"
#include "kit/combo_ui.h"
#include "kit/dialog_builder.h"
#include "kit/html_text.h"
#include "kit/list_element_ui.h"
#include "kit/list_header_ui.h"
#include "kit/option_ui.h"
#include "kit/paint_manager_ui.h"
#include "kit/progress_ui.h"
#include "kit/tab_layout_ui.h"
#include "kit/test_skin.h"
#include "kit/tree_node_ui.h"
#include "kit/tree_view_ui.h"
#include "kit/vertical_layout_ui.h"

namespace DuiLib {
namespace {

// A window of the given layout at 400 x 300, its notifications recorded.
class Window : public INotifyUI {
 public:
  explicit Window(const char* xml) {
    CDialogBuilder builder;
    CControlUI* root = builder.Create(xml, nullptr, &manager);
    // ASSERT_NE cannot be used in a constructor because it returns a value-less return statement
    // from a function, so a failed build is reported here and the constructor goes on.
    EXPECT_NE(root, nullptr) << builder.GetLastErrorMessage();
    manager.AttachDialog(root);
    manager.AddNotifier(this);
    manager.SetClientSize(400, 300);
    // Gives the controls their positions, so tests can read GetPos or paint at once.
    manager.UpdateLayout();
  }
  // Stores a copy of each message. Its pSender is a bare pointer, so it should not be followed
  // once that control has been removed.
  void Notify(TNotifyUI& msg) override { seen.push_back(msg); }
  template <class T>
  T* Find(const char* name) {
    // The cast is unchecked: T must be the class that the layout element really creates.
    return static_cast<T*>(manager.FindControl(std::string_view(name)));
  }
  CPaintManagerUI manager;
  std::vector<TNotifyUI> seen;
};

TEST(Option, ADisabledSelectedOptionStillShowsItsSelection) {
  Window w(R"(<VerticalLayout><Option name='on' height='20' selected='true' selectedbkcolor='#FF00C000'/>
      <Option name='off' height='20' selectedbkcolor='#FF00C000'/></VerticalLayout>)");
  w.Find<COptionUI>("on")->SetEnabled(false);
  w.Find<COptionUI>("off")->SetEnabled(false);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300);
  cairo_t* cr = cairo_create(surface);
  w.manager.Paint(cr, RECT{0, 0, 400, 300});
  cairo_destroy(cr);
  // The two options are stacked 20 high, so y 10 falls in the selected one and y 30 in the other.
  // The colour is fully opaque, so the pixel equals the attribute value.
  EXPECT_EQ(kit_testing::PixelAt(surface, 200, 10), 0xFF00C000u);
  EXPECT_NE(kit_testing::PixelAt(surface, 200, 30), 0xFF00C000u);
  cairo_surface_destroy(surface);
}

TEST(TabLayout, SelectionFollowsRemovals) {
  Window w("<TabLayout name='t'><Control name='a'/><Control name='b'/><Control name='c'/></TabLayout>");
  auto* tab = w.Find<CTabLayoutUI>("t");
  EXPECT_EQ(tab->GetCurSel(), 0);
  // The message carries the new index 2 in wParam and 0, the selection before the call, in lParam.
  ASSERT_TRUE(tab->SelectItem(2));
  EXPECT_EQ(w.seen.back().sType, "tabselect");
  EXPECT_EQ(w.seen.back().wParam, 2u);
  EXPECT_EQ(w.seen.back().lParam, 0);
  EXPECT_FALSE(w.Find<CControlUI>("a")->IsVisible());
  // The pages go from a, b, c with 2 selected to b, c with 1 selected: c stays the visible page
  // under its new index.
  tab->RemoveAt(0);  // before the selection: the index moves with it
  EXPECT_EQ(tab->GetCurSel(), 1);
  EXPECT_TRUE(w.Find<CControlUI>("c")->IsVisible());
  tab->RemoveAt(1);  // the selected, last one: the one before shows
  EXPECT_EQ(tab->GetCurSel(), 0);
  EXPECT_TRUE(w.Find<CControlUI>("b")->IsVisible());
  // Removing the last page leaves no selection, which is index -1, and selecting in an empty
  // layout must fail.
  tab->RemoveAt(0);
  EXPECT_EQ(tab->GetCurSel(), -1);
  EXPECT_FALSE(tab->SelectItem(0));
}

class Cells : public IListCallbackUI {
 public:
  std::string GetItemText(CControlUI*, int item, int sub_item) override {
    // Puts both indexes into the text, so a cell shows which row and column it asked for.
    return "r" + std::to_string(item) + "c" + std::to_string(sub_item);
  }
};

TEST(List, ColumnsComeFromTheHeaderAndCellsFromTheCallback) {
  Window w(R"(<VerticalLayout><List name='l' vscrollbar='true'>
      <ListHeader height='20'><ListHeaderItem text='a' width='100'/><ListHeaderItem text='b' width='60'/></ListHeader>
    </List></VerticalLayout>)");
  auto* list = w.Find<CListUI>("l");
  Cells cells;
  list->SetTextCallback(&cells);
  // 40 rows of 20 need 800, far more than the 280 left below the header, so the list has to
  // scroll.
  for (int i = 0; i < 40; ++i) {
    auto* row = new CListTextElementUI();
    row->SetFixedHeight(20);
    list->Add(row);
  }
  w.manager.UpdateLayout();
  const TListInfoUI* info = list->GetListInfo();
  ASSERT_EQ(info->nColumns, 2);
  // Column edges add up from the header item widths: 0 to 100, then 100 to 160.
  EXPECT_EQ(info->rcColumn[1].left, 100);
  EXPECT_EQ(info->rcColumn[1].right, 160);
  EXPECT_EQ(list->GetItemAt(0)->GetPos().top, 20);  // below the header
  auto* row = static_cast<CListTextElementUI*>(list->GetItemAt(7));
  EXPECT_EQ(row->GetText(1), "r7c1");
  // Selecting a row out of sight scrolls it into view.
  ASSERT_TRUE(list->SelectItem(39));
  w.manager.UpdateLayout();
  // The last row ends exactly at the bottom of the 300 high window.
  EXPECT_EQ(list->GetItemAt(39)->GetPos().bottom, 300);
  EXPECT_EQ(w.seen.back().sType, "itemselect");
  // Removing rows keeps indexes and the selection in step.
  list->RemoveAt(0);
  // The selected row moves from index 39 to 38. The row now at 7 was added as number 8, and must
  // ask the callback with its new index.
  EXPECT_EQ(list->GetCurSel(), 38);
  EXPECT_EQ(static_cast<CListTextElementUI*>(list->GetItemAt(7))->GetText(0), "r7c0");
}

TEST(Combo, SelectingShowsTheItemAndClosesTheDropDown) {
  Window w(R"(<VerticalLayout><Combo name='c' height='24'>
      <ListLabelElement text='first'/><ListLabelElement text='second'/></Combo></VerticalLayout>)");
  auto* combo = w.Find<CComboUI>("c");
  EXPECT_EQ(combo->GetText(), "");
  // Stands in for the drop-down window and just remembers that it was told to close.
  struct DropDown : IComboDropDown {
    void CloseDropDown() override { closed = true; }
    bool closed = false;
  } drop_down;
  combo->SetDropDown(&drop_down);
  ASSERT_TRUE(combo->SelectItem(1));
  EXPECT_TRUE(drop_down.closed);
  EXPECT_FALSE(combo->IsDropDownOpen());
  EXPECT_EQ(combo->GetText(), "second");
  EXPECT_EQ(w.seen.back().sType, "itemselect");
  EXPECT_EQ(w.seen.back().pSender, combo);
  combo->Activate();
  EXPECT_EQ(w.seen.back().sType, "dropdown");

  // The drop-down window lays out, paints and clicks the items in its own area.
  EXPECT_EQ(combo->PlaceDropDownItems(RECT{0, 0, 150, 40}, 10), 48);
  EXPECT_EQ(combo->DropDownItemAt(POINT{5, 2}), 0);
  EXPECT_EQ(combo->DropDownItemAt(POINT{5, 20}), 1);
  EXPECT_EQ(combo->DropDownItemAt(POINT{5, 39}), -1);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 150, 40);
  cairo_t* cr = cairo_create(surface);
  // The pixels are not compared; the call just has to run on a surface of the drop-down's size.
  combo->PaintDropDownItems(cr, RECT{0, 0, 150, 40});
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  // Drops the earlier messages so that the count below covers the click alone. The item reports
  // the click first, then the combo reports the selection.
  w.seen.clear();
  combo->ClickDropDownItem(0);
  ASSERT_EQ(w.seen.size(), 2u);
  EXPECT_EQ(w.seen[0].sType, "itemclick");
  EXPECT_EQ(w.seen[0].pSender, combo->GetItemAt(0));
  EXPECT_EQ(w.seen[1].sType, "itemselect");
  EXPECT_EQ(combo->GetText(), "first");
}

TEST(TreeView, NodesKeepTheirChildrenBelowThemAndFold) {
  Window w("<VerticalLayout><TreeView name='tree'/></VerticalLayout>");
  auto* tree = w.Find<CTreeViewUI>("tree");
  auto* root = new CTreeNodeUI();
  root->SetItemText(" 脚本");
  tree->Add(root);
  auto* step1 = new CTreeNodeUI();
  step1->SetItemText("step 1");
  auto* action = new CTreeNodeUI();
  action->SetItemText("<i single_script.png> Click");
  // Covers the other order from late below: this child is attached while step1 has no tree yet,
  // and must come along when step1 is added.
  step1->Add(action);  // built before it joins the tree
  tree->Add(step1);
  auto* step2 = new CTreeNodeUI();
  step2->SetItemText("step 2");
  tree->Add(step2);
  auto* late = new CTreeNodeUI();
  late->SetItemText("late");
  step1->Add(late);  // joins after step 1's other child, before step 2
  std::vector<std::string> rows;
  // The tree holds its nodes as one flat list of rows, so the order of the rows shows whether
  // children sit right below their parent.
  for (int i = 0; i < tree->GetCount(); ++i) rows.push_back(tree->GetItemAt(i)->GetText());
  EXPECT_EQ(rows, (std::vector<std::string>{" 脚本", "step 1", "<i single_script.png> Click", "late", "step 2"}));
  EXPECT_EQ(late->GetTreeLevel(), 1);
  EXPECT_EQ(step1->GetChildNode(1), late);
  // Folding hides the children but leaves them in the list; unfolding shows them again.
  step1->SetExpanded(false);
  EXPECT_FALSE(action->IsVisible());
  EXPECT_FALSE(late->IsVisible());
  step1->SetExpanded(true);
  EXPECT_TRUE(late->IsVisible());
  // A click on the folder button folds the node.
  w.manager.UpdateLayout();
  const RECT folder = step1->GetFolderButton()->GetPos();
  // Each level is indented by its width only; the text follows the folder button.
  EXPECT_EQ(folder.left, step1->GetPos().left);
  EXPECT_EQ(step1->GetItemButton()->GetPos().left, folder.right);
  // late is one level below step1, so its folder button starts one indent width further right.
  EXPECT_EQ(late->GetFolderButton()->GetPos().left, folder.left + tree->GetIndentWidth());
  const POINT at{(folder.left + folder.right) / 2, (folder.top + folder.bottom) / 2};
  // Press and release at the same point, the middle of the folder button, make one click.
  w.manager.HandleInput(InputEvent{InputKind::ButtonDown, at});
  w.manager.HandleInput(InputEvent{InputKind::ButtonUp, at});
  EXPECT_FALSE(step1->IsExpanded());
  EXPECT_FALSE(late->IsVisible());
  // Searches all messages, as the click may send others too. A wParam of 0 means the node was
  // folded.
  EXPECT_TRUE(std::any_of(w.seen.begin(), w.seen.end(), [&](const TNotifyUI& msg) {
    return msg.sType == "itemexpand" && msg.pSender == step1 && msg.wParam == 0;
  }));
  tree->Remove(step1);  // its children go with it
  // Of five rows, step1, action and late are gone, leaving the first node and step 2, both at root
  // level.
  EXPECT_EQ(tree->GetCount(), 2);
  EXPECT_EQ(tree->GetRootCount(), 2);
}

TEST(TreeView, ChildrenAddedWhileTheTreeIsOnAHiddenPageShowWithThePage) {
  Window w("<TabLayout name='pages'><Control/><TreeView name='tree'/></TabLayout>");
  auto* tree = w.Find<CTreeViewUI>("tree");
  auto* step = new CTreeNodeUI();
  auto* action = new CTreeNodeUI();
  // One child is attached before its parent joins the hidden tree and one after, so both paths
  // must pick up the hidden state and lose it again when the page is selected.
  step->Add(action);
  tree->Add(step);
  auto* late = new CTreeNodeUI();
  step->Add(late);
  EXPECT_FALSE(action->IsVisible());
  w.Find<CTabLayoutUI>("pages")->SelectItem(1);
  EXPECT_TRUE(step->IsVisible());
  EXPECT_TRUE(action->IsVisible());
  EXPECT_TRUE(late->IsVisible());
  step->SetExpanded(false);
  EXPECT_FALSE(late->IsVisible());
}

TEST(ChildLayout, BuildsItsFileWhenItJoinsTheWindow) {
  // The first xmlfile holds the layout text itself, with its angle brackets escaped to fit in an
  // attribute. The second names a file that does not exist: the element is still created, but
  // stays empty.
  Window w(R"(<VerticalLayout name='root'>
      <ChildLayout name='child' xmlfile="&lt;HorizontalLayout&gt;&lt;Button name='inner'/&gt;&lt;/HorizontalLayout&gt;"/>
      <ChildLayout name='broken' xmlfile='nowhere.xml'/></VerticalLayout>)");
  auto* child = w.Find<CChildLayoutUI>("child");
  ASSERT_NE(w.manager.FindSubControlByName(child, "inner"), nullptr);
  EXPECT_EQ(w.Find<CContainerUI>("broken")->GetCount(), 0);
}

TEST(Progress, FillsTheShareOfItsValue) {
  CProgressUI progress;
  progress.SetPos(RECT{0, 0, 200, 10});
  progress.SetMaxValue(50);
  progress.SetValue(20);
  // 20 of 50 is two fifths, and two fifths of the width 200 is 80. No window is needed, since
  // repaint requests are skipped without a manager.
  EXPECT_EQ(progress.GetFilledRect(), (RECT{0, 0, 80, 10}));
  progress.SetValue(500);
  // A value above the maximum is cut to the maximum.
  EXPECT_EQ(progress.GetValue(), 50);
}

TEST(Markup, ParsesImagesLinksAndStylesAndEscapesOutsideText) {
  HtmlDocument doc = ParseHtmlText("<i file='a.png' source='0,0,16,16'> <b>粗</b><a http://x>link</a><x>&lt;");
  // The image takes one placeholder character, U+FFFC, in the plain text. The unknown tag x leaves
  // nothing behind, and the entity becomes a plain bracket.
  EXPECT_EQ(doc.plain, "\xEF\xBF\xBC 粗link<");
  ASSERT_EQ(doc.images.size(), 1u);
  EXPECT_EQ(doc.images[0].draw.sImageName, "a.png");
  EXPECT_EQ(doc.images[0].draw.rcSource, (RECT{0, 0, 16, 16}));
  ASSERT_EQ(doc.spans.size(), 2u);
  EXPECT_EQ(doc.spans[1].kind, HtmlSpan::kLink);
  EXPECT_EQ(doc.spans[1].target, "http://x");
  // Span positions are byte offsets into plain, so the multi-byte characters before the link count
  // with all their bytes.
  EXPECT_EQ(doc.plain.substr(doc.spans[1].begin, doc.spans[1].end - doc.spans[1].begin), "link");
  const std::string outside = "<i evil.png> & <b>";
  // Escaping and then parsing must give back the same text, with no image or style made from it.
  EXPECT_EQ(ParseHtmlText(EscapeHtmlText(outside)).plain, outside);
  EXPECT_TRUE(ParseHtmlText(EscapeHtmlText(outside)).images.empty());
}

TEST(ImageStrings, ReadKeysOrABareName) {
  TDrawInfo info;
  ASSERT_TRUE(ParseImageString("file='slip_arrow.png' source='7,0,14,700' dest='3,3,183,113' fade='128'", &info));
  EXPECT_EQ(info.sImageName, "slip_arrow.png");
  EXPECT_EQ(info.rcSource, (RECT{7, 0, 14, 700}));
  EXPECT_EQ(info.rcDest, (RECT{3, 3, 183, 113}));
  EXPECT_EQ(info.uFade, 128);
  ASSERT_TRUE(ParseImageString("mutil_layer_bg.png", &info));
  EXPECT_EQ(info.sImageName, "mutil_layer_bg.png");
  // The same info is filled a second time: a bare name must leave bSource false even after a
  // string that gave a source.
  EXPECT_FALSE(info.bSource);
  EXPECT_FALSE(ParseImageString("", &info));
  EXPECT_EQ(GetImageStringValue("file='a b.png' source='1,2,3,4'", "file"), "a b.png");
}

}  // namespace
}  // namespace DuiLib
