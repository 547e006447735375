// A run of the program as far as its milestone pictures go: it makes the
// picture folder, puts a picture in it, prints the folder and ends, normally
// or, with the argument "die", without its exit handlers, as a crash would.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "capture/milestone_picture_folder.h"

int main(int argc, char** argv) {
  const std::filesystem::path folder = capture::MilestonePictureFolder();
  if (folder.empty()) return 2;
  std::ofstream(folder / "Kestrn_tmpImage_1.jpg") << "picture";
  std::printf("%s\n", folder.c_str());
  std::fflush(stdout);
  if (argc > 1 && std::strcmp(argv[1], "die") == 0) _exit(3);
  return 0;
}
