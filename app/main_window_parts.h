#pragma once
// The parts the main window hosts that are built on their own: the chart
// host, the data pane, the history pane, the script pane, their pane
// states, and the command dispatcher. The main window makes each through
// the factory that WinMain hands it and calls only these interfaces; a
// part the factory does not make stays null and every call to it is
// skipped, so the window runs without it.
//
// The main window owns every part it is given; parts live on the window
// thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/chart_replay_output.h"
#include "capture/output_interfaces.h"
#include "kit/window_wnd.h"

namespace capture {
class DataControlCenter;
}  // namespace capture

namespace DuiLib {
class CNotifyPump;
class CControlUI;
class CPaintManagerUI;
}  // namespace DuiLib

namespace app {

class CFerrolux;
class ITabFilter;
class TabChartUI;

// The chart plug-in host: it is the hub's chart output, and the data pane
// replays stored pages into it (OutputPageEnd: the end of the shown page,
// event kind 5).
class IChartHostPart : public IChartReplayOutput {
 public:
  // Loads the plug-ins (each gets TabInit).
  virtual void LoadChartPlugins() = 0;
  // Builds one chart tab per loaded plug-in in the strip, owned by window.
  virtual void AddChartTabs(DuiLib::HWND window, TabChartUI* strip) = 0;
  // The closing order: reset, stop the output thread (the wait dispatches
  // messages), release and unload every plug-in.
  virtual void ShutDown() = 0;
  // Where the request filter dialog hands its record; null when none.
  virtual ITabFilter* GetTabFilter() { return nullptr; }
};

// A pane state object: what the pane shows in answer to an event (0 show
// the browser, 1 back to the history or data list, 3 replay ended, 4 page
// finished).
class IPaneStatePart {
 public:
  virtual ~IPaneStatePart() = default;
  virtual void HandlePaneEvent(int event) = 0;
};

// The data pane: the hub's data-list output.
class IDataPanePart : public capture::IUpdataHistoryDataShow {
 public:
  virtual void CollapseSelectedScriptRow() = 0;
  // The open-data dialog; true when data was opened.
  virtual bool OpenDataFiles() = 0;
  // The index of the item whose row is selected, or -1.
  virtual int FindSelectedDataItem() const = 0;
  // Writes the hub's item at index to folder/file_name; false on failure.
  virtual bool SaveDataItem(int index, const std::string& file_name, const std::filesystem::path& folder) = 0;
  // Removes the hub's item at index and its row; false when refused.
  virtual bool DeleteDataItem(int index) = 0;
};

// One entry of the browsing history as the URL list shows it.
struct HistoryListEntry {
  bool is_script = false;
  std::string address;  // the page address, or the script's path
  std::string icon_file;  // the site icon's file, empty when none
};

// The history pane with its browsing history.
class IHistoryPart {
 public:
  virtual ~IHistoryPart() = default;
  // Makes the eight history buttons of the pane.
  virtual void BuildButtons() = 0;
  // Where page thumbnails are kept.
  virtual std::string ImageFolder() const = 0;
  // A fresh name for a visit's thumbnail in that folder; empty when no
  // name can be made.
  virtual std::string NewThumbnailPath() const = 0;
  virtual void RecordVisit(const std::string& address, const std::string& title,
                           const std::string& thumbnail_path) = 0;
  virtual void RemoveEntry(const std::string& address) = 0;
  // An opened script's entry, its buttons redrawn.
  virtual void RecordScript(const std::string& path, const std::string& title, const std::string& image) = 0;
  virtual void RefreshButtons() = 0;
  virtual std::vector<HistoryListEntry> Entries() const = 0;
  // The pane that handles its controls' notifications ("ViewWnd"), if any.
  virtual DuiLib::CNotifyPump* NotifyPump() { return nullptr; }
};

// The script pane: shows the steps of the opened script.
class IScriptPanePart {
 public:
  virtual ~IScriptPanePart() = default;
  // True when the script was loaded.
  virtual bool OpenScriptFile(const std::string& path) = 0;
  // Finds its controls once the window's layout exists.
  virtual void BindControls() {}
  // The pane that handles its controls' notifications ("ScriptWnd"), if any.
  virtual DuiLib::CNotifyPump* NotifyPump() { return nullptr; }
};

// The commands of the menus, toolbar and shortcuts.
class ICommandPart {
 public:
  virtual ~ICommandPart() = default;
  virtual void ExecuteCommand(int command_id) = 0;
  // Keys pressed in the window (WM_KEYDOWN, WM_SYSKEYDOWN) with the
  // modifier keys held at the time (MK_CONTROL, MK_ALT, MK_SHIFT); true
  // when handled.
  virtual bool HandleKey(unsigned message, unsigned key, unsigned modifiers) = 0;
  // Refreshes the enabled state of the commands and their buttons.
  virtual void RefreshCommandStates() = 0;
};

class IDataPaneHost;

// What the data pane is made with: the window's paint manager, its hub and
// chart host (null when there is none) and the window itself.
struct DataPaneContext {
  DuiLib::CPaintManagerUI* manager = nullptr;
  capture::DataControlCenter* hub = nullptr;
  IChartHostPart* chart_host = nullptr;
  IDataPaneHost* host = nullptr;
};

// What the main window is given to make its parts, each with the window's
// paint manager (the chart host with the window's data hub). A factory
// left empty makes nothing.
struct MainWindowParts {
  std::function<std::unique_ptr<IChartHostPart>(capture::DataControlCenter*)> chart_host;
  std::function<std::unique_ptr<IDataPanePart>(const DataPaneContext&)> data_pane;
  std::function<std::unique_ptr<IHistoryPart>(DuiLib::CPaintManagerUI*)> history;
  std::function<std::unique_ptr<IScriptPanePart>(DuiLib::CPaintManagerUI*, CFerrolux*)> script_pane;
  std::function<std::unique_ptr<IPaneStatePart>(DuiLib::CPaintManagerUI*)> data_pane_state;
  std::function<std::unique_ptr<IPaneStatePart>(DuiLib::CPaintManagerUI*)> view_pane_state;
  // Made last, once the window's other parts exist.
  std::function<std::unique_ptr<ICommandPart>(CFerrolux*)> commands;
};

}  // namespace app
