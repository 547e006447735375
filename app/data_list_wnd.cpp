/*
 * Keeps the pane's list in step with the hub's data items, one row per item at the same index, and
 * replays a chosen page to the charts. ShowHistoryData copies what it needs under the hub's lock,
 * then builds or updates the rows without it. A click is traced back to row and page and ends in
 * SelectDataItem, which marks the page as shown in the hub, copies its data and sends it to the
 * charts after releasing the lock. Script rows also have a cached composite picture, whose file
 * this class creates and deletes.
 */
#include "app/data_list_wnd.h"

#include <algorithm>
#include <system_error>

#include "app/arrow_option_animation_ui.h"
#include "app/arrow_option_ui.h"
#include "app/composite_thumbnail.h"
#include "capture/result_data_file.h"
#include "capture/settings_store.h"
#include "kit/container_ui.h"
#include "kit/file_dialog.h"
#include "kit/paint_manager_ui.h"
#include "platform/folders.h"
#include "platform/message_box.h"

namespace app {

namespace fs = std::filesystem;
using DuiLib::CContainerUI;
using DuiLib::CControlUI;

DUI_BEGIN_MESSAGE_MAP(DataListWnd, DuiLib::CNotifyPump)
DUI_ON_MSGTYPE("double_click", OnDataListDoubleClick)
DUI_ON_MSGTYPE("click", OnDataListClick)
DUI_ON_MSGTYPE("itemclick", OnDataListItemClick)
DUI_ON_MSGTYPE("menu", OnDataListMenu)
DUI_END_MESSAGE_MAP()

namespace {

constexpr char kDefaultPageImage[] = "file='data_default.png' source='0,0,180,110' dest='3,3,183,113'";
constexpr char kNoCompositeImage[] = "mutil_layer_bg.png";
constexpr char kCaption[] = "衡岚页面分析专家";

// Source and destination are both 180 x 110, so the picture is not scaled; of a 184 x 114
// composite this cuts off a 2-pixel edge all round.
std::string FileImage(const std::string& path) {
  return "file='" + path + "' source='2,2,182,112' dest='3,3,183,113'";
}

bool FileExists(const std::string& path) {
  // The error_code overload keeps a failing disk query from throwing; a failure counts as no file.
  std::error_code failure;
  return !path.empty() && fs::is_regular_file(path, failure);
}

// Reads a page that belongs to the hub, so the caller holds the hub's lock. Empty when the page
// has no picture for that point.
std::string SmallPicture(capture::PageElement2& page) {
  capture::ScreenshotEntry entry;
  if (!page.screenshots.GetScreenshotEntry(capture::kDocumentCompletePoint, &entry)) return {};
  return entry.small_image_path;
}

// EnsureScriptRow puts the mark on the row. Null is allowed and gives false, so callers may pass
// the result of RowAt directly.
bool IsScriptRow(const CControlUI* row) { return row != nullptr && row->GetUserData() == kScriptRowData; }

void Select(CControlUI* control) {
  if (auto* option = dynamic_cast<DuiLib::COptionUI*>(control)) option->Selected(true);
}

// Whether two paths name one file: the same file on disk, or for paths
// that do not both exist, the same absolute path once "." and ".." and
// links are resolved.
bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code failure;
  // Gives false with an error when a file does not exist, and the comparison of resolved paths
  // below then decides.
  if (fs::equivalent(a, b, failure)) return true;
  const fs::path real_a = fs::weakly_canonical(a, failure);
  if (failure) return false;
  const fs::path real_b = fs::weakly_canonical(b, failure);
  return !failure && real_a == real_b;
}

// A copy of what the charts get for a page, taken under the hub's lock.
struct PageReplay {
  // Held by value, so the output can go on after the lock is released even if the hub's page
  // changes or goes away.
  std::vector<capture::tagHttpDetailInfo> details;
  int start_render = 0;
  int first_screen = 0;
  int document_complete = 0;
  std::string address;
};

}  // namespace

// What one item's row shows. kind: 0 a row with one option, 1 a script
// row, 2 the rebuild stops here.
struct DataListWnd::RowModel {
  std::shared_ptr<capture::DataItem> item;
  int kind = 0;
  bool is_current = false;
  std::string title;
  std::vector<std::string> pictures;  // per page; one entry for a one-option row
};

