#pragma once
// ScriptDocument: one loaded script: its version, browser, run count and
// timeout as the file gives them, its browser options (which stay with the
// document and never reach the browser), its steps and an optional cruise
// list.
//
// Owned by the script manager; owns its options, steps and cruise list.
// Raises every change of itself and of what it owns on its observer (the
// manager once the script is loaded; null while a file is read, so a read
// announces nothing). Window thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "capture/browser_options.h"
#include "script/cruise_list.h"
#include "script/script_step.h"
#include "script/script_view.h"

namespace script_manager {

class ScriptDocument final : private capture::BrowserOptionsOwner {
 public:
  ScriptDocument();
  ~ScriptDocument();
  ScriptDocument(const ScriptDocument&) = delete;
  ScriptDocument& operator=(const ScriptDocument&) = delete;

  void SetDocumentObserver(IScriptView* observer) { observer_ = observer; }

  int GetVersionMajor() const { return version_major_; }
  int GetVersionMinor() const { return version_minor_; }
  const std::string& GetScriptBrowser() const { return browser_; }
  int GetScriptBrowserTimes() const { return browser_times_; }
  int GetScriptTimeout() const { return timeout_; }
  void SetScriptVersion(int major, int minor);
  void SetScriptBrowser(std::string_view browser);
  void SetScriptBrowserTimes(int times);
  void SetScriptTimeout(int milliseconds);
  capture::BrowserOptions* GetScriptOptions() const { return options_.get(); }
  void NotifyScriptChanged();

  int GetStepCount() const { return static_cast<int>(steps_.size()); }
  // Null outside the list.
  ScriptStep* GetStepAt(int index) const;
  int IndexOfStep(const ScriptStep* step) const;
  // Inserts before index (index == count appends), then announces the new
  // step and every step after it; false for any other index.
  bool InsertStep(int index, std::unique_ptr<ScriptStep> step);
  // Destroys the steps last first, announcing each removal with the number
  // of steps left.
  void RemoveAllSteps();

  CruiseList* GetCruiseList() const { return cruise_list_.get(); }
  // Replaces the cruise list (null allowed); the one replaced is destroyed.
  void SetCruiseList(std::unique_ptr<CruiseList> list);

  // Raised on the observer on behalf of the steps and the cruise list.
  void OnStepChanged(int step);
  void OnActionInserted(int step, int action);
  void OnActionChanged(int step, int action);
  void OnCruiseActionInserted(int action);
  void OnCruiseActionChanged(int action);

 private:
  void OnBrowserOptionsChanged() override { NotifyScriptChanged(); }

  int version_major_ = 3;
  int version_minor_ = 0;
  std::string browser_;
  int browser_times_ = 1;
  int timeout_ = 400000;
  std::unique_ptr<capture::BrowserOptions> options_;
  std::vector<std::unique_ptr<ScriptStep>> steps_;
  std::unique_ptr<CruiseList> cruise_list_;
  IScriptView* observer_ = nullptr;
};

}  // namespace script_manager
