// Wakestone: keeps the monitoring client running and up to date.

#include <signal.h>

#include "launcher/update_ui_app.h"
#include "platform/folders.h"

int main() {
  // The programs the launcher starts are never waited for: leave no zombies.
  ::signal(SIGCHLD, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
  launcher::LauncherIdentity identity;
  identity.program_folder = platform::ProgramFolder();
  // Copies are counted by the name this executable has, so a copy under
  // another name (a test's) never meets the installed one.
  if (auto program = platform::ProgramFile(); !program.empty()) identity.image_name = program.filename().string();
  launcher::CUpdateUIApp app(identity);
  app.InitInstance();
  return 0;
}
