/*
 * Gives fuzz targets a private folder, helpers to write and read files, and a way to report a
 * broken property. The first call of ScratchFolder makes the folder, points the environment at its
 * subfolders and registers the removal at exit; later calls return the same path. Code under test
 * sees the new variables only if it reads them after that first call.
 */
#include "fuzz/fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace fuzz_support {
namespace {

std::filesystem::path MemoryBase() {
  struct stat info {};
  if (stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) && access("/dev/shm", W_OK | X_OK) == 0)
    return "/dev/shm";
  const char* tmpdir = std::getenv("TMPDIR");
  // A relative TMPDIR such as "work" is passed over, since its meaning would change with the
  // working directory.
  return tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
}

std::filesystem::path MakeScratchFolder() {
  std::string pattern = (MemoryBase() / "fuzz-XXXXXX").string();
  // mkdtemp replaces the X's inside the string itself, so afterwards pattern holds the real folder
  // name.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("fuzz scratch folder");
    std::abort();
  }
  std::filesystem::path folder = pattern;
  const std::pair<const char*, const char*> places[] = {{"HOME", "home"},
                                                        {"XDG_CONFIG_HOME", "config"},
                                                        {"XDG_STATE_HOME", "state"},
                                                        {"XDG_DOCUMENTS_DIR", "documents"},
                                                        {"XDG_RUNTIME_DIR", "runtime"},
                                                        {"TMPDIR", "tmp"}};
  for (const auto& [variable, name] : places) {
    std::filesystem::path place = folder / name;
    std::filesystem::create_directory(place);
    // Sets mode 0700 whatever the umask is; the XDG rules ask for a runtime folder that only its
    // owner can access.
    std::filesystem::permissions(place, std::filesystem::perms::owner_all);
    // Replaces TMPDIR as well, which MemoryBase has already read by now.
    setenv(variable, place.c_str(), 1);
  }
  return folder;
}

void RemoveScratchFolder() {
  // With an error code remove_all does not throw on file system errors; an exception leaving an
  // exit handler would end the process through std::terminate.
  std::error_code ignored;
  std::filesystem::remove_all(ScratchFolder(), ignored);
}

}  // namespace

const std::filesystem::path& ScratchFolder() {
  // Never destroyed: the exit handler that removes the folder runs after
  // the static objects are gone.
  static const std::filesystem::path* folder = [] {
    auto* made = new std::filesystem::path(MakeScratchFolder());
    std::atexit(RemoveScratchFolder);
    return made;
  }();
  return *folder;
}

std::filesystem::path WriteScratchFile(std::string_view name, const uint8_t* data, size_t size) {
  std::filesystem::path path = ScratchFolder() / "tmp" / std::string(name);
  WriteInputFile(path, data, size);
  return path;
}

void WriteInputFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  // The temporary stream is closed at the end of this statement, so the bytes have been handed to
  // the file before a reader opens it.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PropertyBroken(const char* what) {
  std::fprintf(stderr, "fuzz property broken: %s\n", what);
  // abort raises SIGABRT, which the fuzzer reports as a crash, and does not run exit handlers.
  std::abort();
}

}  // namespace fuzz_support
