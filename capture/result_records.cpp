/*
 * Converts captured elements to the detail records kept in results and back, and holds texts to
 * the sizes the records allow. Both forms of ElementToDetail pass through FillDetail and differ
 * only in how they fetch texts; DetailToHookElement goes the other way and reports whether the
 * main texts were there. FreeResultRecord empties the variable-size parts of a result.
 */
#include "capture/result_records.h"

#include <arpa/inet.h>

#include <cstring>

#include "platform/text.h"

namespace capture {
namespace {

// A string_view must not be built from a null pointer, so a missing text is turned into an empty
// one here.
std::string_view TextOrEmpty(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// A dotted IPv4 address in network byte order; 0 (no address) for anything
// else, an IPv6 address or an empty text included.
uint32_t IPv4AddressNumber(const char* text) {
  in_addr address{};
  return text != nullptr && inet_pton(AF_INET, text, &address) == 1 ? address.s_addr : 0;
}

}  // namespace

// Capacity must be at least 1, since one byte is kept for the closing zero and 0 - 1 would wrap. A
// 7-byte field thus takes 6 bytes of text. The whole field is zeroed first, so nothing of a longer
// earlier text remains; text must therefore not point into field.
void SetFixedText(char* field, size_t capacity, std::string_view text) {
  std::string_view kept = platform::CutUtf8(text, capacity - 1);
  std::memset(field, 0, capacity);
  if (!kept.empty()) std::memcpy(field, kept.data(), kept.size());
}

std::string RecordText(std::string_view text) { return std::string(platform::CutUtf8(text, kMaxRecordTextBytes)); }

std::string RecordText(std::string&& text) {
  // A text that fits hands over its buffer without a copy. A longer one goes through a view to the
  // overload above, which copies only the part kept.
  if (text.size() <= kMaxRecordTextBytes) return std::move(text);
  return RecordText(std::string_view(text));
}

void SetRecordText(std::string& field, std::string_view text) {
  field.assign(platform::CutUtf8(text, kMaxRecordTextBytes));
}

namespace {

// Fills detail from element, its texts told by text(HookText).
template <typename TextOf>
void FillDetail(const _HttpHookElementA& element, const TextOf& text, tagHttpDetailInfo& detail) {
  // Fields for which the element has no value are set to zero or emptied, so a detail that was
  // used before does not keep old values in them.
  detail.m_lTotalTime = 0;
  detail.m_lStartTime = 0;
  detail.m_lBlockTime = element.block_time;
  detail.m_lDNSSpendTime = element.dns_time;
  detail.m_lConnectSpendTime = element.connect_time;
  detail.m_lSslTime = element.ssl_time;
  detail.m_lSendSpendTime = element.send_time;
  detail.m_lWaitTime = element.wait_time;
  detail.m_lRecvSpendTime = element.receive_time;
  // The cast keeps the 32 bits: -1 becomes 0xffffffff, and DetailToHookElement casts it back to
  // -1.
  detail.m_ulElementStartTime = static_cast<uint32_t>(element.start_time);
  detail.m_ulDNSIP = IPv4AddressNumber(element.server_ip);
  detail.m_ulDownloadSize = static_cast<uint32_t>(element.download_size);
  SetFixedText(detail.m_szFileType, text(HookText::kFileType));
  SetFixedText(detail.m_szRequestType, "");
  SetFixedText(detail.m_szRespondCode, text(HookText::kResponseCode));
  detail.m_usConnectionId = 0;
  detail.m_pDomain.clear();
  SetRecordText(detail.m_pURL, text(HookText::kUrl));
  SetRecordText(detail.m_pRequestHeader, text(HookText::kRequestHeader));
  SetRecordText(detail.m_pRespondHeader, text(HookText::kResponseHeader));
}

}  // namespace

void ElementToDetail(const _HttpHookElementA& element, tagHttpDetailInfo& detail) {
  FillDetail(
      element,
      [&element](HookText which) {
        // The value of which is the index into the table of member pointers, so the order of
        // HookText and that of kTextFields must match.
        return TextOrEmpty(element.*OwnedHookElement::kTextFields[static_cast<size_t>(which)]);
      },
      detail);
}

void ElementToDetail(const OwnedHookElement& element, tagHttpDetailInfo& detail) {
  // Numbers and the server address still come from the record; only the texts fetched through
  // HookText come from TextView.
  FillDetail(
      element.record(), [&element](HookText which) { return element.TextView(which); }, detail);
}

// Fills the element as far as the detail goes and returns false if at least one of the five texts
// was empty. The numbers are set in either case, so a false result still leaves a usable element.
bool DetailToHookElement(const tagHttpDetailInfo& detail, OwnedHookElement& element) {
  element.Clear();
  bool complete = true;
  auto set_if_present = [&](HookText which, std::string_view text) {
    if (text.empty())
      complete = false;
    else
      element.SetText(which, text);
  };
  set_if_present(HookText::kUrl, detail.m_pURL);
  set_if_present(HookText::kFileType, FixedText(detail.m_szFileType));
  set_if_present(HookText::kResponseCode, FixedText(detail.m_szRespondCode));
  in_addr address{detail.m_ulDNSIP};
  char dotted[INET_ADDRSTRLEN] = "0.0.0.0";
  inet_ntop(AF_INET, &address, dotted, sizeof dotted);
  element.SetText(HookText::kServerIp, std::string_view(dotted));
  set_if_present(HookText::kRequestHeader, detail.m_pRequestHeader);
  set_if_present(HookText::kResponseHeader, detail.m_pRespondHeader);

  _HttpHookElementA& record = element.numbers();
  record.download_size = static_cast<int32_t>(detail.m_ulDownloadSize);
  // The detail stores no flags, so they are derived from the times: a DNS time of 5 gives 1, a
  // time of 0 gives 0.
  record.dns_flag = detail.m_lDNSSpendTime > 0 ? 1 : 0;
  record.new_connection_flag = detail.m_lConnectSpendTime > 0 ? 1 : 0;
  record.start_time = static_cast<int32_t>(detail.m_ulElementStartTime);
  record.block_time = detail.m_lBlockTime;
  record.dns_time = detail.m_lDNSSpendTime;
  record.connect_time = detail.m_lConnectSpendTime;
  record.ssl_time = detail.m_lSslTime;
  record.send_time = detail.m_lSendSpendTime;
  record.wait_time = detail.m_lWaitTime;
  record.receive_time = detail.m_lRecvSpendTime;
  return complete;
}

// Numbers and fixed-width texts stay as they are, so the record does not equal a new one
// afterwards.
void FreeResultRecord(tagHttpResultNode& record) {
  record.m_pMovedURL.clear();
  record.m_pBaseDocumentURL.clear();
  record.m_pCapPictureName.clear();
  record.m_pBaseDocumentRespondHeader.clear();
  record.m_pFirstErrorElementData.clear();
  record.m_pFirstMostSlowElememtData.clear();
  record.m_pFirstElementData.clear();
  record.m_stNewAddInfo.m_pAverageInfoByDomain.clear();
  record.m_stNewAddInfo.m_pAverageInfoByIp.clear();
  record.m_stNewAddInfo.m_pAverageInfoByMimeType.clear();
}

}  // namespace capture
