#include "launcher/update_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "browser/testing/browser_fixture.h"
#include "launcher/testing/launcher_fixture.h"
#include "launcher/testing/raw_server.h"
#include "platform/processes.h"
#include "testing/main_loop_wait.h"
#include "testing/test_home.h"
#include "tools/common/md5.h"

namespace launcher {
namespace {

using browser_testing::LocalServer;
using launcher_testing::InstallProgram;
using launcher_testing::IsRunning;
using launcher_testing::RawServer;
using launcher_testing::WaitForFile;

std::string Md5Of(const std::string& bytes) {
  char digest[tools::kMd5TextSize];
  return tools::Md5String(digest, bytes.data(), bytes.size());
}

// One entry of a published list. The setters return the object itself, so an entry can be
// described in one expression inside a braced list. An empty digest, address or size makes Publish
// derive the value, so a list with one of these left truly empty cannot be built this way.
struct Listed {
  Listed(std::string name, std::string content = "") : name(std::move(name)), content(std::move(content)) {}
  Listed& In(std::string folder) { dir = std::move(folder); return *this; }
  Listed& Typed(std::string kind) { type = std::move(kind); return *this; }
  Listed& WithMd5(std::string digest) { md5 = std::move(digest); return *this; }
  Listed& At(std::string url) { download_url = std::move(url); return *this; }
  Listed& Unserved() { served = false; return *this; }
  Listed& Sized(std::string listed) { filesize = std::move(listed); return *this; }

  std::string name;
  std::string content;
  std::string dir = "\\";
  std::string type;
  std::string md5;  // empty: the content's digest
  std::string download_url;  // empty: "/files/" + name
  std::string filesize;  // empty: the content's size
  // When false, Publish lists the file without serving it: the server answers 404 unless a route
  // or an earlier Publish covers the same path.
  bool served = true;
};

// A client folder, an update server on 127.0.0.1 and the context of a run.
class UpdateRunTest : public ::testing::Test {
 protected:
  // The handler is registered before the server starts, and the addresses are read only
  // afterwards. The context keeps a pointer to settings_, so a test can still change a setting
  // until its run begins.
  void SetUp() override {
    folder_ = home_.root() / "client";
    std::filesystem::create_directories(folder_);
    // One pattern takes every GET. The path comes without its query, so the changing "?v=<ticks>"
    // of a download does not disturb the lookups.
    server_.http().Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
      std::unique_lock<std::mutex> hold(lock_);
      // Counted before the answer is chosen, so requests that end in a 404 count as well; the test
      // of the five list attempts depends on this.
      ++hits_[request.path];
      if (watch_) watch_(request.path);
      if (auto route = routes_.find(request.path); route != routes_.end()) {
        // The handler is copied and the lock released before it runs: a route may stream for as
        // long as the test lasts, and with the lock held Hits and Serve would block all that time.
        // The copy stays valid even if Route replaces the entry meanwhile.
        httplib::Server::Handler answer = route->second;
        hold.unlock();
        answer(request, response);
        return;
      }
      auto found = served_.find(request.path);
      if (found == served_.end()) {
        response.status = 404;
      } else {
        response.set_content(found->second, "application/octet-stream");
      }
    });
    server_.Start();
    Serve("/home", "home page");
    settings_.update_host = server_.Url("").substr(std::string("http://").size());
    settings_.update_list_path = "/Tavimo/UpdateXml.xml";
    settings_.home_page = server_.Url("/home");
    context_.program_folder = folder_;
    context_.launcher_image_name = launcher_name_;
    context_.settings = &settings_;
  }

