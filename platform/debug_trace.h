#pragma once
// Debug output in place of the debugger channel: printf-style text of at
// most 1023 characters (longer text is cut), written to standard error in
// one write so that lines from several threads do not interleave.

namespace platform {

void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform

using platform::DebugTrace;
