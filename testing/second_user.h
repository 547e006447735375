#pragma once
// Another local user for the tests of what someone else on the machine can
// do to us: take a name first, leave a file, be a peer. The machine gets no
// new user: a test run as root forks a child that gives up every identity
// of ours for nobody's (65534), a user that owns no files of the suite.
// Without root there is no second user, and such a test is skipped with the
// reason WhyNoSecondUser() gives.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

namespace testing_support {

constexpr uid_t kSecondUserId = 65534;
constexpr gid_t kSecondGroupId = 65534;

// Empty when this process can act as the second user, else why it cannot.
std::string WhyNoSecondUser();

// For a child just forked: drops our groups and takes the second user's
// group and user for good; false when any step fails. Makes only calls that
// are safe between fork and exec.
bool BecomeSecondUser();

// Runs act in a forked child that has become the second user; true when act
// returned true there. The child is a copy of this process with only the
// calling thread; it ends with act, without running the test's exit code.
bool RunAsSecondUser(const std::function<bool()>& act);

// A folder both users can reach and write in: a new folder under /tmp with
// /tmp's own mode (sticky: each removes only their own entries) or, when
// asked, without the sticky bit. Removed, with whatever is inside, when the
// object dies.
class SharedFolder {
 public:
  explicit SharedFolder(bool sticky = true);
  ~SharedFolder();
  SharedFolder(const SharedFolder&) = delete;
  SharedFolder& operator=(const SharedFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
