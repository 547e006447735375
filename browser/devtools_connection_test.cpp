// The connection against a scripted peer on a pair of pipes: no browser.

#include "browser/devtools_connection.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <future>

namespace browser {
namespace {

using namespace std::chrono_literals;

// The far end of the pipe: reads our commands, writes whatever the test says.
class FakePeer {
 public:
  // Each pipe runs one way, with index 0 its read end and index 1 its write end: commands travel
  // through to_peer, answers through from_peer. Two ends stay here for the peer, the other two
  // wait to be taken by the connection.
  FakePeer() {
    int to_peer[2], from_peer[2];
    EXPECT_EQ(::pipe2(to_peer, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(from_peer, O_CLOEXEC), 0);
    peer_reads_ = UniqueFd(to_peer[0]);
    our_commands_ = UniqueFd(to_peer[1]);
    our_replies_ = UniqueFd(from_peer[0]);
    peer_writes_ = UniqueFd(from_peer[1]);
  }
  // Moves the descriptor out, so it can be handed over once and one FakePeer serves one
  // connection.
  UniqueFd TakeCommandFd() { return std::move(our_commands_); }
  UniqueFd TakeReplyFd() { return std::move(our_replies_); }

  // The next complete command we sent.
  nlohmann::json ReadCommand() {
    // Blocks until a whole message is there. A message ends with a NUL, and one read may bring
    // half of it or several at once: what follows the NUL stays in buffer_ for the next call. End
    // of file or a read error gives a null JSON value.
    for (;;) {
      size_t end = buffer_.find('\0');
      if (end != std::string::npos) {
        std::string text = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return nlohmann::json::parse(text);
      }
      char chunk[4096];
      ssize_t got = ::read(peer_reads_.get(), chunk, sizeof chunk);
      if (got <= 0) return nullptr;
      buffer_.append(chunk, static_cast<size_t>(got));
    }
  }
  void WriteRaw(const std::string& bytes) {
    ASSERT_EQ(::write(peer_writes_.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Write(const nlohmann::json& message) { WriteRaw(message.dump() + std::string(1, '\0')); }
  // Ends the reply stream only. The peer's read end of the command pipe stays open, so the
  // connection can still write without a broken pipe.
  void Hang() { peer_writes_.Reset(); }

 private:
  UniqueFd peer_reads_, our_commands_, our_replies_, peer_writes_;
  std::string buffer_;
};

// What the connection's callbacks saw, under a lock because they may run on another thread than
// the test. They hold a reference to it, so each test declares it before the connection and it is
// destroyed after it.
struct Recorder {
  std::mutex lock;
  std::vector<ProtocolEvent> events;
  std::vector<std::string> closes;
};

std::unique_ptr<DevToolsConnection> Connect(FakePeer& peer, Recorder& recorder) {
  return std::make_unique<DevToolsConnection>(
      peer.TakeCommandFd(), peer.TakeReplyFd(),
      [&recorder](ProtocolEvent&& event) {
        std::lock_guard<std::mutex> guard(recorder.lock);
        recorder.events.push_back(std::move(event));
      },
      [&recorder](const std::string& reason) {
        std::lock_guard<std::mutex> guard(recorder.lock);
        recorder.closes.push_back(reason);
      });
}

TEST(DevToolsConnectionTest, RepliesFindTheirCallersInAnyOrderAndEventsPassThrough) {
  FakePeer peer;
  Recorder recorder;
  auto connection = Connect(peer, recorder);

  // Call blocks until its answer comes, so each one needs a thread of its own. Reading the first
  // command before the second call starts settles which command is which.
  auto first = std::async(std::launch::async, [&] { return connection->Call("A.one", {{"x", 1}}, "S1", 30s); });
  nlohmann::json one = peer.ReadCommand();
  auto second = std::async(std::launch::async, [&] { return connection->Call("A.two", {}, "", 30s); });
  nlohmann::json two = peer.ReadCommand();
  EXPECT_EQ(one["method"], "A.one");
  EXPECT_EQ(one["params"]["x"], 1);
  EXPECT_EQ(one["sessionId"], "S1");
  EXPECT_FALSE(two.contains("sessionId"));

  // The second answer and an event come first, split across writes; the
  // first answer is an error.
  std::string merged = nlohmann::json{{"id", two["id"]}, {"result", {{"v", 2}}}}.dump() + std::string(1, '\0') +
                       nlohmann::json{{"method", "E.happened"}, {"params", {{"n", 7}}}, {"sessionId", "S1"}}.dump() +
                       std::string(1, '\0');
  // Ten bytes end inside the first message, so the reader has to join two reads. The second write
  // then holds the rest of that message and the whole event, so it also has to split one.
  peer.WriteRaw(merged.substr(0, 10));
  peer.WriteRaw(merged.substr(10));
  peer.Write({{"id", one["id"]}, {"error", {{"code", -32000}, {"message", "No node"}}}});

  Reply reply_two = second.get();
  Reply reply_one = first.get();
  EXPECT_TRUE(reply_two.ok());
  EXPECT_EQ(reply_two.result["v"], 2);
  EXPECT_EQ(reply_one.error, "No node");
  // The event was written ahead of the error reply, so it is expected here once that reply has
  // reached its caller.
  std::lock_guard<std::mutex> guard(recorder.lock);
  ASSERT_EQ(recorder.events.size(), 1u);
  EXPECT_EQ(recorder.events[0].method, "E.happened");
  EXPECT_EQ(recorder.events[0].session_id, "S1");
  EXPECT_EQ(recorder.events[0].params["n"], 7);
}

TEST(DevToolsConnectionTest, SilentPeerEndsTheCallWithAnErrorAndALateReplyIsIgnored) {
  FakePeer peer;
  Recorder recorder;
  auto connection = Connect(peer, recorder);
  // Nobody answers, so the 50 ms run out. The command still lies in the pipe and is read
  // afterwards to learn the id for the late reply.
  Reply reply = connection->Call("A.slow", {}, "", 50ms);
  EXPECT_FALSE(reply.ok());
  nlohmann::json command = peer.ReadCommand();
  peer.Write({{"id", command["id"]}, {"result", {}}});
  // The connection still works after a late reply.
  auto next = std::async(std::launch::async, [&] { return connection->Call("A.next", {}, "", 30s); });
  nlohmann::json again = peer.ReadCommand();
  peer.Write({{"id", again["id"]}, {"result", {{"ok", true}}}});
  EXPECT_TRUE(next.get().ok());
}

TEST(DevToolsConnectionTest, PeerGoingAwayFailsWaitingAndLaterCallsAndReportsOnce) {
  FakePeer peer;
  Recorder recorder;
  auto connection = Connect(peer, recorder);
  std::promise<Reply> sent_reply;
  connection->Send("A.async", {}, "", [&](Reply&& reply) { sent_reply.set_value(std::move(reply)); });
  // The long timeout is not meant to run out: the hang-up has to end the call.
  auto waiting = std::async(std::launch::async, [&] { return connection->Call("A.wait", {}, "", 60s); });
  // Both commands are read before the hang-up, so both requests are surely under way when it
  // comes. Their order does not matter.
  peer.ReadCommand();
  peer.ReadCommand();
  peer.Hang();

  EXPECT_FALSE(waiting.get().ok());
  EXPECT_FALSE(sent_reply.get_future().get().ok());
  EXPECT_FALSE(connection->Call("A.after", {}, "", 60s).ok());
  EXPECT_FALSE(connection->IsOpen());
  // The connection is destroyed before the count, so a second report made on its way down would be
  // seen too.
  connection.reset();
  std::lock_guard<std::mutex> guard(recorder.lock);
  EXPECT_EQ(recorder.closes.size(), 1u);
}

TEST(DevToolsConnectionTest, ShutdownEndsWaitingCallsWithoutThePeer) {
  FakePeer peer;
  Recorder recorder;
  auto connection = Connect(peer, recorder);
  auto waiting = std::async(std::launch::async, [&] { return connection->Call("A.wait", {}, "", 60s); });
  peer.ReadCommand();
  // The peer neither answers nor hangs up, so only Shutdown can end the waiting call. A close the
  // program asked for itself is not reported, hence the empty list below.
  connection->Shutdown();
  EXPECT_FALSE(waiting.get().ok());
  std::lock_guard<std::mutex> guard(recorder.lock);
  EXPECT_TRUE(recorder.closes.empty());
}

}  // namespace
}  // namespace browser
