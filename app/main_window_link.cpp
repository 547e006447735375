/*
 * Keeps one process-wide main window pointer, borrowed and null until one is set.
 */
#include "app/main_window_link.h"

namespace app {
namespace {
IMainWindowLink* main_window_link = nullptr;
}

void SetMainWindowLink(IMainWindowLink* main_window) { main_window_link = main_window; }
IMainWindowLink* GetMainWindowLink() { return main_window_link; }

}  // namespace app
