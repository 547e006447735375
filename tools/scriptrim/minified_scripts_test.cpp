// Minified scripts must still be JavaScript: every script below goes through
// the tool's own file minifier and Node.js checks what comes out. The
// hand-written modern scripts (testdata/) also run, before and after, and
// must print the same. The real-world scripts are those of the minifier's
// benchmark: jQuery and Underscore from Debian, Lodash and Moment from the
// benchmark's data folder (bench/side_tools/setup.sh); a script that is not
// on this machine is skipped, never fetched.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "testing/child_process.h"
#include "testing/test_home.h"
#include "tools/scriptrim/minify_file.h"

namespace scriptrim {
namespace {

namespace fs = std::filesystem;

// Node.js from the search path, or nothing.
fs::path FindNode() {
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "/usr/bin";
  while (!folders.empty()) {
    const size_t colon = folders.find(':');
    const fs::path candidate = fs::path(folders.substr(0, colon)) / "node";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
  }
  return {};
}

struct Script {
  const char* name;
  fs::path path;
  bool runs_alone;  // prints the same before and after minifying
};

void PrintTo(const Script& script, std::ostream* out) { *out << script.path; }

class MinifiedScriptTest : public testing::TestWithParam<Script> {
 protected:
  void SetUp() override {
    node_ = FindNode();
    if (node_.empty()) GTEST_SKIP() << "Node.js is not installed";
    if (!fs::exists(GetParam().path)) GTEST_SKIP() << GetParam().path << " is not on this machine";
  }

  // Runs Node.js in the script's folder, where a module finds its neighbours.
  testing_support::ChildExit Node(std::vector<std::string> arguments) const {
    return testing_support::RunChild(node_, {std::move(arguments), {}, -1});
  }

  testing_support::TestHome home_;
  fs::path node_;
};

TEST_P(MinifiedScriptTest, StillParsesAndRunsAlike) {
  const Script& script = GetParam();
  const fs::path source = home_.root() / script.path.filename();
  fs::copy_file(script.path, source);
  const fs::path output = MinifiedOutputPath(source);
  const MinifyResult result = MinifyFile(source, output);
  ASSERT_EQ(result.code, 0);
  EXPECT_LT(result.output_size, result.source_size) << "nothing was taken out";

  const testing_support::ChildExit check = Node({"--check", output.string()});
  EXPECT_EQ(check.exit_code, 0) << check.errors;
  if (!script.runs_alone || check.exit_code != 0) return;
  const testing_support::ChildExit before = Node({source.string()});
  ASSERT_EQ(before.exit_code, 0) << before.errors;
  const testing_support::ChildExit after = Node({output.string()});
  EXPECT_EQ(after.exit_code, 0) << after.errors;
  EXPECT_EQ(after.output, before.output);
}

const fs::path kTestData = SCRIPTRIM_TESTDATA;
const fs::path kBenchScripts = "/tmp/side-tools-bench/scripts";

INSTANTIATE_TEST_SUITE_P(
    , MinifiedScriptTest,
    testing::Values(Script{"ModernTemplateLiterals", kTestData / "templates.js", true},
                    Script{"ModernClassesAndArrowFunctions", kTestData / "classes.js", true},
                    Script{"ModernModule", kTestData / "module.mjs", true},
                    Script{"JQuery", "/usr/share/javascript/jquery/jquery.js", false},
                    Script{"Underscore", "/usr/share/javascript/underscore/underscore.js", false},
                    Script{"Lodash", kBenchScripts / "lodash.js", false},
                    Script{"Moment", kBenchScripts / "moment.js", false}),
    [](const testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scriptrim
