#pragma once
// Shared by the replay executors' tests: Chromium once per test suite, a
// tab browser in the kit's offscreen window with the replay installed, and
// script actions made in code.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "browser/browser.h"
#include "browser/json_fields.h"
#include "browser/testing/browser_fixture.h"
#include "capture/replay/replay_action_executors.h"
#include "capture/tab_browser.h"
#include "capture/tab_test_support.h"
#include "kit/paint_manager_ui.h"
#include "script/action.h"
#include "script/action_locator.h"

namespace replay_testing {

using browser_testing::RunMainLoopUntil;

struct ElementPath {
  std::string key;  // "ID", "Name" or "Hierarchy"
  std::string path;
};

inline std::unique_ptr<script_manager::ActionLocator> MakeLocator(int window, const std::string& frame,
                                                                  const std::vector<ElementPath>& paths) {
  auto locator = std::make_unique<script_manager::ActionLocator>();
  locator->SetLocatorWindow(window);
  locator->SetLocatorFrame(frame);
  for (const ElementPath& path : paths) locator->AddLocatorPair(path.key, path.path);
  return locator;
}

// An action of the type on the element an "ID" path names in the frame of
// tab 0.
inline std::unique_ptr<script_manager::CAction> MakeAction(const std::string& type, const std::string& frame = "",
                                                           const std::string& id = "") {
  auto action = std::make_unique<script_manager::CAction>();
  action->SetActionType(type);
  if (!frame.empty()) {
    std::vector<ElementPath> paths;
    if (!id.empty()) paths.push_back({"ID", "I(" + id + ")"});
    action->SetActionLocator(MakeLocator(0, frame, paths));
  }
  return action;
}

class ReplayPageTest : public browser_testing::SharedBrowserTest {
 protected:
  void SetUp() override {
    SharedBrowserTest::SetUp();
    if (HasFatalFailure()) return;
    capture_testing::UseProgramSkin();
    tabs_ = new capture::TabBrowser(browser());
    ASSERT_TRUE(manager_.AttachDialog(tabs_));
    manager_.SetClientSize(800, 600);
    listener_ = capture_testing::RecordingListener(tabs_);
    tabs_->SetBrowserListener(&listener_);
    capture::InstallReplayExecutors(*tabs_);
  }

  std::string Url(const std::string& path) const { return server_.Url(path); }

  // Opens a tab on the page and waits until its top document completed.
  int OpenPage(const std::string& path) {
    const int tab = tabs_->AddBrowserTab(Url(path), "");
    const std::string complete = "complete " + std::to_string(tab) + " " + Url(path);
    EXPECT_TRUE(RunMainLoopUntil([&] { return listener_.Saw(complete); })) << complete;
    return tab;
  }

  // The value of an expression in the main world of the tab's top page.
  nlohmann::json Evaluate(const std::string& expression, int tab = 0) {
    browser::Tab* page = tabs_->GetTabBrowserControl(tab);
    if (page == nullptr) return nullptr;
    const browser::Reply reply = page->Call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}});
    return reply.ok() ? browser::Field(reply.result["result"], "value") : nlohmann::json();
  }

  // Runs the main loop until the expression gives the value.
  bool WaitForValue(const std::string& expression, const nlohmann::json& value) {
    nlohmann::json last;
    const bool seen = RunMainLoopUntil([&] {
      last = Evaluate(expression);
      return last == value;
    });
    if (!seen) ADD_FAILURE() << expression << " gives " << last.dump() << ", not " << value.dump();
    return seen;
  }

  DuiLib::CPaintManagerUI manager_;
  capture_testing::RecordingListener listener_{nullptr};
  capture::TabBrowser* tabs_ = nullptr;
};

}  // namespace replay_testing
