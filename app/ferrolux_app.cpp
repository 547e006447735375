#include "app/ferrolux_app.h"

#include <google/protobuf/stubs/common.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/browser_cache_cleaner.h"
#include "app/chart_host_part.h"
#include "app/data_list_wnd.h"
#include "app/dui_message_box.h"
#include "app/ferrolux_commands.h"
#include "app/pane_states.h"
#include "app/ferrolux.h"
#include "app/history_part.h"
#include "app/script_pane_part.h"
#include "app/termination_signals.h"
#include "browser/browser.h"
#include "capture/browser_environment.h"
#include "capture/settings_store.h"
#include "outside/hook/hook_browser.h"
#include "kit/message_loop.h"
#include "platform/crash_dump.h"
#include "platform/named_mutex.h"
#include "platform/window_directory.h"

namespace app {

bool EnsureSingleInstance(std::unique_ptr<platform::NamedMutex>* mutex) {
  bool already_existed = false;
  *mutex = platform::NamedMutex::Create(kSingleInstanceName, &already_existed);
  if (*mutex == nullptr || !already_existed) return false;
  if (platform::WindowHandle running = platform::FindWindow("", kMainWindowTitle)) {
    platform::BringWindowToFront(running);
  }
  return true;
}

void SetUpCrashDumps() {
  const std::filesystem::path folder = "dump";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  platform::InstallCrashDumpHandler(std::filesystem::absolute(folder, error));
}

MainWindowParts MakeMainWindowParts() {
  MainWindowParts parts;
  parts.chart_host = [](capture::DataControlCenter* hub) { return std::make_unique<ChartHostPart>(hub); };
  parts.data_pane = [](const DataPaneContext& context) -> std::unique_ptr<IDataPanePart> {
    if (context.chart_host == nullptr) return nullptr;
    auto pane = std::make_unique<DataListWnd>(*context.hub, *context.chart_host, *context.host);
    pane->Init(context.manager);
    return pane;
  };
  parts.history = [](DuiLib::CPaintManagerUI* manager) { return std::make_unique<HistoryPart>(manager); };
  parts.script_pane = [](DuiLib::CPaintManagerUI* manager, CFerrolux* window) {
    return std::make_unique<ScriptPanePart>(manager, window);
  };
  parts.data_pane_state = [](DuiLib::CPaintManagerUI* manager) { return MakeDataPaneStatePart(manager); };
  parts.view_pane_state = [](DuiLib::CPaintManagerUI* manager) { return MakeViewPaneStatePart(manager); };
  parts.commands = [](CFerrolux* window) {
    CommandOptions options;
    if (browser::Browser* browser = window->browser()) {
      auto cleaner = std::make_unique<BrowserCacheCleaner>(*browser);
      // The cleaner lives as long as the commands that own it.
      options.end_session = [session = cleaner.get()] { return session->EndSession(); };
      options.cleaner = std::move(cleaner);
    }
    return std::make_unique<FerroluxCommands>(*window, std::move(options));
  };
  return parts;
}

namespace {

std::unique_ptr<browser::Browser> StartBrowser() {
  browser::LaunchSettings settings;
  std::string error;
  std::unique_ptr<browser::Browser> browser = browser::Browser::Launch(settings, &error);
  if (browser == nullptr) {
    std::fprintf(stderr, "Ferrolux: the browser could not be started: %s\n", error.c_str());
    return nullptr;
  }
  // Every address typed opens a new tab: one is kept ready.
  browser->KeepSpareTab(true);
  return browser;
}

// The window's life: from the main window's construction (which attaches
// the interception) to its deletion after the loop.
void RunMainWindow(browser::Browser* browser) {
  auto frame = std::make_unique<CFerrolux>(browser, MakeMainWindowParts());
  // Asked to end from outside, the program closes as its window's close
  // button closes it, without the question; nothing of it stays running.
  TerminationSignals end_requests([&frame](int) { frame->CloseWithoutQuestion(); });
  if (frame->CreateMainWindow()) DuiLib::RunMessageLoop();
  frame.reset();
}

}  // namespace

int RunFerrolux(int argc, char** argv) {
  capture::SettingsStore& settings = capture::GetSettingsStore();
  (void)settings;
  std::unique_ptr<platform::NamedMutex> mutex;
  if (EnsureSingleInstance(&mutex)) return 0;
  SetUpCrashDumps();
  capture::SetBrowserEmulation("", capture::GetIeMajorVersion());
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "Ferrolux: no display to show the window on\n");
    return 1;
  }
  platform::StartWindowDirectory();
  // Every message of the program, the pages' own dialogs included, is shown
  // in the program's box from here on.
  DuiMessageBoxService message_boxes;
  std::unique_ptr<browser::Browser> browser = StartBrowser();
  if (browser == nullptr) return 1;
  hook_browser::UseBrowser(browser.get());
  RunMainWindow(browser.get());
  // The interception was detached when the window closed; only now may
  // the browser it watched go.
  HttpDetoursDetach();
  hook_browser::UseBrowser(nullptr);
  browser.reset();
  platform::StopWindowDirectory();
  platform::RemoveCrashDumpHandler();
  google::protobuf::ShutdownProtobufLibrary();
  return 0;
}

}  // namespace app
