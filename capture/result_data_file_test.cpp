/*
 * Checks the reader and writer of result collections against the protobuf classes generated from
 * the schema, then checks saving and opening of whole data files. The wire tests build bytes,
 * either through the generated classes or by hand, and compare what DecodeResultCollection makes
 * of them with the verdict of ParseFromString or with known values. The file tests share a fixture
 * that plays a capture into a DataControlCenter, saves the items to a folder under a test home and
 * opens them in a second center. Message boxes are recorded there, so that failing paths can be
 * checked for the text shown.
 */
#include "capture/result_data_file.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <regex>

#include "capture/capture_test_support.h"
#include "schema/pbHttpResultNode.pb.h"
#include "capture/url_host.h"
#include "testing/message_box_recorder.h"
#include "testing/test_home.h"

namespace capture {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using testing_fakes::Delivery;
using testing_fakes::QueuedSnapShots;

// Sets every field of message, recursively, to a value told by its number
// (small enough for the narrowest record field; negative where the record
// is signed), repeated fields twice.
void FillEveryField(Message& message, int salt) {
  const auto* descriptor = message.GetDescriptor();
  const auto* reflection = message.GetReflection();
  for (int i = 0; i < descriptor->field_count(); ++i) {
    const FieldDescriptor* field = descriptor->field(i);
    // Field 4 with salt 1 gets 4 * 3 + 1 = 13, so neighbouring fields differ and a value read into
    // the wrong field shows up in a comparison.
    const int value = field->number() * 3 + salt;
    const std::string text = "t" + std::to_string(value);
    // The scalar setters below work on singular fields only, so this second round relies on the
    // schema repeating nothing but messages.
    for (int copy = 0; copy < (field->is_repeated() ? 2 : 1); ++copy) {
      switch (field->cpp_type()) {
        case FieldDescriptor::CPPTYPE_INT32:
          // The m_bt fields are unsigned bytes in the record: -13 would come back as 243 and no
          // longer match what was written, so they get the positive value.
          reflection->SetInt32(&message, field, field->name().starts_with("m_bt") ? value : -value);
          break;
        case FieldDescriptor::CPPTYPE_UINT32:
          reflection->SetUInt32(&message, field, static_cast<uint32_t>(value));
          break;
        case FieldDescriptor::CPPTYPE_UINT64:
          // Adding 2^40 makes the value need more than 32 bits, so a reader or writer that keeps
          // only the low half is caught.
          reflection->SetUInt64(&message, field, (uint64_t{1} << 40) + value);
          break;
        case FieldDescriptor::CPPTYPE_STRING:
          reflection->SetString(&message, field, text);
          break;
        case FieldDescriptor::CPPTYPE_MESSAGE:
          // The two copies of a repeated message get salts one apart, so their contents differ and
          // a swapped or doubled entry is noticed. The salt also grows with each level of nesting.
          FillEveryField(field->is_repeated() ? *reflection->AddMessage(&message, field)
                                              : *reflection->MutableMessage(&message, field),
                         salt + copy + 1);
          break;
        default:
          // A field of a type not handled above fails the test instead of staying unset unnoticed.
          // FAIL returns from the function, which is why this helper must return void.
          FAIL() << field->full_name();
      }
    }
  }
}

// The content depends on the salt alone, so a test can call this again with the same salt to get
// the expected values instead of keeping the first node.
Kestrin::pbResultQueueNode FilledNode(int salt) {
  Kestrin::pbResultQueueNode node;
  FillEveryField(*node.mutable_m_stresultheader(), salt);
  FillEveryField(*node.mutable_m_sthttpresult(), salt);
  return node;
}

// A data item holding the pages of a decoded file item.
DataItem ItemOf(ResultFileItem& read) {
  // Takes over only what the file stores: the item's own fields and, for each page, header and
  // result. Page times such as first_screen keep their defaults, so this item serves for encoding
  // again and not for comparing pages.
  DataItem item;
  item.data_type = static_cast<int32_t>(read.data_type);
  item.creation_time = read.run_time;
  item.task_id = static_cast<int32_t>(read.task_id);
  item.title = read.title;
  item.state_code = static_cast<int32_t>(read.state_code);
  for (ResultFilePage& page : read.pages) {
    auto stored = std::make_shared<PageElement2>();
    stored->result_header = page.header;
    stored->result = page.result;
    item.pages.push_back(stored);
  }
  return item;
}

Kestrin::pbFerroluxResultDataCollection FilledCollection() {
  Kestrin::pbFerroluxResultDataCollection collection;
  auto* data = collection.add_ferroluxresultdatacollection();
  data->set_datatype(1);
  // The top bit is set, so a run time that passes through a signed 32-bit value and gets
  // sign-extended would encode differently.
  data->set_runtime(0x89abcdefu);
  data->set_taskid(4);
  data->set_datatitle("标题");
  data->set_statecode(6);
  *data->add_httpresultqueuenodes() = FilledNode(1);
  *data->add_httpresultqueuenodes() = FilledNode(2);
  return collection;
}

TEST(ResultWire, EveryFieldComesBackAsTheSchemaWritesIt) {
  // Decoding and encoding again must give the very bytes protobuf wrote. That one comparison
  // covers values, field order and the presence of fields, because FilledCollection leaves no
  // field of the header and result unset.
  const std::string schema_bytes = FilledCollection().SerializeAsString();
  std::vector<ResultFileItem> items;
  ASSERT_TRUE(DecodeResultCollection(schema_bytes, items));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].title, "标题");
  EXPECT_EQ(items[0].pages.size(), 2u);
  // FillEveryField adds two entries to a repeated message, so two must arrive here, three levels
  // below the page.
  EXPECT_EQ(items[0].pages[1].result.m_stNewAddInfo.m_pAverageInfoByMimeType.size(), 2u);
  EXPECT_EQ(EncodeResultCollection(ItemOf(items[0])).view(), schema_bytes);
}

