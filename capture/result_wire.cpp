#include "capture/result_wire.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <algorithm>
#include <array>
#include <climits>
#include <concepts>
#include <cstring>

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
// place.
struct PageView {
  const tagResultHeader* header;
  const tagHttpResultNode* result;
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
  visitor.Message(1, *page.header);
  visitor.Message(2, *page.result);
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

// Counts a record's bytes, and writes the size of every message inside it
// into `sizes` in the order in which the writer meets them (each message
// before those inside it), so that each size is counted once.
class SizeCounter {
 public:
  explicit SizeCounter(std::vector<size_t>& sizes) : sizes_(sizes) {}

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
    const size_t slot = sizes_.size();
    sizes_.push_back(0);
    SizeCounter inner(sizes_);
    VisitFields(sub, inner);
    sizes_[slot] = inner.size;
    Delimited(number, inner.size);
  }
  template <typename Sub>
  void Repeated(int number, const std::vector<Sub>& subs) {
    for (const Sub& sub : subs) Message(number, sub);
  }

  size_t size = 0;

 private:
  void Delimited(int number, size_t length) { size += TagSize(number) + VarintSize(length) + length; }

  std::vector<size_t>& sizes_;
};

// Writes a record's bytes; `sizes` are the sizes its messages were counted
// with, in the order in which they are met.
class FieldWriter {
 public:
  FieldWriter(uint8_t* out, const size_t* sizes) : out_(out), next_size_(sizes) {}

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
    Tag(number, kLengthDelimited);
    Varint(*next_size_++);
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
    // memcpy, not std::copy: from char to uint8_t the latter copies byte by byte.
    if (!bytes.empty()) std::memcpy(out_, bytes.data(), bytes.size());
    out_ += bytes.size();
  }

  uint8_t* out_;
  const size_t* next_size_;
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

