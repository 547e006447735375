/*
 * Formats into a stack buffer and passes the result straight to write, without stdio's buffering.
 */
#include "platform/debug_trace.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>

namespace platform {

void DebugTrace(const char* format, ...) {
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  int length = vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (length <= 0) return;
  // vsnprintf returns the uncut length, so 2000 becomes 1023 here.
  size_t size = static_cast<size_t>(length) < sizeof text ? static_cast<size_t>(length) : sizeof text - 1;
  ssize_t ignored = write(STDERR_FILENO, text, size);
  (void)ignored;
}

}  // namespace platform
