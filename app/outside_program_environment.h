#pragma once
// Where the outside programs (outside_programs.h) come from and how their
// failures are shown: the program folder is the folder of the running
// executable (empty when /proc/self/exe cannot be read), and boxes go to
// ShowDuiMessageBox. A test installs an OutsideProgramEnvironment of its
// own for the object's lifetime, so that it can give the programs a folder
// of their own and record the boxes.
//
// Window thread only.

#include <filesystem>
#include <functional>
#include <string_view>

#include "kit/window_wnd.h"

namespace app {

class OutsideProgramEnvironment {
 public:
  using FolderSource = std::function<std::filesystem::path()>;
  using BoxShower = std::function<int(DuiLib::HWND owner, std::string_view text, std::string_view caption,
                                      unsigned flags)>;

  // Installs these in place of the ones in force until the object dies; an
  // empty function keeps the one in force.
  OutsideProgramEnvironment(FolderSource program_folder, BoxShower show_box);
  ~OutsideProgramEnvironment();
  OutsideProgramEnvironment(const OutsideProgramEnvironment&) = delete;
  OutsideProgramEnvironment& operator=(const OutsideProgramEnvironment&) = delete;

  // What is in force.
  static std::filesystem::path ProgramFolder();
  static int ShowBox(DuiLib::HWND owner, std::string_view text, std::string_view caption, unsigned flags);

 private:
  FolderSource previous_folder_;
  BoxShower previous_box_;
};

}  // namespace app
