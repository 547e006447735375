#pragma once
// The outside programs the main window starts: the recorder, which later
// hands the path of a saved script back to the main window by WM_COPYDATA,
// and the updater, for the program itself or for the address library.
//
// Each program is looked for in the program folder (the folder of the
// running executable, never the current folder) and started with an
// argument vector, never through a shell; nothing waits for it, and it is
// reaped when it ends. A start that fails is reported with the program's
// message box (caption "衡岚页面分析专家", an error icon); nothing is
// retried. Where the program folder and the box come from can be replaced
// by tests (outside_program_environment.h).
//
// Window thread only (the thread that runs the GLib main loop).

#include <filesystem>
#include <string>
#include <vector>

#include "kit/window_wnd.h"

namespace app {

// Below the program folder.
inline constexpr char kRecorderProgram[] = "tools/KestrinRecorder";
inline constexpr char kUpdaterProgram[] = "Renewbay";
// The updater's window while it runs.
inline constexpr char kUpdaterWindowTitle[] = "衡岚页面分析专家升级";

// Starts the program at relative_path below the program folder with the
// arguments, without waiting for it; the main loop reaps it when it ends.
// False when there is no program folder or the program cannot be started.
bool RunProgram(const std::filesystem::path& relative_path, const std::vector<std::string>& arguments = {});

// Starts the recorder with "-ByFerrolux -H <main_window as a decimal
// number>"; box "打开录制器失败！" when it cannot be started.
void StartRecorder(DuiLib::HWND main_window);

// Restores and raises the updater's window when one is shown; otherwise
// starts the updater with "/active -xml<KVupdate.xml>". Box
// "打开更新程序失败！" when it cannot be started.
void StartUpdater(DuiLib::HWND owner);

// Starts the updater with "/active -xml<iplib.xml>", whether or not its
// window is shown. Box "打开更新程序失败" when it cannot be started.
void StartIpLibUpdate(DuiLib::HWND owner);

}  // namespace app
