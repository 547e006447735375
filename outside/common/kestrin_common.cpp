/*
 * Journals the killing of processes and the browser-mode switch, and hands out fixed version texts
 * without a journal line.
 */
#include "outside/common/kestrin_common.h"

#include <cstdlib>

#include "outside/common/standin_journal.h"
#include "platform/processes.h"
#include "platform/text.h"

namespace kestrin::util::base {

bool KillProcessByCmd(const std::wstring& image_name) {
  std::string name = platform::WideToUtf8(image_name);
  standin::Journal("KillProcessByCmd " + name);
  // getenv gives null for an unset variable, and text must not be built from null, so unset is
  // passed on as empty.
  const char* inside = std::getenv("KESTRIN_STANDIN_KILL_INSIDE");
  platform::EndProcessesByImageName(name, inside ? inside : "");
  return true;
}

}  // namespace kestrin::util::base

namespace kestrin::util::version {

std::wstring FullVersionW() { return L"5.0.3.1024"; }
std::string VersionA() { return "5.0.3"; }

}  // namespace kestrin::util::version

namespace kestrin::util::ie_util {

bool ModifyIEMode(int mode) {
  standin::Journal("ModifyIEMode " + std::to_string(mode));
  return true;
}

}  // namespace kestrin::util::ie_util
