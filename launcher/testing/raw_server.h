#pragma once
// A one-shot TCP server on 127.0.0.1 for replies no HTTP library would
// send: it accepts one connection, reads the request head, writes a canned
// reply byte for byte and closes. Built with answer false, it listens and
// never accepts, so a client's connection sits in the backlog unanswered.
// With a drip pause, the reply goes out one byte per pause until the client
// leaves.

#include <chrono>
#include <string>
#include <thread>

namespace launcher_testing {

class RawServer {
 public:
  // answer false: never accept. hold_open: after the reply, keep the
  // connection open until the client closes it (a stalled transfer).
  explicit RawServer(std::string reply, bool answer = true, bool hold_open = false,
                     std::chrono::milliseconds drip = {});
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path) const;
  // The request as received; waits until the reply was written.
  std::string Request();

 private:
  void Serve();

  std::string reply_;
  bool hold_open_ = false;
  std::chrono::milliseconds drip_{};
  std::string request_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace launcher_testing
