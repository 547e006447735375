// The result schema's wire form, checked against bytes worked out by hand
// from the field numbers and types, so that a renumbered or retyped field is
// caught even though our own writer and reader would still agree.

#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include "schema/pbHttpResultNode.pb.h"

namespace {

// Takes ints so that 0xff and 'a' can stand in one list; the cast keeps the low eight bits, and
// push_back stores a 0x00 like any other byte.
std::string Bytes(std::initializer_list<int> values) {
  std::string bytes;
  for (int value : values) bytes.push_back(static_cast<char>(value));
  return bytes;
}

// Checks the two directions apart: the writer must give the expected bytes, and the reader is fed
// those same bytes rather than the writer's output. Writing the parsed message again shows that
// nothing was lost or added. A failed ASSERT leaves only this helper; the calling test goes on.
template <typename Message>
void ExpectWireForm(const Message& message, const std::string& expected) {
  std::string written;
  ASSERT_TRUE(message.SerializeToString(&written));
  EXPECT_EQ(written, expected);
  Message parsed;
  ASSERT_TRUE(parsed.ParseFromArray(expected.data(), static_cast<int>(expected.size())));
  EXPECT_EQ(parsed.SerializeAsString(), expected);
}

TEST(ResultSchema, HeaderZeroNegativeAndText) {
  Kestrin::pbResultHeader header;
  header.set_m_btresulttype(0);  // set to zero: still written
  header.set_m_ierrorcode(-1);   // negative int32: ten-byte varint
  header.set_m_ultaskid(300);
  header.set_m_szbackurl("ab");
  // Each tag is field number * 8 + wire type: 0x08 is field 1, 0x18 field 3 and 0x40 field 8, all
  // varints, and 0x62 is field 12 with a length. 300 is sent low seven bits first: 0xac gives 44,
  // 0x02 gives 2 * 128. The -1 is widened to 64 bits before it is written, hence ten bytes after
  // 0x18.
  ExpectWireForm(header, Bytes({0x08, 0x00,                                                        //
                                0x18, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01,  //
                                0x40, 0xac, 0x02,                                                  //
                                0x62, 0x02, 'a', 'b'}));
}

TEST(ResultSchema, DetailConnectionIdIsFixed32) {
  Kestrin::pbHttpDetailInfo detail;
  detail.set_m_ltotaltime(0);
  detail.set_m_lstarttime(-2);
  detail.set_m_usconnectionid(0x01020304);
  detail.set_m_purl("u");
  // Tags from field 16 on need two bytes: 0x85 0x01 is 5 + 128 = 133 = 16 * 8 + 5, field 16 as
  // fixed32, whose four bytes follow lowest first. 0x92 0x01 is 146 = 18 * 8 + 2, field 18 with a
  // length. A varint connection id would change both the tag and the bytes.
  ExpectWireForm(detail, Bytes({0x08, 0x00,                                                        //
                                0x10, 0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01,  //
                                0x85, 0x01, 0x04, 0x03, 0x02, 0x01,                                //
                                0x92, 0x01, 0x01, 'u'}));
}

TEST(ResultSchema, CollectionNestsItemsPagesAndResults) {
  Kestrin::pbFerroluxResultDataCollection collection;
  auto* item = collection.add_ferroluxresultdatacollection();
  item->set_datatype(1);
  item->set_datatitle("t");
  item->add_httpresultqueuenodes()->mutable_m_sthttpresult()->set_m_usfilescount(0);
  // The lengths add up from the inside: the result is a two-byte tag (192 = 24 * 8, field 24) and
  // a zero, 3 bytes; the page adds its own tag and length, 5; the item holds 2 + 3 + 2 + 5 = 12.
  ExpectWireForm(collection, Bytes({0x0a, 0x0c,                    // item, 12 bytes
                                    0x08, 0x01,                    // DataType
                                    0x22, 0x01, 't',               // DataTitle
                                    0x32, 0x05,                    // page, 5 bytes
                                    0x12, 0x03,                    // result, 3 bytes
                                    0xc0, 0x01, 0x00}));           // m_usFilesCount = 0
}

// Nothing here is compared with fixed bytes; this covers repeated entries at several depths,
// non-ASCII text, the largest unsigned 32-bit value and a negative number.
TEST(ResultSchema, RoundTripKeepsEveryValueAndOrder) {
  Kestrin::pbFerroluxResultDataCollection collection;
  for (int i = 0; i < 3; ++i) {
    auto* item = collection.add_ferroluxresultdatacollection();
    item->set_runtime(1700000000u + i);
    item->set_datatitle("标题 " + std::to_string(i));
    auto* result = item->add_httpresultqueuenodes()->mutable_m_sthttpresult();
    result->set_m_ulaimip(0xFFFFFFFFu);
    for (int j = 0; j < 4; ++j) result->add_m_pfirstelementdata()->set_m_purl("http://h/" + std::to_string(j));
    result->mutable_m_stnewaddinfo()->add_m_paverageinfobyip()->set_m_lrecvtime(-5);
  }
  std::string bytes = collection.SerializeAsString();
  Kestrin::pbFerroluxResultDataCollection parsed;
  ASSERT_TRUE(parsed.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())));
  // DebugString prints the set fields and the repeated entries in order, so one comparison covers
  // presence, values and order. The next check reads one deep entry against a literal, independent
  // of that text.
  EXPECT_EQ(parsed.DebugString(), collection.DebugString());
  EXPECT_EQ(parsed.ferroluxresultdatacollection(2).httpresultqueuenodes(0).m_sthttpresult().m_pfirstelementdata(3).m_purl(),
            "http://h/3");
}

