#include "tools/common/tool_main.h"

#include <unistd.h>

#include <cstdio>

#include "platform/window_directory.h"
#include "tools/common/tool_language.h"
#include "tools/common/tool_settings.h"

namespace tools {

int RunToolMain(int argc, char** argv, const std::function<void(GtkMessageBoxService& boxes)>& run_dialog) {
  LoadToolSettings();
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "%s: cannot open the display\n", argc > 0 ? argv[0] : "tool");
    return 1;
  }
  ApplyToolLanguage();
  platform::StartWindowDirectory();
  {
    GtkMessageBoxService boxes;
    run_dialog(boxes);
  }
  platform::StopWindowDirectory();
  // Workers are never waited for: closing the dialog ends the process with
  // them, without running exit handlers under a worker's feet.
  std::fflush(nullptr);
  _exit(0);
}

}  // namespace tools
