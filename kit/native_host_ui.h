#pragma once
// A control that shows a native GTK widget (a chart plug-in's page window,
// a hosted page view) over the painted surface of its kit window, kept at
// the control's place and visibility. The control holds a reference to the
// widget; the widget leaves the window with the control. Window thread only.

#include <gtk/gtk.h>

#include "kit/control_ui.h"

namespace DuiLib {

class CNativeHostUI : public CControlUI {
 public:
  CNativeHostUI() = default;
  ~CNativeHostUI() override;

  std::string_view GetClass() const override { return "NativeHostUI"; }
  void* GetInterface(std::string_view name) override;

  // Hosts the widget (null: none); the previous one leaves the window.
  void SetWidget(GtkWidget* widget);
  GtkWidget* GetWidget() const { return widget_; }

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;

 private:
  void Place();
  void Detach();

  GtkWidget* widget_ = nullptr;
  GtkWidget* area_ = nullptr;  // the window's child area the widget is in
};

}  // namespace DuiLib
