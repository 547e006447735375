/*
 * Turns termination signals into calls of a function on the GLib main loop, with one source per
 * signal until the destructor removes them.
 */
#include "app/termination_signals.h"

#include <glib-unix.h>
#include <signal.h>

namespace app {

struct TerminationSignals::Watch {
  TerminationSignals* owner;
  int signal;
  guint source;
};

namespace {

gboolean OnSignal(gpointer data) {
  auto* watch = static_cast<TerminationSignals::Watch*>(data);
  watch->owner->Deliver(watch->signal);
  // Keeps the source in place, so a second signal is delivered too.
  return G_SOURCE_CONTINUE;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int signal)> on_signal)
    : on_signal_(std::move(on_signal)) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    // The source keeps this raw pointer, so each Watch sits on the heap: its address must not move
    // when the vector grows.
    auto watch = std::make_unique<Watch>(Watch{this, signal, 0});
    watch->source = g_unix_signal_add(signal, OnSignal, watch.get());
    watches_.push_back(std::move(watch));
  }
}

TerminationSignals::~TerminationSignals() {
  for (const auto& watch : watches_) {
    if (watch->source != 0) g_source_remove(watch->source);
  }
}

void TerminationSignals::Deliver(int signal) {
  if (on_signal_) on_signal_(signal);
}

}  // namespace app
