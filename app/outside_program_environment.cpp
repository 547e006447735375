/*
 * Holds two process-wide functions, one giving the program folder and one showing a message box,
 * each in a function-local static that starts out as the production version. The static calls go
 * to whichever function is in force at that moment. An object swaps in its own pair and puts the
 * previous pair back when it dies, so nested objects must die in reverse order of creation.
 */
#include "app/outside_program_environment.h"

#include <utility>

#include "app/dui_message_box.h"
#include "platform/folders.h"

namespace app {

namespace {

// Unlike platform::ProgramFolder, no fallback to the current folder: a
// program that cannot tell its own folder starts nothing.
std::filesystem::path ExecutableFolder() {
  const std::filesystem::path program = platform::ProgramFile();
  return program.empty() ? std::filesystem::path() : program.parent_path();
}

OutsideProgramEnvironment::FolderSource& FolderInForce() {
  static OutsideProgramEnvironment::FolderSource source = ExecutableFolder;
  return source;
}

OutsideProgramEnvironment::BoxShower& BoxInForce() {
  static OutsideProgramEnvironment::BoxShower shower = ShowDuiMessageBox;
  return shower;
}

}  // namespace

OutsideProgramEnvironment::OutsideProgramEnvironment(FolderSource program_folder, BoxShower show_box)
    : previous_folder_(FolderInForce()), previous_box_(BoxInForce()) {
  // The initializers have already saved the old pair. An empty function is skipped because calling
  // one would throw.
  if (program_folder) FolderInForce() = std::move(program_folder);
  if (show_box) BoxInForce() = std::move(show_box);
}

OutsideProgramEnvironment::~OutsideProgramEnvironment() {
  FolderInForce() = std::move(previous_folder_);
  BoxInForce() = std::move(previous_box_);
}

std::filesystem::path OutsideProgramEnvironment::ProgramFolder() { return FolderInForce()(); }

int OutsideProgramEnvironment::ShowBox(DuiLib::HWND owner, std::string_view text, std::string_view caption,
                                       unsigned flags) {
  return BoxInForce()(owner, text, caption, flags);
}

}  // namespace app
