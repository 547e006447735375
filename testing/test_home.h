#pragma once
// A fresh, private home for a test: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_STATE_HOME,
// XDG_DOCUMENTS_DIR, XDG_RUNTIME_DIR and TMPDIR all point below one new
// temporary folder, so no test ever touches the real home. The previous
// values come back and the folder is removed when the object dies.

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace testing_support {

class TestHome {
 public:
  TestHome();
  ~TestHome();
  TestHome(const TestHome&) = delete;
  TestHome& operator=(const TestHome&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path home() const { return root_ / "home"; }
  std::filesystem::path config() const { return root_ / "home/.config"; }
  std::filesystem::path documents() const { return root_ / "home/Documents"; }

 private:
  std::filesystem::path root_;
  std::map<std::string, std::optional<std::string>> saved_;
};

// Reads a whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);
// Writes bytes to a file, creating its folder.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace testing_support
