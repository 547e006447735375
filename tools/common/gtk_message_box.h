#pragma once
// The side tools' message boxes: a modal GTK message dialog over the tool's
// window, plugged into platform::ShowMessageBox for as long as the object
// lives. Shown on the window thread only.

#include <gtk/gtk.h>

#include "platform/message_box.h"

namespace tools {

class GtkMessageBoxService : public platform::MessageBoxService {
 public:
  GtkMessageBoxService();
  ~GtkMessageBoxService() override;
  GtkMessageBoxService(const GtkMessageBoxService&) = delete;
  GtkMessageBoxService& operator=(const GtkMessageBoxService&) = delete;

  // The window the boxes are modal to (may be null).
  void SetParent(GtkWindow* parent) { parent_ = parent; }
  int Show(const platform::MessageBoxRequest& request) override;

 private:
  GtkWindow* parent_ = nullptr;
  platform::MessageBoxService* previous_;
};

}  // namespace tools
