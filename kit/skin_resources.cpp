#include "kit/skin_resources.h"

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/text.h"

namespace DuiLib {
namespace {

// The name with '/' separators and no leading separator; empty when it
// tries to leave the skin.
std::string NormaliseName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  while (!out.empty() && out[0] == '/') out.erase(0, 1);
  std::string_view rest = out;
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    if (part == "..") return std::string();
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return out;
}

// An entry's bytes, read as they come: the size the archive's directory
// declares is not trusted with an allocation, only compared with what the
// entry really holds. False for an entry declared larger than
// SkinResources::kMaxEntryBytes, or holding more or less than it declares.
bool ReadEntry(zip_t* archive, zip_int64_t index, std::string* bytes) {
  zip_stat_t stat;
  if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
      (stat.valid & ZIP_STAT_SIZE) == 0 || stat.size > SkinResources::kMaxEntryBytes)
    return false;
  zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
  if (file == nullptr) return false;
  std::string read;
  char chunk[16384];
  zip_int64_t got;
  while ((got = zip_fread(file, chunk, sizeof chunk)) > 0 &&
         read.size() + static_cast<size_t>(got) <= stat.size)
    read.append(chunk, static_cast<size_t>(got));
  zip_fclose(file);
  if (got != 0 || read.size() != stat.size) return false;
  *bytes = std::move(read);
  return true;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *bytes = buffer.str();
  return true;
}

}  // namespace

SkinResources::~SkinResources() {
  if (archive_ != nullptr) zip_discard(archive_);
}

std::unique_ptr<SkinResources> SkinResources::OpenZip(const std::string& path, std::string* error) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    if (error != nullptr) *error = path + ": " + zip_error_strerror(&err);
    zip_error_fini(&err);
    return nullptr;
  }
  std::unique_ptr<SkinResources> resources(new SkinResources());
  resources->archive_ = archive;
  return resources;
}

std::unique_ptr<SkinResources> SkinResources::OpenFolder(const std::string& folder) {
  std::unique_ptr<SkinResources> resources(new SkinResources());
  resources->folder_ = folder;
  return resources;
}

bool SkinResources::ReadAbsoluteFile(const std::string& path, std::string* bytes) {
  return ReadWholeFile(path, bytes);
}

bool SkinResources::Read(std::string_view name, std::string* bytes) const {
  std::string normal = NormaliseName(name);
  if (normal.empty()) return false;
  if (archive_ == nullptr) {
    std::filesystem::path path = std::filesystem::path(folder_) / normal;
    if (ReadWholeFile(path, bytes)) return true;
    // A case-blind second look in the file's folder.
    std::error_code ec;
    std::filesystem::path dir = path.parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
      if (platform::EqualsIgnoringCase(entry.path().filename().string(), path.filename().string())) {
        return ReadWholeFile(entry.path(), bytes);
      }
    }
    return false;
  }
  zip_int64_t index = zip_name_locate(archive_, normal.c_str(), 0);
  if (index < 0) index = zip_name_locate(archive_, normal.c_str(), ZIP_FL_NOCASE);
  if (index < 0) return false;
  return ReadEntry(archive_, index, bytes);
}

}  // namespace DuiLib
