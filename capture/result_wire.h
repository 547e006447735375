#pragma once
// The result file's bytes, straight from and into the records: the wire form
// of the result schema's collection holding data items, each with its pages'
// header and result records. Writing gives exactly the bytes the schema's
// own classes give for the same values with every field set. Reading takes
// what those classes accept (fields in any order, unknown fields skipped,
// repeated occurrences merged) but keeps the record format's limits: 32-bit
// values narrowed to 8 or 16 bits keep their low bits, texts are cut to what
// their fields hold on a whole UTF-8 character, and at most kMaxRecordCount
// entries of a repeated field are kept (further ones are skipped unread),
// so no count can wrap. The decoded records may take at most eight times the
// input's size plus 32 MB: a sparse input that would need more is refused.
// Pure functions; any thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "capture/data_item.h"
#include "capture/result_records.h"

namespace capture {

// One page as a result file holds it.
struct ResultFilePage {
  tagResultHeader header;
  tagHttpResultNode result;
};

// One data item as a result file holds it.
struct ResultFileItem {
  uint32_t data_type = 0;
  uint32_t run_time = 0;  // the low 32 bits of the creation time
  uint32_t task_id = 0;
  std::string title;
  uint32_t state_code = 0;
  std::vector<ResultFilePage> pages;
};

// A collection's bytes, in a buffer that the writer fills without clearing
// it first.
struct EncodedCollection {
  std::unique_ptr<char[]> bytes;
  size_t size = 0;
  std::string_view view() const { return {bytes.get(), size}; }
};

// The bytes of a collection holding the one item: its fields, then each
// page's header and result records, in page order.
EncodedCollection EncodeResultCollection(const DataItem& item);

// The items of a collection; false (items then undefined) when the bytes are
// not one well-formed collection.
bool DecodeResultCollection(std::string_view bytes, std::vector<ResultFileItem>& items);

}  // namespace capture
