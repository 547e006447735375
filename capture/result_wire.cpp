#include "capture/result_wire.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <algorithm>
#include <climits>
#include <concepts>

#include "platform/text.h"

namespace capture {
namespace {

using google::protobuf::io::CodedInputStream;

template <typename Record, typename Type>
concept RecordOf = std::same_as<std::remove_const_t<Record>, Type>;

// Each record's fields, once: schema field number, wire kind and record
// field. The size counter, the writer and the reader below all walk these
// lists, so the three cannot disagree.

template <RecordOf<tagAllElementsAverageInfo> Record, typename Visitor>
void VisitFields(Record& record, Visitor& visitor) {
  visitor.Int32(1, record.m_lBlockTime);
  visitor.Int32(2, record.m_lDnsTime);
  visitor.Int32(3, record.m_lConnectTime);
  visitor.Int32(4, record.m_lSendTime);
  visitor.Int32(5, record.m_lWaitTime);
  visitor.Int32(6, record.m_lRecvTime);
  visitor.Int32(7, record.m_lSslTime);
  visitor.Int32(8, record.m_lProjectionBlockTime);
  visitor.Int32(9, record.m_lProjectionDnsTime);
  visitor.Int32(10, record.m_lProjectionConnectTime);
  visitor.Int32(11, record.m_lProjectionSendTime);
  visitor.Int32(12, record.m_lProjectionWaitTime);
  visitor.Int32(13, record.m_lProjectionRecvTime);
  visitor.Int32(14, record.m_lProjectionSslTime);
}

template <RecordOf<tagSubTypeAverageInfo> Record, typename Visitor>
void VisitFields(Record& record, Visitor& visitor) {
  visitor.FixedText(1, record.m_szTypeData);
  visitor.UInt32(2, record.m_usElementCount);
  visitor.UInt32(3, record.m_usErrElementCount);
  visitor.UInt32(4, record.m_usTcpConnectTimes);
  visitor.UInt32(5, record.m_usRoundTrips);
  visitor.UInt32(6, record.m_ulDownloadSize);
  visitor.UInt32(7, record.m_ulDownloadSpeed);
  visitor.Int32(8, record.m_lFirstPacketTime);
  visitor.Int32(9, record.m_lTotalTime);
  visitor.Int32(10, record.m_lDnsTime);
  visitor.Int32(11, record.m_lConnectTime);
  visitor.Int32(12, record.m_lWaitTime);
  visitor.Int32(13, record.m_lRecvTime);
  visitor.Int32(14, record.m_lSslTime);
  visitor.Int32(15, record.m_lProjectionDnsTime);
  visitor.Int32(16, record.m_lProjectionConnectTime);
  visitor.Int32(17, record.m_lProjectionWaitTime);
  visitor.Int32(18, record.m_lProjectionRecvTime);
  visitor.Int32(19, record.m_lProjectionSslTime);
}

template <RecordOf<tagSlowErrorElementInfo> Record, typename Visitor>
void VisitFields(Record& record, Visitor& visitor) {
  visitor.UInt32(1, record.m_ulDnsIP);
  visitor.Int32(2, record.m_lTotalTime);
  visitor.Int32(3, record.m_lStartTime);
  visitor.Int32(4, record.m_lBlockTime);
  visitor.Int32(5, record.m_lDNSSpendTime);
  visitor.Int32(6, record.m_lConnectSpendTime);
  visitor.Int32(7, record.m_lSslTime);
  visitor.Int32(8, record.m_lSendSpendTime);
  visitor.Int32(9, record.m_lWaitTime);
  visitor.Int32(10, record.m_lRecvSpendTime);
  visitor.FixedText(11, record.m_szFileType);
  visitor.UInt32(12, record.m_usFileSize);
  visitor.FixedText(13, record.m_szRespondCode);
  visitor.FixedText(14, record.m_szRequestType);
  visitor.Text(15, record.m_pElementUrl);
}

template <RecordOf<tagHttpDetailInfo> Record, typename Visitor>
void VisitFields(Record& record, Visitor& visitor) {
  visitor.Int32(1, record.m_lTotalTime);
  visitor.Int32(2, record.m_lStartTime);
  visitor.Int32(3, record.m_lBlockTime);
  visitor.Int32(4, record.m_lDNSSpendTime);
  visitor.Int32(5, record.m_lConnectSpendTime);
  visitor.Int32(6, record.m_lSslTime);
  visitor.Int32(7, record.m_lSendSpendTime);
  visitor.Int32(8, record.m_lWaitTime);
  visitor.Int32(9, record.m_lRecvSpendTime);
  visitor.UInt32(10, record.m_ulElementStartTime);
  visitor.UInt32(11, record.m_ulDNSIP);
  visitor.UInt32(12, record.m_ulDownloadSize);
  visitor.FixedText(13, record.m_szFileType);
  visitor.FixedText(14, record.m_szRequestType);
  visitor.FixedText(15, record.m_szRespondCode);
  visitor.Fixed32(16, record.m_usConnectionId);
  visitor.Text(17, record.m_pDomain);
  visitor.Text(18, record.m_pURL);
  visitor.Text(19, record.m_pRequestHeader);
  visitor.Text(20, record.m_pRespondHeader);
}

template <RecordOf<tagNewAddInfo> Record, typename Visitor>
void VisitFields(Record& record, Visitor& visitor) {
  visitor.Message(1, record.m_stAllElementAverageInfo);
  visitor.Repeated(2, record.m_pAverageInfoByDomain);
  visitor.Repeated(3, record.m_pAverageInfoByIp);
  visitor.Repeated(4, record.m_pAverageInfoByMimeType);
}

template <RecordOf<tagResultHeader> Record, typename Visitor>
void VisitFields(Record& record, Visitor& visitor) {
  visitor.Int32(1, record.m_btResultType);
  visitor.Int32(2, record.m_btSendType);
  visitor.Int32(3, record.m_iErrorCode);
  visitor.Int32(4, record.m_iSubErrorCode);
  visitor.Int32(5, record.m_iAverageSpeed);
  visitor.UInt64(6, record.m_ulPacketID);
  visitor.UInt64(7, record.m_ulGroupID);
  visitor.UInt64(8, record.m_ulTaskID);
  visitor.UInt32(9, record.m_usCpuRate);
  visitor.UInt32(10, record.m_usMemoryRate);
  visitor.UInt32(11, record.m_usBackPort);
  visitor.FixedText(12, record.m_szBackUrl);
  visitor.FixedText(13, record.m_szTaskCompleteTime);
  visitor.FixedText(14, record.m_szTaskInitTime);
  visitor.FixedText(15, record.m_szForBackup);
}

template <RecordOf<tagHttpResultNode> Record, typename Visitor>
void VisitFields(Record& record, Visitor& visitor) {
  visitor.UInt32(1, record.m_btReturnType);
  visitor.UInt32(2, record.m_lTotalTime);
  visitor.UInt32(3, record.m_lFirstScreenTime);
  visitor.UInt32(4, record.m_lBaseDocunmentDnsTime);
  visitor.UInt32(5, record.m_lBaseDocumentConnectTime);
  visitor.UInt32(6, record.m_lBaseDocumentSslTime);
  visitor.UInt32(7, record.m_lBaseDocumentSendTime);
  visitor.UInt32(8, record.m_lBaseDocumentWaitTime);
  visitor.UInt32(9, record.m_lBaseDocumentRecvTime);
  visitor.UInt32(10, record.m_lBaseDocumentTime);
  visitor.FixedText(11, record.m_szBaseDocumentStatu);
  visitor.UInt32(12, record.m_lDocumentCompletedTime);
  visitor.UInt32(13, record.m_lPaintTime);
  visitor.UInt32(14, record.m_lPaintSpeed);
  visitor.UInt32(15, record.m_lFirstPacketTime);
  visitor.UInt32(16, record.m_ulBaseDocumentSize);
  visitor.UInt32(17, record.m_ulDownloadSize);
  visitor.UInt32(18, record.m_ulDownloadSpeed);
  visitor.UInt32(19, record.m_ulBaseDocumentSpeed);
  visitor.UInt32(20, record.m_ulAimIP);
  visitor.UInt32(21, record.m_ulCapPictureLength);
  visitor.UInt32(22, record.m_usDNSTimes);
  visitor.UInt32(23, record.m_usConnectTimes);
  visitor.UInt32(24, record.m_usFilesCount);
  visitor.UInt32(25, record.m_usRoundTrips);
  visitor.Text(26, record.m_pMovedURL);
  visitor.Text(27, record.m_pBaseDocumentURL);
  visitor.Text(28, record.m_pCapPictureName);
  visitor.Text(29, record.m_pBaseDocumentRespondHeader);
  visitor.Repeated(30, record.m_pFirstErrorElementData);
  visitor.Repeated(31, record.m_pFirstMostSlowElememtData);
  visitor.Repeated(32, record.m_pFirstElementData);
  visitor.Message(33, record.m_stNewAddInfo);
}
// The file's own levels: pages, items and the collection.

template <RecordOf<ResultFilePage> Record, typename Visitor>
void VisitFields(Record& record, Visitor& visitor) {
  visitor.Message(1, record.header);
  visitor.Message(2, record.result);
}

template <RecordOf<ResultFileItem> Record, typename Visitor>
void VisitFields(Record& record, Visitor& visitor) {
  visitor.UInt32(1, record.data_type);
  visitor.UInt32(2, record.run_time);
  visitor.UInt32(3, record.task_id);
  visitor.WholeText(4, record.title);
  visitor.UInt32(5, record.state_code);
  visitor.Repeated(6, record.pages);
}

struct ResultFileCollection {
  std::vector<ResultFileItem> items;
};

template <RecordOf<ResultFileCollection> Record, typename Visitor>
void VisitFields(Record& record, Visitor& visitor) {
  visitor.Repeated(1, record.items);
}

// What the writer walks: a data item's fields and its pages' records in
// place, with each page's record sizes counted once.
struct PageView {
  const tagResultHeader* header;
  const tagHttpResultNode* result;
  size_t header_size;
  size_t result_size;
};

struct ItemView {
  uint32_t data_type;
  uint32_t run_time;
  uint32_t task_id;
  const std::string* title;
  uint32_t state_code;
  std::vector<PageView> pages;
};

struct CollectionView {
  const ItemView* item;
};

template <typename Visitor>
void VisitFields(const PageView& page, Visitor& visitor) {
  visitor.SizedMessage(1, *page.header, page.header_size);
  visitor.SizedMessage(2, *page.result, page.result_size);
}

template <typename Visitor>
void VisitFields(const ItemView& item, Visitor& visitor) {
  visitor.UInt32(1, item.data_type);
  visitor.UInt32(2, item.run_time);
  visitor.UInt32(3, item.task_id);
  visitor.WholeText(4, *item.title);
  visitor.UInt32(5, item.state_code);
  visitor.Repeated(6, item.pages);
}

template <typename Visitor>
void VisitFields(const CollectionView& collection, Visitor& visitor) {
  visitor.Message(1, *collection.item);
}

// Wire form.

constexpr uint32_t kVarint = 0;
constexpr uint32_t kLengthDelimited = 2;
constexpr uint32_t kFixed32 = 5;

size_t VarintSize(uint64_t value) {
  size_t size = 1;
  for (; value >= 0x80; value >>= 7) ++size;
  return size;
}

size_t TagSize(int number) { return VarintSize(static_cast<uint32_t>(number) << 3); }

// int32 fields carry negative values sign-extended to 64 bits.
uint64_t Int32Wire(int32_t value) { return static_cast<uint64_t>(static_cast<int64_t>(value)); }

template <typename Record>
size_t SizeOf(const Record& record);

class SizeCounter {
 public:
  template <typename T>
  void Int32(int number, const T& value) {
    size += TagSize(number) + VarintSize(Int32Wire(static_cast<int32_t>(value)));
  }
  template <typename T>
  void UInt32(int number, const T& value) {
    size += TagSize(number) + VarintSize(static_cast<uint32_t>(value));
  }
  void UInt64(int number, const uint64_t& value) { size += TagSize(number) + VarintSize(value); }
  template <typename T>
  void Fixed32(int number, const T&) {
    size += TagSize(number) + 4;
  }
  template <size_t N>
  void FixedText(int number, const char (&field)[N]) {
    Delimited(number, capture::FixedText(field).size());
  }
  void Text(int number, const std::string& text) { Delimited(number, text.size()); }
  void WholeText(int number, const std::string& text) { Delimited(number, text.size()); }
  template <typename Sub>
  void Message(int number, const Sub& sub) {
    Delimited(number, SizeOf(sub));
  }
  template <typename Sub>
  void SizedMessage(int number, const Sub&, size_t sub_size) {
    Delimited(number, sub_size);
  }
  template <typename Sub>
  void Repeated(int number, const std::vector<Sub>& subs) {
    for (const Sub& sub : subs) Message(number, sub);
  }

