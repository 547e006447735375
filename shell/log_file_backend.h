#pragma once
// The backend of one log file: formatted records are kept in memory and
// written when enough have gathered and when the logging core is flushed
// (no flush after each record).
//
// The file is opened only as a plain file of its own: never through a
// symbolic link, never a named pipe or device (the open does not wait for
// a pipe's reader), never a folder. A file left by an earlier run is
// emptied when the backend is made; a missing one is made at the first
// record. A file that cannot be opened so is reported once on standard
// error and its records are dropped; the program runs on.
//
// Called by the synchronous sink frontend that owns it, which serialises
// every call, from any thread of the client.

#include <boost/log/sinks/basic_sink_backend.hpp>
#include <string>

namespace tavimo::shell {

class LogFileBackend : public boost::log::sinks::basic_formatted_sink_backend<char> {
 public:
  explicit LogFileBackend(std::string path);
  ~LogFileBackend();
  LogFileBackend(const LogFileBackend&) = delete;
  LogFileBackend& operator=(const LogFileBackend&) = delete;

  void consume(const boost::log::record_view& record, const string_type& line);
  void flush();

 private:
  bool Open();
  void WritePending();

  std::string path_;
  int fd_ = -1;
  bool refused_ = false;  // the file could not be opened: its records are dropped
  std::string pending_;
};

}  // namespace tavimo::shell