TEST(ResultWire, WritesEveryFieldOfAnEmptyPage) {
  // Nothing but one default page is set. The has_ checks below ask for presence and not for a
  // value, so zeros and empty texts must be written out rather than left off as defaults. They
  // sample the title, the result, a nested average and the header.
  DataItem item;
  item.pages.push_back(std::make_shared<PageElement2>());
  Kestrin::pbFerroluxResultDataCollection parsed;
  const EncodedCollection bytes = EncodeResultCollection(item);
  ASSERT_TRUE(parsed.ParseFromArray(bytes.bytes.get(), static_cast<int>(bytes.size)));
  const auto& data = parsed.ferroluxresultdatacollection(0);
  EXPECT_TRUE(data.has_datatitle());
  const auto& result = data.httpresultqueuenodes(0).m_sthttpresult();
  EXPECT_TRUE(result.has_m_btreturntype());
  EXPECT_TRUE(result.has_m_pbasedocumenturl());
  EXPECT_TRUE(result.m_stnewaddinfo().m_stallelementaverageinfo().has_m_lprojectionssltime());
  EXPECT_TRUE(data.httpresultqueuenodes(0).m_stresultheader().has_m_szforbackup());
}

TEST(ResultWire, OversizedInputIsCutNotWrapped) {
  Kestrin::pbFerroluxResultDataCollection collection;
  auto* message = collection.add_ferroluxresultdatacollection()->add_httpresultqueuenodes()->mutable_m_sthttpresult();
  message->set_m_btreturntype(0x1ff);
  message->set_m_usfilescount(0x12345);
  // One of the seven bytes is kept for the closing zero, which leaves six: two characters of three
  // bytes each. The third is dropped, hence the two-character text expected below.
  message->set_m_szbasedocumentstatu("状态码");  // 9 bytes for a 7-byte field
  message->set_m_pbasedocumenturl(std::string(70000, 'u'));
  // Goes two entries past the limit. The surplus is dropped while the decoding as a whole still
  // succeeds.
  for (size_t i = 0; i < kMaxRecordCount + 2; ++i) message->add_m_pfirstelementdata()->set_m_lblocktime(1);
  std::vector<ResultFileItem> items;
  ASSERT_TRUE(DecodeResultCollection(collection.SerializeAsString(), items));
  const tagHttpResultNode& record = items[0].pages[0].result;
  EXPECT_EQ(record.m_btReturnType, 0xff);  // narrowed values keep their low bits
  EXPECT_EQ(record.m_usFilesCount, 0x2345);
  EXPECT_EQ(FixedText(record.m_szBaseDocumentStatu), "状态");
  EXPECT_EQ(record.m_pBaseDocumentURL.size(), kMaxRecordTextBytes);
  EXPECT_EQ(record.m_pFirstElementData.size(), kMaxRecordCount);
}

// Writes the tag as a single byte, so number must be at most 15: 6 gives 6 << 3 | 2 = 0x32, while
// 16 would set the continuation bit. DelimitedField takes larger numbers.
std::string Delimited(int number, const std::string& body) {
  std::string bytes(1, static_cast<char>(number << 3 | 2));
  // The length goes out seven bits at a time, lowest first, with the high bit telling that more
  // follow: 300 becomes 0xac 0x02. The test stands at the end of the loop so that an empty body
  // still gets its one zero byte.
  for (uint64_t length = body.size(); ; length >>= 7) {
    bytes.push_back(static_cast<char>((length & 0x7f) | (length >= 0x80 ? 0x80 : 0)));
    if (length < 0x80) break;
  }
  return bytes + body;
}

TEST(ResultWire, SparseInputCannotBlowUpMemory) {
  // Empty details of three bytes each would become records of hundreds.
  std::string details;
  // 0x82 0x02 is the tag of field 32 with wire type 2 (32 << 3 | 2 = 258), and the zero is its
  // length. The count of 3 is needed because the literal contains a zero byte, at which append
  // would otherwise stop.
  for (size_t i = 0; i < kMaxRecordCount; ++i) details.append("\x82\x02\x00", 3);
  const std::string page = Delimited(2, details);
  std::string one_page_item = Delimited(6, page);
  std::vector<ResultFileItem> items;
  // A single page filled to the record limit must still open; only the sum over several pages goes
  // too far.
  EXPECT_TRUE(DecodeResultCollection(Delimited(1, one_page_item), items));
  std::string pages;
  // Four copies of the page accepted above are refused together, so the bound has to be counted
  // across the pages of an item and not for each page anew.
  for (int i = 0; i < 4; ++i) pages += Delimited(6, page);
  EXPECT_FALSE(DecodeResultCollection(Delimited(1, pages), items));
}

