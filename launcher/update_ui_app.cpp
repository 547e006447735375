/*
 * Takes the launcher from start to end: refuse a second copy, load the settings, start the
 * watchdog, write the autostart entry and block until the watchdog is done. InitInstance does all
 * this on the calling thread and returns false on every path, so its result does not tell a
 * refused start from a finished one.
 */
#include "launcher/update_ui_app.h"

#include "launcher/launcher_processes.h"
#include "platform/atomic_file.h"
#include "platform/folders.h"
#include "platform/window_directory.h"

namespace launcher {

namespace {

constexpr char kAutorunName[] = "Kestrin";

// A desktop-entry Exec argument: quoted, with the characters the quoting
// and the string escapes give meaning to escaped, and "%" doubled.
std::string QuoteForExec(const std::string& path) {
  std::string quoted = "\"";
  for (char c : path) {
    if (c == '"' || c == '`' || c == '$') {
      // The file format takes one level of escapes and the quoting another: a$b is written as
      // a\\$b, and a single backslash becomes four.
      quoted += "\\\\";
    } else if (c == '\\') {
      quoted += "\\\\\\";
    } else if (c == '%') {
      quoted += '%';
    }
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

int WriteAutorunValue(const std::filesystem::path& launcher_executable) {
  std::filesystem::path folder = platform::SettingsFolder() / "autostart";
  std::filesystem::path entry = folder / (std::string(kAutorunName) + ".desktop");
  std::error_code error;
  // An entry that exists, or cannot be looked up, is left as it is, so a user's changes to it
  // survive.
  if (std::filesystem::exists(entry, error) || error) return 0;
  std::string path = launcher_executable.string();
  // A line break would end the Exec line and let the rest of the path be read as further keys.
  if (path.find_first_of("\r\n") != std::string::npos) return 0;
  std::filesystem::create_directories(folder, error);
  std::string text = "[Desktop Entry]\nType=Application\nName=" + std::string(kAutorunName) +
                     "\nExec=" + QuoteForExec(path) + "\nNoDisplay=true\nX-GNOME-Autostart-enabled=true\n";
  return platform::ReplaceFileAtomically(entry, text) ? 1 : 0;
}

CUpdateUIApp::CUpdateUIApp(LauncherIdentity identity, WatchdogTimes times)
    : identity_(std::move(identity)), times_(times) {}

CUpdateUIApp::~CUpdateUIApp() { ExitInstance(); }

bool CUpdateUIApp::CheckSingleInstance() {
  bool existed = false;
  mutex_ = platform::NamedMutex::Create(kLauncherMutexName, &existed);
  // The count includes this process, so 1 means it is alone.
  if (!existed) return CountProcessesByName(identity_.image_name) < 2;
  platform::WindowHandle client = platform::FindWindow("", kClientMainWindowTitle);
  if (!client) client = platform::FindWindow("", kClientLoginWindowTitle);
  if (client) {
    platform::BringWindowToFront(client);
    platform::PostMessageToWindow(client, kClientComeForwardMessage, 0, 0);
  }
  return false;
}

bool CUpdateUIApp::InitInstance() {
  if (!CheckSingleInstance()) return false;
  LoadLauncherSettings(identity_.program_folder, &settings_);
  watchdog_ = std::make_unique<Watchdog>(settings_, identity_.program_folder, identity_.image_name, times_);
  watchdog_->Start();
  WriteAutorunValue(identity_.program_folder / identity_.image_name);
  watchdog_->Wait();
  return false;
}

void CUpdateUIApp::ExitInstance() {
  // There is no watchdog when the start was refused.
  if (watchdog_) watchdog_->Stop();
}

}  // namespace launcher