  size_t size = 0;

 private:
  void Delimited(int number, size_t length) { size += TagSize(number) + VarintSize(length) + length; }
};

template <typename Record>
size_t SizeOf(const Record& record) {
  SizeCounter counter;
  VisitFields(record, counter);
  return counter.size;
}

class FieldWriter {
 public:
  explicit FieldWriter(uint8_t* out) : out_(out) {}
  uint8_t* end() const { return out_; }

  template <typename T>
  void Int32(int number, const T& value) {
    Tag(number, kVarint);
    Varint(Int32Wire(static_cast<int32_t>(value)));
  }
  template <typename T>
  void UInt32(int number, const T& value) {
    Tag(number, kVarint);
    Varint(static_cast<uint32_t>(value));
  }
  void UInt64(int number, const uint64_t& value) {
    Tag(number, kVarint);
    Varint(value);
  }
  template <typename T>
  void Fixed32(int number, const T& value) {
    Tag(number, kFixed32);
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) *out_++ = static_cast<uint8_t>(bits >> shift);
  }
  template <size_t N>
  void FixedText(int number, const char (&field)[N]) {
    Bytes(number, capture::FixedText(field));
  }
  void Text(int number, const std::string& text) { Bytes(number, text); }
  void WholeText(int number, const std::string& text) { Bytes(number, text); }
  template <typename Sub>
  void Message(int number, const Sub& sub) {
    SizedMessage(number, sub, SizeOf(sub));
  }
  template <typename Sub>
  void SizedMessage(int number, const Sub& sub, size_t sub_size) {
    Tag(number, kLengthDelimited);
    Varint(sub_size);
    VisitFields(sub, *this);
  }
  template <typename Sub>
  void Repeated(int number, const std::vector<Sub>& subs) {
    for (const Sub& sub : subs) Message(number, sub);
  }