TEST(ResultWire, AcceptsWhatTheSchemaAcceptsAndNothingElse) {
  auto collection = FilledCollection();
  // Unknown fields and a field of a known number but another wire type are
  // skipped; fields may come in any order.
  auto* data = collection.mutable_ferroluxresultdatacollection(0);
  // Number 4 is in use in this message, but not as a varint, so the 77 must be stepped over
  // without touching the value stored under that number.
  data->GetReflection()->MutableUnknownFields(data)->AddVarint(4, 77);
  // A group has no length in front, so the reader has to walk through its content, here a fixed64,
  // to find where it ends.
  data->GetReflection()->MutableUnknownFields(data)->AddGroup(99)->AddFixed64(1, 5);
  const std::string valid = collection.SerializeAsString();
  std::vector<ResultFileItem> items;
  ASSERT_TRUE(DecodeResultCollection(valid, items));
  EXPECT_EQ(items[0].title, "标题");
  // The second half of the bytes begins somewhere inside a field. Whether that parses is left
  // open; only the agreement of both readers is required.
  ASSERT_TRUE(DecodeResultCollection(valid.substr(valid.size() / 2) + valid.substr(0, 0), items) ==
              Kestrin::pbFerroluxResultDataCollection().ParseFromString(valid.substr(valid.size() / 2)));

  // The fixed seed gives the same damage on each run, so the round number printed on failure is
  // enough to repeat the case.
  std::mt19937 random(11);
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string damaged = valid;
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < changes; ++i) damaged[random() % damaged.size()] = static_cast<char>(random());
    // Odd rounds are also cut to a random shorter length, possibly zero, so that input ending in
    // the middle of a tag, length or value is covered as well as changed bytes.
    if (round % 2) damaged.resize(random() % damaged.size());
    Kestrin::pbFerroluxResultDataCollection schema;
    const bool schema_accepts = schema.ParseFromString(damaged);
    // The generated class is the reference in each round. A mismatch in either direction fails:
    // refusing what the schema reads or accepting what it refuses.
    ASSERT_EQ(DecodeResultCollection(damaged, items), schema_accepts) << "round " << round;
    accepted += schema_accepts;
  }
  // Had protobuf refused all 3000 inputs, the loop would have shown nothing about accepting, so at
  // least one must have passed.
  EXPECT_GT(accepted, 0);
}

// A length-delimited field of any number.
std::string DelimitedField(int number, const std::string& body) {
  std::string bytes;
  // Writes seven bits per byte, lowest first. Used for both tag and length, it allows field
  // numbers above 15: 32 gives 258, written as 0x82 0x02.
  const auto varint = [&bytes](uint64_t value) {
    for (; value >= 0x80; value >>= 7) bytes.push_back(static_cast<char>((value & 0x7f) | 0x80));
    bytes.push_back(static_cast<char>(value));
  };
  varint(static_cast<uint64_t>(number) << 3 | 2);
  varint(body.size());
  return bytes + body;
}

// The message's bytes with its fields in reverse order at every level.
std::string Reversed(const Message& message) {
  const auto* descriptor = message.GetDescriptor();
  const auto* reflection = message.GetReflection();
  std::string bytes;
  // Walks the descriptor backwards, which is the reverse of number order as long as the schema
  // declares its fields in rising order.
  for (int i = descriptor->field_count() - 1; i >= 0; --i) {
    const FieldDescriptor* field = descriptor->field(i);
    if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) {
      std::unique_ptr<Message> alone(message.New());
      // Swaps this one field into an empty message of the same type, so that serializing it yields
      // the bytes of that field alone. The second swap puts the field back. The message is changed
      // in between, hence the const_cast, and must not be declared const or be read by another
      // thread meanwhile.
      reflection->SwapFields(alone.get(), const_cast<Message*>(&message), {field});
      bytes += alone->SerializeAsString();
      reflection->SwapFields(alone.get(), const_cast<Message*>(&message), {field});
    } else if (field->is_repeated()) {
      // Entries of a repeated field keep their order, since that order is part of the content;
      // only the fields inside each entry are reversed.
      for (int k = 0; k < reflection->FieldSize(message, field); ++k)
        bytes += DelimitedField(field->number(), Reversed(reflection->GetRepeatedMessage(message, field, k)));
    } else if (reflection->HasField(message, field)) {
      bytes += DelimitedField(field->number(), Reversed(reflection->GetMessage(message, field)));
    }
  }
  return bytes;
}

