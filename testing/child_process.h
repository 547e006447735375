#pragma once
// A program run as a child process by a test: an argument vector (no shell),
// the test's environment with some variables set or removed, standard output
// and standard error kept in files until the child has ended, and optionally
// one more descriptor handed down as descriptor 3.
//
// Not thread-safe; one test thread owns the object. A child still running
// when the object dies is killed and reaped.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ChildOptions {
  std::vector<std::string> arguments;  // without the program itself
  // NAME -> value sets the variable; NAME -> nullopt removes it.
  std::map<std::string, std::optional<std::string>> environment;
  int descriptor_3 = -1;  // -1: none
};

struct ChildExit {
  int exit_code = -1;  // 0..255, or -1 when killed by a signal
  int signal = 0;      // the signal that ended it, else 0
  std::string output;  // standard output
  std::string errors;  // standard error
};

class ChildProcess {
 public:
  ChildProcess(const std::filesystem::path& program, const ChildOptions& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Waits for the child to end.
  ChildExit Wait();

 private:
  pid_t pid_ = -1;
  std::filesystem::path output_file_;
  std::filesystem::path errors_file_;
};

// Starts the program and waits for it.
ChildExit RunChild(const std::filesystem::path& program, const ChildOptions& options = {});

}  // namespace testing_support