 private:
  void Varint(uint64_t value) {
    for (; value >= 0x80; value >>= 7) *out_++ = static_cast<uint8_t>(value | 0x80);
    *out_++ = static_cast<uint8_t>(value);
  }
  void Tag(int number, uint32_t wire_type) { Varint((static_cast<uint32_t>(number) << 3) | wire_type); }
  void Bytes(int number, std::string_view bytes) {
    Tag(number, kLengthDelimited);
    Varint(bytes.size());
    out_ = std::copy(bytes.begin(), bytes.end(), out_);
  }

  uint8_t* out_;
};

// Reading.

// The memory that decoded records may take. A sparse input (an entry of a
// few bytes becomes a record of a few hundred) could otherwise make a file
// of tens of megabytes take gigabytes.
class RecordBudget {
 public:
  explicit RecordBudget(size_t input_size) : left_(input_size * 8 + (size_t{32} << 20)) {}
  bool Take(size_t bytes) {
    if (bytes > left_) return false;
    left_ -= bytes;
    return true;
  }

 private:
  size_t left_;
};

template <typename Record>
bool ReadFields(CodedInputStream& in, Record& record, RecordBudget& budget);

// A length-delimited record, read within its length and nesting budget.
template <typename Record>
bool ReadNested(CodedInputStream& in, Record& record, RecordBudget& budget) {
  uint32_t length = 0;
  if (!in.ReadVarint32(&length) || length > INT_MAX) return false;
  const int64_t end = int64_t{in.CurrentPosition()} + length;
  auto [limit, depth_left] = in.IncrementRecursionDepthAndPushLimit(static_cast<int>(length));
  const bool ok = depth_left >= 0 && ReadFields(in, record, budget);
  in.PopLimit(limit);
  in.DecrementRecursionDepth();
  return ok && in.CurrentPosition() == end;
}

bool SkipDelimited(CodedInputStream& in) {
  uint32_t length = 0;
  return in.ReadVarint32(&length) && length <= INT_MAX && in.Skip(static_cast<int>(length));
}

// Visits a record's fields with one tag read from the input and reads the
// value into the field of that number, when the wire type fits; anything
// else is left for the caller to skip as an unknown field.
class FieldReader {
 public:
  FieldReader(CodedInputStream& in, uint32_t tag, RecordBudget& budget)
      : in_(in), budget_(budget), number_(static_cast<int>(tag >> 3)), type_(tag & 7) {}
  bool handled() const { return handled_; }
  bool ok() const { return ok_; }

