#pragma once
// What the side tools' benchmarks share: timing, the reference programs run
// as child processes (argument vectors, no shell), and the figures printed
// in one form, the ratio of our time to the reference's last.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace side_bench {

inline double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of `rounds` timings: the figure least disturbed by other work
// on the machine.
inline double Best(int rounds, const std::function<void()>& work) {
  double best = 1e30;
  for (int i = 0; i < rounds; ++i) best = std::min(best, Seconds(work));
  return best;
}

// The best timings of ours and the reference's work, taken in turns, so
// that a change of the machine's load meets both alike.
struct Timings {
  double ours = 1e30;
  double reference = 1e30;
};
inline Timings BestInTurns(int rounds, const std::function<void()>& ours, const std::function<void()>& reference) {
  Timings best;
  for (int i = 0; i < rounds; ++i) {
    best.ours = std::min(best.ours, Seconds(ours));
    best.reference = std::min(best.reference, Seconds(reference));
  }
  return best;
}

// Starts argv with standard input from `in` and standard output to `out`
// (-1: /dev/null); returns the process id, or -1.
inline pid_t Spawn(const std::vector<std::string>& argv, int in, int out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in >= 0) posix_spawn_file_actions_adddup2(&actions, in, 0);
  if (out >= 0)
    posix_spawn_file_actions_adddup2(&actions, out, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

inline bool Succeeded(pid_t pid) {
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `first | second`, both outputs but the last's kept from the screen.
inline bool RunPipeline(const std::vector<std::string>& first, const std::vector<std::string>& second,
                        int final_out = -1) {
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return false;
  const pid_t a = Spawn(first, -1, pipe_ends[1]);
  close(pipe_ends[1]);
  const pid_t b = Spawn(second, pipe_ends[0], final_out);
  close(pipe_ends[0]);
  const bool ok_a = Succeeded(a);
  return Succeeded(b) && ok_a;
}

inline bool Run(const std::vector<std::string>& argv) { return Succeeded(Spawn(argv, -1, -1)); }

// One comparison's figures; the ratio is printed last.
inline void Report(const char* what, const char* ours_name, double ours, const char* reference_name,
                   double reference, const char* target) {
  std::printf("%s\n", what);
  std::printf("  ours (%s): %.3f s\n", ours_name, ours);
  std::printf("  reference (%s): %.3f s\n", reference_name, reference);
  std::printf("  ratio ours/reference: %.3f (target %s)\n", ours / reference, target);
  std::fflush(stdout);
}

}  // namespace side_bench
