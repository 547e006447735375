/*
 * The dialog edits a copy of the thresholds held in table_, loaded from the settings store at
 * opening. The list's rows hold no text of their own: cells are read from table_ through
 * GetItemText, and a single edit control is moved over whichever cell is opened. A double click
 * leads to OpenEditor, and losing the focus leads to CommitEdit, with edited_row_ and
 * edited_column_ linking the two. A commit changes table_ alone; the store is written only from
 * the button clicks.
 */
#include "app/frame_page_fill.h"

#include "app/dialog_support.h"
#include "kit/list_element_ui.h"
#include "kit/list_header_ui.h"

namespace app {

using namespace DuiLib;

namespace {

constexpr char kOutOfOrder[] = "数值必须介于两者之间！";
constexpr char kNotANumber[] = "请输入不小于0的整数！";
constexpr char kBadSum[] = "权值总和必须为100！";

// The right and bottom edges are excluded, so neighbours never both match: with rows spanning 0 to
// 20 and 20 to 40, y = 20 belongs to the second.
bool Contains(const RECT& rc, POINT pt) { return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom; }

}  // namespace

void CFramePageFill::InitWindow() {
  FixedWindow::InitWindow();
  CPaintManagerUI& manager = GetPaintManager();
  editor_ = manager.FindControl("common_text");
  table_.Load(capture::GetSettingsStore());
  CControlUI* list = manager.FindControl("domainlist");
  list_ = list != nullptr ? static_cast<CListUI*>(list->GetInterface("List")) : nullptr;
  if (list_ == nullptr) return;
  list_->SetTextCallback(this);
  for (size_t r = 0; r < capture::kThresholdCount; ++r) {
    auto row = std::make_unique<CListTextElementUI>();
    // The tag is the row's index in table_, and OpenEditor uses the same number as the position in
    // the list. Reordering the rows would therefore place the editor over one row while editing
    // another.
    row->SetTag(r);
    list_->Add(row.release());  // the list takes it into the control tree
  }
}

std::string CFramePageFill::GetItemText(CControlUI*, int row, int column) {
  if (row < 0 || row >= static_cast<int>(capture::kThresholdCount) || column < 0 ||
      column >= ThresholdTable::kColumns) {
    return std::string();
  }
  return table_.Cell(row, column);  // shown as it is, never as a format
}

// Only the horizontal extent of the header items counts, so any height in the list will do.
// Returns -1 without a list or header, or when x is past the columns the table knows.
int CFramePageFill::ColumnAt(int x) const {
  CListHeaderUI* header = list_ != nullptr ? list_->GetHeader() : nullptr;
  if (header == nullptr) return -1;
  for (int c = 0; c < header->GetCount() && c < ThresholdTable::kColumns; ++c) {
    const RECT& rc = header->GetItemAt(c)->GetPos();
    if (x >= rc.left && x < rc.right) return c;
  }
  return -1;
}

int CFramePageFill::RowAt(POINT pt) const {
  // The list body is tested first, so a row whose rectangle reaches beyond the body cannot be hit
  // outside it.
  if (list_ == nullptr || list_->GetList() == nullptr || !Contains(list_->GetList()->GetPos(), pt)) return -1;
  for (int r = 0; r < list_->GetCount(); ++r) {
    if (Contains(list_->GetItemAt(r)->GetPos(), pt)) return static_cast<int>(list_->GetItemAt(r)->GetTag());
  }
  return -1;
}

bool CFramePageFill::OpenEditor(int row, int x) {
  const int column = ColumnAt(x);
  // The code below uses the list and its header unchecked, so it relies on Editable refusing the
  // -1 that ColumnAt gives when either is absent.
  if (editor_ == nullptr || !ThresholdTable::Editable(row, column)) return false;
  edited_row_ = row;
  edited_column_ = column;
  const RECT& cell_column = list_->GetHeader()->GetItemAt(column)->GetPos();
  const RECT& cell_row = list_->GetItemAt(row)->GetPos();
  const RECT& parent = editor_->GetParent()->GetPos();
  // The cell rectangles and the parent's share one coordinate system, while the editor is placed
  // relative to its parent. A column starting at 120 in a parent starting at 20 puts the editor at
  // 100.
  editor_->SetFixedXY(SIZE{cell_column.left - parent.left, cell_row.top - parent.top});
  editor_->SetFixedWidth(cell_column.right - cell_column.left);
  editor_->SetFixedHeight(cell_row.bottom - cell_row.top);
  editor_->SetVisible(true);
  editor_->SetText(table_.Cell(row, column));
  editor_->SetFocus();
  return true;
}

void CFramePageFill::CommitEdit() {
  // Both indices are -1 until a cell has been opened, so a loss of focus before that commits
  // nothing.
  if (editor_ == nullptr || edited_row_ < 0 || edited_column_ < 0) return;
  switch (table_.CommitEdit(edited_row_, edited_column_, editor_->GetText())) {
    case ThresholdTable::Commit::kAccepted:
      Refresh();
      break;
    case ThresholdTable::Commit::kOutOfOrder:
      ShowDialogMessage(*this, kOutOfOrder, 0x40);
      break;
    case ThresholdTable::Commit::kNotANumber:
      ShowDialogMessage(*this, kNotANumber, 0x40);
      break;
    case ThresholdTable::Commit::kUnchanged:
      break;
  }
}

void CFramePageFill::Refresh() {
  // Repainting is enough, because the rows fetch their text from table_ again.
  if (list_ != nullptr) list_->Invalidate();
}

bool CFramePageFill::CheckAndSave() {
  if (table_.WeightSum() != 100) {
    ShowDialogMessage(*this, kBadSum, 0x30);
    return false;
  }
  table_.Save(capture::GetSettingsStore());
  return true;
}

void CFramePageFill::Notify(TNotifyUI& msg) {
  const std::string& name = msg.pSender->GetName();
  if (msg.sType == DUI_MSGTYPE_KILLFOCUS && msg.pSender == editor_) {
    CommitEdit();
  } else if (msg.sType == DUI_MSGTYPE_ITEMDBCLICK && list_ != nullptr && msg.pSender->GetParent() == list_->GetList()) {
    OpenEditor(static_cast<int>(msg.pSender->GetTag()), msg.ptMouse.x);
  } else if (msg.sType != DUI_MSGTYPE_CLICK) {
    return;
  } else if (name == "apply") {
    CheckAndSave();
  } else if (name == "ok") {
    if (CheckAndSave()) Close(1);
  } else if (name == "cancle" || name == "CloseButton") {
    // Unlike CheckAndSave, a wrong sum raises no message here and does not keep the dialog open.
    if (table_.WeightSum() == 100) table_.Save(capture::GetSettingsStore());
    Close(1);
  } else if (name == "default") {
    table_.SetDefaults();
    Refresh();
    table_.Save(capture::GetSettingsStore());
  }
}

LRESULT CFramePageFill::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONDOWN && editor_ != nullptr && editor_->IsVisible()) {
    const POINT pt = PointFromParam(lParam);
    // This runs before the base class handles the press, so the running edit ends before the
    // control under the mouse sees the click. A press inside the editor leaves it open.
    if (!Contains(editor_->GetPos(), pt)) {
      // Leaving the editor commits its text (through "killfocus").
      if (editor_->IsFocused()) GetPaintManager().SetFocus(nullptr);
      editor_->SetVisible(false);
    }
  } else if (msg == WM_LBUTTONDBLCLK) {
    const POINT pt = PointFromParam(lParam);
    const int row = RowAt(pt);
    if (row >= 0) OpenEditor(row, pt.x);
  }
  return FixedWindow::HandleMessage(msg, wParam, lParam);
}

}  // namespace app