// Fields come in the order of their numbers from the program, in any order
// from elsewhere: both read into the same records.
TEST(ResultWire, FieldsInAnyOrderReadAsInTheirOwn) {
  auto collection = FilledCollection();
  auto* node = collection.mutable_ferroluxresultdatacollection(0)->mutable_httpresultqueuenodes(1);
  // Three entries join the two that FillEveryField made, which gives the five expected below.
  // Their salts differ, so entries read in the wrong order would not compare equal.
  for (int i = 0; i < 3; ++i)
    FillEveryField(*node->mutable_m_sthttpresult()->add_m_pfirstelementdata(), 7 + i);
  const std::string reversed = Reversed(collection);
  Kestrin::pbFerroluxResultDataCollection schema;
  ASSERT_TRUE(schema.ParseFromString(reversed));
  // Checks the helper before the reader: once the reversed bytes are known to parse into the same
  // message, a difference further down can only come from DecodeResultCollection.
  ASSERT_TRUE(google::protobuf::util::MessageDifferencer::Equals(schema, collection));

  std::vector<ResultFileItem> in_order, out_of_order;
  ASSERT_TRUE(DecodeResultCollection(collection.SerializeAsString(), in_order));
  ASSERT_TRUE(DecodeResultCollection(reversed, out_of_order));
  ASSERT_EQ(out_of_order.size(), 1u);
  ASSERT_EQ(out_of_order[0].pages.size(), 2u);
  EXPECT_EQ(out_of_order[0].title, in_order[0].title);
  EXPECT_EQ(out_of_order[0].run_time, in_order[0].run_time);
  EXPECT_EQ(out_of_order[0].pages[1].result.m_pFirstElementData.size(), 5u);
  for (size_t page = 0; page < 2; ++page) {
    // Whole records are compared, so a value that depends on an earlier field having been read, or
    // a list that restarts when its fields arrive late, would show here.
    EXPECT_TRUE(out_of_order[0].pages[page].header == in_order[0].pages[page].header) << page;
    EXPECT_TRUE(out_of_order[0].pages[page].result == in_order[0].pages[page].result) << page;
  }
}

// Tags written in more bytes than they need, or not ending, or naming field
// 0: each is accepted exactly when the schema's own classes accept it.
TEST(ResultWire, AcceptsTheTagFormsTheSchemaAccepts) {
  const std::string valid = FilledCollection().SerializeAsString();
  // Field 99 as a varint is 99 << 3 = 792, in its shortest form 0x98 0x06. The longer forms pad
  // the same number with continuation bytes. In the fifth byte 0x70 sets bits 32 to 34, beyond a
  // 32-bit tag. Lengths are given explicitly because several tags contain zero bytes, which would
  // end a plain literal.
  const std::pair<const char*, std::string> tags[] = {
      {"two bytes", std::string("\x98\x06", 2)},  // field 99, varint
      {"five bytes", std::string("\x98\x86\x80\x80\x00", 5)},
      {"five bytes, high bits", std::string("\x98\x86\x80\x80\x70", 5)},
      {"six bytes", std::string("\x98\x86\x80\x80\x80\x00", 6)},
      {"ten bytes", std::string("\x98\x86\x80\x80\x80\x80\x80\x80\x80\x00", 10)},
      {"never ends", std::string("\x98\x86\x80\x80\x80\x80\x80\x80\x80\x80\x80", 11)},
      {"field 0", std::string("\x00", 1)},
      {"field 0, varint", std::string("\x80\x00", 2)},
      {"field 0, wire 1", std::string("\x01", 1)},
  };
  for (const auto& [name, tag] : tags) {
    // The byte 0x05 stands as the value after the tag. Each form is tried before the valid bytes
    // and after them, since a reader may treat a tag differently when the input ends right behind
    // it.
    for (const std::string& bytes : {tag + std::string("\x05", 1) + valid, valid + tag + std::string("\x05", 1)}) {
      Kestrin::pbFerroluxResultDataCollection schema;
      std::vector<ResultFileItem> items;
      // No verdict is written down for any form; whatever the generated class decides is what the
      // decoder must decide too.
      EXPECT_EQ(DecodeResultCollection(bytes, items), schema.ParseFromString(bytes)) << name;
    }
  }
}

// A text whose length runs past the end of its record fails, also where the
// file's bytes go on after the record; the same record with the right
// length opens.
TEST(ResultWire, TextRunningPastItsRecordFails) {
  const std::pair<const char*, int> fields[] = {{"text", 18}, {"fixed-width text", 13}};
  for (const auto& [name, field] : fields) {
    // The text is 9 bytes long, so 9 is the true length and 12 claims three bytes that belong to
    // the next field.
    for (const char length : {9, 12}) {
      std::string element = DelimitedField(field, "http://a/");
      // The length byte sits just before the 9 text bytes, so it is the tenth from the end,
      // whether the tag takes two bytes (field 18) or one (field 13). The outer lengths are
      // computed afterwards from the real size and stay correct, so the inner length alone is
      // wrong.
      element[element.size() - 10] = length;
      // Field 27 follows the element, so the three extra bytes do exist in the input. A check
      // against the end of the file would pass; only a check against the end of the record finds
      // the overrun.
      const std::string result = DelimitedField(32, element) + DelimitedField(27, "http://base/document");
      const std::string bytes = DelimitedField(1, DelimitedField(6, DelimitedField(2, result)));
      Kestrin::pbFerroluxResultDataCollection schema;
      std::vector<ResultFileItem> items;
      // Asserting the schema's verdict too makes sure the bytes were put together as intended.
      EXPECT_EQ(schema.ParseFromString(bytes), length == 9) << name;
      EXPECT_EQ(DecodeResultCollection(bytes, items), length == 9) << name << ", length " << int{length};
    }
  }
}

