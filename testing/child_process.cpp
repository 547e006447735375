/*
 * Starts a program with posix_spawn, its two output streams going to new temporary files, then
 * reaps it and returns its status with what the files hold. pid_ carries the state: positive while
 * there is a child to reap, -1 after Wait() or a failed start. With files instead of pipes, a
 * child that writes a lot never blocks for want of a reader.
 */
#include "testing/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "testing/test_home.h"

extern char** environ;

namespace testing_support {
namespace {

// Inherited entries named in the options are dropped first, so a replaced variable does not appear
// twice. With A=1 and B=2 inherited, {A: 3, B: nullopt} leaves just A=3.
std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    if (!options.environment.count(text.substr(0, text.find('=')))) result.push_back(text);
  }
  for (const auto& [name, value] : options.environment)
    if (value) result.push_back(name + "=" + *value);
  return result;
}

// The pointers borrow from texts, which must stay alive and unchanged until the spawn; the closing
// null ends the list for the child.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Only makes a name; the spawn creates the file. The process id separates concurrent test
// programs, the counter separates calls within one: child-412-0.out, then child-412-1.err.
std::filesystem::path NewCaptureFile(const char* kind) {
  static std::atomic<int> counter{0};
  const char* tmp = std::getenv("TMPDIR");
  return std::filesystem::path(tmp ? tmp : "/tmp") /
         ("child-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "." + kind);
}

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program, const ChildOptions& options)
    : output_file_(NewCaptureFile("out")), errors_file_(NewCaptureFile("err")) {
  std::vector<std::string> arguments{program.string()};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> environment = ChildEnvironment(options);
  auto argv = Pointers(arguments);
  auto envp = Pointers(environment);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  if (options.descriptor_3 >= 0) posix_spawn_file_actions_adddup2(&actions, options.descriptor_3, 3);
  pid_t pid = -1;
  // pid_ is set on success only, so after a failure started() is false and nothing is later killed
  // or awaited.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
  // The guard matters: kill() with -1 would signal every process this user may signal.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  std::filesystem::remove(output_file_, ignored);
  std::filesystem::remove(errors_file_, ignored);
}

ChildExit ChildProcess::Wait() {
  ChildExit result;
  if (pid_ <= 0) return result;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Once reaped, the id may be reused by the system, so the destructor must not signal it; a
  // second Wait() returns a default result.
  pid_ = -1;
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.output = ReadFileBytes(output_file_);
  result.errors = ReadFileBytes(errors_file_);
  return result;
}

ChildExit RunChild(const std::filesystem::path& program, const ChildOptions& options) {
  ChildProcess child(program, options);
  return child.Wait();
}

}  // namespace testing_support
