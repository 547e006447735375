/*
 * Follows one key through its life in a temporary home: writes and reads fail before it is
 * created, succeed afterwards, and end up in the expected file.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include "testing/test_home.h"

namespace platform {
namespace {

constexpr char kKey[] = "Software\\Kestrin\\Test";

TEST(RegistryTest, ValuesGoOnlyIntoKeysThatExistAndReadBackWithoutRegardToCase) {
  // Must come before the registry calls, since the settings folder is expected under this home.
  testing_support::TestHome home;
  EXPECT_FALSE(RegistryKeyExists(RegistryRoot::kCurrentUser, kKey));
  EXPECT_FALSE(WriteRegistryDword(RegistryRoot::kCurrentUser, kKey, "Value", 9000));
  EXPECT_FALSE(ReadRegistryValue(RegistryRoot::kCurrentUser, kKey, "Value"));

  ASSERT_TRUE(CreateRegistryKey(RegistryRoot::kCurrentUser, kKey));
  EXPECT_TRUE(RegistryKeyExists(RegistryRoot::kCurrentUser, "software\\kestrin\\TEST"));
  EXPECT_FALSE(RegistryKeyExists(RegistryRoot::kLocalMachine, kKey));  // roots are apart
  EXPECT_TRUE(WriteRegistryDword(RegistryRoot::kCurrentUser, kKey, "Value", 9000));
  EXPECT_TRUE(WriteRegistryValue(RegistryRoot::kCurrentUser, kKey, "Empty", ""));
  EXPECT_EQ(ReadRegistryValue(RegistryRoot::kCurrentUser, kKey, "value"), "9000");
  // An empty value is still present: the optional holds "", unlike the missing one below.
  EXPECT_EQ(ReadRegistryValue(RegistryRoot::kCurrentUser, kKey, "Empty"), "");
  EXPECT_FALSE(ReadRegistryValue(RegistryRoot::kCurrentUser, kKey, "Missing"));
  // A line break cannot be kept in a one-line entry, so the write is refused.
  EXPECT_FALSE(WriteRegistryValue(RegistryRoot::kCurrentUser, kKey, "Line", "a\nb"));
  EXPECT_TRUE(std::filesystem::exists(home.config() / "registry.ini"));
}

}  // namespace
}  // namespace platform
