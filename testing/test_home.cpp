/*
 * Points the home, XDG and temporary-folder variables into one new folder and puts them back on
 * destruction. The environment belongs to the whole process, so homes that overlap must end in
 * reverse order of their making.
 */
#include "testing/test_home.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testing_support {
namespace {

// Must name the same variables as the map in the constructor: one missing here would be changed
// but not restored.
const char* const kVariables[] = {"HOME",          "XDG_CONFIG_HOME", "XDG_DATA_HOME",   "XDG_STATE_HOME",
                                  "XDG_DOCUMENTS_DIR", "XDG_RUNTIME_DIR", "TMPDIR"};

// Runs before TMPDIR is changed, so a home made inside another lands in the outer one's tmp
// folder. An empty TMPDIR counts as unset.
std::filesystem::path MakeRoot() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/suite-test-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a test folder");
  return pattern;
}

}  // namespace

TestHome::TestHome() : root_(MakeRoot()) {
  const std::map<std::string, std::filesystem::path> values = {
      {"HOME", home()},
      {"XDG_CONFIG_HOME", config()},
      {"XDG_DATA_HOME", home() / ".local/share"},
      {"XDG_STATE_HOME", home() / ".local/state"},
      {"XDG_DOCUMENTS_DIR", documents()},
      {"XDG_RUNTIME_DIR", root_ / "runtime"},
      {"TMPDIR", root_ / "tmp"},
  };
  for (const char* name : kVariables) {
    const char* old = std::getenv(name);
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  for (const auto& [name, path] : values) {
    std::filesystem::create_directories(path);
    setenv(name.c_str(), path.c_str(), 1);
  }
  // The XDG rules want the runtime folder open to its owner alone.
  std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
}

TestHome::~TestHome() {
  for (const auto& [name, value] : saved_) {
    // A variable that was unset is removed again, not left as an empty string.
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  if (!std::getenv("KEEP_TEST_HOME")) {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace testing_support
