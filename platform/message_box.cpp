/*
 * Copies the arguments into a request and hands it to the service in an atomic pointer, or to a
 * static fallback while that pointer is null.
 */
#include "platform/message_box.h"

#include <unistd.h>

#include <atomic>

namespace platform {
namespace {

class StandardErrorMessageBox : public MessageBoxService {
 public:
  int Show(const MessageBoxRequest& request) override {
    std::string line = request.caption + ": " + request.text + "\n";
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
    // The mask drops the icon bits: 0x10 leaves 0 and answers OK, 0x21 leaves 1 and answers
    // Cancel.
    return (request.flags & 0x0f) == kMessageBoxOk ? kMessageBoxResultOk : kMessageBoxResultCancel;
  }
};

StandardErrorMessageBox default_service;
std::atomic<MessageBoxService*> installed_service{nullptr};

}  // namespace

int ShowMessageBox(std::string_view text, std::string_view caption, unsigned flags, uint64_t owner_window) {
  MessageBoxService* service = installed_service.load();
  if (!service) service = &default_service;
  return service->Show(MessageBoxRequest{owner_window, std::string(text), std::string(caption), flags});
}

MessageBoxService* DefaultMessageBoxService() { return &default_service; }

MessageBoxService* InstallMessageBoxService(MessageBoxService* service) {
  // The swap is one atomic step; a null result means the default was in force.
  return installed_service.exchange(service);
}

}  // namespace platform
