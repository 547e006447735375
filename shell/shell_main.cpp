#include "shell/shell_main.h"

#include <dlfcn.h>

#include <cstdio>
#include <sstream>

#include "outside/common/kestrin_common.h"
#include "outside/core/core_boot.h"
#include "platform/crash_dump.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "platform/window_directory.h"
#include "shell/shell_logging.h"
#include "shell/shell_options.h"

namespace tavimo::shell {
namespace {

constexpr const char* kMutexName = "Global\\Kestrin_Tavimo";
constexpr const char* kClientTitle = "衡岚";
constexpr uint32_t kComeToFrontLogin = 0x500;
constexpr uint32_t kComeToFrontMain = 0x501;

void PostToClientWindow(const char* class_name, uint32_t message) {
  if (platform::WindowHandle window = platform::FindWindow(class_name, kClientTitle))
    platform::PostMessageToWindow(window, message, 0, 0);
}

std::string HelpText() {
  const OptionTables& tables = ShellOptionTables();
  const unsigned line_length = po::options_description::m_default_line_length;
  po::options_description help(line_length, line_length / 2);
  help.add(tables.generic).add(tables.configuration);
  std::ostringstream text;
  text << help << "\nLog folder: " << DefaultLogFolder().string() << "\n";
  return text.str();
}

}  // namespace

int ShellMain(const std::vector<std::string>& command_line) {
  kestrin::util::base::KillProcessByCmd(L"Wakestone");
  kestrin::util::base::KillProcessByCmd(L"Gantrix");
  ShellState state;
  // Option errors never stop the shell: it runs with what was stored.
  ParseShellCommandLine(command_line);
  int result = RunClient(state);
  ShutdownShell(state);
  RemoveAllLogSinks();
  return result;
}

int RunClient(ShellState& state) {
  if (ShowHelpOrVersion()) return kExitHelpVersionOrAlreadyRunning;
  OpenConsole();
  EnableShellCrashDumps();
  kestrin::util::ie_util::ModifyIEMode(0);
  if (!AcquireSingleInstance(state)) return kExitHelpVersionOrAlreadyRunning;
  // Only the copy that runs sets up logging: setting it up empties the log
  // files, which another copy may be writing.
  SetupLogging();
  if (!InitCoreConfig()) return kExitConfigRefused;
  if (tavimo::core::boot::LaunchCore() != 0) return kExitCoreLaunchFailed;
  if (!LoadFramework(state)) {
    tavimo::core::boot::UnlaunchCore();
    return kExitFrameworkMissing;
  }
  int result = state.run_entry();
  tavimo::core::boot::UnlaunchCore();
  return result;
}

bool ShowHelpOrVersion() {
  std::string text;
  unsigned flags = platform::kMessageBoxIconInformation;
  if (HasOption("help")) {
    text = HelpText();
    flags |= platform::kMessageBoxFixedPitch;
  } else if (HasOption("version")) {
    text = platform::WideToUtf8(kestrin::util::version::FullVersionW());
  } else {
    return false;
  }
  platform::ShowMessageBox(text, "Tavimo", flags);
  return true;
}

// A Linux program has its standard streams already: the banner goes to
// standard output as it is.
void OpenConsole() {
  if (!HasOption("console")) return;
  std::printf("Kestrin Tavimo %s - network monitoring client\n", kestrin::util::version::VersionA().c_str());
  std::printf("Client log records follow here when log_to_stdout is set.\n\n");
  std::fflush(stdout);
}

void EnableShellCrashDumps() {
  if (!HasOption("diagnose")) return;
  auto folder = ShellDumpFolder();
  std::error_code ignored;
  std::filesystem::create_directory(folder, ignored);
  // Stays for the rest of the process: a crash while shutting down is still
  // worth a dump.
  platform::InstallCrashDumpHandler(folder);
}

bool AcquireSingleInstance(ShellState& state) {
  if (!state.mutex) {
    bool already_existed = false;
    state.mutex = platform::NamedMutex::Create(kMutexName, &already_existed);
    if (state.mutex && !already_existed) return true;
  }
  PostToClientWindow("TavimoLoginWnd", kComeToFrontLogin);
  PostToClientWindow("TavimoMainWnd", kComeToFrontMain);
  return false;
}

bool InitCoreConfig() {
  if (HasOption("config_file"))
    return tavimo::core::boot::InitConfig(platform::Utf8ToWide(OptionText("config_file")));
  return tavimo::core::boot::InitConfig(platform::Utf8ToWide(DefaultConfigPath().string()));
}

bool LoadFramework(ShellState& state) {
  if (!state.framework_module) {
    // Only the one beside the program, named by full path: a library of that
    // name anywhere on the search path is never loaded in its place.
    auto beside_program = platform::ProgramFolder() / "Framework.so";
    state.framework_module = dlopen(beside_program.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!state.framework_module) return false;
  }
  if (state.run_entry) return true;
  state.run_entry = reinterpret_cast<RunFrameworkEntry>(dlsym(state.framework_module, "RunFramework"));
  return state.run_entry != nullptr;
}

std::filesystem::path ShellDumpFolder() { return platform::ProgramFolder() / "dump/"; }

void ShutdownShell(ShellState& state) {
  FreeShellOptions();
  FlushLogging();
  if (state.framework_module) dlclose(state.framework_module);
  state.framework_module = nullptr;
  state.run_entry = nullptr;
  state.mutex.reset();
}

}  // namespace tavimo::shell
