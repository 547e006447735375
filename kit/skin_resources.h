#pragma once
// Where the skin's files come from: a zip archive (libzip) or a folder.
// Names use '/' or '\' and are looked up exactly first, then ignoring case,
// as the skins were written for a case-blind file system. Names that climb
// out of the folder ("..") are refused. An archive's entry is read only
// when it holds what its directory declares, at most kMaxEntryBytes.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

typedef struct zip zip_t;

namespace DuiLib {

class SkinResources {
 public:
  // Far above any layout or image of a skin, and far below what would
  // strain the memory when an archive lies about an entry.
  static constexpr size_t kMaxEntryBytes = size_t{16} << 20;

  ~SkinResources();
  SkinResources(const SkinResources&) = delete;
  SkinResources& operator=(const SkinResources&) = delete;

  // Null, with a message in *error, when the archive cannot be opened.
  static std::unique_ptr<SkinResources> OpenZip(const std::string& path, std::string* error);
  static std::unique_ptr<SkinResources> OpenFolder(const std::string& folder);
  static bool ReadAbsoluteFile(const std::string& path, std::string* bytes);

  bool Read(std::string_view name, std::string* bytes) const;
  bool IsZip() const { return archive_ != nullptr; }

 private:
  SkinResources() = default;
  zip_t* archive_ = nullptr;
  std::string folder_;
};

}  // namespace DuiLib
