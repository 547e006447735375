/*
 * Feeds MilestoneClock made-up heights and times, so neither a browser nor real time is involved.
 * One test runs a table of cases, each on a fresh clock; the other takes a single clock through
 * both marks, a repeat and a restart.
 */
#include "app/milestone_clock.h"

#include <gtest/gtest.h>

#include <vector>

namespace app {
namespace {

struct Poll {
  int height;
  int at;
};
struct Case {
  const char* name;
  std::vector<Poll> polls;
  int document_complete;  // 0: none
  int start_render;
  int first_screen;
};

TEST(MilestoneClock, MarksStartRenderAndFirstScreenFromThePolledHeight) {
  const Case cases[] = {
      {"the first positive height equal to the first-screen height marks both at once", {{0, 10}, {600, 20}}, 0, 20, 20},
      {"later, the same height is not enough", {{599, 10}, {600, 20}}, 0, 10, 0},
      {"later, one pixel more is", {{599, 10}, {600, 20}, {601, 30}}, 0, 10, 30},
      {"a height of 0 or less marks nothing", {{0, 10}, {-5, 20}}, 0, 0, 0},
      {"document complete before any height marks both with its time", {{0, 10}}, 250, 250, 250},
      {"document complete after start render marks only first screen", {{100, 10}}, 250, 10, 250},
      {"document complete after both changes nothing", {{700, 10}}, 250, 10, 10},
      {"a mark in the navigation's first millisecond is not lost as 0", {{700, 0}}, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MilestoneClock clock;
    // The first-screen height is 600 in each case: 600 as first positive height marks both, but
    // after 599 it takes 601.
    for (const Poll& poll : c.polls) clock.OnHeight(poll.height, poll.at, 600);
    // Runs after the polls, so it fills only what they left at 0: {100, 10} then 250 gives 10 and
    // 250.
    if (c.document_complete != 0) clock.OnDocumentComplete(c.document_complete);
    EXPECT_EQ(clock.start_render(), c.start_render);
    EXPECT_EQ(clock.first_screen(), c.first_screen);
    EXPECT_EQ(clock.Done(), c.start_render != 0 && c.first_screen != 0);
  }
}

TEST(MilestoneClock, ReportsEachMarkOnceAndForgetsThemOnRestart) {
  MilestoneClock clock;
  MilestoneClock::Marks marks = clock.OnHeight(100, 10, 600);
  EXPECT_EQ(marks.start_render, 10);
  EXPECT_EQ(marks.first_screen, 0);
  marks = clock.OnHeight(700, 20, 600);
  // A mark made earlier comes back as 0, since Marks holds only what this call added.
  EXPECT_EQ(marks.start_render, 0);
  EXPECT_EQ(marks.first_screen, 20);
  marks = clock.OnDocumentComplete(30);
  EXPECT_EQ(marks.start_render + marks.first_screen, 0);
  clock.Restart();
  EXPECT_FALSE(clock.Done());
  // 5 is earlier than the old marks, 10 and 20, so it can only be a new one.
  EXPECT_EQ(clock.OnHeight(700, 5, 600).start_render, 5);
}

}  // namespace
}  // namespace app