  template <typename T>
  void Int32(int number, T& field) {
    if (Takes(number, kVarint)) ok_ = Varint(field);
  }
  template <typename T>
  void UInt32(int number, T& field) {
    if (Takes(number, kVarint)) ok_ = Varint(field);
  }
  void UInt64(int number, uint64_t& field) {
    if (Takes(number, kVarint)) ok_ = Varint(field);
  }
  template <typename T>
  void Fixed32(int number, T& field) {
    uint32_t bits = 0;
    if (Takes(number, kFixed32)) {
      ok_ = in_.ReadLittleEndian32(&bits);
      field = static_cast<T>(bits);
    }
  }
  template <size_t N>
  void FixedText(int number, char (&field)[N]) {
    if (Takes(number, kLengthDelimited)) ok_ = ReadFixedText(field, N);
  }
  void Text(int number, std::string& field) {
    if (Takes(number, kLengthDelimited)) ok_ = ReadText(field);
    if (ok_ && field.size() > kMaxRecordTextBytes) field = RecordText(std::string_view(field));
  }
  // A text that is no record's field (the item's title): kept whole.
  void WholeText(int number, std::string& field) {
    if (Takes(number, kLengthDelimited)) ok_ = ReadText(field);
  }
  template <typename Sub>
  void Message(int number, Sub& sub) {
    if (Takes(number, kLengthDelimited)) ok_ = ReadNested(in_, sub, budget_);
  }
  template <typename Sub>
  void Repeated(int number, std::vector<Sub>& subs) {
    if (!Takes(number, kLengthDelimited)) return;
    if (subs.size() >= kMaxRecordCount) {
      ok_ = SkipDelimited(in_);
      return;
    }
    ok_ = budget_.Take(sizeof(Sub)) && ReadNested(in_, subs.emplace_back(), budget_);
  }

