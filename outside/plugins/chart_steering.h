#pragma once
// How tests observe and steer a chart plug-in, through the environment read
// when the plug-in is initialised:
// - FERROLUX_CHART_JOURNAL names a file to which every call into a plug-in
//   appends one line, in one write:
//       "<plug-in> <call>[ <arguments>] thread=<kernel thread id>"
//   for example "Itemgraph TabInit thread=4711". TabElement's arguments are
//   every field of the record as "<field>=<value>", in the record's order
//   (ElementJournalArguments), so that a test can tell what a plug-in was
//   given.
// - FERROLUX_CHART_STEER is a comma-separated list of "<plug-in>=<mode>":
//     throw       TabElement throws a C++ exception (after journaling);
//     block       TabElement waits until one byte can be read from the file
//                 (usually a FIFO) named by FERROLUX_CHART_BLOCK_FIFO;
//     block:<ms>  TabElement waits that many milliseconds;
//     notab       CreateTabInterface hands back neither page nor tab object.
//   A plug-in named in no entry behaves normally.
// Without these variables the plug-ins write nothing and are never steered.

#include <string>
#include <string_view>

#include "outside/hook/http_hook_element.h"

namespace chart {

struct Steering {
  bool throws = false;
  bool blocks = false;  // on the FIFO
  int block_ms = 0;     // a timed block instead, when > 0
  bool no_tab = false;
};

// The steering of one plug-in as the environment gives it now.
Steering SteeringFor(std::string_view plugin);

// Parses a FERROLUX_CHART_STEER text for one plug-in.
Steering ParseSteering(std::string_view text, std::string_view plugin);

// A text as one word of a journal line: "\\" for a backslash, "\r", "\n"
// and "\s" for CR, LF and a space; a null text is empty.
std::string JournalWord(const char* text);

// "id=3 state=4 ... url=http://a/ ... receive_time=9": every field of the
// element, texts as journal words.
std::string ElementJournalArguments(const _HttpHookElementA& element);

// Appends "<plugin> <line> thread=<id>" to the journal, when one is named.
void Journal(std::string_view plugin, std::string_view line);

// Waits as the steering's block says (nothing when it says none).
void BlockAsSteered(const Steering& steering);

}  // namespace chart
