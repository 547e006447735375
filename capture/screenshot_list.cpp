/*
 * Turns page pictures into list entries, keeps those entries under the list's lock and loads their
 * pictures back. WriteTemporaryMilestonePicture yields the path of a full-size JPEG, and the two
 * Add functions build an entry around such a path before handing it to Append. Scaling, JPEG
 * coding and file access happen before Append or on copies of the entries, so these functions do
 * not hold the list's lock meanwhile. The JPEGs written here go through WriteNewFileExclusively,
 * which reports failure instead of reusing a name.
 */
#include "capture/screenshot_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>

#include "capture/milestone_picture_folder.h"

namespace capture {
namespace {

constexpr int kThumbnailWidth = 320;
constexpr int kThumbnailHeight = 180;
constexpr int kSmallWidth = 184;
constexpr int kSmallHeight = 114;
constexpr int kTallestRows = 768;
constexpr int kJpegQuality = 90;

// Incremented before use, so the first number is 1; being atomic, it gives threads writing at the
// same time different numbers.
std::atomic<int> temporary_picture_counter{0};

// Keeps the full width and cuts from the top: 300 x 2000 becomes 300 x 768, while 400 x 300 comes
// back as it is.
image::Bitmap TopRows(const image::Bitmap& picture) {
  if (picture.height() <= kTallestRows) return picture;
  return image::Crop(picture, 0, 0, picture.width(), kTallestRows);
}

// The 184 x 114 picture of a document-complete entry, saved under a fresh
// name in the private temporary folder; empty when it could not be made.
std::string WriteSmallPicture(const image::Bitmap& picture) {
  image::Bitmap small = image::Resample(picture, kSmallWidth, kSmallHeight);
  auto bytes = image::EncodeJpeg(small, kJpegQuality);
  const std::filesystem::path folder = MilestonePictureFolder();
  if (!bytes || folder.empty()) return {};
  // The random name is tried once: if it were taken, the exclusive create would fail and the entry
  // would just have no small picture.
  const std::filesystem::path path = folder / (MakeGuidText() + ".jpg");
  return WriteNewFileExclusively(path, *bytes) ? path.string() : std::string();
}

ScreenshotEntry MakeScreenshotEntryFromBitmap(const image::Bitmap& bitmap, const std::string& image_path, int kind) {
  ScreenshotEntry entry;
  image::Bitmap thumbnail = image::Resample(TopRows(bitmap), kThumbnailWidth, kThumbnailHeight);
  if (!thumbnail.empty()) {
    // Scaled from the 320 x 180 thumbnail, and done before the next statement moves that bitmap
    // away.
    if (kind == kDocumentCompletePoint) entry.small_image_path = WriteSmallPicture(thumbnail);
    // Shared and const, so copies of the entry refer to the same pixels.
    entry.thumbnail = std::make_shared<const image::Bitmap>(std::move(thumbnail));
  }
  entry.image_path = image_path;
  entry.kind = kind;
  return entry;
}

ScreenshotEntry MakeScreenshotEntryFromFile(const std::string& image_path, int kind) {
  ScreenshotEntry entry;
  entry.image_path = image_path;
  entry.kind = kind;
  // The file is opened for document complete only; for other kinds the path is stored unchecked. A
  // file that does not load still gets its entry, without a small picture.
  if (kind == kDocumentCompletePoint && !image_path.empty()) {
    if (auto picture = image::LoadImageFile(image_path)) entry.small_image_path = WriteSmallPicture(TopRows(*picture));
  }
  return entry;
}

}  // namespace

const char* TimingPointName(int kind) {
  switch (kind) {
    case kStartRenderPoint:
      return "START_RENDER";
    case kDocumentCompletePoint:
      return "DOCUMENT_COMPLETE";
    case kFirstScreenPoint:
      return "FIRST_SCREEN";
    default:
      return "UN_KNOWN";
  }
}

void ScreenshotList::Append(ScreenshotEntry entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(entry));
}

