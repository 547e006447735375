#include "browser/chromium_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/folders.h"

extern char** environ;

namespace browser {
namespace {

constexpr int kChildCommandFd = 3;
constexpr int kChildReplyFd = 4;
// Our pipe descriptors are moved at or above this number, so that the dup2
// onto 3 and 4 in the child can never overwrite one another.
constexpr int kLowestOwnFd = 10;

std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

bool IsExecutable(const std::filesystem::path& path) { return ::access(path.c_str(), X_OK) == 0; }

// A close-on-exec pipe whose descriptors lie above the child's 3 and 4.
bool MakePipe(UniqueFd* read_end, UniqueFd* write_end, std::string* error) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    *error = ErrnoText("pipe2");
    return false;
  }
  UniqueFd low_read(fds[0]), low_write(fds[1]);
  *read_end = UniqueFd(::fcntl(low_read.get(), F_DUPFD_CLOEXEC, kLowestOwnFd));
  *write_end = UniqueFd(::fcntl(low_write.get(), F_DUPFD_CLOEXEC, kLowestOwnFd));
  if (!read_end->valid() || !write_end->valid()) {
    *error = ErrnoText("fcntl");
    return false;
  }
  return true;
}

std::filesystem::path MakeProfileFolder(std::string* error) {
  std::filesystem::path temp = platform::PrivateTempFolder();
  if (temp.empty()) {
    *error = "no private temporary folder";
    return {};
  }
  std::string pattern = (temp / "chromium-profile-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    *error = ErrnoText("mkdtemp");
    return {};
  }
  return pattern;
}

}  // namespace

std::filesystem::path FindChromium() {
  for (const char* candidate : {"/usr/lib/chromium/chromium", "/usr/bin/chromium"}) {
    if (IsExecutable(candidate)) return candidate;
  }
  return {};
}

std::vector<std::string> ChromiumArguments(const ChromiumLaunch& launch,
                                           const std::filesystem::path& executable,
                                           const std::filesystem::path& profile) {
  std::vector<std::string> args = {
      executable.string(),
      "--headless",
      "--remote-debugging-pipe",
      "--user-data-dir=" + profile.string(),
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--disable-breakpad",
      "--disable-crash-reporter",
      "--disable-default-apps",
      "--disable-extensions",
      "--mute-audio",
      "--hide-scrollbars",
      // Windows a page opens all reach the program, which vetoes or keeps them.
      "--disable-popup-blocking",
      // One session must see every frame of a page, cross-origin ones too.
      "--disable-site-isolation-trials",
      "--disable-features=IsolateOrigins,site-per-process,Translate,MediaRouter",
      // Every page in one renderer, as a page and the windows it opens
      // share one already: a new tab for each address then neither waits
      // for a process to start nor pays for the last one's end.
      "--renderer-process-limit=1",
      "--window-size=" + std::to_string(launch.window_width) + "," + std::to_string(launch.window_height),
  };
  // Chromium's sandbox cannot work for root; everyone else keeps it.
  if (::geteuid() == 0) args.push_back("--no-sandbox");
  args.insert(args.end(), launch.extra_arguments.begin(), launch.extra_arguments.end());
  return args;
}

std::unique_ptr<ChromiumProcess> ChromiumProcess::Start(const ChromiumLaunch& launch, std::string* error) {
  std::filesystem::path executable = launch.executable.empty() ? FindChromium() : launch.executable;
  if (executable.empty() || !IsExecutable(executable)) {
    *error = "Chromium is not installed";
    return nullptr;
  }
  std::unique_ptr<ChromiumProcess> process(new ChromiumProcess);
  process->profile_ = MakeProfileFolder(error);
  if (process->profile_.empty()) return nullptr;

  UniqueFd child_command, child_reply;
  if (!MakePipe(&child_command, &process->command_fd_, error) ||
      !MakePipe(&process->reply_fd_, &child_reply, error)) {
    return nullptr;
  }

  std::vector<std::string> args = ChromiumArguments(launch, executable, process->profile_);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, child_command.get(), kChildCommandFd);
  posix_spawn_file_actions_adddup2(&actions, child_reply.get(), kChildReplyFd);
  // Chromium talks a lot on its standard streams; none of it is ours to show.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int spawn_error = ::posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawn_error != 0) {
    *error = std::string("posix_spawn: ") + std::strerror(spawn_error);
    return nullptr;
  }
  process->pid_ = pid;
  process->exit_watch_ = UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (process->exit_watch_.valid()) ::fcntl(process->exit_watch_.get(), F_SETFD, FD_CLOEXEC);
  return process;
}

ChromiumProcess::~ChromiumProcess() {
  Kill();
  command_fd_.Reset();
  reply_fd_.Reset();
  std::error_code ignored;
  if (!profile_.empty()) std::filesystem::remove_all(profile_, ignored);
}

std::pair<UniqueFd, UniqueFd> ChromiumProcess::TakePipe() { return {std::move(command_fd_), std::move(reply_fd_)}; }

bool ChromiumProcess::WaitForExit(std::chrono::milliseconds timeout) {
  if (reaped_ || pid_ < 0) return true;
  if (exit_watch_.valid()) {
    pollfd watch = {exit_watch_.get(), POLLIN, 0};
    int ready;
    do {
      ready = ::poll(&watch, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return false;
    Reap();
    return true;
  }
  // Without pidfd (very old kernels) only a finished process can be seen.
  int status;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) {
    reaped_ = true;
    return true;
  }
  return false;
}

void ChromiumProcess::Kill() {
  if (reaped_ || pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  Reap();
}

void ChromiumProcess::Reap() {
  int status;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
}

}  // namespace browser
