/*
 * Checks the defaults, the stored values, the number of notifications and the splitting of custom
 * host texts. A counting owner is registered with the options, so a test can compare the exact
 * number of callbacks with the calls it made. The host cases call the static functions directly
 * and need neither an owner nor an options object.
 */
#include "capture/browser_options.h"

#include <gtest/gtest.h>

namespace capture {
namespace {

// The base destructor is protected and not virtual, so an owner is destroyed as its own type, here
// as a local.
struct CountingOwner : BrowserOptionsOwner {
  void OnBrowserOptionsChanged() override { ++changes; }
  int changes = 0;
};

TEST(BrowserOptionsTest, StartsWithEverythingOffAndEmpty) {
  BrowserOptions options;
  // The flags are joined with "or", so one default of true is enough to fail the check.
  EXPECT_FALSE(options.GetBlockPopup() || options.GetClearCache() || options.GetDisableCompression() ||
               options.GetRunScript() || options.GetRunJava() || options.GetDownloadActiveX() ||
               options.GetRunActiveX() || options.GetImplementDocHostUIHandler());
  EXPECT_EQ(options.GetSpeedLimit(), 0);
  EXPECT_EQ(options.GetModify(), "");
  EXPECT_TRUE(options.GetCustomHosts().empty());
  EXPECT_TRUE(options.GetCustomHeaders().empty());
  EXPECT_EQ(options.GetOwnerDocument(), nullptr);
}

TEST(BrowserOptionsTest, EverySetterStoresAndNotifiesTheOwnerOnceEvenWithoutChange) {
  BrowserOptions options;
  // Destroyed before options, being the later local; nothing calls it after that, since
  // BrowserOptions does not notify on destruction.
  CountingOwner owner;
  options.SetOwnerDocument(&owner);
  options.SetBlockPopup(true);
  options.SetClearCache(true);
  options.SetDisableCompression(true);
  options.SetRunScript(true);
  options.SetRunJavaOption(true);
  options.SetDownloadActiveXOption(true);
  options.SetRunActiveXOption(true);
  options.SetSpeedLimit(56);
  options.SetImplementDocHostUIHandler(true);
  options.SetModify("All");
  EXPECT_EQ(owner.changes, 10);
  EXPECT_TRUE(options.GetBlockPopup() && options.GetClearCache() && options.GetDisableCompression() &&
              options.GetRunScript() && options.GetRunJava() && options.GetDownloadActiveX() &&
              options.GetRunActiveX() && options.GetImplementDocHostUIHandler());
  EXPECT_EQ(options.GetSpeedLimit(), 56);
  EXPECT_EQ(options.GetModify(), "All");

  // The limit is 56 already and both maps are empty, yet each call notifies: 10 + 3 = 13.
  options.SetSpeedLimit(56);
  options.ClearCustomHosts();
  options.ClearCustomHeaders();
  EXPECT_EQ(owner.changes, 13);
}

TEST(BrowserOptionsTest, WithoutOwnerChangesReachNobody) {
  BrowserOptions options;
  CountingOwner owner;
  options.SetOwnerDocument(&owner);
  // Null unregisters the owner, and the two changes below then stop at the null test of the
  // notifying method.
  options.SetOwnerDocument(nullptr);
  options.SetBlockPopup(true);
  options.AddCustomHost("a", "b");
  EXPECT_EQ(owner.changes, 0);
}

TEST(BrowserOptionsTest, RepeatedKeysKeepTheirFirstValue) {
  BrowserOptions options;
  CountingOwner owner;
  options.SetOwnerDocument(&owner);
  options.AddCustomHost("www.example.com", "10.0.0.1[8080]");
  options.AddCustomHost("www.example.com", "10.0.0.2");
  options.AddCustomHeader("X-Test", "one");
  options.AddCustomHeader("X-Test", "two");
  options.AddCustomHeader("Accept", "text/html");
  // Two host and three header calls count five, though only three entries are stored.
  EXPECT_EQ(owner.changes, 5);
  EXPECT_EQ(options.GetCustomHosts(), (BrowserOptions::TextMap{{"www.example.com", "10.0.0.1[8080]"}}));
  EXPECT_EQ(options.GetCustomHeaders(),
            (BrowserOptions::TextMap{{"Accept", "text/html"}, {"X-Test", "one"}}));
  options.ClearCustomHosts();
  options.ClearCustomHeaders();
  EXPECT_TRUE(options.GetCustomHosts().empty());
  EXPECT_TRUE(options.GetCustomHeaders().empty());
}

TEST(BrowserOptionsTest, CustomHostTextSplitsIntoAddressAndPort) {
  struct Case {
    const char* host;
    const char* address;
    int port;
  };
  // The address stays the same however malformed the port is, because it ends at the first "[". In
  // "a[1][2]" the text between the first "[" and the final "]" is "1][2", which fails at its "]";
  // the eleven nines already exceed 65535 at the fifth digit.
  const Case cases[] = {
      {"10.0.0.1[8080]", "10.0.0.1", 8080},
      {"10.0.0.1", "10.0.0.1", -1},
      {"10.0.0.1[]", "10.0.0.1", -1},
      {"10.0.0.1[80", "10.0.0.1", -1},
      {"10.0.0.1[8x]", "10.0.0.1", -1},
      {"10.0.0.1[99999999999]", "10.0.0.1", -1},
      {"a[1][2]", "a", -1},
      {"", "", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BrowserOptions::HostAddress(c.host), c.address) << c.host;
    EXPECT_EQ(BrowserOptions::HostPort(c.host), c.port) << c.host;
  }
}

}  // namespace
}  // namespace capture
