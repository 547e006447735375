// The text macros of a script's typed values on arbitrary text. The clock is
// fixed; the random numbers and the tick counter come from the input's first
// eight bytes, so that every choice of RANDOM and SELECT can be reached.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "script/macro.h"

namespace {

class InputMacroSource : public utils::MacroSource {
 public:
  explicit InputMacroSource(uint64_t number) : number_(number) {}
  std::tm LocalNow() override {
    std::tm now{};
    now.tm_year = 2026 - 1900;
    now.tm_mon = 11;
    now.tm_mday = 31;
    now.tm_wday = 4;
    now.tm_yday = 364;
    now.tm_hour = 23;
    now.tm_min = 59;
    now.tm_sec = 58;
    return now;
  }
  uint64_t RandomNumber() override { return number_; }
  uint64_t TickCount() override { return number_; }

 private:
  uint64_t number_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint64_t number = 0;
  if (size < sizeof number) return 0;
  std::memcpy(&number, data, sizeof number);
  InputMacroSource source(number);
  utils::CMacro macro(&source);
  std::string_view text = fuzz_support::AsText(data + sizeof number, size - sizeof number);
  macro.ExpandMacroText(text);
  macro.IsMacroText(text);
  return 0;
}
