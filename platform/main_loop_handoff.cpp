/*
 * A single process-wide mutex: posters keep it locked, while the main loop locks and releases it
 * at once.
 */
#include "platform/main_loop_handoff.h"

namespace platform {
namespace {

std::mutex& Handoff() {
  static std::mutex handoff;
  return handoff;
}

}  // namespace

std::unique_lock<std::mutex> HoldMainLoopHandoff() { return std::unique_lock<std::mutex>(Handoff()); }

void PassMainLoopHandoff() { std::lock_guard<std::mutex> pass(Handoff()); }

}  // namespace platform