// The title is the item's own text, not a record text: it comes back whole.
TEST(ResultWire, LongTitleComesBackWhole) {
  DataItem item;
  // 70000 bytes plus two characters of three bytes make 70006, a length at which
  // OversizedInputIsCutNotWrapped expects a record text to be cut.
  item.title = std::string(70000, 't') + "标题";
  item.pages.push_back(std::make_shared<PageElement2>());
  std::vector<ResultFileItem> items;
  // The encoded bytes are a temporary that lives until the end of this full expression. Decoding
  // must therefore happen within it, as the view would dangle on a later line.
  ASSERT_TRUE(DecodeResultCollection(EncodeResultCollection(item).view(), items));
  EXPECT_EQ(items[0].title.size(), item.title.size());
  // Comparing inside EXPECT_TRUE keeps a failure from printing both 70006-byte texts.
  EXPECT_TRUE(items[0].title == item.title);
}

// Plays captures into hub in the order a page produces them and gives each test a folder of its
// own. Tests that need an item call one of the Capture functions, then save it and open it again,
// mostly in a separate DataControlCenter so that nothing of the live item can help the reading.
class ResultFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The source must be in place before the first CapturePage, whose events go with the pictures
    // queued there.
    hub.SetSnapShotSource(&snapshots);
    folder = home.root() / "data";
    std::filesystem::create_directories(folder);
  }

  // The element lives only for this call, so the hub has to copy what it keeps during
  // OutputElement. Texts are assigned before Point and the record is handed over last. Wait and
  // DNS times follow from id (element 2 has 20 and 2), so mixed-up elements differ.
  void Deliver(int id, const std::string& url) {
    Delivery element(id, url, "200");
    element.type = "text/html";
    element.ip = "192.168.0." + std::to_string(id);
    element.request = "GET " + url;
    element.response = "HTTP/1.1 200 OK";
    element.Point();
    element.record.wait_time = id * 10;
    element.record.dns_time = id;
    hub.OutputElement(&element.record);
  }

  // Queues three pictures before the events, one each for start of render, first screen and
  // document complete. With base_time 100 these happen at 100, 110 and 120, so the three times can
  // be told apart after reading. The elements arrive before the document completes.
  void CapturePage(const std::string& url, int base_time) {
    snapshots.Queue(64, 48);
    snapshots.Queue(64, 48);
    snapshots.Queue(64, 48);
    hub.OutputStartRender(base_time);
    hub.OutputFirstScreen(base_time + 10);
    for (int id = 1; id <= 3; ++id) Deliver(id, url + std::to_string(id));
    DocumentCompleteInfo info{base_time + 20, url.c_str()};
    hub.OutputDocumentComplete(&info);
  }

  // The strategy has to be set before the item is created. No page is appended here, unlike in
  // CaptureScriptItem.
  std::shared_ptr<DataItem> CaptureBrowsingItem(const std::string& address) {
    hub.SetStrategy(std::make_unique<PlayBrowserDeal>());
    auto item = hub.NewDataItem();
    item->SetDataItemTitle(address);
    CapturePage(address, 100);
    return item;
  }

  // Each step appends its page before the events are played, so that they land in that page. Base
  // times of 0, 50 and 100 keep the steps apart. The item gets no title, and its file name
  // therefore ends with the underscore after the time.
  std::shared_ptr<DataItem> CaptureScriptItem(int pages) {
    hub.SetStrategy(std::make_unique<PlayScriptDeal>());
    auto item = hub.NewDataItem();
    for (int page = 0; page < pages; ++page) {
      hub.AppendPage(std::make_shared<PageElement2>());
      CapturePage("http://step" + std::to_string(page) + "/", 50 * page);
    }
    return item;
  }

  std::vector<std::string> FilesIn(const std::filesystem::path& where) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(where))
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to let two listings be
    // compared. Only file names are kept, without their subfolder.
    std::sort(names.begin(), names.end());
    return names;
  }

  testing_support::TestHome home;
  testing_support::MessageBoxRecorder boxes;
  std::filesystem::path folder;
  QueuedSnapShots snapshots;
  // Declared after snapshots and so destroyed before it: the hub was given the address of
  // snapshots and must not outlive it.
  DataControlCenter hub;
};

void ExpectSameItem(const DataItem& written, const DataItem& read) {
  EXPECT_EQ(read.data_type, written.data_type);
  // The file stores the run time in 32 bits, so only the low half of the creation time can be
  // expected back.
  EXPECT_EQ(read.creation_time, written.creation_time & 0xffffffffu);
  EXPECT_EQ(read.task_id, written.task_id);
  EXPECT_EQ(read.title, written.title);
  EXPECT_EQ(read.state_code, written.state_code);
  EXPECT_EQ(read.data_file_path, written.data_file_path);
  // This must stop the function on a mismatch, since the loop below indexes both lists with the
  // same number.
  ASSERT_EQ(read.pages.size(), written.pages.size());
  // An opened item stands on its last page: with three pages the current one is 2.
  EXPECT_EQ(read.current_page, static_cast<int32_t>(read.pages.size()) - 1);
  for (size_t i = 0; i < read.pages.size(); ++i) {
    const PageElement2& a = *written.pages[i];
    const PageElement2& b = *read.pages[i];
    EXPECT_EQ(b.first_screen, a.first_screen);
    EXPECT_EQ(b.start_render, a.start_render);
    EXPECT_EQ(b.document_complete, a.document_complete);
    EXPECT_EQ(b.result_header, a.result_header);
    EXPECT_EQ(b.result, a.result);
    // Live elements are not rebuilt on opening; the details are found in the page's result record
    // instead.
    EXPECT_FALSE(b.has_data);
    EXPECT_TRUE(b.elements.empty());
  }
}

