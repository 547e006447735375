#include "app/chart_host_part.h"

#include "app/tab_control_ui.h"

namespace app {

ChartHostPart::ChartHostPart(capture::DataControlCenter* hub, std::filesystem::path plugin_folder)
    : manager_(std::make_unique<ChartManager>(hub)), plugin_folder_(std::move(plugin_folder)) {}

ChartHostPart::~ChartHostPart() = default;

void ChartHostPart::LoadChartPlugins() {
  if (plugin_folder_.empty())
    manager_->LoadChartPlugins();
  else
    manager_->LoadChartPlugins(plugin_folder_);
}

void ChartHostPart::AddChartTabs(DuiLib::HWND window, TabChartUI* strip) {
  DuiLib::CWindowWnd* owner = DuiLib::CWindowWnd::FromHandle(window);
  manager_->AddChartTabs(strip, owner != nullptr ? owner->GetGtkWindow() : nullptr);
}

void ChartHostPart::OutputPageEnd() { manager_->PostChartEvent(ChartEvent::PageEnd()); }

void ChartHostPart::ShutDown() {
  manager_->ResetOutput();
  manager_->StopOutputThread();
  manager_->UnloadChartPlugins();
}

int ChartHostPart::OutputElement(const _HttpHookElementA* element) { return manager_->OutputElement(element); }
int ChartHostPart::OutputFirstScreen(int milliseconds) { return manager_->OutputFirstScreen(milliseconds); }
int ChartHostPart::OutputStartRender(int milliseconds) { return manager_->OutputStartRender(milliseconds); }
int ChartHostPart::OutputDocumentComplete(const capture::DocumentCompleteInfo* info) {
  return manager_->OutputDocumentComplete(info);
}
int ChartHostPart::OutputTitle(const char* title) { return manager_->OutputTitle(title); }
void ChartHostPart::ResetOutput() { manager_->ResetOutput(); }

}  // namespace app
