#include "tools/common/md5.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace tools {
namespace {

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Shift amounts, four per round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

uint32_t ReadLittleEndian(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

void WriteLittleEndian(uint32_t value, uint8_t* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// RFC 1321's four rounds of sixteen steps over one 64-byte block.
void Transform(uint32_t state[4], const uint8_t block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = ReadLittleEndian(block + 4 * i);
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int step = 0; step < 64; ++step) {
    const int round = step / 16;
    uint32_t f;
    int word;
    switch (round) {
      case 0:
        f = (b & c) | (~b & d);
        word = step;
        break;
      case 1:
        f = (b & d) | (c & ~d);
        word = (5 * step + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        word = (3 * step + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        word = (7 * step) % 16;
        break;
    }
    const uint32_t rotated = b + RotateLeft(a + f + x[word] + kSine[step], kShift[round][step % 4]);
    a = d;
    d = c;
    c = b;
    b = rotated;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

void DigestToText(const uint8_t digest[kMd5DigestSize], char* text_out) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < kMd5DigestSize; ++i) {
    text_out[2 * i] = kHex[digest[i] >> 4];
    text_out[2 * i + 1] = kHex[digest[i] & 0x0f];
  }
  text_out[2 * kMd5DigestSize] = '\0';
}

// Opens path for reading only when it is a regular file. Opening without
// blocking keeps a named pipe from hanging the caller before the check.
FILE* OpenRegularFile(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  FILE* file = fdopen(fd, "rb");
  if (file == nullptr) close(fd);
  return file;
}

}  // namespace

void Md5Init(Md5Context* context) {
  context->count[0] = context->count[1] = 0;
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
}

void Md5Update(Md5Context* context, const void* bytes, size_t length) {
  const uint8_t* input = static_cast<const uint8_t*>(bytes);
  size_t index = (context->count[0] >> 3) & 0x3f;
  const uint64_t bits = (uint64_t{context->count[1]} << 32 | context->count[0]) + uint64_t{length} * 8;
  context->count[0] = static_cast<uint32_t>(bits);
  context->count[1] = static_cast<uint32_t>(bits >> 32);

  const size_t room = 64 - index;
  size_t done = 0;
  if (length >= room) {
    std::memcpy(context->buffer + index, input, room);
    Transform(context->state, context->buffer);
    for (done = room; done + 63 < length; done += 64) Transform(context->state, input + done);
    index = 0;
  }
  std::memcpy(context->buffer + index, input + done, length - done);
}

void Md5Final(uint8_t digest[kMd5DigestSize], Md5Context* context) {
  uint8_t bit_count[8];
  WriteLittleEndian(context->count[0], bit_count);
  WriteLittleEndian(context->count[1], bit_count + 4);

  static constexpr uint8_t kPadding[64] = {0x80};
  const size_t index = (context->count[0] >> 3) & 0x3f;
  const size_t pad_length = index < 56 ? 56 - index : 120 - index;
  Md5Update(context, kPadding, pad_length);
  Md5Update(context, bit_count, sizeof bit_count);

  for (int i = 0; i < 4; ++i) WriteLittleEndian(context->state[i], digest + 4 * i);
  std::memset(context, 0, sizeof *context);
}

char* Md5String(char* text_out, const void* bytes, size_t length) {
  Md5Context context;
  Md5Init(&context);
  Md5Update(&context, bytes, length);
  uint8_t digest[kMd5DigestSize];
  Md5Final(digest, &context);
  DigestToText(digest, text_out);
  return text_out;
}

bool CanOpenRegularFile(const char* path) {
  FILE* file = OpenRegularFile(path);
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

char* Md5File(const char* path, char* text_out) {
  FILE* file = OpenRegularFile(path);
  if (file == nullptr) return nullptr;
  Md5Context context;
  Md5Init(&context);
  uint8_t chunk[1024];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) != 0) Md5Update(&context, chunk, got);
  uint8_t digest[kMd5DigestSize];
  Md5Final(digest, &context);
  std::fclose(file);
  DigestToText(digest, text_out);
  return text_out;
}

}  // namespace tools
