#pragma once
// A main window for the controls' tests: it records what the controls ask
// of it and registers itself as the process-wide main window while it lives.

#include <string>
#include <vector>

#include "app/main_window_link.h"

namespace app_testing {

class FakeMainWindow : public app::IMainWindowLink {
 public:
  FakeMainWindow() { app::SetMainWindowLink(this); }
  ~FakeMainWindow() override { app::SetMainWindowLink(nullptr); }

  platform::WindowHandle GetMainWindowHandle() const override { return handle; }
  void NavigateToUrl(const std::string& address) override { calls.push_back("navigate " + address); }
  void OpenScriptFromAddress(const std::string& path) override { calls.push_back("script " + path); }
  void RemoveHistoryEntry(const std::string& address) override { calls.push_back("remove " + address); }
  void RefreshHistoryButtons() override { calls.push_back("refresh"); }
  void HandleViewPaneEvent(int event) override { calls.push_back("pane " + std::to_string(event)); }
  void ToggleChartArea() override { calls.push_back("toggle chart"); }

  platform::WindowHandle handle = 0;
  std::vector<std::string> calls;
};

}  // namespace app_testing
