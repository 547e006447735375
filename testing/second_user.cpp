/*
 * Runs a check in a forked child under another identity and passes its verdict back as the exit
 * status, 0 for true.
 */
#include "testing/second_user.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace testing_support {

std::string WhyNoSecondUser() {
  if (geteuid() == 0) return {};
  return "acting as another user needs root (this test runs as uid " + std::to_string(geteuid()) +
         "), and the tests add no user to the machine";
}

bool BecomeSecondUser() {
  // Groups go first, since after setuid() the process may no longer change them. The last
  // setuid(0) has to fail, which proves root cannot be regained.
  return setgroups(0, nullptr) == 0 && setgid(kSecondGroupId) == 0 && setuid(kSecondUserId) == 0 &&
         getuid() == kSecondUserId && geteuid() == kSecondUserId && setuid(0) != 0;
}

bool RunAsSecondUser(const std::function<bool()>& act) {
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) _exit(BecomeSecondUser() && act() ? 0 : 1);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

SharedFolder::SharedFolder(bool sticky) {
  std::string pattern = "/tmp/suite-shared-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a shared folder");
  path_ = pattern;
  // mkdtemp() makes the folder for its owner only, and chmod(), unlike mkdir(), is not cut down by
  // the umask.
  chmod(path_.c_str(), sticky ? 01777 : 0777);
}

SharedFolder::~SharedFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
