#pragma once
// Result data files ("lxr"): one data item per file, the bare serialisation
// of a result collection, with the pages' milestone pictures copied beside
// it as "<name>_<KIND>.jpg" (browsing) or "<name>_step<n>_<KIND>.jpg"
// (script, n from 1).
//
// A file is written to a temporary file and renamed into place; only then
// does the item record its path, so a failed save never counts as saved.
// Reading refuses files over kMaxDataFileBytes before reading them, and
// cuts whatever the records cannot hold instead of wrapping it. Failures
// the user must see go through platform::ShowMessageBox.
//
// Window thread. Each function takes the hub's lock while it walks or
// changes the items (the interception library may be filing meanwhile), and
// never while it shows a box: a modal box's nested loop runs page events,
// which start and release the capture (see the lock order in
// data_control_center.h).

#include <filesystem>
#include <string>
#include <string_view>

#include "capture/data_control_center.h"
#include "capture/result_wire.h"

namespace capture {

inline constexpr uintmax_t kMaxDataFileBytes = uintmax_t{64} << 20;

// Writes every item that has no existing data file into the month folder
// "<data_folder>/YYYYMM/" (made when missing), each under a name of its own:
// "<base><YYYYmmddHHMMSS>_<base>.lxr", with "_2", "_3"... added when that
// name is taken. False only when the hub holds no item or data_folder is
// empty. The first form takes the folder from the settings.
bool SaveAllData(DataControlCenter& hub);
bool SaveAllData(DataControlCenter& hub, const std::filesystem::path& data_folder);

// Writes item to folder/file_name with its pictures beside it. On failure
// shows "打开文件失败！" and returns false; the item's path is then unchanged.
bool WriteDataFile(DataControlCenter& hub, const std::string& file_name, const std::filesystem::path& folder,
                   DataItem& item);

// Reads a data file and appends its items to the hub (indexes unchanged).
// Shows "找不到数据文件！" for a missing file and "打开数据失败！" for any
// other failure (caption "错误"), and returns false; nothing is added then.
bool ReadDataFile(const std::filesystem::path& path, DataControlCenter& hub);

// The items read from the data file at path, appended to the hub; their
// pages point their pictures at the files beside it. The records are moved
// out of items.
void RebuildDataItems(const std::filesystem::path& path, std::vector<ResultFileItem>& items, DataControlCenter& hub);

// The name a saved item is known by: the host of a browsing item's address
// (its whole title when it has none), the last path component of a script
// item's title; made safe as a file name part (no separators or control
// characters, and never "." or "..").
std::string DataFileBaseName(const DataItem& item);

// text with path separators and control characters replaced by "_", cut to
// max_bytes on a character boundary.
std::string SanitizeFileNamePart(std::string_view text, size_t max_bytes);

// The picture of a milestone beside a data file; base is the data file's
// path without its extension, step 0 for a browsing item.
std::filesystem::path MilestonePicturePath(const std::filesystem::path& base, int step, int kind);

}  // namespace capture
