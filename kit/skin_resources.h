#pragma once
// Where the skin's files come from: a zip archive (libzip) or a folder.
// Names use '/' or '\' and are looked up exactly first, then ignoring case,
// as the skins were written for a case-blind file system. Names that climb
// out of the folder ("..") are refused.

#include <memory>
#include <string>
#include <string_view>

typedef struct zip zip_t;

namespace DuiLib {

class SkinResources {
 public:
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
