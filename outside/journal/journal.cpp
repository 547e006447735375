/*
 * Opens, appends to and closes the log file anew for each line, so no descriptor is held between
 * calls; a failed open or write is ignored.
 */
#include "outside/journal/journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace outside_journal {

void AppendLine(const char* variable, std::string_view line) {
  const char* file = std::getenv(variable);
  // An empty value counts as unset.
  if (file == nullptr || *file == '\0') return;
  const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::string text(line);
  text.push_back('\n');
  // One write per line: lines of processes that share the file stay whole.
  [[maybe_unused]] ssize_t written = ::write(fd, text.data(), text.size());
  ::close(fd);
}

void AppendStart(const char* variable, int argc, char** argv) {
  // With argc 0 the line is "program " with nothing after it.
  AppendLine(variable, std::string("program ") + (argc > 0 ? argv[0] : ""));
  for (int i = 1; i < argc; ++i) AppendLine(variable, std::string("argument ") + argv[i]);
}

}  // namespace outside_journal
