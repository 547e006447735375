#pragma once
// The milestone pictures of a page: an append-only list of entries (kind,
// full-size JPEG path, 320 x 180 thumbnail, and for document complete a
// 184 x 114 small JPEG), under a lock of its own.
//
// Every operation takes the list's lock for its whole run. The lock is
// re-entrant and reachable (mutex()), so that the chart feed can walk the
// entries or fill one found with FindScreenshot in place while holding it.
// Lock order: the data hub's lock, then this one. Entries are never removed
// while the page lives, so a pointer from FindScreenshot stays valid until
// the list is cleared.

#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/image/image.h"

namespace capture {

// The milestone of a picture.
enum TimingPointKind : int {
  kStartRenderPoint = 1,
  kDocumentCompletePoint = 2,
  kFirstScreenPoint = 4,
  kUnknownPoint = 5,  // what a fresh entry holds
};

// "START_RENDER", "DOCUMENT_COMPLETE", "FIRST_SCREEN"; "UN_KNOWN" for any
// other value.
const char* TimingPointName(int kind);

struct ScreenshotEntry {
  std::shared_ptr<const image::Bitmap> thumbnail;  // 320 x 180, or null
  std::string image_path;                          // full-size JPEG; may be empty
  int kind = kUnknownPoint;
  std::string small_image_path;  // 184 x 114 JPEG, document complete only
};

class ScreenshotList {
 public:
  ScreenshotList() = default;
  ScreenshotList(const ScreenshotList&) = delete;
  ScreenshotList& operator=(const ScreenshotList&) = delete;

  std::recursive_mutex& mutex() const { return mutex_; }

  void Append(ScreenshotEntry entry);
  // A copy of the first entry of the kind, in list order, into *entry;
  // false, leaving *entry as it was, when there is none.
  bool GetScreenshotEntry(int kind, ScreenshotEntry* entry) const;
  // The first stored entry of the kind, or null; fill it only while holding
  // mutex().
  ScreenshotEntry* FindScreenshot(int kind);
  // Copies of every entry, in order.
  std::vector<ScreenshotEntry> Entries() const;
  size_t size() const;
  // Removes every entry; the JPEG files stay on disk.
  void Clear();

 private:
  mutable std::recursive_mutex mutex_;
  std::deque<ScreenshotEntry> entries_;  // a deque keeps references valid as it grows
};

// A fresh entry: empty texts, no thumbnail, kind 5.
void InitScreenshotEntry(ScreenshotEntry& entry);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" from 128 random bits.
std::string MakeGuidText();

// Builds an entry from a page picture: thumbnail from its top 768 rows;
// for document complete also the small picture. Appends it.
void AddScreenshotFromBitmap(ScreenshotList& list, const std::string& image_path, int kind,
                             const image::Bitmap& bitmap);
// Builds an entry for a picture file (no thumbnail; for document complete
// the small picture when the file loads). Appends it.
void AddScreenshotFromFile(ScreenshotList& list, int kind, const std::string& image_path);

// The first entry of the kind whose file loads, cut to its top 768 rows and,
// when width > 0, resampled to width x height. False when none loads.
bool LoadScreenshotImage(image::Bitmap& picture, const ScreenshotList& list, int kind, int width, int height);
// LoadScreenshotImage at 320 x 180.
bool LoadScreenshotThumbnail(const ScreenshotList& list, image::Bitmap& thumbnail, int kind);
inline void ClearScreenshots(ScreenshotList& list) { list.Clear(); }

// Writes a whole-page picture as a full-size JPEG under a new name
// "Kestrn_tmpImage_<n>.jpg" in the run's milestone picture folder
// (milestone_picture_folder.h), n from a
// process-wide counter starting at 1. The file is created exclusively
// (never through an existing file or link). Returns the path; it is
// returned even when the picture could not be written (the entry then points
// at a missing file), and is empty only when no fresh name could be had.
std::string WriteTemporaryMilestonePicture(const image::Bitmap& bitmap);

// Writes bytes to a new file that must not exist yet (mode 0600).
bool WriteNewFileExclusively(const std::filesystem::path& path, const std::string& bytes, bool* existed = nullptr);

}  // namespace capture
