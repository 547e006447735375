/*
 * Runs the dialog under the tools' shared main, with message boxes parented to its window.
 */
#include "tools/common/tool_main.h"
#include "tools/pictrim/pictrim_dialog.h"

int main(int argc, char** argv) {
  return tools::RunToolMain(argc, argv, [](tools::GtkMessageBoxService& boxes) {
    pictrim::CimagecpDlg dialog;
    boxes.SetParent(dialog.frame().window());
    dialog.Run();
  });
}
