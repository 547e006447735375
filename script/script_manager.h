#pragma once
// CScriptManager: owns the loaded script and carries the replay cursor.
//
// The main window holds one for its whole life and attaches the script pane
// as its view; the manager observes its document and passes every
// announcement on to the view. The player asks NextReplayAction for the
// next action to play and reports the outcome through
// MarkReplayActionExecuting and SetReplayActionResult.
//
// A successful load raises OnScriptLoaded while the old document still
// exists and destroys that document after it returns. A failed parse
// destroys the old document and leaves no script, without telling the view:
// a view must reach the document only through GetScriptDocument and keep
// no pointer into it between announcements. The caller must not load while
// a replay holds actions of the document.
// Window thread only.

#include <filesystem>
#include <memory>

#include "script/script_document.h"
#include "script/script_view.h"

namespace script_manager {

// NextReplayAction results: kReplayEnd, or kReplayAction plus the flags.
inline constexpr int kReplayAction = 1;
inline constexpr int kReplayFirstInStep = 2;
inline constexpr int kReplayLastInStep = 4;
inline constexpr int kReplayEnd = 9;

class CScriptManager : public IScriptView {
 public:
  CScriptManager();
  ~CScriptManager() override;
  CScriptManager(const CScriptManager&) = delete;
  CScriptManager& operator=(const CScriptManager&) = delete;

  // Borrowed; null detaches. No announcement.
  void AttachScriptView(IScriptView* view) { view_ = view; }

  // An unreadable file returns false and keeps the current script. A file
  // that does not parse returns false and leaves no script loaded.
  bool LoadScriptFile(const std::filesystem::path& path);
  bool IsScriptLoaded() const { return loaded_; }
  ScriptDocument* GetScriptDocument() const { return document_.get(); }

  // Cursor to (0, 0); false without a document. Statuses stay.
  bool ResetReplayCursor();
  // The next playable action from the cursor on: kReplayAction plus
  // kReplayFirstInStep / kReplayLastInStep with *step and *action set, or
  // kReplayEnd when nothing is left (also without a document); 0 when an
  // out argument is null.
  int NextReplayAction(ScriptStep** step, CAction** action);
  // Status changes of the action under the cursor; nothing when the cursor
  // names no action.
  void MarkReplayActionExecuting();
  void SetReplayActionResult(bool ok);

  void OnScriptLoaded() override {}
  void OnScriptChanged() override;
  void OnScriptUnloaded() override {}
  void OnStepInserted(int step) override;
  void OnStepChanged(int step) override;
  void OnStepRemoved(int step) override;
  void OnActionInserted(int step, int action) override;
  void OnActionChanged(int step, int action) override;
  void OnActionRemoved(int step, int action) override;
  void OnCruiseListSet() override;
  void OnCruiseListDropped() override;
  void OnCruiseActionInserted(int action) override;
  void OnCruiseActionChanged(int action) override;
  void OnCruiseActionRemoved(int action) override;

 private:
  CAction* ActionUnderCursor() const;

  bool loaded_ = false;
  std::unique_ptr<ScriptDocument> document_;
  IScriptView* view_ = nullptr;
  int cursor_step_ = 0;
  int cursor_action_ = 0;
};

}  // namespace script_manager
