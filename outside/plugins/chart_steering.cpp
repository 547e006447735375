/*
 * Reads test switches from the environment and writes what a plug-in was called with to a journal
 * file. SteeringFor fetches the steering text and ParseSteering reduces it to one plug-in's flags;
 * BlockAsSteered carries out the two kinds of wait, while throws and no_tab are left to the
 * caller. ElementJournalArguments builds the arguments of a line with JournalWord, and Journal
 * adds the plug-in name and thread id and appends the result. Nothing is cached: each call looks
 * its variables up again.
 */
#include "outside/plugins/chart_steering.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace chart {

Steering ParseSteering(std::string_view text, std::string_view plugin) {
  Steering steering;
  while (!text.empty()) {
    size_t comma = text.find(',');
    std::string_view entry = text.substr(0, comma);
    // The entry is cut off before it is examined, so the continue below still makes progress.
    // Without a further comma the rest becomes empty and the loop ends.
    text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    size_t equals = entry.find('=');
    if (equals == std::string_view::npos || entry.substr(0, equals) != plugin) continue;
    std::string_view mode = entry.substr(equals + 1);
    if (mode == "throw") steering.throws = true;
    if (mode == "notab") steering.no_tab = true;
    if (mode == "block") steering.blocks = true;
    // "block:250" leaves "250" after the six characters of the prefix. Text that does not start
    // with a number gives 0, which means no timed wait.
    if (mode.starts_with("block:")) steering.block_ms = std::atoi(std::string(mode.substr(6)).c_str());
  }
  return steering;
}

Steering SteeringFor(std::string_view plugin) {
  const char* text = std::getenv("FERROLUX_CHART_STEER");
  return text != nullptr ? ParseSteering(text, plugin) : Steering{};
}

// Spaces separate the fields of a journal line and a line feed ends it, so neither may appear raw
// inside a value. The backslash is doubled so that a literal "\s" in the text stays distinct from
// an escaped space.
std::string JournalWord(const char* text) {
  std::string word;
  for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c) {
    switch (*c) {
      case '\\':
        word += "\\\\";
        break;
      case '\r':
        word += "\\r";
        break;
      case '\n':
        word += "\\n";
        break;
      case ' ':
        word += "\\s";
        break;
      default:
        word += *c;
    }
  }
  return word;
}

std::string ElementJournalArguments(const _HttpHookElementA& e) {
  std::string line;
  auto number = [&line](const char* name, int32_t value) {
    line.append(line.empty() ? "" : " ").append(name).append("=").append(std::to_string(value));
  };
  // Puts a space in front unconditionally, unlike number, so the first field of the line has to be
  // a number.
  auto text = [&line](const char* name, const char* value) {
    line.append(" ").append(name).append("=").append(JournalWord(value));
  };
  number("id", e.id);
  number("state", e.state);
  number("library_value_8", e.library_value_8);
  number("library_value_12", e.library_value_12);
  text("url", e.url);
  text("file_type", e.file_type);
  text("response_code", e.response_code);
  text("server_ip", e.server_ip);
  text("request_header", e.request_header);
  text("response_header", e.response_header);
  number("download_size", e.download_size);
  number("library_value_44", e.library_value_44);
  number("dns_flag", e.dns_flag);
  number("new_connection_flag", e.new_connection_flag);
  number("start_time", e.start_time);
  number("block_time", e.block_time);
  number("library_value_64", e.library_value_64);
  number("dns_time", e.dns_time);
  number("connect_time", e.connect_time);
  number("ssl_time", e.ssl_time);
  number("send_time", e.send_time);
  number("wait_time", e.wait_time);
  number("receive_time", e.receive_time);
  return line;
}

void Journal(std::string_view plugin, std::string_view line) {
  const char* path = std::getenv("FERROLUX_CHART_JOURNAL");
  if (path == nullptr || path[0] == '\0') return;
  std::string text;
  text.append(plugin).append(" ").append(line);
  text.append(" thread=").append(std::to_string(syscall(SYS_gettid))).append("\n");
  // O_APPEND places each write at the current end of the file, so callers with their own
  // descriptors do not overwrite one another.
  int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // One write per line keeps the lines of concurrent callers whole.
  ssize_t written = write(fd, text.data(), text.size());
  (void)written;
  close(fd);
}

void BlockAsSteered(const Steering& steering) {
  // The two waits are independent: with "block:250" and "block" both given, the sleep comes first
  // and the FIFO wait follows.
  if (steering.block_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(steering.block_ms));
  if (!steering.blocks) return;
  const char* fifo = std::getenv("FERROLUX_CHART_BLOCK_FIFO");
  if (fifo == nullptr) return;
  // On a FIFO this open itself waits until a writer opens the other end.
  int fd = open(fifo, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char byte;
  // A signal that interrupts the read must not end the wait, so just that error is retried. A
  // byte, end of file or another error ends it.
  while (read(fd, &byte, 1) < 0 && errno == EINTR) {
  }
  close(fd);
}

}  // namespace chart