  // Slow answers are released first, so that no server thread still waits between two pieces while
  // the fixture is taken down. The children are then killed and waited for, which leaves no
  // zombies.
  void TearDown() override {
    EndSlowAnswers();
    for (pid_t pid : children_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  // Replaces earlier content of the path from the next request on. A route for the same path takes
  // precedence.
  void Serve(const std::string& path, const std::string& content) {
    std::lock_guard<std::mutex> hold(lock_);
    served_[path] = content;
  }
  // Called with each request's path as it arrives, under the fixture's lock.
  void WatchRequests(std::function<void(const std::string&)> watch) {
    std::lock_guard<std::mutex> hold(lock_);
    watch_ = std::move(watch);
  }
  // An answer of its own for path, given outside the fixture's lock.
  void Route(const std::string& path, httplib::Server::Handler answer) {
    std::lock_guard<std::mutex> hold(lock_);
    routes_[path] = std::move(answer);
  }
  // A body without end: each piece follows the last after pause, until the
  // client leaves or the test ends.
  void ServeWithoutEnd(const std::string& path, std::string piece, std::chrono::milliseconds pause) {
    // Piece and pause are captured by value, because the provider runs on a server thread long
    // after this call has returned.
    Route(path, [this, piece, pause](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider(
          "text/html", [this, piece, pause](size_t, httplib::DataSink& sink) {
            // A false result ends the answer: either the write failed because the client left, or
            // the test is ending.
            return sink.write(piece.data(), piece.size()) && PauseUnlessEnding(pause);
          });
    });
  }
  // True after the full pause, false as soon as the test ends. The flag is never reset, so an
  // endless answer that begins after EndSlowAnswers stops after its first piece.
  bool PauseUnlessEnding(std::chrono::milliseconds pause) {
    std::unique_lock<std::mutex> hold(pace_lock_);
    return !pace_.wait_for(hold, pause, [this] { return ending_; });
  }
  void EndSlowAnswers() {
    {
      // The flag changes under the lock that the waiters hold while they test it; otherwise a
      // thread between its test and its sleep could miss the wake-up and wait out its whole pause.
      std::lock_guard<std::mutex> hold(pace_lock_);
      ending_ = true;
    }
    pace_.notify_all();
  }
  int Hits(const std::string& path) {
    std::lock_guard<std::mutex> hold(lock_);
    return hits_[path];
  }

  // Serves the list and every listed file; returns the list's text.
  std::string Publish(const std::vector<Listed>& entries) {
    // Values go into the XML unescaped, so a test can list control characters and malformed sizes.
    // Each call replaces the list, but files served by earlier calls stay available.
    std::string list = "<?xml version=\"1.0\"?>\r\n<files>\r\n";
    for (const Listed& entry : entries) {
      std::string url = entry.download_url.empty() ? "/files/" + entry.name : entry.download_url;
      if (entry.served) Serve(url, entry.content);
      list += "  <file>\r\n    <name>" + entry.name + "</name>\r\n    <version>1.0</version>\r\n    <downloadUrl>" +
              url + "</downloadUrl>\r\n    <filesize>" +
              (entry.filesize.empty() ? std::to_string(entry.content.size()) : entry.filesize) +
              "</filesize>\r\n    <dir>" + entry.dir + "</dir>\r\n    <fileMd5>" +
              (entry.md5.empty() ? Md5Of(entry.content) : entry.md5) + "</fileMd5>\r\n    <type>" + entry.type +
              "</type>\r\n  </file>\r\n";
    }
    list += "</files>\r\n";
    Serve(settings_.update_list_path, list);
    return list;
  }

  // The path is relative to the client folder, so "update/x" plants a file in the staging folder.
  void Install(const std::string& relative, const std::string& content) {
    testing_support::WriteFileBytes(folder_ / relative, content);
  }
  std::string Installed(const std::string& relative) { return testing_support::ReadFileBytes(folder_ / relative); }

  // A program of the client folder, running.
  pid_t Run(const std::string& name) {
    pid_t pid = platform::StartProgram(InstallProgram(folder_, name), {"60"});
    // Remembered at once, so TearDown ends the program even when a failed assertion leaves the
    // test early.
    children_.push_back(pid);
    return pid;
  }

  // Bytes in the staging folder besides the downloaded list.
  int64_t StagedBytesBesidesTheList() {
    // The request watcher calls this on a server thread with the fixture's lock held, so it must
    // not use Hits, Serve or anything else that takes that lock. A missing staging folder counts
    // as 0 bytes.
    int64_t bytes = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "update", error)) {
      if (entry.path().filename() != kUpdateListName) bytes += static_cast<int64_t>(entry.file_size(error));
    }
    return bytes;
  }

