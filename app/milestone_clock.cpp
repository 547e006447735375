/*
 * Turns page heights and document completion into two one-time marks, start render and first
 * screen. The returned Marks carry what that call has just set.
 */
#include "app/milestone_clock.h"

#include <algorithm>

namespace app {

MilestoneClock::Marks MilestoneClock::MarkFirstScreen(int at) {
  Marks marks;
  if (start_render_ == 0) start_render_ = marks.start_render = at;
  first_screen_ = marks.first_screen = at;
  return marks;
}

MilestoneClock::Marks MilestoneClock::OnHeight(int height, int elapsed_ms, int first_screen_height) {
  // Zero means not reached, so a time of 0 ms is stored as 1.
  const int at = std::max(elapsed_ms, 1);
  Marks marks;
  if (height > 0 && start_render_ == 0) {
    if (height >= first_screen_height) return MarkFirstScreen(at);
    start_render_ = marks.start_render = at;
  }
  if (height > first_screen_height && first_screen_ == 0) {
    // With a first screen of 600, height 200 at 50 ms and 700 at 90 ms give 50 and 90.
    const Marks first = MarkFirstScreen(at);
    marks.first_screen = first.first_screen;
  }
  return marks;
}

MilestoneClock::Marks MilestoneClock::OnDocumentComplete(int elapsed_ms) {
  if (first_screen_ != 0) return {};
  return MarkFirstScreen(std::max(elapsed_ms, 1));
}

}  // namespace app
