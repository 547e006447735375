#pragma once
// libjpeg reports errors by calling error_exit, which must not return; the
// trap turns it into a longjmp back to the caller's setjmp. To make that
// safe in C++ every setjmp sits in a small function whose frame holds only
// plain C data, and libjpeg calls nothing that owns an object with a
// destructor, so a jump never skips one.
//
// One trap belongs to one codec object on one thread.

#include <csetjmp>
#include <cstddef>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace image {

struct JpegErrorTrap {
  jpeg_error_mgr manager;  // first, so that a j_common_ptr's err leads here
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];  // the library's text of the last error
};

// Fills the trap with the standard manager, errors jumping to trap.jump.
// Warnings are quiet; with cut_short_is_error a file that ends early is an
// error too, instead of a picture whose missing part the decoder filled in.
// The codec's err must then point at trap.manager.
void InstallJpegErrorTrap(JpegErrorTrap& trap, bool cut_short_is_error = false);

}  // namespace image