  // Throws when the staging folder does not exist, which fails the test. The order of the names is
  // unspecified, so the tests compare with no name or a single one.
  std::vector<std::string> StagedNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "update")) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  testing_support::TestHome home_;
  std::filesystem::path folder_;
  browser_testing::LocalServer server_;
  std::mutex lock_;
  std::map<std::string, std::string> served_;
  std::map<std::string, int> hits_;
  std::map<std::string, httplib::Server::Handler> routes_;
  std::function<void(const std::string&)> watch_;
  std::mutex pace_lock_;
  std::condition_variable pace_;
  bool ending_ = false;
  LauncherSettings settings_;
  // The process id keeps the name apart from launchers of other test processes running at the same
  // time.
  std::string launcher_name_ = "Wakestone-" + std::to_string(::getpid());
  UpdateContext context_;
  std::vector<pid_t> children_;
};

TEST_F(UpdateRunTest, ARunInstallsTheChangedFilesRunsTheRunOnceFilesAndStartsTheClient) {
  Install("same.dat", "unchanged");
  Install("old.dat", "old");
  // This file needs no update, so its staged copy is unwanted; the run has to delete it instead of
  // installing it over the good file.
  Install("update/same.dat", "a stale staged copy");
  // The client is a script that leaves a mark beside itself, which shows that it was really
  // started.
  testing_support::WriteFileBytes(folder_ / "Gantrix", "#!/bin/sh\ntouch \"$0.started\"\n");
  std::filesystem::permissions(folder_ / "Gantrix", std::filesystem::perms::owner_all);
  std::string list = Publish({
      Listed("same.dat", "unchanged"),
      Listed("old.dat", "new"),
      Listed("extra.dat", "extra").In("\\plugins\\deep\\"),
      Listed("setup", "#!/bin/sh\ntouch \"$0.ran\"\n").Typed("runonce"),
  });
  // Both programs lie in the client folder and differ only in name: the one with the launcher's
  // name must survive the install, the other must not.
  pid_t worker = Run("worker");
  pid_t launcher = Run(launcher_name_);

  UpdateThreadProc(context_);

  EXPECT_EQ(Installed("same.dat"), "unchanged");
  EXPECT_EQ(Hits("/files/same.dat"), 0);
  EXPECT_EQ(Installed("old.dat"), "new");
  EXPECT_EQ(Installed("plugins/deep/extra.dat"), "extra");
  // The list itself is moved into place byte for byte, which is also why the staging folder ends
  // up empty.
  EXPECT_EQ(Installed("UpdateXml.xml"), list);
  EXPECT_TRUE(StagedNames().empty());
  EXPECT_FALSE(IsRunning(worker));
  EXPECT_TRUE(IsRunning(launcher));
  // The run-once file and the client are processes of their own and may leave their marks after
  // the run has returned, so the test waits for them.
  EXPECT_TRUE(WaitForFile(folder_ / "setup.ran"));
  EXPECT_TRUE(WaitForFile(folder_ / "Gantrix.started"));
  // The connectivity probe ran once, at the first download, and went direct.
  EXPECT_EQ(Hits("/home"), 1);
  // Answered from the stored result without another fetch. The count of one above holds only if
  // nothing in this process has probed before.
  EXPECT_EQ(GetLauncherProxySettings(context_).enable, 0);
}

TEST_F(UpdateRunTest, AFileThatDoesNotMatchItsDigestIsNeverInstalledAndNothingIsEndedForIt) {
  Install("old.dat", "old");
  // The server delivers "new", but the list carries the digest of another text, so the download
  // succeeds and only the digest check can refuse it.
  Publish({Listed("old.dat", "new").WithMd5(Md5Of("what the list promised"))});
  pid_t worker = Run("worker");

  UpdateThreadProc(context_);

  EXPECT_EQ(Installed("old.dat"), "old");
  // The refused file is gone, and the staged list has lost its block for it. The list is not
  // installed either, because the run stops before the install.
  EXPECT_EQ(StagedNames(), std::vector<std::string>{"UpdateXml.xml"});
  EXPECT_EQ(Installed("update/UpdateXml.xml").find("old.dat"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "UpdateXml.xml"));
  EXPECT_TRUE(IsRunning(worker));
}

