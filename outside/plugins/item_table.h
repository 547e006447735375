#pragma once
// The element list's table: the columns the settings switch on, the text
// of each cell and the row order when the list is sorted by a column.
// Plain functions; any thread.

#include <string>
#include <vector>

#include "outside/plugins/page_record.h"

namespace chart {

struct ColumnInfo {
  const char* caption;
  int width;     // pixels at the chart's font size; the address column takes what is left
  bool numeric;  // sorted by number, drawn right-aligned
};

const ColumnInfo& InfoOf(Column column);

// The switched-on columns in their order.
std::vector<Column> VisibleColumns(const ChartSettings& settings);

// The text of one cell; row is the element's position in the list.
std::string CellText(const PageView& page, int row, Column column);

// The indexes of the elements the page's filter lets through, in display
// order: sorted by the column (stable: equal cells keep arrival order).
std::vector<int> SortedRows(const PageView& page, Column column, bool ascending);

// Where an address lives, told from its dotted text alone: "本机", "局域网",
// "外网", or "未知" when the text is no IPv4 address.
std::string LocationOf(const std::string& server_ip);

// The request method from a request header's first line ("GET").
std::string MethodOf(const std::string& request_header);

}  // namespace chart