TEST_F(ResultFileTest, BrowsingAndScriptItemsComeBackFieldByField) {
  auto browsing = CaptureBrowsingItem("http://www.example.test/index.html");
  auto script = CaptureScriptItem(3);
  script->pages[1]->result_header.m_ulTaskID = 77;  // values only a read file carries
  script->pages[1]->result.m_stNewAddInfo.m_pAverageInfoByIp.resize(2);
  // Saving sets data_file_path on each item, which the loop below needs to find the files.
  ASSERT_TRUE(SaveAllData(hub, folder));
  EXPECT_TRUE(boxes.boxes().empty());

  for (const auto& item : {browsing, script}) {
    ASSERT_FALSE(item->data_file_path.empty());
    // A new reader for each file, so the count of one item is not disturbed by the file read
    // before.
    DataControlCenter reader;
    ASSERT_TRUE(ReadDataFile(item->data_file_path, reader));
    ASSERT_EQ(reader.items().size(), 1u);
    ExpectSameItem(*item, *reader.items()[0]);
    // Makes sure the comparison above was not between empty lists: three elements were delivered,
    // so three details must be there.
    EXPECT_EQ(browsing->pages[0]->result.m_pFirstElementData.size(), 3u);
  }
  // Removes only the last extension, .lxr, and leaves the dots of the host. Pictures are named
  // from this base plus the kind.
  const std::filesystem::path browsing_base = std::filesystem::path(browsing->data_file_path).replace_extension();
  const std::string name = browsing_base.filename().string();
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(www\.example\.test\d{14}_www\.example\.test)"))) << name;
  for (const char* kind : {"START_RENDER", "FIRST_SCREEN", "DOCUMENT_COMPLETE"}) {
    EXPECT_TRUE(image::LoadImageFile(browsing_base.string() + "_" + kind + ".jpg")) << kind;
  }
  const std::string script_base = std::filesystem::path(script->data_file_path).replace_extension().string();
  // Pictures of a script item carry the step number, counted from 1, so page index 2 belongs to
  // _step3.
  for (int step = 1; step <= 3; ++step)
    EXPECT_TRUE(std::filesystem::exists(script_base + "_step" + std::to_string(step) + "_FIRST_SCREEN.jpg"));

  // Opened pages point their pictures at the files beside the data file.
  DataControlCenter reader;
  ASSERT_TRUE(ReadDataFile(script->data_file_path, reader));
  const ScreenshotList& pictures = reader.items()[0]->pages[2]->screenshots;
  ScreenshotEntry entry;
  ASSERT_TRUE(pictures.GetScreenshotEntry(kFirstScreenPoint, &entry));
  EXPECT_EQ(entry.image_path, script_base + "_step3_FIRST_SCREEN.jpg");
  ASSERT_TRUE(pictures.GetScreenshotEntry(kDocumentCompletePoint, &entry));
  EXPECT_FALSE(entry.small_image_path.empty());
  // Document complete stands first in the list although it was the last of the three to be
  // captured.
  EXPECT_EQ(pictures.Entries()[0].kind, kDocumentCompletePoint);
}

TEST_F(ResultFileTest, HandBuiltFileOpensIntoItsItems) {
  Kestrin::pbFerroluxResultDataCollection collection;
  auto* browsing = collection.add_ferroluxresultdatacollection();
  // Zero is set explicitly because the comparison at the end of this test tells a field set to
  // zero from one not set, and the writer writes it in any case.
  browsing->set_datatype(0);
  // With the top bit set, a run time read as signed would turn up negative in creation_time.
  browsing->set_runtime(0xfedcba98u);
  browsing->set_taskid(12);
  browsing->set_datatitle("http://hand.test/");
  browsing->set_statecode(3);
  *browsing->add_httpresultqueuenodes() = FilledNode(5);
  auto* script = collection.add_ferroluxresultdatacollection();
  script->set_datatype(1);
  script->add_httpresultqueuenodes();  // neither header nor result
  *script->add_httpresultqueuenodes() = FilledNode(9);
  const auto path = folder / "hand.lxr";
  testing_support::WriteFileBytes(path, collection.SerializeAsString());
  // Written by a program whose file system ignores letter case.
  image::Bitmap picture(8, 8, image::PixelFormat::kRgb);
  ASSERT_TRUE(image::SaveJpegFile(folder / "hand_First_Screen.jpg", picture, 90));

  ASSERT_TRUE(ReadDataFile(path, hub));
  ASSERT_EQ(hub.items().size(), 2u);
  // Opening a file adds its items without making one of them current.
  EXPECT_EQ(hub.current_index(), -1);
  const DataItem& first = *hub.items()[0];
  EXPECT_EQ(first.creation_time, 0xfedcba98u);
  EXPECT_EQ(first.task_id, 12);
  EXPECT_EQ(first.state_code, 3);
  EXPECT_EQ(first.title, "http://hand.test/");
  EXPECT_EQ(first.data_file_path, path.string());
  const PageElement2& page = *first.pages[0];
  // The page's own times are not stored separately; they are taken from the result record when the
  // file is read.
  EXPECT_EQ(page.first_screen, static_cast<int32_t>(FilledNode(5).m_sthttpresult().m_lfirstscreentime()));
  EXPECT_EQ(page.result.m_pFirstElementData.size(), 2u);
  EXPECT_EQ(page.result_header.m_ulTaskID, FilledNode(5).m_stresultheader().m_ultaskid());
  ScreenshotEntry entry;
  ASSERT_TRUE(page.screenshots.GetScreenshotEntry(kFirstScreenPoint, &entry));
  // The path has the letter case found on disk, not the upper case that saving uses, so it opens
  // where case matters.
  EXPECT_EQ(entry.image_path, (folder / "hand_First_Screen.jpg").string());
  ASSERT_TRUE(page.screenshots.GetScreenshotEntry(kDocumentCompletePoint, &entry));
  EXPECT_TRUE(entry.small_image_path.empty());  // its picture is missing

  const DataItem& second = *hub.items()[1];
  ASSERT_EQ(second.pages.size(), 2u);
  // A node without header and result still counts as a page and yields a default record, so page
  // numbers do not shift.
  EXPECT_EQ(second.pages[0]->result, tagHttpResultNode());
  EXPECT_EQ(second.current_page, 1);

  // Writing an opened page writes what was read, every field included.
  ASSERT_TRUE(WriteDataFile(hub, "again.lxr", folder, *hub.items()[0]));
  Kestrin::pbFerroluxResultDataCollection again;
  ASSERT_TRUE(again.ParseFromString(testing_support::ReadFileBytes(folder / "again.lxr")));
  EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(again.ferroluxresultdatacollection(0),
                                                                 collection.ferroluxresultdatacollection(0)));
}

