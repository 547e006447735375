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
  launcher::CUpdateUIApp app(identity);
  app.InitInstance();
  return 0;
}