TEST_F(UpdateRunTest, DigestsAreComparedWithoutRegardToCase) {
  Install("old.dat", "old");
  std::string upper = Md5Of("new");
  // The cast to unsigned char is needed because toupper is undefined for negative values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  Publish({Listed("old.dat", "new").WithMd5(upper)});
  UpdateThreadProc(context_);
  EXPECT_EQ(Installed("old.dat"), "new");
  // The first run compared the staged file with the upper-case digest; this one compares the
  // installed file. If case mattered here, the same file would count as changed on every run.
  UpdateRun again(context_);
  EXPECT_EQ(again.Check(false), 0);
}

TEST_F(UpdateRunTest, OnlyWhatWasMovedIntoPlaceRuns) {
  // The run-once file's target is a folder, so it cannot be replaced.
  std::filesystem::create_directories(folder_ / "setup" / "busy");
  // The digest of "setup" is right, so only the move fails. The other file must still arrive, and
  // the run-once file must not run from the staging folder instead.
  Publish({Listed("setup", "#!/bin/sh\ntouch \"$0.ran\"\n").Typed("runonce"), Listed("other.dat", "other")});
  UpdateThreadProc(context_);
  EXPECT_EQ(Installed("other.dat"), "other");
  EXPECT_TRUE(std::filesystem::is_directory(folder_ / "setup"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "setup.ran"));
}

TEST_F(UpdateRunTest, NothingIsInstalledThroughALink) {
  std::filesystem::path outside = home_.root() / "outside";
  std::filesystem::create_directories(outside);
  std::filesystem::create_directory_symlink(outside, folder_ / "linked");
  testing_support::WriteFileBytes(outside / "target.dat", "outside");
  std::filesystem::create_symlink(outside / "target.dat", folder_ / "target.dat");
  // Two ways out of the folder: a linked folder on the way to the target, and a target that is a
  // link itself. Both digests match, so only the link check can stop them.
  Publish({Listed("through.dat", "x").In("\\linked\\"), Listed("target.dat", "replaced")});

  UpdateThreadProc(context_);

  EXPECT_FALSE(std::filesystem::exists(outside / "through.dat"));
  EXPECT_EQ(testing_support::ReadFileBytes(outside / "target.dat"), "outside");
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "target.dat"));

  // A staging folder that is a link ends the run before anything is fetched.
  std::filesystem::remove_all(folder_ / "update");
  // The first run left a real staging folder, which had to be removed because a link cannot be
  // created under a name already in use.
  std::filesystem::create_directory_symlink(outside, folder_ / "update");
  Publish({Listed("new.dat", "new")});
  UpdateThreadProc(context_);
  // Still the one request of the first run: the second ended before it asked for the list.
  EXPECT_EQ(Hits(settings_.update_list_path), 1);
  EXPECT_FALSE(std::filesystem::exists(outside / "new.dat"));
}

TEST_F(UpdateRunTest, AListedSizeIsNeverComparedAndTheListIsBounded) {
  Install("a.dat", "old");
  Install("b.dat", "old");
  // The first file has 28 bytes but is listed with 3, and the second size is no number at all.
  // Neither may make the entry invalid or its download fail.
  Publish({Listed("a.dat", "newer and longer than listed").Sized("3"), Listed("b.dat", "new").Sized("junk")});
  UpdateRun run(context_);
  ASSERT_EQ(run.Check(false), 2);
  EXPECT_EQ(run.Download(), 0);
  EXPECT_TRUE(run.CanInstall());
  // One byte over the bound, so the list is refused for its size.
  Serve(settings_.update_list_path, std::string(kMostListBytes + 1, ' '));
  EXPECT_EQ(run.Check(false), -1);
}

