#include "capture/result_data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>

#include "capture/result_wire.h"
#include "capture/settings_store.h"
#include "capture/url_host.h"
#include "platform/atomic_file.h"
#include "platform/message_box.h"
#include "platform/text.h"

namespace capture {
namespace {

// A base name stands twice in a saved file's name, next to a time stamp, a
// counter and the longest picture suffix ("_step65535_DOCUMENT_COMPLETE.jpg");
// all of it must stay within a file name's 255 bytes.
constexpr size_t kMaxBaseNameBytes = 100;

void ShowReadFailure(const char* text) { platform::ShowMessageBox(text, "错误", platform::kMessageBoxIconError); }

std::filesystem::path WithoutExtension(const std::filesystem::path& path) {
  return path.parent_path() / path.stem();
}

// Finds the pictures beside a data file: the name as written, or one that
// differs only in letter case (a file written by a program on a system that
// ignores case). The folder is listed at most once.
class PictureFinder {
 public:
  // The picture, or the expected path when there is none.
  std::filesystem::path Find(const std::filesystem::path& expected) {
    std::error_code failure;
    if (std::filesystem::exists(expected, failure)) return expected;
    if (!listed_) List(expected.parent_path());
    auto found = by_folded_name_.find(Folded(expected.filename().string()));
    return found == by_folded_name_.end() ? expected : found->second;
  }

 private:
  static std::string Folded(std::string name) {
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
  }
  void List(const std::filesystem::path& folder) {
    listed_ = true;
    std::error_code failure;
    for (std::filesystem::directory_iterator entry(folder, failure), end; !failure && entry != end;
         entry.increment(failure))
      by_folded_name_.emplace(Folded(entry->path().filename().string()), entry->path());
  }

