/*
 * Turns a page's elements into the rows and cells of a table. VisibleColumns picks the columns,
 * SortedRows filters and orders the rows, and CellText gives the text of a cell. The row numbers
 * SortedRows returns are positions in page.elements, which is what CellText expects, not positions
 * on the screen. SortNumber serves both the ordering and the text of most numeric cells, so the
 * two agree.
 */
#include "outside/plugins/item_table.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdlib>

namespace chart {

namespace {

// Indexed by Column. A column marked numeric needs a case in SortNumber, or its cells would sort
// as equal.
constexpr ColumnInfo kColumns[kColumnCount] = {
    {"序号", 44, true},     {"开始(ms)", 70, true}, {"时间图", 160, true}, {"耗时(ms)", 70, true},
    {"发送(B)", 70, true},  {"接收(B)", 80, true},  {"结果", 50, true},    {"类型", 150, false},
    {"IP", 110, false},     {"位置", 56, false},    {"地址", 260, false},  {"DNS(ms)", 64, true},
    {"连接(ms)", 68, true}, {"请求", 54, false},    {"异步", 44, false}};

// An element counts as asynchronous when it starts at or after document complete. While that
// milestone is 0, no element does.
bool IsAsync(const PageView& page, const Element& element) {
  return page.milestones.document_complete > 0 && element.start >= page.milestones.document_complete;
}

// The number a numeric column sorts by.
long long SortNumber(const PageView& page, int row, Column column) {
  const Element& element = page.elements[row];
  switch (column) {
    case kColNo:
      return row;
    case kColStart:
      return element.start;
    // The cell has no text, so the time chart column sorts by where an element starts.
    case kColTimeChart:
      return element.start;
    case kColTime:
      return element.Total();
    case kColSent:
      return static_cast<long long>(element.request_header.size());
    case kColReceived:
      return element.download_size;
    case kColResult:
      // Sorts the code by its leading number; a text without one counts as 0.
      return std::atoi(element.response_code.c_str());
    case kColDns:
      return element.Phase(kDns);
    case kColTcp:
      return element.Phase(kConnect);
    default:
      return 0;
  }
}

}  // namespace

const ColumnInfo& InfoOf(Column column) { return kColumns[column]; }

std::vector<Column> VisibleColumns(const ChartSettings& settings) {
  std::vector<Column> columns;
  for (int column = 0; column < kColumnCount; ++column)
    if (settings.columns[column]) columns.push_back(static_cast<Column>(column));
  return columns;
}

std::string LocationOf(const std::string& server_ip) {
  in_addr address{};
  if (inet_pton(AF_INET, server_ip.c_str(), &address) != 1) return "未知";
  // Host byte order puts the first part of the address into the top eight bits, which the shifts
  // below rely on.
  const uint32_t ip = ntohl(address.s_addr);
  if (ip == 0) return "未知";
  if ((ip >> 24) == 127) return "本机";
  if ((ip >> 24) == 10 || (ip >> 20) == ((172u << 4) | 1) || (ip >> 16) == ((192u << 8) | 168))
    return "局域网";
  return "外网";
}

std::string MethodOf(const std::string& request_header) {
  // Without a space or line break the whole text is returned, so an empty header gives an empty
  // method.
  size_t end = request_header.find_first_of(" \r\n");
  return request_header.substr(0, end);
}

std::string CellText(const PageView& page, int row, Column column) {
  const Element& element = page.elements[row];
  switch (column) {
    case kColNo:
      // Shown from 1, while row and the sort number count from 0.
      return std::to_string(row + 1);
    case kColTimeChart:
      return "";
    case kColResult:
      return element.response_code;
    case kColType:
      return element.file_type;
    case kColIp:
      return element.server_ip;
    case kColLocation:
      return LocationOf(element.server_ip);
    case kColUrl:
      return element.url;
    case kColRequestType:
      return MethodOf(element.request_header);
    case kColAsyncLoad:
      return IsAsync(page, element) ? "是" : "否";
    default:
      return std::to_string(SortNumber(page, row, column));
  }
}

std::vector<int> SortedRows(const PageView& page, Column column, bool ascending) {
  std::vector<int> rows;
  for (size_t i = 0; i < page.elements.size(); ++i)
    if (page.filter.Passes(page.elements[i])) rows.push_back(static_cast<int>(i));
  auto less = [&](int a, int b) {
    if (InfoOf(column).numeric) return SortNumber(page, a, column) < SortNumber(page, b, column);
    return CellText(page, a, column) < CellText(page, b, column);
  };
  // Descending order swaps the arguments instead of reversing the sorted list. Reversing would
  // also turn ties around, and negating less would make equal rows compare as less than each
  // other, which the sort does not allow.
  if (ascending)
    std::stable_sort(rows.begin(), rows.end(), less);
  else
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return less(b, a); });
  return rows;
}

}  // namespace chart
