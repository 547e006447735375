#pragma once
// ChartHostPart: the chart host as the main window hosts it. Owns the
// ChartManager and forwards the window's calls to it; ShutDown is the
// closing order (reset, stop with page end, release and unload). Window
// thread, except the page output, which any thread may post.

#include <filesystem>
#include <memory>

#include "app/chart_manager.h"
#include "app/main_window_parts.h"

namespace app {

class ChartHostPart : public IChartHostPart {
 public:
  // hub: the main window's data hub; must outlive the part. The plug-ins
  // come from plugin_folder, or from "plugins/" beside the program when it
  // is empty.
  explicit ChartHostPart(capture::DataControlCenter* hub, std::filesystem::path plugin_folder = {});
  ~ChartHostPart() override;

  ChartManager& manager() { return *manager_; }

  void LoadChartPlugins() override;
  void AddChartTabs(DuiLib::HWND window, TabChartUI* strip) override;
  void OutputPageEnd() override;
  void ShutDown() override;
  ITabFilter* GetTabFilter() override { return manager_.get(); }

  int OutputElement(const _HttpHookElementA* element) override;
  int OutputFirstScreen(int milliseconds) override;
  int OutputStartRender(int milliseconds) override;
  int OutputDocumentComplete(const capture::DocumentCompleteInfo* info) override;
  int OutputTitle(const char* title) override;
  void ResetOutput() override;

 private:
  std::unique_ptr<ChartManager> manager_;
  std::filesystem::path plugin_folder_;
};

}  // namespace app
