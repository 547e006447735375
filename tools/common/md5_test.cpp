/*
 * Checks the MD5 functions against published digests and against one another. DigestOf is the
 * one-call path; the Md5Update tests drive Init, Update and Final by hand to reach block edges and
 * the length counter. The file tests write bytes to a temporary folder and expect Md5File to agree
 * with DigestOf, or to return nullptr where opening or reading fails. They rely on POSIX file
 * types and on Linux's /proc.
 */
#include "tools/common/md5.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "testing/test_home.h"

namespace tools {
namespace {

std::string DigestOf(const std::string& bytes) {
  char text[kMd5TextSize];
  // Md5String returns a pointer into the local array; converting it to std::string copies the text
  // before the array goes away.
  return Md5String(text, bytes.data(), bytes.size());
}

TEST(Md5String, GivesTheRfc1321TestSuiteDigests) {
  struct Case {
    const char* input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) EXPECT_EQ(DigestOf(c.input), c.digest) << '"' << c.input << '"';
}

TEST(Md5String, TakesTheBytesAsTheyAreWithoutATerminator) {
  // Embedded zero bytes count; the length, not a terminator, ends the input.
  EXPECT_EQ(DigestOf(std::string("a\0b", 3)), "70350f6027bce3713f6b76473084309b");
  char text[kMd5TextSize];
  // Three of the six characters are hashed, so the result must be the digest of "abc" from the
  // suite above.
  EXPECT_STREQ(Md5String(text, "abcdef", 3), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5Update, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
  // A million 'a' (a well-known digest), fed in pieces that cross the
  // 64-byte block edges in every way, and in one piece.
  const std::string million(1000000, 'a');
  const char* expected = "7707d6ae4e027c70eea2a935c2296f21";
  EXPECT_EQ(DigestOf(million), expected);
  // 1000000 is exactly 15625 blocks of 64 bytes, so whatever the piece size, the context holds no
  // partial block when Md5Final starts. The sizes vary how the pieces straddle block edges on the
  // way there.
  for (size_t piece : {1u, 7u, 55u, 56u, 63u, 64u, 65u, 1000u, 4093u}) {
    Md5Context context;
    Md5Init(&context);
    for (size_t done = 0; done < million.size(); done += piece) {
      // The last piece is cut to what remains: with pieces of 7, 142857 of them cover 999999 bytes
      // and one byte is left.
      Md5Update(&context, million.data() + done, std::min(piece, million.size() - done));
    }
    uint8_t digest[kMd5DigestSize];
    Md5Final(digest, &context);
    // The first and last digest bytes are compared with the ends of the expected text, 77 and 21.
    EXPECT_EQ(digest[0], 0x77) << piece;
    EXPECT_EQ(digest[15], 0x21) << piece;
  }
}

TEST(Md5Update, TheBitCountCarriesIntoItsHighWord) {
  Md5Context context;
  Md5Init(&context);
  context.count[0] = 0xFFFFFE00;  // 64 bytes short of 2^32 bits, block-aligned
  const std::string block(128, 'x');
  Md5Update(&context, block.data(), block.size());
  // 128 bytes are 0x400 bits, and 0xFFFFFE00 + 0x400 = 0x100000200: the low word keeps 0x200 and
  // the high word takes the carry of 1.
  EXPECT_EQ(context.count[0], 0x00000200u);
  EXPECT_EQ(context.count[1], 1u);
}

TEST(Md5Final, LeavesOnlyZeroBytesInTheContext) {
  Md5Context context;
  Md5Init(&context);
  Md5Update(&context, "some text", 9);
  uint8_t digest[kMd5DigestSize];
  Md5Final(digest, &context);
  Md5Context zero;
  std::memset(&zero, 0, sizeof zero);
  // Comparing raw memory works because the struct has no padding: 16 + 8 + 64 bytes, with 4-byte
  // alignment.
  EXPECT_EQ(std::memcmp(&context, &zero, sizeof context), 0);
}

TEST(Md5File, EqualsMd5StringOverTheSameBytesAtChunkEdges) {
  testing_support::TestHome home;
  for (size_t size : {0u, 1u, 64u, 1023u, 1024u, 1025u, 2048u, 100000u}) {
    std::string bytes(size, '\0');
    // 131 is odd, so the low byte runs through all 256 values before repeating; adding the size
    // shifts the pattern from file to file.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + size) & 0xff);
    const auto path = home.root() / ("file" + std::to_string(size));
    testing_support::WriteFileBytes(path, bytes);
    char text[kMd5TextSize];
    ASSERT_NE(Md5File(path.c_str(), text), nullptr) << size;
    EXPECT_EQ(std::string(text), DigestOf(bytes)) << size;
  }
}

TEST(Md5File, ReturnsNullForWhatCannotBeOpenedAsAFile) {
  testing_support::TestHome home;
  const auto folder = home.root() / "folder";
  std::filesystem::create_directories(folder);
  const auto pipe = home.root() / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);  // would block an ordinary open for reading
  for (const std::filesystem::path& path : {home.root() / "missing", folder, pipe}) {
    char text[kMd5TextSize] = "untouched";
    EXPECT_EQ(Md5File(path.c_str(), text), nullptr) << path;
  }
}

TEST(Md5File, AReadErrorGivesNoDigest) {
  // This process's memory file opens as a regular file, but reading at its
  // start (an unmapped address) fails.
  char text[kMd5TextSize] = "untouched";
  // Shows that the open succeeds, so the nullptr below must come from the failed read.
  ASSERT_TRUE(CanOpenRegularFile("/proc/self/mem"));
  EXPECT_EQ(Md5File("/proc/self/mem", text), nullptr);
  EXPECT_STREQ(text, "untouched");
}

TEST(Md5File, CannotReadAFileWithoutReadPermission) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
  testing_support::TestHome home;
  const auto path = home.root() / "locked";
  testing_support::WriteFileBytes(path, "secret");
  std::filesystem::permissions(path, std::filesystem::perms::none);
  char text[kMd5TextSize];
  EXPECT_EQ(Md5File(path.c_str(), text), nullptr);
}

}  // namespace
}  // namespace tools
