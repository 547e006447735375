#pragma once
// DataItem: one data set: a browsing page or a whole script replay, captured
// or read from a result file. Held by shared pointer; read and changed under
// the data hub's lock.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "capture/page_element.h"

namespace capture {

enum DataType : int32_t { kBrowsingData = 0, kScriptData = 1 };

struct DataItem {
  int32_t data_type = kBrowsingData;
  // A FILETIME of the local time: 100 ns steps since 1601-01-01.
  uint64_t creation_time = 0;
  int32_t task_id = 0;
  std::string title;  // browsing: the address that made it; script: empty
  int32_t state_code = 0;
  // The result file it was saved to or read from; empty: never saved.
  std::string data_file_path;
  std::vector<std::shared_ptr<PageElement2>> pages;
  int32_t current_page = -1;

  std::string GetDataItemTitle() const { return title; }
  void SetDataItemTitle(const std::string& text) { title = text; }
  std::string GetDataItemPath() const { return data_file_path; }
};

// The local time now as a FILETIME, to the millisecond.
uint64_t LocalFileTimeNow();

}  // namespace capture
