/*
 * Lays out a runnable copy of the shell in a test's folder, starts it there and reads back the
 * journal of its calls. The program, its configuration and its journal all lie in that one folder.
 * Run removes the journal before it starts the program, so JournalLines cannot return lines of an
 * earlier run; a start made directly with Options does not remove it.
 */
#include "shell/tavimo_fixture.h"

#include "platform/folders.h"
#include "testing/test_home.h"

namespace tavimo::shell {
namespace {

std::filesystem::path BuiltProgramFolder() { return platform::ProgramFolder().parent_path() / "bin"; }

}  // namespace

TavimoFolder::TavimoFolder(const std::filesystem::path& folder, FrameworkKind framework) : folder_(folder) {
  std::filesystem::create_directories(folder_);
  const auto copy = std::filesystem::copy_options::overwrite_existing;
  for (const char* file : {"Tavimo", "Common.so", "Core.so"})
    std::filesystem::copy_file(BuiltProgramFolder() / file, folder_ / file, copy);
  if (framework == FrameworkKind::kNormal)
    std::filesystem::copy_file(BuiltProgramFolder() / "Framework.so", folder_ / "Framework.so", copy);
  // Copied under the name Framework.so, so that the shell finds a library where it looks and
  // misses just the entry. With kMissing neither branch runs.
  if (framework == FrameworkKind::kWithoutEntry)
    std::filesystem::copy_file(platform::ProgramFolder() / "FrameworkWithoutEntry.so", folder_ / "Framework.so",
                               copy);
}

void TavimoFolder::WriteConfig(const std::string& text, const std::string& file_name) const {
  testing_support::WriteFileBytes(folder_ / file_name, text);
}

testing_support::ChildOptions TavimoFolder::Options(std::vector<std::string> arguments,
                                                    const std::filesystem::path& journal) const {
  testing_support::ChildOptions options;
  options.arguments = std::move(arguments);
  options.environment = {{"KESTRIN_STANDIN_JOURNAL", journal.string()},
                         {"KESTRIN_STANDIN_KILL_INSIDE", folder_.string()},
                         {"DISPLAY", std::nullopt},
                         {"WAYLAND_DISPLAY", std::nullopt}};
  return options;
}

testing_support::ChildExit TavimoFolder::Run(std::vector<std::string> arguments) const {
  std::filesystem::remove(journal());
  return testing_support::RunChild(program(), Options(std::move(arguments), journal()));
}

std::vector<std::string> TavimoFolder::JournalLines() const {
  return SplitLines(testing_support::ReadFileBytes(journal()));
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A line feed ends a line rather than starting another: "a\n\nb\n" gives "a", "" and "b", with
  // nothing after the last, and an empty text gives no lines.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace tavimo::shell
