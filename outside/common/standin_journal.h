#pragma once
// How the stand-ins of the client's libraries are observed and steered by
// tests, through the environment:
// - KESTRIN_STANDIN_JOURNAL names a file (or "/dev/fd/N") to which every
//   call into a stand-in appends one line, in one write, so that a test can
//   read which calls came in which order;
// - KESTRIN_STANDIN_KILL_INSIDE limits KillProcessByCmd to processes whose
//   executable lies inside that folder, so that a test never ends a process
//   it did not start.
// Without them the stand-ins write no journal and end processes as the
// client's library does.

#include <string_view>

namespace kestrin::standin {

void Journal(std::string_view line);

}  // namespace kestrin::standin
