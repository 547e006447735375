/*
 * Loads the history file into two lists in memory, changes the lists, and writes them back whole
 * after each change. Visits and opened scripts meet in AddEntry, which either raises the count of
 * a matching entry or appends a new one; a new page also gets its site icon path and, if needed, a
 * download job. Thumbnail files are deleted through one function that checks where they lie. The
 * outcome of the first read decides whether later writes may touch the file at all.
 */
#include "app/browsing_history.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <random>

#include "capture/url_host.h"
#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/text.h"

namespace app {
namespace {

constexpr const char* kHistoryFileName = "history.ini";
constexpr const char* kSectionPrefix = "RESOURCE";

struct DefaultPage {
  const char* url;
  const char* title;
  const char* image;
};
constexpr DefaultPage kDefaultPages[] = {
    {"http://www.kestrin.com.cn/", "泓澈", "kestrin.png"},
    {"http://www.kestrin.com.cn/ferrolux/", "衡岚", "tavimo.png"},
};

// Changes ASCII letters only and ignores the locale, so the bytes of UTF-8 text pass through and
// the length stays the same.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), AsciiLower);
  return lowered;
}

// The file holds one value per line, so a line break inside a value would make its rest read as
// another line.
bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::string WithoutLineBreaks(std::string_view text) {
  std::string kept;
  for (char c : text)
    if (c != '\r' && c != '\n') kept += c;
  return kept;
}

// The place of the host and port in an address: after "://" and any user
// part, up to the path, query or fragment. npos when there is no "://".
struct Authority {
  size_t begin = std::string_view::npos;
  size_t end = std::string_view::npos;
};

Authority HostAndPortOf(std::string_view url) {
  const size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0) return {};
  size_t begin = scheme_end + 3;
  // The end is found before the '@' is looked for, so an '@' in the path or query is not taken for
  // the end of a user part.
  size_t end = url.find_first_of("/?#", begin);
  if (end == std::string_view::npos) end = url.size();
  // The last '@' counts, and its position is relative to begin. With "://" at 4, an '@' at 9 and
  // the path at 21, begin goes from 7 to 7 + 2 + 1 = 10 and the result is 10 to 21.
  const size_t at = url.substr(begin, end - begin).rfind('@');
  if (at != std::string_view::npos) begin += at + 1;
  return {begin, end};
}

// Text with the first "www." taken out, for comparing addresses.
std::string WithoutFirstWww(std::string_view text) {
  std::string result(text);
  // Removes the text wherever it first occurs, even in a path. Only comparison keys are made this
  // way; the stored address keeps it.
  if (size_t at = result.find("www."); at != std::string::npos) result.erase(at, 4);
  return result;
}


std::filesystem::path DefaultHistoryFolder() {
  std::filesystem::path folder = platform::DocumentsFolder();
  if (folder.empty()) folder = "/";
  std::error_code ignored;
  for (const char* level : {"Kestrin", "Ferrolux3.0"}) {
    folder /= level;
    // Creates one level per call, so the outer folder has to come first. An error is ignored and
    // the path is returned all the same.
    std::filesystem::create_directory(folder, ignored);
  }
  return folder;
}

}  // namespace

std::string NormaliseHistoryAddress(std::string_view url) {
  std::string result(url);
  const Authority authority = HostAndPortOf(url);
  if (authority.begin == std::string_view::npos) return result;
  // The positions were found in url but fit result as well, since lowering keeps the length. Any
  // user part lies between the two lowered ranges and keeps its case.
  std::transform(result.begin(), result.begin() + static_cast<long>(url.find("://")), result.begin(), AsciiLower);
  std::transform(result.begin() + static_cast<long>(authority.begin), result.begin() + static_cast<long>(authority.end),
                 result.begin() + static_cast<long>(authority.begin), AsciiLower);
  return result;
}

std::string HistoryIconKey(std::string_view url) {
  const std::string host = Lowered(capture::GetUrlHost(url));
  const bool host_characters_only = std::all_of(host.begin(), host.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' || c == ':';
  });
  // The key becomes a file name in the history folder. A slash fails the character test, and a
  // host made only of dots is refused as well.
  if (host.empty() || !host_characters_only || host.find_first_not_of('.') == std::string::npos) return {};
  return host;
}

