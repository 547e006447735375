/*
 * Starts the recorder and the updater as child processes and turns a failed start into a message
 * box. The three entry points go through RunProgram, which asks the environment for the folder on
 * each call, so a replaced folder counts from the next start.
 */
#include "app/outside_programs.h"

#include <glib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/ferrolux.h"
#include "app/outside_program_environment.h"
#include "platform/processes.h"
#include "platform/window_directory.h"

namespace app {

namespace {

constexpr unsigned kErrorIcon = 0x10;

void ShowFailure(DuiLib::HWND owner, std::string_view text) {
  OutsideProgramEnvironment::ShowBox(owner, text, kMessageCaption, kErrorIcon);
}

}  // namespace

bool RunProgram(const std::filesystem::path& relative_path, const std::vector<std::string>& arguments) {
  const std::filesystem::path folder = OutsideProgramEnvironment::ProgramFolder();
  // Joined to an empty folder, the relative path would stay relative and be resolved against the
  // current folder.
  if (folder.empty()) return false;
  const pid_t pid = platform::StartProgram(folder / relative_path, arguments);
  if (pid <= 0) return false;
  // Without this watch the ended child would stay a zombie. The callback ignores the exit status,
  // so a program that starts and then fails shows no box.
  g_child_watch_add(pid, [](GPid child, int, gpointer) { g_spawn_close_pid(child); }, nullptr);
  return true;
}

void StartRecorder(DuiLib::HWND main_window) {
  if (!RunProgram(kRecorderProgram, {"-ByFerrolux", "-H", std::to_string(main_window)})) {
    ShowFailure(main_window, "打开录制器失败！");
  }
}

void StartUpdater(DuiLib::HWND owner) {
  if (const platform::WindowHandle shown = platform::FindWindow("", kUpdaterWindowTitle)) {
    platform::BringWindowToFront(shown);
    return;
  }
  if (!RunProgram(kUpdaterProgram, {"/active", "-xml<KVupdate.xml>"})) ShowFailure(owner, "打开更新程序失败！");
}

void StartIpLibUpdate(DuiLib::HWND owner) {
  if (!RunProgram(kUpdaterProgram, {"/active", "-xml<iplib.xml>"})) ShowFailure(owner, "打开更新程序失败");
}

}  // namespace app
