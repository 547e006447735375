/*
 * Checks that page elements, detail records and page results keep their values as they pass from
 * one form to another. An element is turned into a detail and back, and an owned copy is held
 * against its own record to show that both routes give equal details. Other tests pin down
 * addresses, text cuts, deep copies and releases. The hub test fills a page's result through a
 * data flag that the fill itself clears, so the flag is set again before the next fill. Outputs
 * are often reused or pre-filled so that leftovers would show.
 */
#include "capture/result_records.h"

#include <gtest/gtest.h>

#include "capture/capture_test_support.h"
#include "capture/data_control_center.h"

namespace capture {
namespace {

using testing_fakes::Delivery;

TEST(ResultRecords, ElementToDetailAndBack) {
  Delivery element(3, "http://a/b.css", "304");
  element.type = "text/css";
  element.ip = "10.1.2.3";
  element.request = "GET /b.css";
  element.response = "HTTP/1.1 304";
  // The texts are assigned before Point() is called and the record is read; the numbers below go
  // straight into the record.
  element.Point();
  _HttpHookElementA& r = element.record;
  r.download_size = 900;
  r.start_time = 12;
  r.block_time = 1, r.dns_time = 2, r.connect_time = 3, r.ssl_time = 4, r.send_time = 5, r.wait_time = 6;
  r.receive_time = 7;

  tagHttpDetailInfo detail;
  detail.m_lTotalTime = 9;  // left from an earlier fill
  detail.m_pDomain = "old";
  ElementToDetail(r, detail);
  EXPECT_EQ(detail.m_pURL, "http://a/b.css");
  EXPECT_EQ(FixedText(detail.m_szFileType), "text/css");
  EXPECT_EQ(FixedText(detail.m_szRespondCode), "304");
  EXPECT_EQ(detail.m_ulDNSIP, 0x0302010au);  // network byte order
  EXPECT_EQ(detail.m_lTotalTime, 0);
  EXPECT_TRUE(detail.m_pDomain.empty());
  EXPECT_EQ(detail.m_ulDownloadSize, 900u);
  EXPECT_EQ(detail.m_ulElementStartTime, 12u);
  EXPECT_EQ(detail.m_lRecvSpendTime, 7);

  OwnedHookElement back;
  ASSERT_TRUE(DetailToHookElement(detail, back));
  EXPECT_STREQ(back.record().server_ip, "10.1.2.3");
  EXPECT_STREQ(back.record().response_header, "HTTP/1.1 304");
  EXPECT_EQ(back.record().dns_flag, 1);
  EXPECT_EQ(back.record().new_connection_flag, 1);
  EXPECT_EQ(back.record().id, 0);
  EXPECT_EQ(back.record().wait_time, 6);
  EXPECT_EQ(back.record().receive_time, 7);
}

// A page's own copy of an element fills the same detail as its record does,
// texts that hold a NUL (cut there, as the record's C string) and absent or
// over-long ones included.
TEST(ResultRecords, AnOwnedElementFillsTheDetailItsRecordFills) {
  // 5 + 65535 + 2 bytes make 65542, seven over the record limit, so this request header has to be
  // cut on both routes.
  const std::string long_text = "GET /" + std::string(kMaxRecordTextBytes, 'x') + "\r\n";
  // The columns follow the order of HookText, since the index is cast to it below. The explicit
  // lengths 16 and 11 carry the bytes after the NUL into the views; a plain literal would end at
  // the NUL.
  const std::string_view texts[][kHookTextCount] = {
      {"http://a/b.css", "text/css", "304", "10.1.2.3", "GET /b.css", "HTTP/1.1 304"},
      {std::string_view("http://a/\0hidden", 16), std::string_view("image/png\0x", 11), "200", "", long_text,
       ""},
  };
  for (const auto& row : texts) {
    OwnedHookElement element;
    for (size_t i = 0; i < kHookTextCount; ++i)
      if (!row[i].empty()) element.SetText(static_cast<HookText>(i), row[i]);
    element.numbers().download_size = 900;
    element.numbers().wait_time = 6;
    tagHttpDetailInfo from_record, from_element;
    ElementToDetail(element.record(), from_record);
    from_element.m_pURL = "left from an earlier fill";
    ElementToDetail(element, from_element);
    // The defaulted comparison covers whole char arrays, so bytes left behind the end of a fixed
    // text would also make the details differ.
    EXPECT_TRUE(from_element == from_record) << row[0];
    EXPECT_EQ(from_element.m_pURL, element.record().url);
  }
}

// Only an IPv4 address is stored; anything else is no address (0), never
// the all-ones of a failed inet_addr.
TEST(ResultRecords, ServerAddressIsStoredOnlyWhenItIsIPv4) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"127.0.0.1", 0x0100007fu}, {"", 0}, {"::1", 0}, {"[2001:db8::1]", 0}, {"localhost", 0},
      {"255.255.255.255", 0xffffffffu}, {"1.2.3.4.5", 0},
  };
  for (const auto& [text, stored] : cases) {
    Delivery element(1, "http://a/", "200");
    element.ip = text;
    element.Point();
    tagHttpDetailInfo detail;
    ElementToDetail(element.record, detail);
    EXPECT_EQ(detail.m_ulDNSIP, stored) << text;
  }
}

