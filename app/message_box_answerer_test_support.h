#pragma once
// Answers each message box the program opens with OK, once, as a user
// would, and keeps what each box said. Lives on the main loop's thread.

#include <glib.h>

#include <string>
#include <vector>

#include "app/dui_message_box.h"
#include "platform/window_messages.h"

namespace app_testing {

class MessageBoxAnswerer {
 public:
  MessageBoxAnswerer() : source_(g_timeout_add(10, &AnswerOpenBox, this)) {}
  ~MessageBoxAnswerer() { g_source_remove(source_); }
  MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
  MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;

  const std::vector<std::string>& texts() const { return texts_; }

 private:
  static gboolean AnswerOpenBox(gpointer data) {
    auto* self = static_cast<MessageBoxAnswerer*>(data);
    const platform::WindowHandle handle = platform::FindLocalWindow("DuiMessageBox", "");
    // An answered box stays until its close message is handled, and on a
    // busy machine this timer may come round first.
    if (handle == 0 || handle == self->answered_) return G_SOURCE_CONTINUE;
    auto* box = dynamic_cast<app::DUIMessageBox*>(DuiLib::CWindowWnd::FromHandle(handle));
    if (box != nullptr && box->IsWindowVisible() && box->GetText() != nullptr) {
      self->texts_.push_back(box->GetText()->GetText());
      self->answered_ = handle;
      box->GetPaintManager().FindControl("OK")->Activate();
    }
    return G_SOURCE_CONTINUE;
  }

  guint source_;
  platform::WindowHandle answered_ = 0;
  std::vector<std::string> texts_;
};

}  // namespace app_testing
