#pragma once
// One place through which every message box of the programs goes, so that
// the window kit, a GTK dialog or a test recorder can be plugged in without
// the callers knowing. Flags and results follow the MessageBox convention.
//
// The service in force is borrowed, not owned: whoever installs one keeps it
// alive until it is replaced. Install and show may be called from any
// thread; a service is expected to be installed before other threads start
// and to stay until they have stopped.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Buttons (low four bits) and icons, as MessageBox spells them.
inline constexpr unsigned kMessageBoxOk = 0x00;
inline constexpr unsigned kMessageBoxOkCancel = 0x01;
inline constexpr unsigned kMessageBoxIconError = 0x10;
inline constexpr unsigned kMessageBoxIconQuestion = 0x20;
inline constexpr unsigned kMessageBoxIconWarning = 0x30;
inline constexpr unsigned kMessageBoxIconInformation = 0x40;
// Our own: the text is a table and is set in a fixed-pitch font.
inline constexpr unsigned kMessageBoxFixedPitch = 0x100000;

// What the user chose.
inline constexpr int kMessageBoxResultOk = 1;
inline constexpr int kMessageBoxResultCancel = 2;

struct MessageBoxRequest {
  uint64_t owner_window = 0;  // 0: no owner
  std::string text;
  std::string caption;
  unsigned flags = 0;
};

class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  // Shows the box and returns the user's choice.
  virtual int Show(const MessageBoxRequest& request) = 0;
};

// Shows a box through the service in force. The default service, used when
// none is installed, writes "caption: text" to standard error and answers
// OK to a box with only an OK button and Cancel to any other, so that a
// program without a display never takes a destructive choice by itself.
int ShowMessageBox(std::string_view text, std::string_view caption, unsigned flags, uint64_t owner_window = 0);

// The default service, for a service that hands on what it cannot show.
MessageBoxService* DefaultMessageBoxService();

// Installs service (nullptr: the default) and returns the one it replaces.
MessageBoxService* InstallMessageBoxService(MessageBoxService* service);

}  // namespace platform