TEST(ResultRecords, DetailToHookElementEdges) {
  tagHttpDetailInfo detail;
  detail.m_pURL = "u";
  SetFixedText(detail.m_szFileType, "t");
  SetFixedText(detail.m_szRespondCode, "200");
  detail.m_pRequestHeader = "q";
  OwnedHookElement element;
  EXPECT_FALSE(DetailToHookElement(detail, element));  // no response header
  // A false result still leaves the element filled with whatever the detail had.
  EXPECT_STREQ(element.record().server_ip, "0.0.0.0");
  EXPECT_EQ(element.record().response_header, nullptr);
  EXPECT_EQ(element.record().new_connection_flag, 0);
  // A non-zero connect time is what turns the new-connection flag from 0 to 1.
  detail.m_lConnectSpendTime = 1;
  detail.m_pRespondHeader = "r";
  EXPECT_TRUE(DetailToHookElement(detail, element));
  EXPECT_EQ(element.record().new_connection_flag, 1);
  FreeHookElement(element);
  EXPECT_EQ(element.record().url, nullptr);
}

TEST(ResultRecords, FixedAndLongTextsAreCutOnWholeCharacters) {
  // Left uninitialised on purpose of the check: SetFixedText has to write the whole array,
  // terminator included.
  char field[8];
  SetFixedText(field, "ab中文");  // 2 + 3 + 3 bytes: the second character does not fit in 7
  EXPECT_EQ(FixedText(field), "ab中");
  SetFixedText(field, "");
  EXPECT_EQ(FixedText(field), "");
  // 65536 bytes, one over the limit. Each \xe4 opens a three-byte character that never continues,
  // so the cut must cope with malformed UTF-8; just the upper bound is checked.
  const std::string long_text = "x" + std::string(kMaxRecordTextBytes, '\xe4');
  EXPECT_LE(RecordText(long_text).size(), kMaxRecordTextBytes);
}

TEST(FillPageResult, CopiesMilestonesAddressAndDetailsOnlyWhenThereIsNewData) {
  DataControlCenter hub;
  PageElement2 page;
  page.first_screen = 10, page.start_render = 5, page.document_complete = 30;
  page.url = "http://first/";
  // The ids are out of order so that u2 at index 1 shows the details follow the order of the
  // page's elements; sorted by id, u4 would be there.
  for (int id : {4, 2, 9}) {
    auto element = std::make_shared<OwnedHookElement>();
    element->numbers().id = id;
    element->SetText(HookText::kUrl, std::string_view("u" + std::to_string(id)));
    page.elements.push_back(element);
  }
  page.result.m_usFilesCount = 77;  // not the capture's to touch
  hub.FillPageResult(page);  // no data flag: nothing
  EXPECT_TRUE(page.result.m_pFirstElementData.empty());

  page.has_data = true;
  hub.FillPageResult(page);
  EXPECT_FALSE(page.has_data);
  EXPECT_EQ(page.result.m_lFirstScreenTime, 10u);
  EXPECT_EQ(page.result.m_lPaintTime, 5u);
  EXPECT_EQ(page.result.m_lDocumentCompletedTime, 30u);
  EXPECT_EQ(page.result.m_pBaseDocumentURL, "http://first/");
  ASSERT_EQ(page.result.m_pFirstElementData.size(), 3u);
  EXPECT_EQ(page.result.m_pFirstElementData[1].m_pURL, "u2");
  EXPECT_EQ(page.result.m_usFilesCount, 77);
  EXPECT_EQ(page.result_header, tagResultHeader());

  page.url = "http://second/";
  page.elements.pop_back();
  page.has_data = true;
  hub.FillPageResult(page);
  EXPECT_EQ(page.result.m_pBaseDocumentURL, "http://second/");
  // Two, not five: a second fill replaces the earlier details instead of adding to them.
  EXPECT_EQ(page.result.m_pFirstElementData.size(), 2u);
}

TEST(ResultRecords, CopyAndFree) {
  tagHttpResultNode source;
  source.m_lTotalTime = 5;
  source.m_pMovedURL = "m";
  source.m_pFirstErrorElementData.resize(2);
  source.m_stNewAddInfo.m_pAverageInfoByIp.resize(1);
  tagHttpResultNode destination;
  // These four entries have no counterpart in the source, so the equality below holds only if the
  // copy drops them.
  destination.m_pFirstElementData.resize(4);
  CopyResultRecord(destination, source);
  EXPECT_EQ(destination, source);
  FreeResultRecord(destination);
  EXPECT_EQ(destination.m_lTotalTime, 5u);
  EXPECT_TRUE(destination.m_pMovedURL.empty());
  EXPECT_TRUE(destination.m_pFirstErrorElementData.empty());
  EXPECT_TRUE(destination.m_stNewAddInfo.m_pAverageInfoByIp.empty());
}

}  // namespace
}  // namespace capture
