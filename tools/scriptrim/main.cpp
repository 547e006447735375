/*
 * Runs the minifier dialog, first making its window the parent for message boxes.
 */
#include "tools/common/tool_main.h"
#include "tools/scriptrim/scriptrim_dialog.h"

int main(int argc, char** argv) {
  return tools::RunToolMain(argc, argv, [](tools::GtkMessageBoxService& boxes) {
    scriptrim::CminifyjsDlg dialog;
    boxes.SetParent(dialog.frame().window());
    dialog.Run();
  });
}
