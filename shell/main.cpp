// Tavimo: the start-up program of the monitoring client.

#include <string>
#include <vector>

#include "shell/gtk_message_box.h"
#include "shell/shell_main.h"

int main(int argc, char** argv) {
  tavimo::shell::InstallDialogMessageBoxes();
  return tavimo::shell::ShellMain(std::vector<std::string>(argv + 1, argv + argc));
}