TEST_F(ResultFileTest, BadFilesAddNothingAndSayWhy) {
  hub.SetStrategy(std::make_unique<PlayBrowserDeal>());
  hub.NewDataItem();
  auto good = CaptureScriptItem(1);
  ASSERT_TRUE(WriteDataFile(hub, "good.lxr", folder, *good));
  const std::string bytes = testing_support::ReadFileBytes(folder / "good.lxr");
  // With five bytes gone, the lengths written further out promise more than the file holds.
  testing_support::WriteFileBytes(folder / "truncated.lxr", bytes.substr(0, bytes.size() - 5));
  testing_support::WriteFileBytes(folder / "garbage.lxr", "\xff\xff\xff\xff garbage");
  testing_support::WriteFileBytes(folder / "huge.lxr", "");
  // Extending by truncate makes a file one byte over the limit without writing its content, so the
  // size check is met at its edge at little cost.
  ASSERT_EQ(truncate((folder / "huge.lxr").c_str(), kMaxDataFileBytes + 1), 0);
  std::filesystem::create_directories(folder / "folder.lxr");
  // Opening a fifo for reading normally waits until somebody writes, so a reader that does not
  // check for a regular file would hang here rather than fail.
  ASSERT_EQ(mkfifo((folder / "fifo.lxr").c_str(), 0600), 0);
  // A regular file of size 0 whose read fails: memory at address 0.
  std::filesystem::create_symlink("/proc/self/mem", folder / "unreadable.lxr");

  const std::pair<const char*, const char*> cases[] = {
      {"missing.lxr", "找不到数据文件！"}, {"truncated.lxr", "打开数据失败！"}, {"garbage.lxr", "打开数据失败！"},
      {"huge.lxr", "打开数据失败！"},      {"folder.lxr", "打开数据失败！"},
      {"fifo.lxr", "打开数据失败！"},      {"unreadable.lxr", "打开数据失败！"},
  };
  // Taken after the setup, which already left two items in the hub. Each bad file must leave this
  // number alone.
  const size_t count = hub.items().size();
  for (const auto& [name, text] : cases) {
    const size_t shown = boxes.boxes().size();
    EXPECT_FALSE(ReadDataFile(folder / name, hub)) << name;
    EXPECT_EQ(hub.items().size(), count) << name;
    // Exactly one box per failure; ASSERT also keeps back() from being called on an empty list.
    ASSERT_EQ(boxes.boxes().size(), shown + 1) << name;
    const auto box = boxes.boxes().back();
    EXPECT_EQ(box.text, text) << name;
    EXPECT_EQ(box.caption, "错误");
    EXPECT_EQ(box.flags, platform::kMessageBoxIconError);
  }

  // Zero bytes are a valid collection without items, so this opens successfully, adds nothing and
  // shows no box. That sets it apart from the unreadable file, whose size is also 0.
  testing_support::WriteFileBytes(folder / "empty.lxr", "");
  const size_t shown = boxes.boxes().size();
  EXPECT_TRUE(ReadDataFile(folder / "empty.lxr", hub));
  EXPECT_EQ(hub.items().size(), count);
  EXPECT_EQ(boxes.boxes().size(), shown);
}