// Reading an unset submessage gives its default instance and creates nothing, which is why
// has_m_sthttpresult is asked after the getter has run.
TEST(ResultSchema, AbsentResultReadsAsAllZero) {
  Kestrin::pbResultQueueNode node;
  node.mutable_m_stresultheader()->set_m_btsendtype(2);
  const auto& result = node.m_sthttpresult();
  EXPECT_FALSE(node.has_m_sthttpresult());
  EXPECT_EQ(result.m_ltotaltime(), 0u);
  EXPECT_EQ(result.m_pfirstelementdata_size(), 0);
  // Passes through two more unset submessages, so the defaults must hold at depth too.
  EXPECT_EQ(result.m_stnewaddinfo().m_stallelementaverageinfo().m_lssltime(), 0);
}

TEST(ResultSchema, RegisteredUnderItsFileName) {
  // The generated pool knows a file by the exact name it was compiled under, here without the
  // schema directory that the include path has.
  const auto* file = google::protobuf::DescriptorPool::generated_pool()->FindFileByName("pbHttpResultNode.proto");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->package(), "Kestrin");
  // The tests above rely on proto2 presence: a field set to zero is still written.
  EXPECT_EQ(file->syntax(), google::protobuf::FileDescriptor::SYNTAX_PROTO2);
  // Message names in declaration order, each with its field count. A message or field added to the
  // schema needs its entry or count changed here.
  const std::vector<std::pair<std::string, int>> messages = {
      {"pbResultHeader", 15},       {"pbAllElementsAverageInfo", 14}, {"pbSubTypeAverageInfo", 19},
      {"pbNewAddInfo", 4},          {"pbSlowErrorElementInfo", 15},   {"pbHttpDetailInfo", 20},
      {"pbHttpResultNode", 33},     {"pbResultQueueNode", 2},         {"pbFerroluxResultData", 6},
      {"pbFerroluxResultDataCollection", 1}};
  // Must stop the test on a mismatch, because the loop uses the same index for both lists.
  ASSERT_EQ(file->message_type_count(), static_cast<int>(messages.size()));
  for (int i = 0; i < file->message_type_count(); ++i) {
    const auto* message = file->message_type(i);
    EXPECT_EQ(message->name(), messages[i].first);
    ASSERT_EQ(message->field_count(), messages[i].second) << message->name();
    // Fields are visited in declaration order, so this demands numbers 1, 2, 3 and so on without a
    // gap; a new field has to go last with the next number.
    for (int f = 0; f < message->field_count(); ++f) EXPECT_EQ(message->field(f)->number(), f + 1);
  }
  // The spellings stored files depend on.
  EXPECT_NE(file->FindMessageTypeByName("pbHttpResultNode")->FindFieldByName("m_lBaseDocunmentDnsTime"), nullptr);
  // Names are matched exactly, so changing one letter of these spellings makes the lookup return
  // null.
  EXPECT_NE(file->FindMessageTypeByName("pbHttpResultNode")->FindFieldByName("m_pFirstMostSlowElememtData"), nullptr);
}

TEST(ResultSchema, GarbageDoesNotParse) {
  Kestrin::pbFerroluxResultDataCollection parsed;
  // The item announces 12 bytes but only one follows.
  const std::string truncated = Bytes({0x0a, 0x0c, 0x08});
  EXPECT_FALSE(parsed.ParseFromArray(truncated.data(), static_cast<int>(truncated.size())));
  // Every byte has its continuation bit set, so the first tag never ends.
  const std::string bad_tag = Bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff});
  EXPECT_FALSE(parsed.ParseFromArray(bad_tag.data(), static_cast<int>(bad_tag.size())));
}

}  // namespace