DataListWnd::DataListWnd(capture::DataControlCenter& hub, IChartReplayOutput& charts, IDataPaneHost& host)
    : hub_(hub), charts_(charts), host_(host) {}

DataListWnd::~DataListWnd() {
  RemoveAllVirtualWnd();
  std::error_code failure;
  // The composites are files of this class's own. The error_code overload keeps a failed removal
  // from throwing out of the destructor.
  for (const auto& [item, composite] : composites_) fs::remove(composite.file, failure);
}

bool DataListWnd::Init(DuiLib::CPaintManagerUI* manager) {
  manager_ = manager;
  // Drops the list found in an earlier manager. A false result is not final, since GetList looks
  // again at each later call until the list exists.
  list_ = nullptr;
  return GetList() != nullptr;
}

CContainerUI* DataListWnd::GetList() const {
  // The main window makes its panes before its layout exists.
  if (list_ == nullptr && manager_ != nullptr) {
    list_ = dynamic_cast<CContainerUI*>(manager_->FindControl("DataList"));
  }
  return list_;
}

CContainerUI* DataListWnd::RowAt(int i) const {
  // GetList is called for its effect as well: it fills list_, which the rest of the line uses.
  // Null also stands for a child that is not a container.
  if (GetList() == nullptr || i < 0 || i >= list_->GetCount()) return nullptr;
  return dynamic_cast<CContainerUI*>(list_->GetItemAt(i));
}

