#pragma once
// What the program's dialogs share: the standard modal run over an owner,
// numbers read from edits, and their message boxes.
//
// Window thread only.

#include <string_view>

#include "app/fixed_window.h"
#include "kit/check_box_ui.h"

namespace app {

// Makes the dialog with its shadow, owned by `owner` and with the window
// text `window_text`, centres it and runs it modally; returns the value it
// was closed with. A dialog whose layout
// cannot be built has already said so (FixedWindow); it is not shown, its
// shadow goes, and IDCANCEL is returned.
DuiLib::UINT RunFixedDialog(FixedWindow& dialog, DuiLib::HWND owner, std::string_view window_text = "");

// The control's text read as atoi reads it, saturated at the int range;
// 0 for a missing control or a text without digits.
int ReadEditNumber(const DuiLib::CControlUI* edit);

// The program's message box over `dialog`, with the program's caption.
int ShowDialogMessage(FixedWindow& dialog, std::string_view text, unsigned flags);

// Gives a control its text; a missing control is left alone.
void SetControlText(DuiLib::CControlUI* control, std::string_view text);

// The check box of that name, or nullptr when there is none.
DuiLib::CCheckBoxUI* FindCheckBox(DuiLib::CPaintManagerUI& manager, std::string_view name);
// Ticks or clears a check box without notifying; a missing box is left alone.
void Tick(DuiLib::CCheckBoxUI* box, bool ticked);
// Whether the box is there and ticked.
bool Ticked(const DuiLib::CCheckBoxUI* box);

}  // namespace app