TEST_F(ResultFileTest, FailedSaveDoesNotCountAsSaved) {
  auto item = CaptureBrowsingItem("http://a.test/");
  // The folder named missing is never created, so the file cannot be opened. The item must keep an
  // empty path, or SaveAllData would take it for saved.
  EXPECT_FALSE(WriteDataFile(hub, "x.lxr", folder / "missing", *item));
  EXPECT_TRUE(item->data_file_path.empty());
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, "打开文件失败！");
  EXPECT_EQ(boxes.boxes()[0].caption, "提示");
  EXPECT_EQ(boxes.boxes()[0].flags, platform::kMessageBoxIconError);

  ASSERT_TRUE(WriteDataFile(hub, "x.lxr", folder, *item));
  const std::string saved = item->data_file_path;
  // A failed second save leaves the path of the first one, which still names a complete file.
  EXPECT_FALSE(WriteDataFile(hub, "y.lxr", folder / "missing", *item));
  EXPECT_EQ(item->data_file_path, saved);
  // Matching by prefix also finds leftovers whose names go on after y.lxr.
  for (const std::string& name : FilesIn(folder)) EXPECT_FALSE(name.starts_with("y.lxr")) << name;
}

TEST_F(ResultFileTest, SaveAllGivesEveryItemAFileOfItsOwn) {
  EXPECT_FALSE(SaveAllData(hub, folder));  // no items
  auto first = CaptureBrowsingItem("http://same.test/a");
  auto second = CaptureBrowsingItem("http://same.test/b");
  auto script = CaptureScriptItem(1);
  EXPECT_FALSE(SaveAllData(hub, ""));
  ASSERT_TRUE(SaveAllData(hub, folder));
  // Both titles have the same host, and the items are made within moments of each other, so host
  // and time alone cannot keep their names apart.
  EXPECT_NE(first->data_file_path, second->data_file_path);
  // The files go into a subfolder made below the chosen folder, not directly into it.
  EXPECT_EQ(std::filesystem::path(first->data_file_path).parent_path().parent_path(), folder);
  const std::string script_name = std::filesystem::path(script->data_file_path).filename().string();
  EXPECT_TRUE(std::regex_match(script_name, std::regex(R"(\d{14}_\.lxr)"))) << script_name;
  for (const auto& item : {first, second}) {
    DataControlCenter reader;
    ASSERT_TRUE(ReadDataFile(item->data_file_path, reader));
    // Reading the title back shows that neither item overwrote or took the other's file.
    EXPECT_EQ(reader.items()[0]->title, item->title);
  }

  // A second run finds every item saved; an opened item keeps its file.
  const auto files = FilesIn(folder);
  // The hub now holds the first item twice, once captured and once opened. Both have a path, so
  // the next run must write nothing for either.
  ASSERT_TRUE(ReadDataFile(first->data_file_path, hub));
  ASSERT_TRUE(SaveAllData(hub, folder));
  EXPECT_EQ(FilesIn(folder), files);
  EXPECT_EQ(hub.items().back()->data_file_path, first->data_file_path);
}

TEST_F(ResultFileTest, NamesMadeFromTitlesAreSafe) {
  // Browsing titles give the host if they are addresses and otherwise the whole title; script
  // titles give the part after the last slash or backslash. Separators and control characters left
  // over become underscores, so "a\tb.ksx" turns into "a_b.ksx". A name of one or two dots would
  // mean a folder, so each dot is replaced: ".." gives "__", while "..." is an ordinary name and
  // stays.
  struct Case {
    int32_t type;
    std::string title;
    std::string base;
  } cases[] = {
      {kBrowsingData, "http://host.test:81/x", "host.test"},
      {kBrowsingData, "no host/../..\\x", "no host_.._.._x"},
      {kScriptData, "/home/u/scripts/登录.ksx", "登录.ksx"},
      {kScriptData, "C:\\scripts\\a\tb.ksx", "a_b.ksx"},
      {kBrowsingData, "line\nbreak\x7f", "line_break_"},
      {7, "a/b", "a_b"},
      {kScriptData, "/home/u/..", "__"},
      {kBrowsingData, ".", "_"},
      {kScriptData, "C:\\scripts\\.", "_"},
      {kScriptData, "/home/u/...", "..."},
  };
  for (const Case& c : cases) {
    DataItem item;
    item.data_type = c.type;
    item.title = c.title;
    EXPECT_EQ(DataFileBaseName(item), c.base) << c.title;
  }

  // The title has 306 bytes, more than the 255 a file name may commonly have.
  auto item = CaptureBrowsingItem(std::string(300, 'n') + "中文");
  ASSERT_TRUE(SaveAllData(hub, folder));
  const std::string name = std::filesystem::path(item->data_file_path).filename().string();
  // The longest picture suffix has 22 bytes and replaces the extension. Asking for room for it on
  // top of the whole name keeps the data file at 233 bytes or fewer and lets its pictures fit too.
  EXPECT_LE(name.size() + std::string("_DOCUMENT_COMPLETE.jpg").size(), 255u);
  EXPECT_TRUE(std::filesystem::exists(item->data_file_path));
}

TEST(UrlHost, TakesTheHostOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://www.a.com/x?y", "www.a.com"}, {"https://u:p@b.org:8443", "b.org"}, {"http://[::1]:80/", "::1"},
      {"www.a.com/x", ""},                   {"about:blank", ""},            {"", ""},
  };
  // User name, password, port and the brackets of an IPv6 address are dropped. Text without "://"
  // has no host, even if it looks like one, and gives an empty result.
  for (auto [address, host] : cases) EXPECT_EQ(GetUrlHost(address), host) << address;
}

}  // namespace
}  // namespace capture