  bool listed_ = false;
  std::map<std::string, std::filesystem::path> by_folded_name_;
};

void CopyPagePictures(const PageElement2& page, const std::filesystem::path& base, int step) {
  std::lock_guard guard(page.screenshots.mutex());
  for (const ScreenshotEntry& entry : page.screenshots.Entries()) {
    if (entry.image_path.empty()) continue;
    std::error_code ignored;  // a picture that cannot be copied is left out
    std::filesystem::copy_file(entry.image_path, MilestonePicturePath(base, step, entry.kind),
                               std::filesystem::copy_options::overwrite_existing, ignored);
  }
}

// Brings each page's result up to date, copies its pictures beside the data
// file and returns the file's bytes. The caller holds the hub's lock.
EncodedCollection ConvertItem(DataControlCenter& hub, DataItem& item, const std::filesystem::path& base) {
  int step = 0;
  for (const std::shared_ptr<PageElement2>& page : item.pages) {
    hub.FillPageResult(*page);
    ++step;
    CopyPagePictures(*page, base, item.data_type == kBrowsingData ? 0 : step);
  }
  return EncodeResultCollection(item);
}

// The file's bytes, which fstat said are size; a file that is not that
// size when read (changed meanwhile) counts as unreadable. Nothing on a read
// error, also when it comes at once, where an empty file would end.
std::unique_ptr<char[]> ReadWholeFile(int fd, size_t size) {
  auto bytes = std::make_unique_for_overwrite<char[]>(size + 1);
  size_t done = 0;
  while (done < size + 1) {
    const ssize_t got = read(fd, bytes.get() + done, size + 1 - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      std::perror("Read error");
      return nullptr;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done == size ? std::move(bytes) : nullptr;
}

std::shared_ptr<PageElement2> RebuildPage(ResultFilePage& read, const std::filesystem::path& base, int step,
                                          PictureFinder& pictures) {
  auto page = std::make_shared<PageElement2>();
  for (int kind : {kDocumentCompletePoint, kStartRenderPoint, kFirstScreenPoint})
    AddScreenshotFromFile(page->screenshots, kind, pictures.Find(MilestonePicturePath(base, step, kind)).string());
  page->result_header = read.header;
  page->result = std::move(read.result);
  page->first_screen = static_cast<int32_t>(page->result.m_lFirstScreenTime);
  page->start_render = static_cast<int32_t>(page->result.m_lPaintTime);
  page->document_complete = static_cast<int32_t>(page->result.m_lDocumentCompletedTime);
  return page;
}

}  // namespace

std::filesystem::path MilestonePicturePath(const std::filesystem::path& base, int step, int kind) {
  std::string name = base.filename().string();
  if (step > 0) name += "_step" + std::to_string(step);
  name += std::string("_") + TimingPointName(kind) + ".jpg";
  return base.parent_path() / name;
}

std::string SanitizeFileNamePart(std::string_view text, size_t max_bytes) {
  std::string clean(platform::CutUtf8(text, max_bytes));
  for (char& c : clean) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) c = '_';
  }
  return clean;
}

std::string DataFileBaseName(const DataItem& item) {
  std::string_view title = item.title;
  std::string base(title);
  if (item.data_type == kScriptData) {
    const size_t slash = title.find_last_of("\\/");
    if (slash != std::string_view::npos) base = title.substr(slash + 1);
  } else if (item.data_type == kBrowsingData) {
    if (std::string host = GetUrlHost(title); !host.empty()) base = host;
  }
  std::string name = SanitizeFileNamePart(base, kMaxBaseNameBytes);
  // "." and ".." name folders, not files.
  if (name == "." || name == "..") name.assign(name.size(), '_');
  return name;
}

bool WriteDataFile(DataControlCenter& hub, const std::string& file_name, const std::filesystem::path& folder,
                   DataItem& item) {
  const std::filesystem::path full_path = folder / file_name;
  EncodedCollection bytes;
  {
    std::lock_guard guard(hub.lock());
    bytes = ConvertItem(hub, item, WithoutExtension(full_path));
  }
  if (!platform::ReplaceFileAtomically(full_path, bytes.view())) {
    platform::ShowMessageBox("打开文件失败！", "提示", platform::kMessageBoxIconError);
    return false;
  }
  std::lock_guard guard(hub.lock());
  item.data_file_path = full_path.string();
  return true;
}

bool SaveAllData(DataControlCenter& hub) { return SaveAllData(hub, GetSettingsStore().defdatapath); }

bool SaveAllData(DataControlCenter& hub, const std::filesystem::path& data_folder) {
  // The lock is taken only to read the items: a failed write shows a modal
  // box, whose nested loop runs page events that restart the capture.
  std::vector<std::shared_ptr<DataItem>> items;
  {
    std::lock_guard guard(hub.lock());
    items = hub.items();
  }
  if (items.empty() || data_folder.empty()) return false;
  const std::filesystem::path month_folder = data_folder / SettingsStore::FormatLocalTime("%Y%m");
  std::error_code failure;
  if (!std::filesystem::exists(month_folder, failure)) SettingsStore::CreateFolderPath(month_folder);
  for (const std::shared_ptr<DataItem>& item : items) {
    std::string saved_path, base;
    {
      std::lock_guard guard(hub.lock());
      saved_path = item->data_file_path;
      base = DataFileBaseName(*item);
    }
    if (!saved_path.empty() && std::filesystem::exists(saved_path, failure)) continue;
    const std::string stem = base + SettingsStore::MakeTimeStampedName(base, "%Y%m%d%H%M%S");
    std::string file_name = stem + ".lxr";
    for (int copy = 2; std::filesystem::exists(month_folder / file_name, failure); ++copy)
      file_name = stem + "_" + std::to_string(copy) + ".lxr";
    WriteDataFile(hub, file_name, month_folder, *item);
  }
  return true;
}

bool ReadDataFile(const std::filesystem::path& path, DataControlCenter& hub) {
  // Non-blocking, so that a FIFO in the file's place cannot hang the open; such a
  // file is then refused as not regular.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    ShowReadFailure(errno == ENOENT ? "找不到数据文件！" : "打开数据失败！");
    return false;
  }
  struct stat info {};
  std::unique_ptr<char[]> bytes;
  const bool fits = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                    static_cast<uintmax_t>(info.st_size) <= kMaxDataFileBytes;
  const auto size = fits ? static_cast<size_t>(info.st_size) : 0;
  if (fits) bytes = ReadWholeFile(fd, size);
  close(fd);
  std::vector<ResultFileItem> items;
  if (!bytes || !DecodeResultCollection(std::string_view(bytes.get(), size), items)) {
    ShowReadFailure("打开数据失败！");
    return false;
  }
  RebuildDataItems(path, items, hub);
  return true;
}

void RebuildDataItems(const std::filesystem::path& path, std::vector<ResultFileItem>& items, DataControlCenter& hub) {
  const std::filesystem::path base = WithoutExtension(path);
  PictureFinder pictures;
  for (ResultFileItem& read : items) {
    auto item = std::make_shared<DataItem>();
    item->data_type = static_cast<int32_t>(read.data_type);
    item->creation_time = read.run_time;
    item->task_id = static_cast<int32_t>(read.task_id);
    item->title = std::move(read.title);
    item->state_code = static_cast<int32_t>(read.state_code);
    item->data_file_path = path.string();
    int step = 0;
    for (ResultFilePage& page : read.pages) {
      ++step;
      item->pages.push_back(RebuildPage(page, base, item->data_type == kBrowsingData ? 0 : step, pictures));
    }
    item->current_page = static_cast<int32_t>(item->pages.size()) - 1;
    hub.AppendDataItem(std::move(item));
  }
}

}  // namespace capture
