// A second process for the kit's window tests: finds a window by class and
// title through the window directory, brings it to the front, sends it a
// numbered message and a WM_COPYDATA payload, and prints what happened:
//   found:<0|1>  front:<0|1>  reply:<result or none>  copy:<result or none>
//   window_client <class> <title> <message> <payload>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/window_directory.h"

namespace {

std::string Show(const std::optional<intptr_t>& result) {
  return result ? std::to_string(*result) : std::string("none");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const platform::WindowHandle window = platform::FindWindow(argv[1], argv[2]);
  std::printf("found:%d\n", window != 0 ? 1 : 0);
  if (window == 0) return 0;
  std::printf("front:%d\n", platform::BringWindowToFront(window) ? 1 : 0);
  const auto message = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
  std::printf("reply:%s\n", Show(platform::SendMessageToWindow(window, message, 5, 6)).c_str());
  std::printf("copy:%s\n", Show(platform::SendCopyData(window, 0, 7, argv[4])).c_str());
  return 0;
}
