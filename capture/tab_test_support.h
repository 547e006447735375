#pragma once
// Shared by the tab browser's tests: a window (paint manager) built from the
// program's skin archive with a TabBrowser as its root, and a listener that
// writes down every browser call.

#include <filesystem>
#include <string>
#include <vector>

#include "capture/browser_callback.h"
#include "capture/browser_options.h"
#include "capture/tab_browser.h"
#include "kit/paint_manager_ui.h"

namespace capture_testing {

inline void UseProgramSkin() {
  const std::filesystem::path zip(SKIN_ARCHIVE);
  DuiLib::CPaintManagerUI::SetResourcePath(zip.parent_path().string());
  DuiLib::CPaintManagerUI::SetResourceZip(zip.filename().string());
}

// Writes "new <by request> <address>", "navigate <tab> <address>",
// "complete <tab> <address>", "removed <tab>". Vetoes windows a page opened
// by itself unless pop-ups are allowed, and selects a navigating tab, as the
// main window does.
class RecordingListener : public capture::IBrowserCallback {
 public:
  explicit RecordingListener(capture::TabBrowser* tabs) : tabs_(tabs) {}

  void OnBeforeNewTab(bool opened_by_request, const std::string& address, bool* veto) override {
    calls.push_back("new " + std::to_string(opened_by_request) + " " + address);
    if (veto_every_tab || (!opened_by_request && !allow_popups)) *veto = true;
  }
  void OnBeforeNavigate(int tab, const std::string& address, bool* cancel) override {
    calls.push_back("navigate " + std::to_string(tab) + " " + address);
    if (tab >= 0 && tabs_ != nullptr) tabs_->SelectTab(tab);
    if (tabs_ != nullptr) tabs_->ApplyBrowserOptions(options);
    if (address.find("cancel") != std::string::npos) *cancel = true;
  }
  void OnDocumentComplete(int tab, const std::string& address, int milliseconds) override {
    calls.push_back("complete " + std::to_string(tab) + " " + address);
    completed_ms.push_back(milliseconds);
  }
  void OnBrowserTabRemoved(int tab) override { calls.push_back("removed " + std::to_string(tab)); }

  bool Saw(const std::string& call) const {
    for (const std::string& seen : calls) {
      if (seen == call) return true;
    }
    return false;
  }

  std::vector<std::string> calls;
  std::vector<int> completed_ms;
  bool allow_popups = false;
  bool veto_every_tab = false;
  // Copied into the navigating tab, as the main window copies its own.
  const capture::BrowserOptions* options = nullptr;

 private:
  capture::TabBrowser* tabs_;
};

}  // namespace capture_testing