BrowsingHistory::BrowsingHistory(SiteIconStarter start_icon)
    : folder_(DefaultHistoryFolder()), file_(folder_ / kHistoryFileName), start_icon_(std::move(start_icon)) {
  std::error_code ignored;
  // Must be known before loading, which adds the default pages only when there was no file.
  new_file_ = !std::filesystem::exists(file_, ignored);
  LoadHistoryFile();
}

BrowsingHistory::~BrowsingHistory() { WriteHistoryFile(); }

void BrowsingHistory::LoadHistoryFile() {
  platform::RegularFileStatus status = platform::RegularFileStatus::kMissing;
  const std::vector<platform::IniSection> sections =
      platform::ReadPrivateProfileSections(file_, {kMaxFileBytes, kMaxValueBytes}, &status);
  // A missing file may be created later; any other status than a successful read blocks writing
  // for the life of this object.
  keep_file_ = status != platform::RegularFileStatus::kRead && status != platform::RegularFileStatus::kMissing;
  for (const platform::IniSection& section : sections) {
    HistoryItem item{WithoutLineBreaks(section.Value("Url")), WithoutLineBreaks(section.Value("Title")),
                     platform::ParseIntLikeAtoi(section.Value("Count")), WithoutLineBreaks(section.Value("ImagePath")),
                     WithoutLineBreaks(section.Value("FavIcon"))};
    if (platform::ParseIntLikeAtoi(section.Value("Type")) == kScriptEntry) {
      std::error_code ignored;
      // A script whose file no longer exists is left out of the list, and so disappears from the
      // history file at the next write.
      if (std::filesystem::is_regular_file(item.Url, ignored)) scripts_.push_back(std::move(item));
    } else if (!item.Title.empty() || !item.Url.empty()) {
      pages_.push_back(std::move(item));
    }
  }
  // An existing file with no pages leaves the list empty, so pages the user removed do not come
  // back as defaults.
  if (pages_.empty() && new_file_) {
    // With a count of 0 the defaults sort behind every page that has been visited.
    for (const DefaultPage& page : kDefaultPages) pages_.push_back({page.url, page.title, 0, page.image, ""});
  }
}

void BrowsingHistory::VisitPage(std::string_view url, std::string_view title, std::string_view image_path) {
  // The count of 1 is used only when the entry is new; for a known address AddEntry raises the
  // stored count instead.
  AddEntry(kPageEntry, {NormaliseHistoryAddress(url), WithoutLineBreaks(title), 1, std::string(image_path), ""});
  WriteHistoryFile();
}

void BrowsingHistory::AddScriptHistoryEntry(std::string_view path, std::string_view title, std::string_view image) {
  if (HasLineBreak(path) || HasLineBreak(image)) return;
  AddEntry(kScriptEntry, {std::string(path), WithoutLineBreaks(title), 1, std::string(image), ""});
  WriteHistoryFile();
}

void BrowsingHistory::AddEntry(EntryType type, HistoryItem item) {
  if (HasLineBreak(item.Url) || HasLineBreak(item.ImagePath)) return;
  std::vector<HistoryItem>& list = type == kScriptEntry ? scripts_ : pages_;
  const std::string key = WithoutFirstWww(item.Url);
  auto found = std::find_if(list.begin(), list.end(),
                            [&](const HistoryItem& entry) { return WithoutFirstWww(entry.Url) == key; });
  if (found != list.end()) {
    std::error_code ignored;
    // The old thumbnail is deleted only when the new path differs and its file exists, so
    // repeating the same path does not delete the image in use.
    if (found->ImagePath != item.ImagePath && std::filesystem::exists(item.ImagePath, ignored)) {
      DeleteHistoryFile(found->ImagePath);
    }
    // Stops at the largest int, because going past it would overflow.
    if (found->Count < INT_MAX) ++found->Count;
    found->ImagePath = item.ImagePath;
    // Sorting moves the entries, so found no longer points at this one and must not be used
    // afterwards.
    SortLists();
    return;
  }
  // Has to run before the move into the list, since it writes the icon path into item.
  if (type == kPageEntry) StartSiteIcon(item.Url, item);
  list.push_back(std::move(item));
}