// Room for `count` entries, its memory taken from the budget before it is
// made: every slot a vector has room for is paid for once.
template <typename Sub>
bool MakeRoom(std::vector<Sub>& subs, size_t count, RecordBudget& budget) {
  if (count <= subs.capacity()) return true;
  if (!budget.Take((count - subs.capacity()) * sizeof(Sub))) return false;
  subs.reserve(count);
  return true;
}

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
    // The room was made when the entries were counted; one more than they
    // counted grows the vector as usual.
    const size_t room =
        subs.size() < subs.capacity() ? subs.capacity() : std::max<size_t>(1, subs.size() * 2);
    ok_ = MakeRoom(subs, room, budget_) && ReadNested(in_, subs.emplace_back(), budget_);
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
    std::string_view bytes;
    if (!ReadDelimited(bytes)) return false;
    field.assign(bytes);
    return true;
  }
  // Only the head of a long text can be kept, cut on a character boundary.
  bool ReadFixedText(char* field, size_t capacity) {
    constexpr size_t kHead = 512;
    static_assert(kHead > 320, "the head must exceed the largest fixed text");
    std::string_view bytes;
    if (!ReadDelimited(bytes)) return false;
    SetFixedText(field, capacity, bytes.substr(0, kHead));
    return true;
  }
  // A length-delimited value's bytes where they lie in the input (one
  // array), the input moved past them; false when they run past the end of
  // their message.
  bool ReadDelimited(std::string_view& bytes) {
    uint32_t length = 0;
    if (!in_.ReadVarint32(&length) || length > INT_MAX) return false;
    const void* data = nullptr;
    int size = 0;
    in_.GetDirectBufferPointerInline(&data, &size);
    if (static_cast<int64_t>(length) > size) return false;
    bytes = std::string_view(static_cast<const char*>(data), length);
    return in_.Skip(static_cast<int>(length));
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
// field number 0, is malformed. kEnd where the message's bytes end. The
// input is one array, so the stream's buffer holds every byte up to the end
// of the message being read.
TagRead ReadLongTag(CodedInputStream& in, uint32_t* tag) {
  const void* data = nullptr;
  int size = 0;
  in.GetDirectBufferPointerInline(&data, &size);
  const auto* bytes = static_cast<const uint8_t*>(data);
  *tag = 0;
  for (int i = 0; i < 5; ++i) {
    if (i == size) return i == 0 ? TagRead::kEnd : TagRead::kMalformed;
    *tag |= static_cast<uint32_t>(bytes[i] & 0x7f) << (7 * i);
    if (bytes[i] < 0x80) {
      in.Skip(i + 1);
      return (*tag >> 3) == 0 ? TagRead::kMalformed : TagRead::kTag;
    }
  }
  return TagRead::kMalformed;
}

// The same, with the tags of one and two bytes (every field of the schema)
// read in line.
inline TagRead ReadTagAsTheSchemaDoes(CodedInputStream& in, uint32_t* tag) {
  const void* data = nullptr;
  int size = 0;
  in.GetDirectBufferPointerInline(&data, &size);
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (size >= 2 && bytes[0] >= 0x80 && bytes[1] < 0x80) {
    *tag = (bytes[0] & 0x7fu) | static_cast<uint32_t>(bytes[1]) << 7;
    in.Skip(2);
  } else if (size >= 1 && bytes[0] < 0x80) {
    *tag = bytes[0];
    in.Skip(1);
  } else {
    return ReadLongTag(in, tag);
  }
  return (*tag >> 3) == 0 ? TagRead::kMalformed : TagRead::kTag;
}

// Entries of repeated fields are counted before they are read, so that
// each vector is made once at its size instead of moving its records as it
// grows.

constexpr uint32_t kCountedFields = 64;
using FieldCounts = std::array<uint32_t, kCountedFields>;

// The length-delimited entries of each field number among the bytes left
// of the message being read; the count stops where a tag cannot be
// stepped over, where reading fails too.
FieldCounts CountDelimitedFields(CodedInputStream& in) {
  const void* data = nullptr;
  int size = 0;
  in.GetDirectBufferPointerInline(&data, &size);
  CodedInputStream ahead(static_cast<const uint8_t*>(data), size);
  FieldCounts counts{};
  uint32_t tag = 0;
  while (ReadTagAsTheSchemaDoes(ahead, &tag) == TagRead::kTag) {
    const uint32_t wire_type = tag & 7;
    if (wire_type == kLengthDelimited) {
      if (!SkipDelimited(ahead)) break;
      if ((tag >> 3) < kCountedFields) ++counts[tag >> 3];
    } else if (wire_type == google::protobuf::internal::WireFormatLite::WIRETYPE_END_GROUP ||
               !google::protobuf::internal::WireFormatLite::SkipField(&ahead, tag)) {
      break;
    }
  }
  return counts;
}

// Visits a record's fields and makes room in each repeated one for the
// entries counted ahead, up to kMaxRecordCount.
class RoomMaker {
 public:
  RoomMaker(const FieldCounts& counts, RecordBudget& budget) : counts_(counts), budget_(budget) {}
  bool ok() const { return ok_; }
  bool found() const { return found_; }

  template <typename T>
  void Int32(int, T&) {}
  template <typename T>
  void UInt32(int, T&) {}
  void UInt64(int, uint64_t&) {}
  template <typename T>
  void Fixed32(int, T&) {}
  template <size_t N>
  void FixedText(int, char (&)[N]) {}
  void Text(int, std::string&) {}
  void WholeText(int, std::string&) {}
  template <typename Sub>
  void Message(int, Sub&) {}
  template <typename Sub>
  void Repeated(int number, std::vector<Sub>& subs) {
    found_ = true;
    const auto field = static_cast<uint32_t>(number);
    const size_t wanted = subs.size() + (field < kCountedFields ? counts_[field] : 0);
    ok_ = ok_ && MakeRoom(subs, std::min(wanted, std::max(subs.size(), kMaxRecordCount)), budget_);
  }

 private:
  const FieldCounts& counts_;
  RecordBudget& budget_;
  bool ok_ = true;
  bool found_ = false;
};

template <typename Record>
bool HasRepeatedFields() {
  static const bool found = [] {
    Record record{};
    const FieldCounts none{};
    RecordBudget budget(0);
    RoomMaker finder(none, budget);
    VisitFields(record, finder);
    return finder.found();
  }();
  return found;
}

template <typename Record>
bool MakeRoomForRepeatedFields(CodedInputStream& in, Record& record, RecordBudget& budget) {
  if (!HasRepeatedFields<Record>()) return true;
  const FieldCounts counts = CountDelimitedFields(in);
  RoomMaker maker(counts, budget);
  VisitFields(record, maker);
  return maker.ok();
}

// Reads the fields that follow one another in the order in which a
// record's fields are visited, as the program writes them: each visit takes
// the pending tag when it is its field's, and the tags after it while they
// are. Each tag is read exactly as the general loop of ReadFields reads it;
// this only spares it looking up the field of each tag among all of them.
class InOrderReader {
 public:
  InOrderReader(CodedInputStream& in, RecordBudget& budget) : in_(in), budget_(budget) { Next(); }
  // kTag: a tag is left pending for the general loop.
  TagRead state() const { return state_; }
  uint32_t pending_tag() const { return tag_; }

  template <typename T>
  void Int32(int number, T& field) {
    Each(number, [&](FieldReader& reader) { reader.Int32(number, field); });
  }
  template <typename T>
  void UInt32(int number, T& field) {
    Each(number, [&](FieldReader& reader) { reader.UInt32(number, field); });
  }
  void UInt64(int number, uint64_t& field) {
    Each(number, [&](FieldReader& reader) { reader.UInt64(number, field); });
  }
  template <typename T>
  void Fixed32(int number, T& field) {
    Each(number, [&](FieldReader& reader) { reader.Fixed32(number, field); });
  }
  template <size_t N>
  void FixedText(int number, char (&field)[N]) {
    Each(number, [&](FieldReader& reader) { reader.FixedText(number, field); });
  }
  void Text(int number, std::string& field) {
    Each(number, [&](FieldReader& reader) { reader.Text(number, field); });
  }
  void WholeText(int number, std::string& field) {
    Each(number, [&](FieldReader& reader) { reader.WholeText(number, field); });
  }
  template <typename Sub>
  void Message(int number, Sub& sub) {
    Each(number, [&](FieldReader& reader) { reader.Message(number, sub); });
  }
  template <typename Sub>
  void Repeated(int number, std::vector<Sub>& subs) {
    Each(number, [&](FieldReader& reader) { reader.Repeated(number, subs); });
  }

 private:
  template <typename Read>
  void Each(int number, const Read& read) {
    while (state_ == TagRead::kTag && static_cast<int>(tag_ >> 3) == number) {
      FieldReader reader(in_, tag_, budget_);
      read(reader);
      if (!reader.handled()) return;  // another wire type: the general loop skips it
      if (!reader.ok()) {
        state_ = TagRead::kMalformed;
        return;
      }
      Next();
    }
  }
  void Next() { state_ = ReadTagAsTheSchemaDoes(in_, &tag_); }

  CodedInputStream& in_;
  RecordBudget& budget_;
  uint32_t tag_ = 0;
  TagRead state_ = TagRead::kEnd;
};

template <typename Record>
bool ReadFields(CodedInputStream& in, Record& record, RecordBudget& budget) {
  if (!MakeRoomForRepeatedFields(in, record, budget)) return false;
  InOrderReader in_order(in, budget);
  VisitFields(record, in_order);
  if (in_order.state() != TagRead::kTag) return in_order.state() == TagRead::kEnd;
  // Fields out of order, again or unknown: each tag looked up among all.
  uint32_t tag = in_order.pending_tag();
  for (;;) {
    FieldReader reader(in, tag, budget);
    VisitFields(record, reader);
    if (reader.handled()) {
      if (!reader.ok()) return false;
    } else {
      const auto wire_type = google::protobuf::internal::WireFormatLite::GetTagWireType(tag);
      if (wire_type == google::protobuf::internal::WireFormatLite::WIRETYPE_END_GROUP ||
          !google::protobuf::internal::WireFormatLite::SkipField(&in, tag))
        return false;
    }
    const TagRead read = ReadTagAsTheSchemaDoes(in, &tag);
    if (read != TagRead::kTag) return read == TagRead::kEnd;
  }
}

}  // namespace

EncodedCollection EncodeResultCollection(const DataItem& item) {
  ItemView view{static_cast<uint32_t>(item.data_type), static_cast<uint32_t>(item.creation_time),
                static_cast<uint32_t>(item.task_id),   &item.title,
                static_cast<uint32_t>(item.state_code), {}};
  view.pages.reserve(item.pages.size());
  for (const auto& page : item.pages) view.pages.push_back({&page->result_header, &page->result});
  const CollectionView collection{&view};
  std::vector<size_t> sizes;
  SizeCounter counter(sizes);
  VisitFields(collection, counter);
  EncodedCollection encoded{std::make_unique_for_overwrite<char[]>(counter.size), counter.size};
  FieldWriter writer(reinterpret_cast<uint8_t*>(encoded.bytes.get()), sizes.data());
  VisitFields(collection, writer);
  return encoded;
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
