#include "platform/main_loop_handoff.h"

#include <mutex>

namespace platform {

void PassMainLoopHandoff() {
  static std::mutex handoff;
  std::lock_guard<std::mutex> pass(handoff);
}

}  // namespace platform
