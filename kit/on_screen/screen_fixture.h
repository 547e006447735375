#pragma once
// Helpers for the kit's whole-window tests on the program's private X
// server (kit/testing/private_display.h): windows that record what they
// receive, modal loops that cannot hang a test.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/testing/private_display.h"
#include "kit/window_impl_base.h"

namespace kit_screen {

// Runs `action` once, from the main loop, as soon as `ready` holds.
inline void When(std::function<bool()> ready, std::function<void()> action) {
  struct Pending {
    std::function<bool()> ready;
    std::function<void()> action;
  };
  auto* pending = new Pending{std::move(ready), std::move(action)};
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 10,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Pending*>(data);
        if (!p->ready()) return G_SOURCE_CONTINUE;
        p->action();
        return G_SOURCE_REMOVE;
      },
      pending, [](gpointer data) { delete static_cast<Pending*>(data); });
}

// ShowModal that cannot hang a test: after 10 s the window is closed
// with kGuardClose.
inline constexpr DuiLib::UINT kGuardClose = 0xDEAD;
inline DuiLib::UINT ShowModalGuarded(DuiLib::CWindowWnd& window) {
  struct Guard {
    DuiLib::HWND hwnd;
    bool fired;
  } guard{window.GetHWND(), false};
  guint source = g_timeout_add(
      10000,
      [](gpointer data) -> gboolean {
        auto* g = static_cast<Guard*>(data);
        g->fired = true;
        platform::PostMessage(g->hwnd, DuiLib::WM_CLOSE, kGuardClose);
        return G_SOURCE_REMOVE;
      },
      &guard);
  const DuiLib::UINT result = window.ShowModal();
  if (!guard.fired) g_source_remove(source);
  return result;
}

// A skinned window from XML text that records its notifications as
// "type:name", its paints and the messages tests send it.
class RecordingWindow : public DuiLib::WindowImplBase {
 public:
  explicit RecordingWindow(std::string xml, std::string class_name = "KitTestWindow")
      : xml_(std::move(xml)), class_name_(std::move(class_name)) {}

  std::vector<std::string> notes;
  int paints = 0;
  std::function<void(DuiLib::TNotifyUI&)> on_notify;
  std::function<DuiLib::LRESULT(DuiLib::UINT, DuiLib::WPARAM, DuiLib::LPARAM, bool&)> on_message;

  DuiLib::POINT ScreenCenterOf(std::string_view name) {
    DuiLib::CControlUI* control = m_PaintManager.FindControl(name);
    if (control == nullptr) return DuiLib::POINT{-1, -1};
    const DuiLib::RECT& rc = control->GetPos();
    return ClientToScreen(DuiLib::POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  }
  template <class T>
  T* Find(std::string_view name) {
    return static_cast<T*>(m_PaintManager.FindControl(name));
  }
  void Notify(DuiLib::TNotifyUI& msg) override {
    notes.push_back(msg.sType + ":" + msg.pSender->GetName());
    if (on_notify) on_notify(msg);
    WindowImplBase::Notify(msg);
  }

 protected:
  std::string GetSkinFile() override { return xml_; }
  std::string_view GetWindowClassName() const override { return class_name_; }
  void OnPaint(cairo_t* cr, const DuiLib::RECT& rc) override {
    ++paints;
    WindowImplBase::OnPaint(cr, rc);
  }
  DuiLib::LRESULT HandleMessage(DuiLib::UINT msg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam) override {
    if (on_message) {
      bool handled = false;
      DuiLib::LRESULT result = on_message(msg, wParam, lParam, handled);
      if (handled) return result;
    }
    return WindowImplBase::HandleMessage(msg, wParam, lParam);
  }

 private:
  std::string xml_;
  std::string class_name_;
};

// A test window: a caption with a close box, two buttons and an edit.
inline const char* kDialogXml = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="300,200" caption="0,0,0,30">
  <VerticalLayout bkcolor="#FFE0E8F0">
    <HorizontalLayout height="30" bkcolor="#FF3060A0">
      <Label text="Test" textcolor="#FFFFFFFF"/>
      <Button name="closebtn" width="30" text="X" bkcolor="#FFC03030"/>
    </HorizontalLayout>
    <Button name="ok" height="40" text="OK" bkcolor="#FF40A040"/>
    <Edit name="edit" height="30" bkcolor="#FFFFFFFF"/>
    <Button name="cancel" height="40" text="Cancel" bkcolor="#FFA04040"/>
  </VerticalLayout>
</Window>)";

}  // namespace kit_screen