 private:
  bool Takes(int number, uint32_t wire_type) {
    if (number != number_ || wire_type != type_) return false;
    handled_ = true;
    return true;
  }
  // Keeps the low bits that fit the field, as the schema's readers narrow.
  template <typename T>
  bool Varint(T& field) {
    uint64_t value = 0;
    if (!in_.ReadVarint64(&value)) return false;
    field = static_cast<T>(value);
    return true;
  }
  bool ReadText(std::string& field) {
    uint32_t length = 0;
    return in_.ReadVarint32(&length) && length <= INT_MAX && in_.ReadString(&field, static_cast<int>(length));
  }
  // Only the head of a long text can be kept; enough of it is read to cut it
  // on a character boundary, and the rest is skipped.
  bool ReadFixedText(char* field, size_t capacity) {
    char head[512];
    static_assert(sizeof head > 320, "the head must exceed the largest fixed text");
    uint32_t length = 0;
    if (!in_.ReadVarint32(&length) || length > INT_MAX) return false;
    const int kept = static_cast<int>(std::min<uint32_t>(length, sizeof head));
    if (!in_.ReadRaw(head, kept) || !in_.Skip(static_cast<int>(length) - kept)) return false;
    SetFixedText(field, capacity, std::string_view(head, kept));
    return true;
  }

