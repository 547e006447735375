// The block transform is OpenSSL's (scheduled by hand for the machine); its
// low-level interface is deprecated in favour of EVP, whose contexts cannot
// take over the chaining values of an Md5Context.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "tools/common/md5.h"

#include <fcntl.h>
#include <openssl/md5.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace tools {
namespace {

// Files are read in pieces this large: few system calls, and small enough
// to stay in the processor's nearer caches between reading and hashing
// (pieces of 128 KiB and more hash a large file a quarter slower).
constexpr size_t kReadPiece = 64 * 1024;

void WriteLittleEndian(uint32_t value, uint8_t* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// RFC 1321's four rounds over `blocks` whole 64-byte blocks, chained from
// and back into state.
void TransformBlocks(uint32_t state[4], const uint8_t* input, size_t blocks) {
  MD5_CTX openssl{};
  openssl.A = state[0];
  openssl.B = state[1];
  openssl.C = state[2];
  openssl.D = state[3];
  // With nothing buffered and whole blocks, MD5_Update only transforms.
  MD5_Update(&openssl, input, blocks * 64);
  state[0] = openssl.A;
  state[1] = openssl.B;
  state[2] = openssl.C;
  state[3] = openssl.D;
}

void DigestToText(const uint8_t digest[kMd5DigestSize], char* text_out) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < kMd5DigestSize; ++i) {
    text_out[2 * i] = kHex[digest[i] >> 4];
    text_out[2 * i + 1] = kHex[digest[i] & 0x0f];
  }
  text_out[2 * kMd5DigestSize] = '\0';
}

// A descriptor for reading, only when path is a regular file; -1 otherwise.
// Opening without blocking keeps a named pipe from hanging the caller
// before the check.
int OpenRegularFile(const char* path, off_t* size = nullptr) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  if (size != nullptr) *size = info.st_size;
  return fd;
}

// Feeds the whole file to context; false on a read error. The piece is the
// thread's own, made once: a fresh one per file would cost a mapping of
// fresh memory for every small file of a folder.
bool HashDescriptor(int fd, off_t size, Md5Context* context) {
  thread_local const std::unique_ptr<uint8_t[]> piece(new uint8_t[kReadPiece]);
  if (size > static_cast<off_t>(kReadPiece)) posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  for (;;) {
    const ssize_t got = read(fd, piece.get(), kReadPiece);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    Md5Update(context, piece.get(), static_cast<size_t>(got));
  }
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
    TransformBlocks(context->state, context->buffer, 1);
    done = room;
    const size_t blocks = (length - done) / 64;
    if (blocks > 0) TransformBlocks(context->state, input + done, blocks);
    done += blocks * 64;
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
  const int fd = OpenRegularFile(path);
  if (fd < 0) return false;
  close(fd);
  return true;
}

char* Md5File(const char* path, char* text_out) {
  off_t size = 0;
  const int fd = OpenRegularFile(path, &size);
  if (fd < 0) return nullptr;
  Md5Context context;
  Md5Init(&context);
  const bool read_whole = HashDescriptor(fd, size, &context);
  close(fd);
  uint8_t digest[kMd5DigestSize];
  Md5Final(digest, &context);
  if (!read_whole) return nullptr;
  DigestToText(digest, text_out);
  return text_out;
}

}  // namespace tools
