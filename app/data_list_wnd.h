#pragma once
// DataListWnd: the data pane, the list of the hub's data items on the left
// of the main window. One row per data item, at the item's index:
//
// - "BRORWSER_DATA": a plain container holding one page option (a
//   browsing item, or a script item with one page). A browsing item
//   without pages keeps an empty, hidden row of this kind, so that rows and
//   items stay in step.
// - "SCRIPT_DATA": an ArrowOptionAnimationUI whose child 0 is the header
//   (the item's title over the composite thumbnail of its pages) and whose
//   children 1..n are the pages ("步骤1", "步骤2", ...).
//
// Clicking a page makes it the hub's shown page and replays it into the
// charts: reset, one element per stored detail record, start render, first
// screen, document complete (when the page has an address), page end.
//
// The composite thumbnail of a script item is made once for the pictures
// it shows (again only when they change) and its file is deleted when the
// item goes (or the pane does).
//
// Ownership: the main window owns the pane; the hub, the chart output, the
// host and the paint manager are borrowed and outlive it. The list and its
// rows belong to the window's control tree. Window thread only.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/chart_replay_output.h"
#include "app/data_pane_host.h"
#include "app/main_window_parts.h"
#include "capture/data_control_center.h"
#include "kit/notify_pump.h"

namespace DuiLib {
class CContainerUI;
class CControlUI;
class CPaintManagerUI;
}  // namespace DuiLib

namespace app {

class ArrowOptionUI;

inline constexpr const char kBrowsingRowData[] = "BRORWSER_DATA";
inline constexpr const char kScriptRowData[] = "SCRIPT_DATA";
inline constexpr int kDataRowHeight = 140;

class DataListWnd : public DuiLib::CNotifyPump, public IDataPanePart {
 public:
  DataListWnd(capture::DataControlCenter& hub, IChartReplayOutput& charts, IDataPaneHost& host);
  ~DataListWnd() override;
  DataListWnd(const DataListWnd&) = delete;
  DataListWnd& operator=(const DataListWnd&) = delete;

  // Binds the pane to the main window's paint manager; its "DataList"
  // container is looked up there as soon as the layout has one. False
  // while it has none.
  bool Init(DuiLib::CPaintManagerUI* manager);
  DuiLib::CContainerUI* GetList() const;

  // Rebuilds the rows from the hub's items (the hub calls it after changes).
  void ShowHistoryData() override;
  // Asks for a result data file and loads it; false when cancelled, already
  // loaded ("数据已经加载。") or unreadable.
  bool OpenDataFile();
  bool OpenDataFiles() override { return OpenDataFile(); }
  // Removes the hub's item at index and its row; false when the hub refuses.
  bool DeleteDataItem(int index) override;
  // The row holding a selected header or page, or -1.
  int FindSelectedDataItem() const override;
  // Makes the page of the item the shown page and replays it into the
  // charts; an unchanged selection is replayed only right after a deletion.
  // False for an index outside the items or pages.
  bool SelectDataItem(int page, int item);
  // Writes the hub's item at index to folder/file_name with its pictures.
  bool SaveDataItem(int index, const std::string& file_name, const std::filesystem::path& folder) override;
  // Shuts an open script row that is selected and at rest.
  void CollapseSelectedScriptRow() override;

  void HighlightItemRow(int item);
  void SelectFirstPage(int item);
  void ToggleScriptRow(int item);
  void ScrollToItem(int item);

  // The composite thumbnail of the item, or empty; for tests.
  std::filesystem::path CompositeOf(const capture::DataItem* item) const;

  virtual void OnDataListDoubleClick(DuiLib::TNotifyUI& msg);
  virtual void OnDataListClick(DuiLib::TNotifyUI& msg);
  virtual void OnDataListItemClick(DuiLib::TNotifyUI& msg);
  void OnDataListMenu(DuiLib::TNotifyUI& msg);

  DUI_DECLARE_MESSAGE_MAP()

 private:
  struct Composite {
    std::weak_ptr<capture::DataItem> item;
    std::vector<std::string> pictures;
    std::filesystem::path file;
  };
  // What one item's row shows, read under the hub's lock.
  struct RowModel;

  std::vector<RowModel> ReadRowModels(int* shown_index);
  void EnsureBrowsingRow(int i, bool has_pages);
  DuiLib::CControlUI* EnsureScriptRow(int i, const std::string& title, const std::string& image);
  void EnsurePageOption(int i, int j, bool script_row, const std::string& text, const std::string& image,
                        bool animate);
  DuiLib::CContainerUI* RowAt(int i) const;
  void RemoveRow(int i);
  void SetOtherRowsVisible(DuiLib::CControlUI* row, bool visible);
  std::string CompositeFor(const std::shared_ptr<capture::DataItem>& item, const std::vector<std::string>& pictures);
  void ForgetComposite(const capture::DataItem* item);
  void ForgetGoneComposites();
  void ReplayPage(const std::shared_ptr<capture::PageElement2>& page);
  bool IsLoaded(const std::filesystem::path& path, int* index);
  void EnlargeChartArea();

  capture::DataControlCenter& hub_;
  IChartReplayOutput& charts_;
  IDataPaneHost& host_;
  DuiLib::CPaintManagerUI* manager_ = nullptr;
  mutable DuiLib::CContainerUI* list_ = nullptr;  // found on first use
  bool force_ = false;
  std::map<const capture::DataItem*, Composite> composites_;
};

}  // namespace app
