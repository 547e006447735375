#pragma once
// The pane states: which of two panels a tab layout of the main window
// shows. The left panel ("DataPane" in "DataModule") shows the data list
// (item 0) or the script tree (item 1); the view area ("ViewTab") shows the
// history pane (item 0) or the browser (item 1).
//
// The main window keeps the current state of each side and hands it the
// events of the table below. A state that accepts an event switches its
// layout and hands the main window the other state, with the same
// controls, in its place; other events change nothing.
//
//   DataPaneShow     left  0 script opened, 2          -> ScriptPaneShow
//   ScriptPaneShow   left  1 data opened, 3 replay end,
//                          4 page completed            -> DataPaneShow
//   HistoryPaneShow  view  0 new browser window        -> BrowserPaneShow
//   BrowserPaneShow  view  1 last tab gone, replay end -> HistoryPaneShow
//
// Ownership: states are held by shared pointers; the controls are borrowed
// from the window's tree. A state may be destroyed by its own
// HandlePaneEvent (the owner drops it), as its last step. Window thread only.

#include <memory>

#include "app/main_window_parts.h"

namespace DuiLib {
class CControlUI;
class CPaintManagerUI;
class CTabLayoutUI;
}  // namespace DuiLib

namespace app {

class PaneState;

// The main window, which keeps the current state of each side.
class IPaneStateOwner {
 public:
  virtual ~IPaneStateOwner() = default;
  virtual void SetDataPaneState(std::shared_ptr<PaneState> state) = 0;
  virtual void SetViewPaneState(std::shared_ptr<PaneState> state) = 0;
};

class PaneState {
 public:
  virtual ~PaneState() = default;
  virtual void HandlePaneEvent(int event) = 0;
  // Finds the state's controls in the main window's layout.
  virtual void InitPaneState(DuiLib::CPaintManagerUI* manager) = 0;
  DuiLib::CTabLayoutUI* GetTabLayout() const { return tabs_; }

 protected:
  explicit PaneState(IPaneStateOwner* owner) : owner_(owner) {}
  // Shows item `shown_item` of the tab layout and hands the owner the next
  // state, with this state's controls, in this one's place.
  template <class Next>
  void SwitchTo(int shown_item);
  // Gives the owner its new state of this side.
  virtual void Replace(std::shared_ptr<PaneState> next) = 0;

  IPaneStateOwner* owner_;
  DuiLib::CControlUI* module_ = nullptr;  // the left panel's frame; none for the view area
  DuiLib::CTabLayoutUI* tabs_ = nullptr;
};

// The left panel, in both states.
class LeftPaneState : public PaneState {
 public:
  void InitPaneState(DuiLib::CPaintManagerUI* manager) override;

 protected:
  using PaneState::PaneState;
  void Replace(std::shared_ptr<PaneState> next) override { owner_->SetDataPaneState(std::move(next)); }
};

class DataPaneShow : public LeftPaneState {
 public:
  explicit DataPaneShow(IPaneStateOwner* owner) : LeftPaneState(owner) {}
  void HandlePaneEvent(int event) override;
};

class ScriptPaneShow : public LeftPaneState {
 public:
  explicit ScriptPaneShow(IPaneStateOwner* owner) : LeftPaneState(owner) {}
  void HandlePaneEvent(int event) override;
};

// The view area, in both states.
class ViewPaneState : public PaneState {
 public:
  void InitPaneState(DuiLib::CPaintManagerUI* manager) override;

 protected:
  using PaneState::PaneState;
  void Replace(std::shared_ptr<PaneState> next) override { owner_->SetViewPaneState(std::move(next)); }
};

class HistoryPaneShow : public ViewPaneState {
 public:
  explicit HistoryPaneShow(IPaneStateOwner* owner) : ViewPaneState(owner) {}
  void HandlePaneEvent(int event) override;
};

class BrowserPaneShow : public ViewPaneState {
 public:
  explicit BrowserPaneShow(IPaneStateOwner* owner) : ViewPaneState(owner) {}
  void HandlePaneEvent(int event) override;
};

// One side's current state as a part of the main window: it starts in the
// side's first state (DataPaneShow, HistoryPaneShow), gives it its controls
// on the first event (the layout exists by then) and keeps whichever state
// replaces it.
class PaneStateSlot : public IPaneStatePart, public IPaneStateOwner {
 public:
  PaneStateSlot(DuiLib::CPaintManagerUI* manager, std::shared_ptr<PaneState> first);
  void HandlePaneEvent(int event) override;
  void SetDataPaneState(std::shared_ptr<PaneState> state) override { current_ = std::move(state); }
  void SetViewPaneState(std::shared_ptr<PaneState> state) override { current_ = std::move(state); }
  std::shared_ptr<PaneState> GetState() const { return current_; }

 private:
  DuiLib::CPaintManagerUI* manager_;
  std::shared_ptr<PaneState> current_;
  bool bound_ = false;
};

// The parts the main window's factory makes for the left panel and the view area.
std::unique_ptr<PaneStateSlot> MakeDataPaneStatePart(DuiLib::CPaintManagerUI* manager);
std::unique_ptr<PaneStateSlot> MakeViewPaneStatePart(DuiLib::CPaintManagerUI* manager);

}  // namespace app