  CodedInputStream& in_;
  RecordBudget& budget_;
  int number_;
  uint32_t type_;
  bool handled_ = false;
  bool ok_ = true;
};

enum class TagRead { kTag, kEnd, kMalformed };

// The next tag as the schema's generated classes read one: at most five
// bytes, the bits beyond 32 dropped; a longer or unfinished tag, and one of
// field number 0, is malformed. kEnd where the message's bytes end.
TagRead ReadTagAsTheSchemaDoes(CodedInputStream& in, uint32_t* tag) {
  *tag = 0;
  for (int i = 0; i < 5; ++i) {
    uint8_t byte = 0;
    if (!in.ReadRaw(&byte, 1)) return i == 0 ? TagRead::kEnd : TagRead::kMalformed;
    *tag |= static_cast<uint32_t>(byte & 0x7f) << (7 * i);
    if (byte < 0x80) return (*tag >> 3) == 0 ? TagRead::kMalformed : TagRead::kTag;
  }
  return TagRead::kMalformed;
}

template <typename Record>
bool ReadFields(CodedInputStream& in, Record& record, RecordBudget& budget) {
  for (;;) {
    uint32_t tag = 0;
    const TagRead read = ReadTagAsTheSchemaDoes(in, &tag);
    if (read != TagRead::kTag) return read == TagRead::kEnd;
    FieldReader reader(in, tag, budget);
    VisitFields(record, reader);
    if (reader.handled()) {
      if (!reader.ok()) return false;
      continue;
    }
    const auto wire_type = google::protobuf::internal::WireFormatLite::GetTagWireType(tag);
    if (wire_type == google::protobuf::internal::WireFormatLite::WIRETYPE_END_GROUP ||
        !google::protobuf::internal::WireFormatLite::SkipField(&in, tag))
      return false;
  }
}

}  // namespace

std::string EncodeResultCollection(const DataItem& item) {
  ItemView view{static_cast<uint32_t>(item.data_type), static_cast<uint32_t>(item.creation_time),
                static_cast<uint32_t>(item.task_id),   &item.title,
                static_cast<uint32_t>(item.state_code), {}};
  view.pages.reserve(item.pages.size());
  for (const auto& page : item.pages)
    view.pages.push_back({&page->result_header, &page->result, SizeOf(page->result_header), SizeOf(page->result)});
  const CollectionView collection{&view};
  std::string bytes(SizeOf(collection), '\0');
  FieldWriter writer(reinterpret_cast<uint8_t*>(bytes.data()));
  VisitFields(collection, writer);
  return bytes;
}

bool DecodeResultCollection(std::string_view bytes, std::vector<ResultFileItem>& items) {
  if (bytes.size() > INT_MAX) return false;
  CodedInputStream in(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  ResultFileCollection collection;
  RecordBudget budget(bytes.size());
  if (!ReadFields(in, collection, budget) || in.CurrentPosition() != static_cast<int>(bytes.size())) return false;
  items = std::move(collection.items);
  return true;
}

}  // namespace capture
