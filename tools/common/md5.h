#pragma once
// MD5 (RFC 1321) over bytes and files, with digests handed out as text: 32
// lower-case hexadecimal characters and a terminating NUL, written into a
// buffer of at least kMd5TextSize bytes that the caller owns.
//
// An Md5Context is a plain value owned by one caller; the functions share no
// state and may run on any number of threads at once.

#include <cstddef>
#include <cstdint>

namespace tools {

inline constexpr size_t kMd5DigestSize = 16;
inline constexpr size_t kMd5TextSize = 33;

struct Md5Context {
  uint32_t state[4];   // chaining values A, B, C, D
  uint32_t count[2];   // message length in bits, low word first
  uint8_t buffer[64];  // the part of the current block not yet transformed
};

void Md5Init(Md5Context* context);
void Md5Update(Md5Context* context, const void* bytes, size_t length);
// Writes the digest and then clears the whole context to zero bytes.
void Md5Final(uint8_t digest[kMd5DigestSize], Md5Context* context);

// The digest text of `length` bytes taken as they are (no terminator, no
// character-set conversion). Returns `text_out`.
char* Md5String(char* text_out, const void* bytes, size_t length);

// The digest text of a regular file's contents, read in large pieces.
// Returns `text_out`, or nullptr when the path cannot be opened as a
// regular file (missing, unreadable, a folder, a pipe or a device) or a
// read fails part-way: a digest of part of a file is never handed out.
char* Md5File(const char* path, char* text_out);

// Whether Md5File would open path: a regular file this process may read.
bool CanOpenRegularFile(const char* path);

}  // namespace tools