bool ScreenshotList::GetScreenshotEntry(int kind, ScreenshotEntry* entry) const {
  std::lock_guard lock(mutex_);
  for (const ScreenshotEntry& stored : entries_) {
    if (stored.kind == kind) {
      *entry = stored;
      return true;
    }
  }
  return false;
}

// The lock taken here ends on return, so a caller using the pointer takes mutex() first, and this
// lock then nests inside it.
ScreenshotEntry* ScreenshotList::FindScreenshot(int kind) {
  std::lock_guard lock(mutex_);
  for (ScreenshotEntry& stored : entries_)
    if (stored.kind == kind) return &stored;
  return nullptr;
}

std::vector<ScreenshotEntry> ScreenshotList::Entries() const {
  std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

size_t ScreenshotList::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

void ScreenshotList::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

void InitScreenshotEntry(ScreenshotEntry& entry) { entry = ScreenshotEntry(); }

std::string MakeGuidText() {
  std::random_device random;
  uint32_t words[4];
  for (uint32_t& word : words) word = random();
  char text[40];
  // The two middle words are split into 16-bit halves: 0x12345678 prints as 1234-5678. With 32
  // digits, 4 dashes and 2 braces the text has 38 characters, which fits the buffer with its
  // terminator.
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%04X%08X}", words[0], words[1] >> 16, words[1] & 0xffff,
                words[2] >> 16, words[2] & 0xffff, words[3]);
  return text;
}

void AddScreenshotFromBitmap(ScreenshotList& list, const std::string& image_path, int kind,
                             const image::Bitmap& bitmap) {
  list.Append(MakeScreenshotEntryFromBitmap(bitmap, image_path, kind));
}

void AddScreenshotFromFile(ScreenshotList& list, int kind, const std::string& image_path) {
  list.Append(MakeScreenshotEntryFromFile(image_path, kind));
}

bool LoadScreenshotImage(image::Bitmap& picture, const ScreenshotList& list, int kind, int width, int height) {
  // Cleared first, so a false return leaves an empty picture and not the caller's earlier one.
  picture = image::Bitmap();
  for (const ScreenshotEntry& entry : list.Entries()) {
    if (entry.kind != kind || entry.image_path.empty()) continue;
    auto loaded = image::LoadImageFile(entry.image_path);
    if (!loaded) continue;
    picture = TopRows(*loaded);
    if (width > 0) picture = image::Resample(picture, width, height);
    return true;
  }
  return false;
}

bool LoadScreenshotThumbnail(const ScreenshotList& list, image::Bitmap& thumbnail, int kind) {
  return LoadScreenshotImage(thumbnail, list, kind, kThumbnailWidth, kThumbnailHeight);
}

bool WriteNewFileExclusively(const std::filesystem::path& path, const std::string& bytes, bool* existed) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // errno is read straight after open, before another call can change it.
  if (existed) *existed = fd < 0 && errno == EEXIST;
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes; done advances by that part and the next round
    // resumes there.
    ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    done += static_cast<size_t>(written);
  }
  // close stands first so that it runs even after a short write, and its own failure counts too.
  bool ok = close(fd) == 0 && done == bytes.size();
  if (!ok) unlink(path.c_str());
  return ok;
}

std::string WriteTemporaryMilestonePicture(const image::Bitmap& bitmap) {
  const std::filesystem::path folder = MilestonePictureFolder();
  if (folder.empty()) return {};
  const auto bytes = image::EncodeJpeg(bitmap, kJpegQuality);
  // A name already taken (by nothing of ours: the folder is private) is
  // passed over rather than written through.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int number = ++temporary_picture_counter;
    const std::filesystem::path path = folder / ("Kestrn_tmpImage_" + std::to_string(number) + ".jpg");
    bool existed = false;
    if (bytes && WriteNewFileExclusively(path, *bytes, &existed)) return path.string();
    // existed is still false when encoding failed or the write failed for a reason other than a
    // taken name, and then the loop ends here. A taken name moves on: from a counter of 0 with
    // names 1 to 20 in use, attempt 21 returns number 21.
    if (!existed) return path.string();
  }
  return {};
}

}  // namespace capture