std::vector<DataListWnd::RowModel> DataListWnd::ReadRowModels(int* shown_index) {
  // Held for the whole copy, so all rows and the shown index belong to the same state of the hub.
  std::lock_guard guard(hub_.lock());
  *shown_index = hub_.shown_index();
  std::vector<RowModel> rows;
  const auto& items = hub_.items();
  for (size_t i = 0; i < items.size(); ++i) {
    const std::shared_ptr<capture::DataItem>& item = items[i];
    RowModel row;
    row.item = item;
    row.is_current = static_cast<int>(i) == hub_.current_index();
    // A script item without pages stops the rebuild, one with a single page becomes a one-option
    // row titled with the page's address, and one with two or more becomes a script row. A
    // browsing item without pages keeps kind 0 and an empty picture list.
    const bool script = item->data_type == capture::kScriptData;
    if (script && item->pages.empty()) {
      row.kind = 2;
    } else if (script && item->pages.size() >= 2) {
      row.kind = 1;
      row.title = item->title;
      for (const auto& page : item->pages) row.pictures.push_back(SmallPicture(*page));
    } else if (!item->pages.empty()) {
      row.title = script ? item->pages[0]->result.m_pBaseDocumentURL : item->title;
      row.pictures.push_back(SmallPicture(*item->pages[0]));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void DataListWnd::ShowHistoryData() {
  if (GetList() == nullptr) return;
  // Done before CompositeFor is used below, so files of items that no longer exist do not pile up.
  ForgetGoneComposites();
  int shown = -1;
  const std::vector<RowModel> rows = ReadRowModels(&shown);
  for (size_t index = 0; index < rows.size(); ++index) {
    const int i = static_cast<int>(index);
    const RowModel& row = rows[index];
    // Leaves the whole method: the rows before this one are up to date, but the highlight, the
    // save states and the scroll position are not touched in this call.
    if (row.kind == 2) return;  // a replay that has not reached its first page yet
    if (row.kind == 0) {
      EnsureBrowsingRow(i, !row.pictures.empty());
      if (row.pictures.empty()) continue;
      // Any browsing-kind row, a one-page script item's too, shows its page loading.
      const bool animate = row.pictures[0].empty() && row.is_current && host_.GetPlayState() != kPlayIdle;
      EnsurePageOption(i, 0, false, row.title, row.pictures[0], animate);
      continue;
    }
    // Pages without a picture are left out of the composite but still get their option below:
    // three pages with two pictures give a two-picture composite and three steps.
    std::vector<std::string> shown_pictures;
    for (const std::string& picture : row.pictures) {
      if (!picture.empty()) shown_pictures.push_back(picture);
    }
    const std::string composite = CompositeFor(row.item, shown_pictures);
    EnsureScriptRow(i, row.title, composite.empty() ? kNoCompositeImage : FileImage(composite));
    for (size_t j = 0; j < row.pictures.size(); ++j) {
      EnsurePageOption(i, static_cast<int>(j), true, "步骤" + std::to_string(j + 1), row.pictures[j], false);
    }
  }
  // With nothing shown the index is -1, for which RowAt gives null and no row is marked.
  HighlightItemRow(shown);
  host_.UpdateSaveAllState();
  host_.UpdateSaveSelectedState();
  list_->NeedUpdate();
  // The layout comes before the scroll range is read, so that the range counts the rows just
  // added.
  if (manager_ != nullptr) manager_->UpdateLayout();
  const int selected = FindSelectedDataItem();
  const int range = list_->GetScrollRange().cy;
  // Puts the selected row at the top as far as the range allows; with no selection the list goes
  // to its start. std::max keeps the upper bound from falling below 0, for which std::clamp is
  // undefined.
  list_->SetScrollPos({0, selected < 0 ? 0 : std::clamp(selected * kDataRowHeight, 0, std::max(range, 0))});
}

void DataListWnd::EnsureBrowsingRow(int i, bool has_pages) {
  CContainerUI* row = RowAt(i);
  if (row != nullptr && row->GetUserData() != kBrowsingRowData) {
    // The new row goes in at the same index below, so the later rows keep matching their items.
    RemoveRow(i);  // an item's kind of row never changes back; keep rows in step
    row = nullptr;
  }
  if (row == nullptr) {
    auto made = std::make_unique<CContainerUI>();
    made->ApplyAttributeList(manager_->GetDefaultAttributeList("ArrowOptionCommonItem"));
    made->SetUserData(kBrowsingRowData);
    row = made.get();
    // The list takes ownership here, and row stays as a borrowed pointer. std::min appends when i
    // lies beyond the end.
    list_->AddAt(made.release(), std::min(i, list_->GetCount()));
  }
  // A row without pages holds the item's place and shows nothing.
  if (!has_pages) {
    row->SetVisible(false);
  } else if (row->GetCount() == 0) {
    // Only a row still without an option is made visible, when its first page arrives. A row that
    // already has one is left alone, as SetOtherRowsVisible may have hidden it while a script row
    // is open.
    row->SetVisible(true);
  }
}

CControlUI* DataListWnd::EnsureScriptRow(int i, const std::string& title, const std::string& image) {
  CContainerUI* row = RowAt(i);
  CControlUI* header = nullptr;
  if (IsScriptRow(row) && row->GetCount() > 0) {
    // The header is child 0 of a script row, and the pages follow from child 1.
    header = row->GetItemAt(0);
  } else {
    if (row != nullptr) RemoveRow(i);
    auto made = std::make_unique<ArrowOptionAnimationUI>();
    auto made_header = std::make_unique<ArrowOptionAnimationHeaderUI>();
    // The raw pointers are taken before release() hands the controls to their parents.
    header = made_header.get();
    row = made.get();
    list_->AddAt(made.release(), std::min(i, list_->GetCount()));
    header->ApplyAttributeList(manager_->GetDefaultAttributeList("ArrowOptionAnimationHeader"));
    row->ApplyAttributeList(manager_->GetDefaultAttributeList("ArrowOptionAnimation"));
    row->AddAt(made_header.release(), 0);
    row->SetUserData(kScriptRowData);
  }
  // Set for old and new rows alike, because title and composite can change as pages come in.
  header->SetText(title);
  header->SetBkImage(image);
  return header;
}

void DataListWnd::EnsurePageOption(int i, int j, bool script_row, const std::string& text, const std::string& image,
                                   bool animate) {
  CContainerUI* row = RowAt(i);
  if (row == nullptr) return;
  // Page 0 of a script row is child 1, since the header is child 0; in a browsing row the page and
  // child numbers are equal.
  const int child = script_row ? j + 1 : j;
  auto* option = dynamic_cast<ArrowOptionUI*>(row->GetItemAt(child));
  if (option == nullptr) {
    auto made = std::make_unique<ArrowOptionUI>();
    made->ApplyAttributeList(
        manager_->GetDefaultAttributeList(script_row ? "ArrowOptionAnimationItem" : "ArrowOptionCommonItem"));
    if (!script_row) made->SetPadding({0, 0, 0, 0});  // the row holds the item's padding
    option = made.get();
    // Appends at the end, so the pages of a row have to be ensured in rising order, as
    // ShowHistoryData does.
    row->Add(made.release());
    // A shut script row keeps its pages hidden under its header.
    if (script_row) option->SetVisible(static_cast<ArrowOptionAnimationUI*>(row)->IsExpanded());
  }
  option->SetText(text);
  if (animate) {
    // A repeated call while the page still loads must not start the animation again.
    if (!option->IsAnimating()) {
      // The container and its scroll position are in place before the start notification goes out.
      option->SetWatchedContainer(list_);
      option->SetLastScrollPos(list_->GetScrollPos().cy);
      manager_->SendNotify(option, "start_animation");
    }
    // The picture is left alone while the animation runs; a later call with animate false ends the
    // animation and sets it.
    return;
  }
  if (option->IsAnimating() && !script_row) manager_->SendNotify(option, "end_animation");
  // Also covers a path whose file is missing: the default picture is shown then.
  option->SetBkImage(FileExists(image) ? FileImage(image) : kDefaultPageImage);
}

void DataListWnd::RemoveRow(int i) {
  if (CControlUI* row = RowAt(i)) list_->Remove(row);
}

// Gives the index of the first row with a selected option, which is also the item's index, or -1
// when there is no list or no selection.
int DataListWnd::FindSelectedDataItem() const {
  if (GetList() == nullptr) return -1;
  for (int i = 0; i < list_->GetCount(); ++i) {
    const CContainerUI* row = RowAt(i);
    for (int j = 0; row != nullptr && j < row->GetCount(); ++j) {
      auto* option = dynamic_cast<DuiLib::COptionUI*>(row->GetItemAt(j));
      if (option != nullptr && option->IsSelected()) return i;
    }
  }
  return -1;
}

bool DataListWnd::SelectDataItem(int page, int item) {
  std::shared_ptr<capture::PageElement2> target;
  {
    std::lock_guard guard(hub_.lock());
    const auto& items = hub_.items();
    // Each index is checked before it is used: items[item] is read only once item is known to be
    // in range.
    if (item < 0 || item >= static_cast<int>(items.size()) || page < 0 ||
        page >= static_cast<int>(items[item]->pages.size())) {
      return false;
    }
    // The page is already in the charts, so nothing is sent again. force_ overrides this after a
    // deletion, when the same numbers may stand for another item.
    if (!force_ && hub_.shown_index() == item && items[item]->current_page == page) return true;
  }
  force_ = false;
  // Called between the two locked blocks, so the list is scrolled without holding the hub's lock.
  ScrollToItem(item);
  PageReplay replay;
  {
    std::lock_guard guard(hub_.lock());
    const auto& items = hub_.items();
    // Checked a second time because the lock was released in between and the hub may have fewer
    // items or pages by now.
    if (item >= static_cast<int>(items.size()) || page >= static_cast<int>(items[item]->pages.size())) return false;
    hub_.set_shown_index(item);
    items[item]->current_page = page;
    capture::PageElement2& shown = *items[item]->pages[page];
    // Must come before the copies below, which read the page's result.
    hub_.FillPageResult(shown);
    replay.details = shown.result.m_pFirstElementData;
    replay.start_render = shown.start_render;
    replay.first_screen = static_cast<int>(shown.result.m_lFirstScreenTime);
    replay.document_complete = static_cast<int>(shown.result.m_lDocumentCompletedTime);
    replay.address = shown.result.m_pBaseDocumentURL;
  }
  // The reset waits for the charts' output thread, which takes the hub's
  // lock: no lock of the hub is held from here on.
  charts_.ResetOutput();
  for (size_t k = 0; k < replay.details.size(); ++k) {
    capture::OwnedHookElement element;
    const bool converted = capture::DetailToHookElement(replay.details[k], element);
    element.numbers().state = 4;
    // The id is the detail's position, so a detail that cannot be converted leaves a gap: if the
    // second of three fails, the ids sent are 0 and 2.
    element.numbers().id = static_cast<int32_t>(k);
    if (converted) charts_.OutputElement(&element.record());
    // Freed whether or not the conversion succeeded, so nothing that a failed one left in the
    // element is lost.
    capture::FreeHookElement(element);
  }
  charts_.OutputStartRender(replay.start_render);
  charts_.OutputFirstScreen(replay.first_screen);
  // A page without an address gets no document complete, but its page end is still sent.
  if (!replay.address.empty()) {
    // Points into replay.address, which lives until the method returns.
    const capture::DocumentCompleteInfo info{replay.document_complete, replay.address.c_str()};
    charts_.OutputDocumentComplete(&info);
  }
  charts_.OutputPageEnd();
  return true;
}

void DataListWnd::ScrollToItem(int item) {
  if (GetList() == nullptr) return;
  // Counts each row before the item as kDataRowHeight high, hidden or not.
  const int top = item * kDataRowHeight;
  const int height = list_->GetPos().bottom - list_->GetPos().top;
  const int position = list_->GetScrollPos().cy;
  if (top < position) {
    list_->SetScrollPos({0, top});
  } else if (top + kDataRowHeight > position + height - kDataRowHeight && top > position) {
    list_->SetScrollPos({0, top + kDataRowHeight - height});
  }
}

bool DataListWnd::DeleteDataItem(int index) {
  std::shared_ptr<capture::DataItem> item;
  {
    std::lock_guard guard(hub_.lock());
    if (index < 0 || index >= static_cast<int>(hub_.items().size())) return false;
    // The shared pointer keeps the item alive past its removal, so its address is still good as
    // the key for ForgetComposite.
    item = hub_.items()[index];
  }
  // If the hub does not remove the item, the row and the composite stay as they are.
  if (!hub_.RemoveDataItem(item)) return false;
  // Makes the SelectDataItem call below send the page even when its numbers equal those shown
  // before.
  force_ = true;
  RemoveRow(index);
  ForgetComposite(item.get());
  int shown = -1;
  {
    std::lock_guard guard(hub_.lock());
    // Read again after the removal, since the indexes may have moved. Below 0 no item is shown and
    // nothing is replayed.
    shown = hub_.shown_index();
  }
  if (shown >= 0) {
    HighlightItemRow(shown);
    SelectDataItem(0, shown);
  }
  return true;
}

bool DataListWnd::SaveDataItem(int index, const std::string& file_name, const fs::path& folder) {
  std::shared_ptr<capture::DataItem> item;
  {
    std::lock_guard guard(hub_.lock());
    if (index < 0 || index >= static_cast<int>(hub_.items().size())) return false;
    // The copied pointer keeps the item alive while the file is written after the lock is
    // released.
    item = hub_.items()[index];
  }
  return capture::WriteDataFile(hub_, file_name, folder, *item);
}

bool DataListWnd::IsLoaded(const fs::path& path, int* index) {
  std::lock_guard guard(hub_.lock());
  const auto& items = hub_.items();
  for (size_t i = 0; i < items.size(); ++i) {
    // Items without a data file path are skipped, and *index is written only when a match is
    // found.
    if (!items[i]->data_file_path.empty() && SameFile(path, items[i]->data_file_path)) {
      *index = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

bool DataListWnd::OpenDataFile() {
  const fs::path data_folder = capture::GetSettingsStore().defdatapath;
  std::error_code failure;
  // Makes the folder first, so that the dialog has a place to open in.
  if (!data_folder.empty() && !fs::exists(data_folder, failure)) capture::SettingsStore::CreateFolderPath(data_folder);
  DuiLib::FileDialogOptions options;
  options.owner = host_.GetMainWindowHandle();
  options.filters = {{"数据(*.lxr)", "*.lxr*"}};
  options.initial_folder = data_folder.string();
  const std::optional<std::string> chosen = DuiLib::ShowOpenFileDialog(options);
  // False has three causes: the dialog was cancelled, the file is already loaded, or reading it
  // failed.
  if (!chosen) return false;
  int loaded = -1;
  if (IsLoaded(*chosen, &loaded)) {
    platform::ShowMessageBox("数据已经加载。", kCaption, platform::kMessageBoxIconInformation,
                             host_.GetMainWindowHandle());
    HighlightItemRow(loaded);
    return false;
  }
  // Comes before the read, so the charts are reset even when the file then cannot be read.
  charts_.ResetOutput();
  if (!capture::ReadDataFile(*chosen, hub_)) return false;
  ShowHistoryData();
  if (GetList() != nullptr && list_->GetCount() > 0) {
    // The newly read item is taken to be the last row. For a browsing row the toggle does nothing;
    // for a script row it goes to the header before the first page is selected.
    const int last = list_->GetCount() - 1;
    ToggleScriptRow(last);
    SelectFirstPage(last);
  }
  return true;
}

void DataListWnd::HighlightItemRow(int item) {
  CContainerUI* row = RowAt(item);
  // Marks the header of a script row or the page of a browsing row. It sends no click itself and
  // so starts no replay directly.
  if (row != nullptr && row->GetCount() > 0) Select(row->GetItemAt(0));
}

void DataListWnd::SelectFirstPage(int item) {
  CContainerUI* row = RowAt(item);
  if (row == nullptr || manager_ == nullptr) return;
  CControlUI* first = row->GetItemAt(IsScriptRow(row) ? 1 : 0);
  if (first == nullptr) return;
  // The click is what leads to the replay, through OnDataListClick and SelectDataItem; Select
  // alone only marks the option.
  manager_->SendNotify(first, DuiLib::DUI_MSGTYPE_CLICK);
  Select(first);
}

void DataListWnd::ToggleScriptRow(int item) {
  CContainerUI* row = RowAt(item);
  if (!IsScriptRow(row) || row->GetCount() == 0 || manager_ == nullptr) return;
  manager_->SendNotify(row->GetItemAt(0), "double_click");
}

void DataListWnd::CollapseSelectedScriptRow() {
  auto* row = dynamic_cast<ArrowOptionAnimationUI*>(RowAt(FindSelectedDataItem()));
  // The notification toggles, so it is sent only to a row that is open and at rest; a shut row
  // would otherwise open. With nothing selected the cast gives null, which IsScriptRow rejects.
  if (IsScriptRow(row) && row->IsExpanded() && !row->IsAnimating()) ToggleScriptRow(FindSelectedDataItem());
}

void DataListWnd::SetOtherRowsVisible(CControlUI* row, bool visible) {
  for (int i = 0; i < list_->GetCount(); ++i) {
    CContainerUI* other = RowAt(i);
    if (other == nullptr || other == row) continue;
    other->SetVisible(visible && other->GetCount() > 0);  // a page-less item's row stays hidden
  }
}

void DataListWnd::OnDataListDoubleClick(DuiLib::TNotifyUI& msg) {
  // Accepts only a row that lies directly in the list. The notification ToggleScriptRow sends
  // comes from the header, whose parent is the row, and is ignored here.
  if (GetList() == nullptr || msg.pSender == nullptr || msg.pSender->GetParent() != list_) return;
  // With wParam 0 the other rows are hidden and the row's first page is selected; any other value
  // shows them again.
  SetOtherRowsVisible(msg.pSender, msg.wParam != 0);
  if (msg.wParam == 0) SelectFirstPage(list_->GetItemIndex(msg.pSender));
}

void DataListWnd::OnDataListClick(DuiLib::TNotifyUI& msg) {
  if (GetList() == nullptr) return;
  // The row and the row's child that hold the sender.
  CControlUI* child = msg.pSender;
  // Climbs until the grandparent is the list. From a label inside an option it takes one step, to
  // the option, whose parent is the row. A sender outside the list, or a row itself, climbs to the
  // root and is dropped below.
  while (child != nullptr && child->GetParent() != nullptr && child->GetParent()->GetParent() != list_) {
    child = child->GetParent();
  }
  if (child == nullptr || child->GetParent() == nullptr) return;
  auto* row = dynamic_cast<CContainerUI*>(child->GetParent());
  if (row == nullptr) return;
  const int i = list_->GetItemIndex(row);
  const int j = row->GetItemIndex(child);
  // A click on the header chooses no page.
  if (IsScriptRow(row) && j == 0) return;
  // Takes the header off again: child 2 of a script row is page 1.
  SelectDataItem(IsScriptRow(row) ? j - 1 : j, i);
  EnlargeChartArea();
  host_.UpdateSaveSelectedState();
}

void DataListWnd::OnDataListItemClick(DuiLib::TNotifyUI&) {}

void DataListWnd::EnlargeChartArea() {
  CControlUI* chart = manager_ == nullptr ? nullptr : manager_->FindControl("ChartPane");
  if (chart == nullptr || chart->GetParent() == nullptr) return;
  const int parent_height = chart->GetParent()->GetPos().bottom - chart->GetParent()->GetPos().top;
  const int height = chart->GetPos().bottom - chart->GetPos().top;
  // The host's call is a toggle, so it is made only while the chart is not yet enlarged: in a
  // parent 600 high, a chart of 596 counts as enlarged.
  if (height != parent_height - 4) host_.ToggleChartArea();
}

void DataListWnd::OnDataListMenu(DuiLib::TNotifyUI& msg) {
  if (manager_ == nullptr) return;
  CControlUI* control = manager_->FindControl(msg.ptMouse);
  if (control == nullptr) return;
  // The page under the mouse is clicked and selected before the menu opens, so that the menu
  // belongs to the page the user pointed at.
  manager_->SendNotify(control, DuiLib::DUI_MSGTYPE_CLICK);
  Select(control);
  manager_->SetFocus(control);
  DuiLib::POINT at = msg.ptMouse;
  // The menu is placed in screen coordinates; without a host the point stays in client
  // coordinates.
  if (manager_->GetHost() != nullptr) at = manager_->GetHost()->ClientToScreen(at);
  ShowPopupMenu("DataPaneMenu.xml", at.x, at.y, &host_);
}

std::string DataListWnd::CompositeFor(const std::shared_ptr<capture::DataItem>& item,
                                      const std::vector<std::string>& pictures) {
  auto found = composites_.find(item.get());
  if (found != composites_.end()) {
    // The map is keyed by address, and a new item can get the address of one that is gone;
    // comparing the locked pointer tells them apart. A changed picture list or a missing file also
    // makes the entry stale.
    const bool current = found->second.item.lock() == item && found->second.pictures == pictures &&
                         FileExists(found->second.file.string());
    if (current) return found->second.file.string();
    ForgetComposite(item.get());
  }
  if (pictures.empty()) return {};
  const fs::path file = MakeCompositeThumbnail(pictures, platform::PrivateTempFolder());
  if (file.empty()) return {};
  // The entry refers to the item weakly, so the cache does not keep a removed item alive.
  composites_[item.get()] = Composite{item, pictures, file};
  return file.string();
}

void DataListWnd::ForgetComposite(const capture::DataItem* item) {
  auto found = composites_.find(item);
  if (found == composites_.end()) return;
  std::error_code failure;
  // The file goes before the entry, because the path is stored in the entry.
  fs::remove(found->second.file, failure);
  composites_.erase(found);
}

void DataListWnd::ForgetGoneComposites() {
  for (auto it = composites_.begin(); it != composites_.end();) {
    // Catches items that went away by another route than DeleteDataItem.
    if (!it->second.item.expired()) {
      ++it;
      continue;
    }
    std::error_code failure;
    fs::remove(it->second.file, failure);
    // erase() returns the next entry; stepping on from the erased one would be invalid.
    it = composites_.erase(it);
  }
}

fs::path DataListWnd::CompositeOf(const capture::DataItem* item) const {
  // Only looks the entry up: an unknown item gives an empty path, and the file itself is not
  // checked.
  auto found = composites_.find(item);
  return found == composites_.end() ? fs::path() : found->second.file;
}

}  // namespace app
