#pragma once
// The hashing worker of the file page: takes dropped paths off the list's
// queue until it is empty or stopped; a file gets a row with its digest and
// the time it took, a folder is walked recursively (hidden entries, and
// entries that are neither files nor folders, are skipped; folders reached
// through a symbolic link are not entered, so a link cannot lead the walk in
// a circle).
//
// Threads: runs on its own thread, holding the list's shared state.

#include <cstdint>
#include <memory>
#include <string>

#include "tools/sumvane/drop_list_ctrl.h"

namespace sumvane {

// The thread's body; the caller applies the interface language first.
void HashWorker(const std::shared_ptr<DropListState>& list);
void HashFolder(DropListState& list, const std::string& folder);

// The time column's text for a hash that took this many microseconds:
// "< 0.001 ms" for none, else milliseconds with three decimals.
std::string FormatHashTime(int64_t microseconds);

}  // namespace sumvane
