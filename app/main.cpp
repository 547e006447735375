// Entry point of Ferrolux. The settings store is built first, before
// anything else reads a setting.

#include <cstdio>

#include "app/dui_message_box.h"
#include "capture/settings_store.h"
#include "schema/pbHttpResultNode.pb.h"

int main() {
  capture::SettingsStore& settings = capture::GetSettingsStore();
  // Every message of the program, the pages' own dialogs included, is shown
  // in the program's box from here on.
  app::DuiMessageBoxService message_boxes;
  std::printf("Ferrolux: settings read from %s\n", settings.settings_file_path.c_str());
  std::printf("Ferrolux: results are saved under %s\n", settings.defdatapath.c_str());
  std::printf("Ferrolux: the main window is not part of this build yet; nothing more to show.\n");
  google::protobuf::ShutdownProtobufLibrary();
  return 0;
}
