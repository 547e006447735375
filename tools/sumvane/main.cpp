/*
 * Builds the dialog, makes its window the message boxes' parent, then runs it.
 */
#include "tools/common/tool_main.h"
#include "tools/sumvane/sumvane_dialog.h"

int main(int argc, char** argv) {
  return tools::RunToolMain(argc, argv, [](tools::GtkMessageBoxService& boxes) {
    sumvane::CKVmd5Dlg dialog;
    boxes.SetParent(dialog.frame().window());
    dialog.Run();
  });
}
