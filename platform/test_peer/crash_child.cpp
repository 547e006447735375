// A process that crashes on purpose for the crash dump tests:
//   crash_child <dump folder> segv|abort|ill|overflow|none
// installs the crash dump handler on the folder, then crashes the way asked
// ("none" removes the handler again first and then faults).

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/crash_dump.h"

// The sanitizers would report these faults themselves instead of letting
// them reach the handler.
#define CRASH_ON_PURPOSE extern "C" __attribute__((noinline, no_sanitize("address", "undefined")))

CRASH_ON_PURPOSE void WriteToBadAddressOnPurpose() {
  // Through a volatile address, so that the compiler cannot see the fault.
  volatile uintptr_t address = 16;
  *reinterpret_cast<volatile int*>(address) = 1;
}

CRASH_ON_PURPOSE int RecurseWithoutEndOnPurpose(int depth) {
  volatile char frame[1024];
  frame[depth % sizeof(frame)] = static_cast<char>(depth);
  static volatile int limit = -1;  // never reached: the stack runs out first
  if (depth == limit) return 0;
  return RecurseWithoutEndOnPurpose(depth + 1) + frame[0];
}

int main(int argc, char** argv) {
  if (argc < 3 || !platform::InstallCrashDumpHandler(argv[1])) return 2;
  const char* kind = argv[2];
  if (!std::strcmp(kind, "segv")) WriteToBadAddressOnPurpose();
  if (!std::strcmp(kind, "abort")) std::abort();
  if (!std::strcmp(kind, "ill")) __builtin_trap();
  if (!std::strcmp(kind, "overflow")) return RecurseWithoutEndOnPurpose(0);
  if (!std::strcmp(kind, "none")) {
    platform::RemoveCrashDumpHandler();
    WriteToBadAddressOnPurpose();
  }
  return 3;
}
