#pragma once
// IScriptView: what a view of the loaded script (the script pane) is told
// about changes of the model. Step and action arguments are indexes.
//
// Announcements run synchronously inside the changing call, on the window
// thread. Nothing is announced while a script file is being read; after a
// load the view hears OnScriptLoaded and, during replays, OnActionChanged.
// OnScriptUnloaded is never raised: a load that fails destroys the loaded
// document without a word, so a view reaches the document only through
// the manager and keeps no pointer into it.

namespace script_manager {

class IScriptView {
 public:
  virtual ~IScriptView() = default;

  virtual void OnScriptLoaded() = 0;
  virtual void OnScriptChanged() = 0;
  virtual void OnScriptUnloaded() = 0;
  virtual void OnStepInserted(int step) = 0;
  virtual void OnStepChanged(int step) = 0;
  virtual void OnStepRemoved(int step) = 0;
  virtual void OnActionInserted(int step, int action) = 0;
  virtual void OnActionChanged(int step, int action) = 0;
  virtual void OnActionRemoved(int step, int action) = 0;
  virtual void OnCruiseListSet() = 0;
  virtual void OnCruiseListDropped() = 0;
  virtual void OnCruiseActionInserted(int action) = 0;
  virtual void OnCruiseActionChanged(int action) = 0;
  virtual void OnCruiseActionRemoved(int action) = 0;
};

}  // namespace script_manager