// Fifty files listed at ten bytes are served as 64 KiB each, none matching
// its digest: each is deleted before the next is asked for, and the run
// stops downloading once it has staged its bound.
TEST_F(UpdateRunTest, DownloadsThatFailTheirDigestGoAtOnceAndARunStagesNoMoreThanItsBound) {
  // With 1 MiB of room and 64 KiB a file, at most 16 of the 50 downloads fit. Without the bound
  // the run would fetch 3,276,800 bytes.
  context_.most_staged_bytes = 1 << 20;
  const std::string served(64 << 10, 'x');
  std::vector<Listed> entries;
  for (int i = 0; i < 50; ++i) {
    entries.push_back(
        Listed("file" + std::to_string(i) + ".bin", served).WithMd5(Md5Of("ten bytes.")).Sized("10"));
  }
  Publish(entries);
  std::vector<int64_t> staged_when_asked;
  WatchRequests([&](const std::string& path) {
    // Measured when a request arrives and before it is answered, so the value is what the previous
    // download left behind.
    if (path.starts_with("/files/")) staged_when_asked.push_back(StagedBytesBesidesTheList());
  });

  UpdateThreadProc(context_);

  // Taking the fixture's lock here makes the server thread's entries visible to the test, and
  // removing the watcher ends its references to local variables.
  WatchRequests(nullptr);
  ASSERT_FALSE(staged_when_asked.empty());
  EXPECT_EQ(*std::max_element(staged_when_asked.begin(), staged_when_asked.end()), 0);
  // One file more than the bound is tolerated, so up to 17 requests pass: 17 times 65,536 is
  // 1,114,112 bytes.
  EXPECT_LE(static_cast<int64_t>(staged_when_asked.size() * served.size()),
            context_.most_staged_bytes + static_cast<int64_t>(served.size()));
  EXPECT_EQ(StagedNames(), std::vector<std::string>{kUpdateListName});
}

// The program is killed while a download without end comes in. The next
// run clears what it left when it starts, also when it gets no further: the
// server no longer has the file, or the list no longer names it.
TEST_F(UpdateRunTest, WhatAKilledRunLeftIsClearedWhenTheNextRunStarts) {
  // The real program runs from the client folder under the launcher's unique name, so the later
  // runs in this process do not end it as a program of the folder.
  std::filesystem::copy_file(WAKESTONE_PROGRAM, folder_ / launcher_name_);
  // A separate process cannot see settings_, so the same values reach it through its settings
  // file.
  testing_support::WriteFileBytes(folder_ / "cfg.ini", "[upd]\nsrv=" + settings_.update_host +
                                                           "\nxml=" + settings_.update_list_path +
                                                           "\n[page]\nKestrin=" + settings_.home_page + "\n");
  std::atomic<bool> served = true;
  Route("/files/big.bin", [this, &served](const httplib::Request&, httplib::Response& response) {
    if (!served) {
      response.status = 404;
      return;
    }
    // Pieces of 8 KiB at least 1 ms apart need more than 131 s to reach the 1 GiB a file may have,
    // so within the 60 s wait the download cannot end by its size.
    response.set_chunked_content_provider(
        "application/octet-stream", [this](size_t, httplib::DataSink& sink) {
          const std::string piece(8 << 10, 'x');
          return sink.write(piece.data(), piece.size()) && PauseUnlessEnding(std::chrono::milliseconds(1));
        });
  });
  // The body of a download goes to a hidden file beside its target.
  auto unfinished_bytes = [&] {
    // Polled from before the program has created the staging folder, so a missing folder has to
    // count as 0 bytes and not throw.
    int64_t bytes = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "update", error)) {
      if (entry.path().filename().string().starts_with(".big.bin.")) bytes += entry.file_size(error);
    }
    return bytes;
  };
  auto kill_a_run_while_it_downloads = [&] {
    served = true;
    // Only the route answers for this file. The listed digest belongs to a short text that the
    // endless body never matches.
    Publish({Listed("big.bin", "ten bytes.").Unserved()});
    const pid_t wakestone = platform::StartProgram(folder_ / launcher_name_);
    const bool downloading =
        testing_support::RunMainLoopUntil([&] { return unfinished_bytes() > 0; }, std::chrono::seconds(60));
    ::kill(wakestone, SIGKILL);
    ::waitpid(wakestone, nullptr, 0);
    // Looks again after the kill: if no unfinished file were left, the checks that follow would
    // pass without proving anything.
    return downloading && unfinished_bytes() > 0;
  };

  ASSERT_TRUE(kill_a_run_while_it_downloads());
  served = false;
  UpdateThreadProc(context_);
  EXPECT_EQ(StagedNames(), std::vector<std::string>{kUpdateListName});

  ASSERT_TRUE(kill_a_run_while_it_downloads());
  // With an empty list nothing is downloaded, so the leftover has to go without any entry naming
  // it.
  Publish({});
  UpdateThreadProc(context_);
  EXPECT_EQ(StagedNames(), std::vector<std::string>{kUpdateListName});
}

