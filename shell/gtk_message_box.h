#pragma once
// Message boxes for a program without the window kit: a GTK dialog when a
// display can be opened, else the platform's default (standard error).
// Installed once by main on the program's only thread.

namespace tavimo::shell {

void InstallDialogMessageBoxes();

}  // namespace tavimo::shell
