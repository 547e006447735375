/*
 * Appends each line to a file named by the environment and gives up silently if it cannot be
 * opened.
 */
#include "outside/common/standin_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kestrin::standin {

void Journal(std::string_view line) {
  const char* path = std::getenv("KESTRIN_STANDIN_JOURNAL");
  if (!path || !*path) return;
  int file = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (file < 0) return;
  std::string text(line);
  // The newline joins the text first, so no other writer's line can come between them.
  text += '\n';
  [[maybe_unused]] ssize_t written = write(file, text.data(), text.size());
  close(file);
}

}  // namespace kestrin::standin
