// With a display, help and version come in a dialog that waits for OK.

#include <gtest/gtest.h>

#include "kit/on_screen/screen_fixture.h"
#include "shell/tavimo_fixture.h"
#include "testing/test_home.h"

namespace tavimo::shell {
namespace {

testing_support::ChildExit Xdotool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"20", "xdotool"});
  return testing_support::RunChild("/usr/bin/timeout", {arguments, {}, -1});
}

TEST(TavimoScreenTest, VersionWaitsInADialogUntilOk) {
  testing_support::TestHome home;
  TavimoFolder tavimo(home.root() / "client");
  auto options = tavimo.Options({"--version"}, tavimo.journal());
  options.environment.erase("DISPLAY");
  // GTK and the libraries below it keep process-wide state until exit on
  // purpose; a leak-checking build of the shell is told not to report it.
  auto suppressions = home.root() / "leaks.supp";
  testing_support::WriteFileBytes(suppressions,
                                  "leak:libfontconfig.so\nleak:libpango\nleak:libharfbuzz\nleak:libglib-2.0.so\n"
                                  "leak:libgobject-2.0.so\nleak:libgtk-3.so\nleak:libgdk-3.so\nleak:libX11.so\n"
                                  "leak:libgio-2.0.so\nleak:libcairo.so\nleak:libgdk_pixbuf-2.0.so\nleak:libatk\n"
                                  "leak:libdbus\nleak:libepoxy\n");
  options.environment["LSAN_OPTIONS"] = "print_suppressions=0:suppressions=" + suppressions.string();
  testing_support::ChildProcess shell(tavimo.program(), options);

  auto found = Xdotool({"search", "--sync", "--onlyvisible", "--name", "^Tavimo$"});
  std::string window = found.output.substr(0, found.output.find('\n'));
  ASSERT_FALSE(window.empty()) << found.errors;
  EXPECT_EQ(Xdotool({"windowfocus", "--sync", window, "key", "Return"}).exit_code, 0);

  auto exit = shell.Wait();
  EXPECT_EQ(exit.exit_code, 255);
  EXPECT_EQ(exit.errors, "");  // shown in the dialog, not on standard error
}

}  // namespace
}  // namespace tavimo::shell
