// The skin archive: an archive of arbitrary bytes opened as the window kit
// opens "gray.zip", and every entry it lists read by its name, exactly and
// in another case.
#include <zip.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "kit/skin_resources.h"

namespace {

// The names the archive's directory lists, read with libzip itself.
std::vector<std::string> EntryNames(const std::filesystem::path& path) {
  std::vector<std::string> names;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, nullptr);
  if (archive == nullptr) return names;
  zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count && i < 64; ++i) {
    if (const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0)) names.emplace_back(name);
  }
  zip_discard(archive);
  return names;
}

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto path = fuzz_support::WriteScratchFile("gray.zip", data, size);
  auto skin = DuiLib::SkinResources::OpenZip(path.string(), nullptr);
  if (!skin) return 0;
  std::string bytes;
  for (const std::string& name : EntryNames(path)) {
    skin->Read(name, &bytes);
    skin->Read(UpperCase(name), &bytes);
  }
  skin->Read("Skin.xml", &bytes);
  return 0;
}
