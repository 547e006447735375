#pragma once
// A chart host for the main window's tests: it takes every output and
// does nothing with it. Tests derive from it to note what they watch.

#include "app/main_window_parts.h"

namespace app_testing {

class QuietChartHost : public app::IChartHostPart {
 public:
  int OutputElement(const _HttpHookElementA*) override { return 0; }
  int OutputFirstScreen(int) override { return 0; }
  int OutputStartRender(int) override { return 0; }
  int OutputDocumentComplete(const capture::DocumentCompleteInfo*) override { return 0; }
  int OutputTitle(const char*) override { return 0; }
  void ResetOutput() override {}
  void OutputPageEnd() override {}
  void LoadChartPlugins() override {}
  void AddChartTabs(DuiLib::HWND, app::TabChartUI*) override {}
  void ShutDown() override {}
};

}  // namespace app_testing
