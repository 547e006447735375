/*
 * Builds a control tree in memory and drives it as a user would. The constructor connects host and
 * factory to the manager, builds the tree, attaches it, registers for notifications and lays it
 * out, so that controls have positions before any input. The input helpers aim at a control's
 * centre and go through the manager's HandleInput; what the controls raise comes back through
 * Notify into seen, which CountSeen searches.
 */
#pragma once
// A window of the main program's controls for tests, without a display: a
// paint manager with the main window's control factory, a layout built from
// XML text (or a skin file), every notification recorded, the last cursor
// asked for and synthetic mouse and key input.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/custom_controls.h"
#include "kit/combo_ui.h"
#include "kit/paint_manager_ui.h"

namespace app_testing {

inline void UseProgramSkin() {
  const std::filesystem::path zip(SKIN_ARCHIVE);
  DuiLib::CPaintManagerUI::SetResourcePath(zip.parent_path().string());
  // ASSERT_TRUE leaves only this function, so a caller goes on after a failure, which gtest has by
  // then recorded.
  ASSERT_TRUE(DuiLib::CPaintManagerUI::SetResourceZip(zip.filename().string()));
}

class RecordingHost : public DuiLib::IWindowHost {
 public:
  void SetCursor(DuiLib::UiCursor shape) override { cursor = shape; }
  void OpenDropDown(DuiLib::CComboUI* combo) override { opened_combo = combo; }
  // Stays -1 until a cursor is asked for.
  int cursor = -1;
  DuiLib::CComboUI* opened_combo = nullptr;
};

class ControlWindow : public DuiLib::INotifyUI {
 public:
  // The factory keeps the manager's address, so manager is declared before it.
  explicit ControlWindow(const std::string& xml, int width = 600, int height = 400) : factory(&manager) {
    manager.SetHost(&host);
    manager.SetBuilderCallback(&factory);
    DuiLib::CDialogBuilder builder;
    DuiLib::CControlUI* root = builder.Create(xml, &factory, &manager);
    // ASSERT_* cannot be used in a constructor, so a failed build is reported here and the
    // construction goes on with a null root.
    EXPECT_NE(root, nullptr) << builder.GetLastErrorMessage();
    manager.AttachDialog(root);
    manager.AddNotifier(this);
    // The layout needs the client size first; CentreOf reads the positions it produces.
    manager.SetClientSize(width, height);
    manager.UpdateLayout();
  }
  void Notify(DuiLib::TNotifyUI& msg) override { seen.push_back(msg); }

  template <class T = DuiLib::CControlUI>
  T* Find(const char* name) {
    // Null both for an unknown name and for a control of another class than T.
    return dynamic_cast<T*>(manager.FindControl(std::string_view(name)));
  }
  static DuiLib::POINT CentreOf(const DuiLib::CControlUI* control) {
    // Halves are cut off: edges 10 and 21 give 15.
    const DuiLib::RECT& rc = control->GetPos();
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  void Input(DuiLib::InputKind kind, DuiLib::POINT point, int key = 0) {
    DuiLib::InputEvent event;
    event.kind = kind;
    event.point = point;
    event.keyCode = key;
    manager.HandleInput(event);
  }
  void MoveTo(const DuiLib::CControlUI* control) { Input(DuiLib::InputKind::MouseMove, CentreOf(control)); }
  void Click(const DuiLib::CControlUI* control) {
    // The mouse is moved first, so the control is under the pointer before the button goes down.
    MoveTo(control);
    Input(DuiLib::InputKind::ButtonDown, CentreOf(control));
    Input(DuiLib::InputKind::ButtonUp, CentreOf(control));
  }
  void DoubleClick(const DuiLib::CControlUI* control) {
    MoveTo(control);
    // Stands for the second press alone: no ButtonDown and ButtonUp pair is sent before it.
    Input(DuiLib::InputKind::DoubleClick, CentreOf(control));
    Input(DuiLib::InputKind::ButtonUp, CentreOf(control));
  }
  void Key(int key) {
    Input(DuiLib::InputKind::KeyDown, {}, key);
    Input(DuiLib::InputKind::KeyUp, {}, key);
  }
  // How many notifications of this type this control raised.
  int CountSeen(const std::string& type, const DuiLib::CControlUI* sender) const {
    int count = 0;
    // Senders are compared by address and not dereferenced, so entries of controls that are gone
    // do no harm.
    for (const auto& msg : seen) count += (msg.sType == type && msg.pSender == sender) ? 1 : 0;
    return count;
  }

  RecordingHost host;
  DuiLib::CPaintManagerUI manager;
  app::MainControlFactory factory;
  std::vector<DuiLib::TNotifyUI> seen;
};

}  // namespace app_testing
