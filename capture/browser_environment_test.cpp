/*
 * Checks the address rules, the mouse message numbers and the registry-backed version and
 * emulation values. The address and mouse tests are plain tables of input and answer. The
 * emulation tests share a fixture whose test home starts each of them without a recorded version,
 * so every value read was put there by the test itself. Their steps build on one another within a
 * test: keys are made and versions replaced between the calls under check.
 */
#include "capture/browser_environment.h"

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "testing/test_home.h"

namespace capture {
namespace {

using platform::RegistryRoot;

TEST(BrowserEnvironmentTest, AddressesNeedADottedHostAndAWellFormedPathAndQuery) {
  const struct {
    const char* address;
    bool valid;
  } cases[] = {
      {"a.b", true},
      {"http://a-b.c:8080/x", true},
      {"www.example.com/c/d.html?x=1&y=2", true},
      {"a.b/p?q", true},  // a last segment without a dot takes "?q" as its own
      {"localhost", false},
      {"http://localhost/x", false},
      {"about:blank", false},
      {"a b.c", false},
      {"a.b/c.d/e", false},         // a dot in a segment before the last
      {"a.b/c/d.html?x", false},    // a query without "=" after a file name
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidUrl(c.address), c.valid) << c.address;
  // Long input ends in an answer, not a crash.
  EXPECT_TRUE(IsValidUrl("a.b/" + std::string(20000, '&')));
  // The dotted segment before the last one forces a refusal, so the long tail is also tried on an
  // address that ends in false.
  EXPECT_FALSE(IsValidUrl("a.b/c.d/" + std::string(20000, '&') + "?x"));
}

TEST(BrowserEnvironmentTest, MouseEventsBecomeButtonMessages) {
  EXPECT_EQ(EventToMouseMessage("onmousedown"), 513);
  EXPECT_EQ(EventToMouseMessage("onmouseup"), 514);
  EXPECT_EQ(EventToMouseMessage("onclick"), 0);
}

class EmulationTest : public testing::Test {
 protected:
  static constexpr char kVersion[] = "Software\\Microsoft\\Internet Explorer";
  static constexpr char kEmulation[] =
      "Software\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION";
  testing_support::TestHome home_;

  // A failed ASSERT in here leaves only this helper; the calling test carries on.
  void Version(const char* name, const char* text) {
    ASSERT_TRUE(platform::CreateRegistryKey(RegistryRoot::kLocalMachine, kVersion));
    ASSERT_TRUE(platform::WriteRegistryValue(RegistryRoot::kLocalMachine, kVersion, name, text));
  }
  // An empty optional means that no value was written under the name.
  std::optional<std::string> Written(const std::string& name) {
    return platform::ReadRegistryValue(RegistryRoot::kCurrentUser, kEmulation, name);
  }
};

TEST_F(EmulationTest, VersionTextsGiveTheirLeadingNumber) {
  EXPECT_EQ(GetIeVersion(), "");
  EXPECT_EQ(GetIeMajorVersion(), 0);
  // With "svcVersion" still absent, this exercises the fallback to "Version".
  Version("Version", "9.0.8112.16421");
  EXPECT_EQ(GetIeMajorVersion(), 9);
  Version("svcVersion", "10.0.9200.16384");  // preferred over "Version"
  EXPECT_EQ(GetIeVersion(), "10.0.9200.16384");
  EXPECT_EQ(GetIeMajorVersion(), 10);
}

TEST_F(EmulationTest, WritesOnlyForVersionsEightToTenIntoAKeyThatExists) {
  Version("svcVersion", "11.0.9600");
  // Has to run before the key is created below, since the missing key is what makes it false.
  EXPECT_FALSE(SetBrowserEmulation("Ferrolux", 9));  // no key: not made
  ASSERT_TRUE(platform::CreateRegistryKey(RegistryRoot::kCurrentUser, kEmulation));
  EXPECT_TRUE(SetBrowserEmulation("Ferrolux", 0));  // 11 is outside: nothing written
  EXPECT_FALSE(Written("Ferrolux"));
  EXPECT_TRUE(SetBrowserEmulation("Ferrolux", 9));
  EXPECT_EQ(Written("Ferrolux"), "9000");
  // The leading number of "10.1" is 10, so the value written is 10 x 1000 and the ".1" is lost.
  Version("svcVersion", "10.1");
  EXPECT_TRUE(SetBrowserEmulation("", 0));  // this program, at the recorded version
  EXPECT_EQ(Written(GetModuleFileTitle()), "10000");
  EXPECT_EQ(GetModuleFileTitle(), "capture_tests");
}

}  // namespace
}  // namespace capture
