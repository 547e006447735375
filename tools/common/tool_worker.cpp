#include "tools/common/tool_worker.h"

#include <glib.h>

#include <memory>

#include "platform/main_loop_handoff.h"
#include "tools/common/tool_language.h"

namespace tools {

void PostToWindowThread(std::function<void()> work) {
  // An idle source per closure: sources of one priority are dispatched in
  // the order they were added, which keeps a worker's reports in order.
  auto* pending = new std::function<void()>(std::move(work));
  const auto hold = platform::HoldMainLoopHandoff();
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        platform::PassMainLoopHandoff();
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      pending,
      [](gpointer data) {
        platform::PassMainLoopHandoff();
        delete static_cast<std::function<void()>*>(data);
      });
}

void PostToWindowThreadWhile(std::weak_ptr<void> owner, std::function<void()> work) {
  PostToWindowThread([owner = std::move(owner), work = std::move(work)] {
    if (owner.lock()) work();
  });
}

std::thread StartToolWorker(std::function<void()> body) {
  return std::thread([body = std::move(body)] {
    ApplyToolLanguage();
    body();
  });
}

}  // namespace tools
