#pragma once
// A message box service for tests: installed for the object's lifetime, it
// records every box it is asked to show and answers with a chosen result.

#include <mutex>
#include <vector>

#include "platform/message_box.h"

namespace testing_support {

class MessageBoxRecorder : public platform::MessageBoxService {
 public:
  explicit MessageBoxRecorder(int answer = platform::kMessageBoxResultOk)
      : answer_(answer), previous_(platform::InstallMessageBoxService(this)) {}
  ~MessageBoxRecorder() override { platform::InstallMessageBoxService(previous_); }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  int Show(const platform::MessageBoxRequest& request) override {
    std::lock_guard lock(mutex_);
    boxes_.push_back(request);
    return answer_;
  }

  std::vector<platform::MessageBoxRequest> boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
  }

 private:
  mutable std::mutex mutex_;
  int answer_;
  platform::MessageBoxService* previous_;
  std::vector<platform::MessageBoxRequest> boxes_;
};

}  // namespace testing_support
