#pragma once
// TerminationSignals: the requests to end that a desktop program gets from
// outside (SIGTERM from the session or a kill, SIGINT from Ctrl+C in the
// terminal it was started from, SIGHUP when that terminal goes), taken on
// the GLib main loop instead of ending the process at once, so that the
// program can close its window and what it started in order.
//
// While an object lives, each of these signals runs on_signal with the
// signal's number on the main loop (in any loop running on the default
// context, a modal one included); when it goes, they end the process again
// as they do by default. Main loop's thread only.

#include <functional>
#include <memory>
#include <vector>

namespace app {

class TerminationSignals {
 public:
  explicit TerminationSignals(std::function<void(int signal)> on_signal);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // One signal's source on the main loop.
  struct Watch;
  void Deliver(int signal);

 private:
  std::function<void(int)> on_signal_;
  std::vector<std::unique_ptr<Watch>> watches_;
};

}  // namespace app
