#include "capture/result_data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <google/protobuf/arena.h>

#include "capture/result_converters.h"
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

// The picture as written, or one whose name differs only in letter case (a
// file written by a program on a system that ignores case); the expected
// path when neither exists.
std::filesystem::path FindPictureBeside(const std::filesystem::path& expected) {
  std::error_code failure;
  if (std::filesystem::exists(expected, failure)) return expected;
  const std::string wanted = expected.filename().string();
  for (const auto& entry : std::filesystem::directory_iterator(expected.parent_path(), failure)) {
    if (platform::EqualsIgnoringCase(entry.path().filename().string(), wanted)) return entry.path();
  }
  return expected;
}

void CopyPagePictures(const PageElement2& page, const std::filesystem::path& base, int step) {
  std::lock_guard guard(page.screenshots.mutex());
  for (const ScreenshotEntry& entry : page.screenshots.Entries()) {
    if (entry.image_path.empty()) continue;
    std::error_code ignored;  // a picture that cannot be copied is left out
    std::filesystem::copy_file(entry.image_path, MilestonePicturePath(base, step, entry.kind),
                               std::filesystem::copy_options::overwrite_existing, ignored);
  }
}

// Fills the collection's one data message from the item, bringing each
// page's result up to date; returns the message.
void ConvertItem(DataControlCenter& hub, DataItem& item, const std::filesystem::path& base,
                 Kestrin::pbFerroluxResultDataCollection& collection) {
  Kestrin::pbFerroluxResultData& data = *collection.add_ferroluxresultdatacollection();
  data.set_datatype(static_cast<uint32_t>(item.data_type));
  data.set_runtime(static_cast<uint32_t>(item.creation_time));
  data.set_taskid(static_cast<uint32_t>(item.task_id));
  data.set_datatitle(item.title);
  data.set_statecode(static_cast<uint32_t>(item.state_code));
  data.mutable_httpresultqueuenodes()->Reserve(static_cast<int>(item.pages.size()));
  int step = 0;
  for (const std::shared_ptr<PageElement2>& page : item.pages) {
    hub.FillPageResult(*page);
    Kestrin::pbResultQueueNode& node = *data.add_httpresultqueuenodes();
    WriteResultHeader(page->result_header, *node.mutable_m_stresultheader());
    WriteHttpResultNode(page->result, *node.mutable_m_sthttpresult());
    ++step;
    CopyPagePictures(*page, base, item.data_type == kBrowsingData ? 0 : step);
  }
}

// Reads at most limit bytes; false on a read error or a longer file.
bool ReadWholeFile(int fd, uintmax_t limit, std::string& bytes) {
  char chunk[65536];
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      std::perror("Read error");
      return false;
    }
    if (got == 0) return true;
    if (bytes.size() + static_cast<size_t>(got) > limit) return false;
    bytes.append(chunk, static_cast<size_t>(got));
  }
}

std::shared_ptr<PageElement2> RebuildPage(Kestrin::pbResultQueueNode& node, const std::filesystem::path& base,
                                          int step) {
  auto page = std::make_shared<PageElement2>();
  for (int kind : {kDocumentCompletePoint, kStartRenderPoint, kFirstScreenPoint})
    AddScreenshotFromFile(page->screenshots, kind, FindPictureBeside(MilestonePicturePath(base, step, kind)).string());
  ReadOptional(node, &Kestrin::pbResultQueueNode::has_m_stresultheader, &Kestrin::pbResultQueueNode::mutable_m_stresultheader,
               ReadResultHeader, page->result_header);
  ReadOptional(node, &Kestrin::pbResultQueueNode::has_m_sthttpresult, &Kestrin::pbResultQueueNode::mutable_m_sthttpresult,
               ReadHttpResultNode, page->result);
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
  return SanitizeFileNamePart(base, kMaxBaseNameBytes);
}