TEST_F(UpdateRunTest, NothingIsEndedWhenTheListOrAChangedFileCannotBeDownloaded) {
  pid_t worker = Run("worker");
  UpdateRun no_list(context_);
  EXPECT_EQ(no_list.Check(false), -1);
  // Nothing was published, so each of the five attempts got a 404 before the check gave up.
  EXPECT_EQ(Hits(settings_.update_list_path), 5);

  Install("old.dat", "old");
  // Now the list arrives but the changed file answers 404. The worker must survive, because
  // programs are ended only once every changed file is staged.
  Publish({Listed("old.dat", "new").Unserved()});
  UpdateRun missing_file(context_);
  EXPECT_EQ(missing_file.Download(), -1);
  UpdateThreadProc(context_);
  EXPECT_TRUE(IsRunning(worker));
  EXPECT_EQ(Installed("old.dat"), "old");
}

// Names and folders that would reach outside the program folder, or hold a
// line break or another control character, are refused; any other name is
// taken byte for byte.
TEST_F(UpdateRunTest, OnlyPlainNamesInsideTheFolderAreDownloadedAndInstalled) {
  struct Case {
    Listed entry;
    bool accepted;
  };
  const Case cases[] = {
      {Listed("plain.dat").In("\\sub\\"), true},
      {Listed("../escape.dat"), false},
      {Listed("..").In("\\sub\\"), false},
      {Listed("up.dat").In("\\..\\"), false},
      {Listed("sibling.dat").In("sibling\\"), false},
      {Listed("elsewhere.dat").At("@other.test/elsewhere.dat"), false},
      {Listed(std::string(50, 'n')), false},
      {Listed("脚本_v2.dat"), true},
      {Listed("new\nline.txt").At("/files/line.txt"), false},
      {Listed("tab\there.dat").At("/files/tab.dat"), false},
      {Listed("escape\x1b[2J.dat").At("/files/escape.dat"), false},
      {Listed("delete\x7f.dat").At("/files/delete.dat"), false},
      {Listed("in.dat").In("\\sub\rfolder\\"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.name + " in " + c.entry.dir);
    Publish({c.entry});
    UpdateRun run(context_);
    // None of these files is installed, so an accepted entry counts as one changed file. A refused
    // entry is skipped and does not make the check fail.
    EXPECT_EQ(run.Check(false), c.accepted ? 1 : 0);
  }
  EXPECT_FALSE(std::filesystem::exists(home_.root() / "escape.dat"));
}

// The connectivity probe before the first download, against home pages
// that would hold it: the run still goes on to ask for the list. Each case
// is a process of its own, as the probe runs once per process.
enum class HomePage { kEndless, kDrippingBody, kDrippingHeaders, kRedirectedOffHost, kRedirectedOnHost };

class ConnectivityProbeTest : public UpdateRunTest, public ::testing::WithParamInterface<HomePage> {
 protected:
  // Runs an update on its own thread; true when it asked for the list.
  bool RunAsksForTheList() {
    // An empty list gives the run nothing to download, so it ends soon after the request this
    // helper waits for.
    Publish({});
    std::thread run([this] { UpdateThreadProc(context_); });
    bool asked = testing_support::RunMainLoopUntil([this] { return Hits(settings_.update_list_path) > 0; },
                                                   std::chrono::seconds(60));
    // Comes before the join: if the probe were still held by a slow page, the join would otherwise
    // wait for it without limit.
    EndSlowAnswers();
    run.join();
    return asked;
  }
};

TEST_P(ConnectivityProbeTest, HoldsTheRunNoLongerThanItsBound) {
  // Stands for the other host and counts its requests, which shows whether the redirect was
  // followed.
  LocalServer elsewhere;
  elsewhere.Page("/", "another host's page");
  elsewhere.Start();
  // Declared outside the switch because the server has to live until the run has ended; only one
  // case fills it.
  std::optional<RawServer> dripping_headers;
  switch (GetParam()) {
    case HomePage::kEndless:
      // Eight pieces of 8192 bytes reach the probe's 64 KiB, so the size bound ends this page long
      // before 5 s are over.
      ServeWithoutEnd("/endless", std::string(8192, 'x'), std::chrono::milliseconds(1));
      settings_.home_page = server_.Url("/endless");
      break;
    case HomePage::kDrippingBody:
      // About six bytes arrive within 5 s, so the size bound never applies and only the limit on
      // the total time can end the fetch.
      ServeWithoutEnd("/drip", "x", std::chrono::milliseconds(900));
      settings_.home_page = server_.Url("/drip");
      break;
    case HomePage::kDrippingHeaders:
      // The answer has no body and the delay lies in its headers, so a time limit that began with
      // the body would not help.
      dripping_headers.emplace("HTTP/1.1 200 OK\r\nX-Slow: " + std::string(1000, 's') + "\r\n\r\n", true,
                               false, std::chrono::milliseconds(900));
      settings_.home_page = dripping_headers->Url("/");
      break;
    case HomePage::kRedirectedOffHost:
      Route("/away", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(elsewhere.Url("/"));
      });
      settings_.home_page = server_.Url("/away");
      break;
    case HomePage::kRedirectedOnHost:
      // The relative target stays on the same host and leads to the page SetUp serves, so the
      // probe must follow it and succeed.
      Route("/moved",
            [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/home"); });
      settings_.home_page = server_.Url("/moved");
      break;
  }
  EXPECT_TRUE(RunAsksForTheList());
  EXPECT_EQ(elsewhere.CountRequests("/"), 0);
  if (GetParam() == HomePage::kRedirectedOnHost) {
    EXPECT_EQ(Hits("/home"), 1);
    EXPECT_EQ(GetLauncherProxySettings(context_).enable, 0);  // reached directly
  }
}

// The result becomes part of a test's name, so it has to be unique and may hold only letters,
// digits and underscores.
std::string HomePageName(HomePage page) {
  switch (page) {
    case HomePage::kEndless:
      return "Endless";
    case HomePage::kDrippingBody:
      return "DrippingBody";
    case HomePage::kDrippingHeaders:
      return "DrippingHeaders";
    case HomePage::kRedirectedOffHost:
      return "RedirectedOffHost";
    case HomePage::kRedirectedOnHost:
      return "RedirectedOnHost";
  }
  return "Unknown";
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// HomePage; failures then show the page's name and not its raw value.
void PrintTo(HomePage page, std::ostream* out) { *out << HomePageName(page); }

// A new home page needs its value here, a case in the test's switch and a name of its own.
INSTANTIATE_TEST_SUITE_P(HomePages, ConnectivityProbeTest,
                         ::testing::Values(HomePage::kEndless, HomePage::kDrippingBody,
                                           HomePage::kDrippingHeaders, HomePage::kRedirectedOffHost,
                                           HomePage::kRedirectedOnHost),
                         [](const ::testing::TestParamInfo<HomePage>& info) {
                           return HomePageName(info.param);
                         });

}  // namespace
}  // namespace launcher
