#pragma once
// A program folder of the start-up shell for one test: copies of Tavimo and
// of the client's stand-in libraries in a fresh folder, so that the shell's
// own folder (its "tavimo.config", its "dump/") belongs to the test, and the
// framework can be left out or swapped for one without its entry.

#include <filesystem>
#include <string>
#include <vector>

#include "testing/child_process.h"

namespace tavimo::shell {

enum class FrameworkKind { kNormal, kMissing, kWithoutEntry };

class TavimoFolder {
 public:
  TavimoFolder(const std::filesystem::path& folder, FrameworkKind framework = FrameworkKind::kNormal);

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path program() const { return folder_ / "Tavimo"; }

  void WriteConfig(const std::string& text, const std::string& file_name = "tavimo.config") const;

  // What a run needs: the journal, kills only inside the test's folder, and
  // no display, so that help and version go to standard error.
  testing_support::ChildOptions Options(std::vector<std::string> arguments,
                                        const std::filesystem::path& journal) const;
  testing_support::ChildExit Run(std::vector<std::string> arguments) const;

  // The journal of the last Run, one call per line.
  std::vector<std::string> JournalLines() const;
  std::filesystem::path journal() const { return folder_ / "journal.txt"; }

 private:
  std::filesystem::path folder_;
};

std::vector<std::string> SplitLines(const std::string& text);

}  // namespace tavimo::shell