bool WriteDataFile(DataControlCenter& hub, const std::string& file_name, const std::filesystem::path& folder,
                   DataItem& item) {
  const std::filesystem::path full_path = folder / file_name;
  // An arena makes the many small messages one allocation to make and free.
  google::protobuf::Arena arena;
  auto* collection = google::protobuf::Arena::CreateMessage<Kestrin::pbFerroluxResultDataCollection>(&arena);
  {
    std::lock_guard guard(hub.lock());
    ConvertItem(hub, item, WithoutExtension(full_path), *collection);
  }
  std::string bytes;
  if (!collection->SerializeToString(&bytes) || !platform::ReplaceFileAtomically(full_path, bytes)) {
    platform::ShowMessageBox("打开文件失败！", "提示", platform::kMessageBoxIconError);
    return false;
  }
  std::lock_guard guard(hub.lock());
  item.data_file_path = full_path.string();
  return true;
}

bool SaveAllData(DataControlCenter& hub) { return SaveAllData(hub, GetSettingsStore().defdatapath); }

bool SaveAllData(DataControlCenter& hub, const std::filesystem::path& data_folder) {
  std::lock_guard guard(hub.lock());
  if (hub.items().empty() || data_folder.empty()) return false;
  const std::filesystem::path month_folder = data_folder / SettingsStore::FormatLocalTime("%Y%m");
  std::error_code failure;
  if (!std::filesystem::exists(month_folder, failure)) SettingsStore::CreateFolderPath(month_folder);
  const std::vector<std::shared_ptr<DataItem>> items = hub.items();
  for (const std::shared_ptr<DataItem>& item : items) {
    if (!item->data_file_path.empty() && std::filesystem::exists(item->data_file_path, failure)) continue;
    const std::string base = DataFileBaseName(*item);
    const std::string stem = base + SettingsStore::MakeTimeStampedName(base, "%Y%m%d%H%M%S");
    std::string file_name = stem + ".lxr";
    for (int copy = 2; std::filesystem::exists(month_folder / file_name, failure); ++copy)
      file_name = stem + "_" + std::to_string(copy) + ".lxr";
    WriteDataFile(hub, file_name, month_folder, *item);
  }
  return true;
}

bool ReadDataFile(const std::filesystem::path& path, DataControlCenter& hub) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    ShowReadFailure(errno == ENOENT ? "找不到数据文件！" : "打开数据失败！");
    return false;
  }
  struct stat info {};
  std::string bytes;
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uintmax_t>(info.st_size) <= kMaxDataFileBytes;
  if (ok) {
    bytes.reserve(static_cast<size_t>(info.st_size));
    ok = ReadWholeFile(fd, kMaxDataFileBytes, bytes);
  }
  close(fd);
  google::protobuf::Arena arena;
  auto* collection = google::protobuf::Arena::CreateMessage<Kestrin::pbFerroluxResultDataCollection>(&arena);
  if (!ok || !collection->ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    ShowReadFailure("打开数据失败！");
    return false;
  }
  RebuildDataItems(path, *collection, hub);
  return true;
}

void RebuildDataItems(const std::filesystem::path& path, Kestrin::pbFerroluxResultDataCollection& collection,
                      DataControlCenter& hub) {
  const std::filesystem::path base = WithoutExtension(path);
  for (Kestrin::pbFerroluxResultData& data : *collection.mutable_ferroluxresultdatacollection()) {
    auto item = std::make_shared<DataItem>();
    item->data_type = static_cast<int32_t>(data.datatype());
    item->creation_time = data.runtime();
    item->task_id = static_cast<int32_t>(data.taskid());
    item->title = std::move(*data.mutable_datatitle());
    item->state_code = static_cast<int32_t>(data.statecode());
    item->data_file_path = path.string();
    int step = 0;
    for (Kestrin::pbResultQueueNode& node : *data.mutable_httpresultqueuenodes()) {
      ++step;
      item->pages.push_back(RebuildPage(node, base, item->data_type == kBrowsingData ? 0 : step));
      item->current_page = static_cast<int32_t>(item->pages.size()) - 1;
    }
    hub.AppendDataItem(std::move(item));
  }
}

}  // namespace capture
