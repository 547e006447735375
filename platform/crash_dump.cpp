/*
 * Writes a text dump when the process gets a fatal signal, then lets that signal end it.
 * Installation stores the folder name, warms up the unwinder, sets the alternate stack and
 * registers the handler; removal restores what was saved in the static variables. In the handler,
 * DumpWriter buffers the formatted text, while the backtrace and the memory map go straight to the
 * same descriptor. The buffer therefore has to be flushed before each direct write, or the
 * sections would land out of order.
 */
#include "platform/crash_dump.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/ucontext.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <iterator>

namespace platform {
namespace {

constexpr std::array kHandledSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// Has to hold the handler's frames, among them a path of 4160 bytes and a read chunk of 4096,
// besides what the unwinder needs.
constexpr size_t kAlternateStackSize = 256 * 1024;

// Everything the handler reads is plain static memory, filled before the
// handler can run.
char g_folder[4096];
bool g_installed = false;
alignas(16) char g_alternate_stack[kAlternateStackSize];
stack_t g_previous_stack;
// Entry i belongs to kHandledSignals[i]; setting and restoring both rely on that order.
struct sigaction g_previous_actions[kHandledSignals.size()];

// Appends value in decimal at cursor; returns the new end. No snprintf in a
// signal handler.
char* AppendDecimal(char* cursor, uint64_t value) {
  char digits[24];
  int count = 0;
  // The digits come out lowest first, so 507 is stored as 7, 0, 5 and copied back in reverse.
  // Testing after the first round makes 0 give one digit. The longest 64-bit value has 20 digits,
  // and no terminator is added.
  do digits[count++] = static_cast<char>('0' + value % 10);
  while ((value /= 10) != 0);
  while (count) *cursor++ = digits[--count];
  return cursor;
}

// A small fixed buffer with async-signal-safe formatting.
class DumpWriter {
 public:
  explicit DumpWriter(int descriptor) : descriptor_(descriptor) {}
  ~DumpWriter() { Flush(); }

  DumpWriter& Text(const char* text) {
    while (*text) Put(*text++);
    return *this;
  }
  DumpWriter& Decimal(uint64_t value) {
    char digits[24];
    *AppendDecimal(digits, value) = 0;
    return Text(digits);
  }
  DumpWriter& Hex(uint64_t value) {
    Text("0x");
    // Leading zeros are kept, so the value 16 prints as 0x0000000000000010.
    for (int shift = 60; shift >= 0; shift -= 4) Put("0123456789abcdef"[(value >> shift) & 0xF]);
    return *this;
  }
  void Flush() {
    size_t done = 0;
    while (done < used_) {
      // write may take only part of the bytes, so the loop goes on from where it stopped; an error
      // or a zero drops the rest instead of retrying.
      ssize_t written = write(descriptor_, buffer_ + done, used_ - done);
      if (written <= 0) break;
      done += static_cast<size_t>(written);
    }
    // Reset after a failure too, because Put relies on a flush to make room.
    used_ = 0;
  }

 private:
  void Put(char c) {
    if (used_ == sizeof(buffer_)) Flush();
    buffer_[used_++] = c;
  }

  int descriptor_;
  char buffer_[512];
  size_t used_ = 0;
};

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
  }
  return "?";
}

// "<folder>/crash-<seconds>-<pid>.dmp"
int OpenDumpFile() {
  // The 64 extra bytes cover the longest suffix: 7 for "/crash-", 20 digits, a dash, 20 digits, 4
  // for ".dmp" and the terminator, 53 in all.
  char path[sizeof(g_folder) + 64];
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  char* cursor = stpcpy(stpcpy(path, g_folder), "/crash-");
  cursor = AppendDecimal(cursor, static_cast<uint64_t>(now.tv_sec));
  *cursor++ = '-';
  cursor = AppendDecimal(cursor, static_cast<uint64_t>(getpid()));
  stpcpy(cursor, ".dmp");
  // O_EXCL keeps an existing dump from being overwritten: if the name is taken, the open fails and
  // no dump is written.
  return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
}

