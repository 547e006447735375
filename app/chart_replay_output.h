#pragma once
// What the data pane needs of the chart host to show a stored page in the
// charts: the page output of the hub's interface (reset, elements,
// milestones) and the end of the page. The chart host implements it; tests
// record it.
//
// Window thread: the data pane calls it while no lock of the hub is held
// (a reset waits for the output thread, which takes the hub's lock).

#include "capture/output_interfaces.h"

namespace app {

class IChartReplayOutput : public capture::IOutputBrowserInfo {
 public:
  // Queues a page-end event (kind 5) for every chart and wakes the output thread.
  virtual void OutputPageEnd() = 0;
};

}  // namespace app
