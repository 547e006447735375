#pragma once
// Text macros for the values a script types into a page. A macro text is a
// chain of pieces, each beginning with "$": $DATE(format[,days]),
// $RANDOM[(low,high)], $SELECT(item,item,...) and $STRING(text); "\$"
// stands for a literal "$" inside an argument. A piece that is not a whole
// macro gives the empty text; no macro ever reports an error.
//
// The clock, the random numbers and the tick counter come from a MacroSource, so that tests
// can fix them; the default source reads the system. One CMacro per
// expansion, on the window thread.

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace utils {

// What the macros read from the outside world.
class MacroSource {
 public:
  virtual ~MacroSource() = default;
  // The local date and time now, to the second.
  virtual std::tm LocalNow() = 0;
  // A uniformly distributed 64-bit number, independent of the ones before;
  // RANDOM takes it modulo its range.
  virtual uint64_t RandomNumber() = 0;
  // Milliseconds since the system started; SELECT takes it modulo its items.
  virtual uint64_t TickCount() = 0;
};

// The system clock, a random generator seeded once per process, and the
// time since the system started.
std::unique_ptr<MacroSource> MakeSystemMacroSource();

class IDeleteable {
 public:
  virtual ~IDeleteable() = default;
};

class IMacro : public IDeleteable {
 public:
  virtual bool IsMacroText(std::string_view text) = 0;
  virtual std::string ExpandMacroText(std::string_view text) = 0;
};

// The macro parsed last.
struct MacroState {
  enum Type { kNone = 0, kDate = 1, kRandom = 2, kSelect = 3, kString = 4 };
  int type = kNone;
  std::string argument;
};

class CMacro : public IMacro {
 public:
  // Reads the system clock and counters.
  CMacro();
  // Borrows source, which must outlive the macro object.
  explicit CMacro(MacroSource* source);
  ~CMacro() override;

  // True when the expansion is not empty and differs from the text.
  bool IsMacroText(std::string_view text) override;
  // The concatenated pieces, or the text unchanged when it does not begin
  // with "$".
  std::string ExpandMacroText(std::string_view text) override;

  // The text shown when a SELECT has no items ("macro input wrong, enter
  // again"); it is typed like any value.
  static constexpr std::string_view kSelectWithoutItems = "宏命令输入错误，请重新输入";

 private:
  bool ParseMacro(std::string_view piece);
  std::string EvaluateMacro(std::string_view piece);
  std::string EvalDateMacro();
  std::string EvalRandomMacro();
  std::string EvalSelectMacro();

  std::unique_ptr<MacroSource> own_source_;
  MacroSource* source_;
  std::unique_ptr<MacroState> state_;
};

// "DATE", "RANDOM", "SELECT", "STRING" give 1 to 4, anything else 0.
int MacroTypeFromName(std::string_view name);

}  // namespace utils