void WriteRegisters(DumpWriter& out, const void* context) {
  out.Text("registers:\n");
#if defined(__x86_64__)
  // The names follow the order of the gregs array in the C library's x86-64 context, since the
  // index is used for both.
  static const char* const kNames[] = {"r8",  "r9",  "r10", "r11", "r12", "r13", "r14", "r15", "rdi",
                                       "rsi", "rbp", "rbx", "rdx", "rax", "rcx", "rsp", "rip"};
  const auto& registers = static_cast<const ucontext_t*>(context)->uc_mcontext.gregs;
  for (size_t i = 0; i < std::size(kNames); ++i)
    out.Text("  ").Text(kNames[i]).Text(" ").Hex(static_cast<uint64_t>(registers[i])).Text("\n");
#elif defined(__aarch64__)
  const auto& machine = static_cast<const ucontext_t*>(context)->uc_mcontext;
  for (int i = 0; i < 31; ++i) out.Text("  x").Decimal(i).Text(" ").Hex(machine.regs[i]).Text("\n");
  out.Text("  sp ").Hex(machine.sp).Text("\n  pc ").Hex(machine.pc).Text("\n");
#else
  (void)context;
  out.Text("  (not recorded on this machine)\n");
#endif
}

void CopyMemoryMap(DumpWriter& out, int dump) {
  out.Text("memory map:\n").Flush();
  int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (maps < 0) return;
  char chunk[4096];
  for (ssize_t got; (got = read(maps, chunk, sizeof(chunk))) > 0;)
    if (write(dump, chunk, static_cast<size_t>(got)) != got) break;
  close(maps);
}

void WriteDump(int signal, const siginfo_t* info, const void* context) {
  int dump = OpenDumpFile();
  if (dump < 0) return;
  {
    DumpWriter out(dump);
    out.Text("crash dump\nsignal: ").Decimal(static_cast<uint64_t>(signal)).Text(" (").Text(SignalName(signal));
    // si_code is signed; going through 32 bits prints -6 as 4294967290 instead of a 20-digit
    // number.
    out.Text(")\ncode: ").Decimal(static_cast<uint64_t>(static_cast<uint32_t>(info->si_code)));
    out.Text("\naddress: ").Hex(reinterpret_cast<uintptr_t>(info->si_addr));
    out.Text("\nprocess: ").Decimal(static_cast<uint64_t>(getpid())).Text("\n");
    WriteRegisters(out, context);
    out.Text("backtrace:\n").Flush();
  }
  void* frames[64];
  int count = backtrace(frames, static_cast<int>(std::size(frames)));
  // Writes to the descriptor itself, unlike backtrace_symbols, which returns memory from malloc.
  backtrace_symbols_fd(frames, count, dump);
  // The destructor runs after close below, so nothing may be left in the buffer by then;
  // CopyMemoryMap flushes the only text put into it.
  DumpWriter out(dump);
  CopyMemoryMap(out, dump);
  close(dump);
}

void OnFatalSignal(int signal, siginfo_t* info, void* context) {
  WriteDump(signal, info, context);
  // SA_RESETHAND has put back the default action; the signal stays blocked
  // until the handler returns, so the process dies of it right then, also
  // when the signal was sent rather than caused by a fault.
  raise(signal);
}

bool SetHandlers() {
  struct sigaction action {};
  action.sa_sigaction = OnFatalSignal;
  // SA_SIGINFO selects the three-argument handler, SA_ONSTACK moves it to the alternate stack, and
  // SA_RESETHAND is what lets the raise at its end kill the process.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kHandledSignals.size(); ++i)
    if (sigaction(kHandledSignals[i], &action, &g_previous_actions[i]) != 0) return false;
  return true;
}

}  // namespace

bool InstallCrashDumpHandler(const std::filesystem::path& folder) {
  const std::string& name = folder.native();
  if (name.empty() || name.size() >= sizeof(g_folder) - 1) return false;
  // Comes before the g_installed test so that a repeated call still changes the folder.
  memcpy(g_folder, name.c_str(), name.size() + 1);
  if (g_installed) return true;
  // The unwinder loads itself on first use, which may allocate: do it now,
  // not inside the handler.
  void* frame[1];
  backtrace(frame, 1);
  stack_t stack{};
  stack.ss_sp = g_alternate_stack;
  stack.ss_size = sizeof(g_alternate_stack);
  // The stack is in place before the handlers that ask for it. Removal goes the other way round,
  // handlers first.
  if (sigaltstack(&stack, &g_previous_stack) != 0) return false;
  if (!SetHandlers()) return false;
  g_installed = true;
  return true;
}

void RemoveCrashDumpHandler() {
  if (!g_installed) return;
  for (size_t i = 0; i < kHandledSignals.size(); ++i) sigaction(kHandledSignals[i], &g_previous_actions[i], nullptr);
  sigaltstack(&g_previous_stack, nullptr);
  g_installed = false;
}

}  // namespace platform
