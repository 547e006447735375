#pragma once
// The request filter dialog of the charts: a master switch, section
// switches for element kinds, response codes and five include texts
// (address, request header, response header, element kind, "ns"), with
// the boxes and edits of each section enabled only while its switch is on.
// "ok" rebuilds the process-wide filter record from the dialog and hands
// it to the chart host; "reset" unticks everything without applying.
//
// Window thread only.

#include <array>

#include "app/chart_manager.h"
#include "app/fixed_window.h"
#include "app/owned_tab_filter_record.h"
#include "kit/check_box_ui.h"

namespace app {

// The filter the dialog edits, for the whole process, and whether it is on.
OwnedTabFilterRecord& ProcessFilterRecord();
int& ProcessFilterEnabled();

class CFrameFilter : public FixedWindow {
 public:
  static constexpr int kOptionCount = 11;
  static constexpr int kIncludeCount = 5;

  // `chart_filter` (may be null) receives the record at "ok"; it outlives the dialog.
  explicit CFrameFilter(ITabFilter* chart_filter) : chart_filter_(chart_filter) {}

  void Notify(DuiLib::TNotifyUI& msg) override;

 protected:
  std::string_view GetWindowClassName() const override { return "UIMainFrame"; }
  std::string GetSkinFolder() override { return "UI\\"; }
  std::string GetSkinFile() override { return "Filter.xml"; }
  void InitWindow() override;

 private:
  void LoadFilterDialog();
  // Every enabling rule, as at opening and reset.
  void ApplyEnabling();
  // The section switches are enabled when "enable_filter" is ticked.
  void ApplyMasterRule();
  // What section `section` holds is enabled when its switch is ticked and
  // enabled.
  void ApplySectionRule(size_t section);
  void ApplyFilterDialog();
  void Reset();

  ITabFilter* chart_filter_;
  DuiLib::CCheckBoxUI* enable_ = nullptr;
  // element_type, response_code, then the five include switches.
  std::array<DuiLib::CCheckBoxUI*, 2 + kIncludeCount> sections_{};
  std::array<DuiLib::CCheckBoxUI*, kOptionCount> elements_{};
  std::array<DuiLib::CCheckBoxUI*, kOptionCount> codes_{};
  std::array<DuiLib::CControlUI*, kIncludeCount> include_texts_{};
};

}  // namespace app