void BrowsingHistory::StartSiteIcon(std::string_view url, HistoryItem& item) {
  const std::string key = HistoryIconKey(url);
  if (key.empty()) return;
  const std::filesystem::path png = folder_ / (key + ".png");
  // The path is recorded before the file exists; the job writes the icon to that same path later.
  item.FavIcon = png.string();
  std::error_code ignored;
  if (std::filesystem::exists(png, ignored) || !start_icon_) return;
  // The host keeps its port, so that a site on another port is asked.
  const Authority authority = HostAndPortOf(url);
  SiteIconJob job;
  job.icon_address = "http://" + Lowered(url.substr(authority.begin, authority.end - authority.begin)) + "/favicon.ico";
  job.png_path = png;
  job.window = notify_window_;
  start_icon_(std::move(job));
}

bool BrowsingHistory::RemoveEntry(EntryType type, std::string_view url) {
  std::vector<HistoryItem>& list = type == kScriptEntry ? scripts_ : pages_;
  auto found = std::find_if(list.begin(), list.end(), [&](const HistoryItem& entry) { return entry.Url == url; });
  if (found == list.end()) return false;
  // The file goes first, because erasing the entry invalidates found and its image path. A
  // script's image file is left in place.
  if (type == kPageEntry) DeleteHistoryFile(found->ImagePath);
  list.erase(found);
  WriteHistoryFile();
  return true;
}

void BrowsingHistory::DeleteHistoryFile(const std::string& path) const {
  if (path.empty()) return;
  const std::filesystem::path file(path);
  std::error_code failure;
  // Resolving both folders lets links and ".." in the path compare by the real folder they lead
  // to.
  const std::filesystem::path parent = std::filesystem::canonical(file.parent_path(), failure);
  // The second call sets failure anew, so it is tested again after the comparison.
  if (failure || parent != std::filesystem::canonical(folder_, failure) || failure) return;
  if (file.filename().empty() || file.filename() == "." || file.filename() == "..") return;
  // An entry could name the history file itself as its thumbnail; that must not delete the
  // history.
  if (file.filename() == kHistoryFileName) return;
  // Looks at the link and not its target, so a symbolic link does not count as a regular file and
  // stays.
  if (std::filesystem::symlink_status(file, failure).type() != std::filesystem::file_type::regular) return;
  std::filesystem::remove(file, failure);
}

void BrowsingHistory::SortLists() {
  auto by_count = [](const HistoryItem& a, const HistoryItem& b) { return a.Count > b.Count; };
  std::stable_sort(pages_.begin(), pages_.end(), by_count);
  std::stable_sort(scripts_.begin(), scripts_.end(), by_count);
}

bool BrowsingHistory::WriteHistoryFile() {
  // Sorts before the early return, so the lists in memory are in order even when the file may not
  // be written.
  SortLists();
  if (keep_file_) return false;
  std::vector<platform::IniSection> sections;
  auto add = [&](const HistoryItem& item, EntryType type) {
    // The number is the count of sections so far, shared by both lists: two scripts and one page
    // become 0, 1 and 2, the page being 2.
    sections.push_back({kSectionPrefix + std::to_string(sections.size()),
                        {{"Type", std::to_string(type)},
                         {"Url", item.Url},
                         {"Title", item.Title},
                         {"Count", std::to_string(item.Count)},
                         {"ImagePath", item.ImagePath},
                         {"FavIcon", item.FavIcon}}});
  };
  for (const HistoryItem& item : scripts_) add(item, kScriptEntry);
  for (const HistoryItem& item : pages_) add(item, kPageEntry);
  return platform::WritePrivateProfileSections(sections, file_);
}

std::string BrowsingHistory::MakeGuidFileName() {
  std::random_device source;
  uint8_t bytes[16];
  try {
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(source());
  } catch (const std::exception&) {
    return {};
  }
  // Replaces the high four bits by 4 and keeps the random low ones: 0xAB becomes 0x4B.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  // Sets the top two bits to binary 10, so 0xFF becomes 0xBF.
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // variant 1
  // Widened to unsigned first, because a byte of 0x80 or more shifted by 24 would not fit a signed
  // int.
  const unsigned first = unsigned{bytes[0]} << 24 | unsigned{bytes[1]} << 16 | unsigned{bytes[2]} << 8 | bytes[3];
  // The text takes 38 characters with its braces and hyphens, 39 with the terminator.
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04x-%02X%02X-%02X%02X%02X%02X%02X%02X}", first,
                unsigned{bytes[4]} << 8 | bytes[5], unsigned{bytes[6]} << 8 | bytes[7], bytes[8], bytes[9], bytes[10],
                bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return text;
}

}  // namespace app
