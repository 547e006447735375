#pragma once
// The threshold table dialog: the nine page-performance metrics in the
// list "domainlist", each with five grade bounds and a weight that are
// edited in place in "common_text" (a double click on a cell opens it,
// leaving it commits the edit). A bound that breaks the row's order and a
// text that is not a non-negative number are refused with a box. "apply"
// and "ok" store the table when the weights add up to 100; "cancle" and
// the close box store it silently when they do; "default" stores the
// defaults at once. Escape stores nothing.
//
// Window thread only.

#include "app/fixed_window.h"
#include "app/threshold_table.h"
#include "kit/list_ui.h"

namespace app {

class CFramePageFill : public FixedWindow, public DuiLib::IListCallbackUI {
 public:
  void Notify(DuiLib::TNotifyUI& msg) override;
  std::string GetItemText(DuiLib::CControlUI* list, int row, int column) override;

  const ThresholdTable& GetTable() const { return table_; }
  // Opens the editor over a cell at the list's client x position, as a
  // double click there does; false for the name and unit columns.
  bool OpenEditor(int row, int x);

 protected:
  std::string_view GetWindowClassName() const override { return "ScanMainForm"; }
  std::string GetSkinFolder() override { return "UI\\"; }
  std::string GetSkinFile() override { return "PageFill.xml"; }
  void InitWindow() override;
  DuiLib::LRESULT HandleMessage(DuiLib::UINT msg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam) override;

 private:
  int ColumnAt(int x) const;
  int RowAt(DuiLib::POINT pt) const;
  void CommitEdit();
  // Stores the table when its weights add up to 100; says so otherwise.
  bool CheckAndSave();
  void Refresh();

  DuiLib::CControlUI* editor_ = nullptr;
  DuiLib::CListUI* list_ = nullptr;
  ThresholdTable table_;
  int edited_row_ = -1;
  int edited_column_ = -1;
};

}  // namespace app
