/*
 * Serves one scripted TCP exchange to a client under test. The constructor opens the listening
 * socket and, if it is to answer, starts a thread that runs Serve; Request and the destructor join
 * that thread. The thread alone writes request_, so it may be read only after the join.
 */
#include "launcher/testing/raw_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace launcher_testing {

RawServer::RawServer(std::string reply, bool answer, bool hold_open, std::chrono::milliseconds drip)
    : reply_(std::move(reply)), hold_open_(hold_open), drip_(drip) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays 0, so the kernel picks a free one at bind and getsockname reads it back for
  // port_.
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), length);
  ::listen(listen_fd_, 4);
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  if (answer) thread_ = std::thread([this] { Serve(); });
}

RawServer::~RawServer() {
  if (thread_.joinable()) {
    ::shutdown(listen_fd_, SHUT_RDWR);  // ends a wait in accept when nobody came
    thread_.join();
  }
  ::close(listen_fd_);
}

std::string RawServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string RawServer::Request() {
  if (thread_.joinable()) thread_.join();
  return request_;
}

void RawServer::Serve() {
  int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (client < 0) return;
  char buffer[4096];
  while (request_.find("\r\n\r\n") == std::string::npos) {
    pollfd ready = {client, POLLIN, 0};
    // Ten seconds without data end the wait, so a silent client cannot hang the test for good.
    if (::poll(&ready, 1, 10000) <= 0) break;
    ssize_t got = ::read(client, buffer, sizeof(buffer));
    if (got <= 0) break;
    request_.append(buffer, static_cast<size_t>(got));
  }
  for (size_t sent = 0; sent < reply_.size();) {
    size_t piece = drip_.count() > 0 ? 1 : reply_.size() - sent;
    ssize_t wrote = ::send(client, reply_.data() + sent, piece, MSG_NOSIGNAL);
    if (wrote <= 0) break;
    sent += static_cast<size_t>(wrote);
    // A client that has gone ends the drip.
    pollfd gone = {client, POLLIN, 0};
    if (drip_.count() > 0 && ::poll(&gone, 1, static_cast<int>(drip_.count())) != 0) break;
  }
  // Input is read and dropped here until the client closes or stays silent for ten seconds.
  while (hold_open_) {
    pollfd closed = {client, POLLIN, 0};
    if (::poll(&closed, 1, 10000) <= 0 || ::read(client, buffer, sizeof(buffer)) <= 0) break;
  }
  ::shutdown(client, SHUT_WR);
  ::close(client);
}

}  // namespace launcher_testing
