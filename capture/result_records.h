#pragma once
// The result records of a page: the header record and the result record,
// mirroring the result file's messages field by field, with the numeric
// widths of the file's readers (values narrowed to 8 or 16 bits keep their
// low bits). Fixed texts are char arrays holding at most N-1 bytes; texts
// hold at most 65535 bytes and arrays at most 65535 records, the 16-bit
// limits of the record format: longer input is cut (texts on a whole UTF-8
// character), never wrapped.
//
// Plain values: copying copies everything they own. Not synchronised; a
// page's records are read and changed under the data hub's lock.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "capture/owned_hook_element.h"

namespace capture {

inline constexpr size_t kMaxRecordTextBytes = 65535;
inline constexpr size_t kMaxRecordCount = 65535;

struct tagResultHeader {
  uint8_t m_btResultType = 0;
  uint8_t m_btSendType = 0;
  int32_t m_iErrorCode = 0;
  int32_t m_iSubErrorCode = 0;
  int32_t m_iAverageSpeed = 0;
  uint64_t m_ulPacketID = 0;
  uint64_t m_ulGroupID = 0;
  uint64_t m_ulTaskID = 0;
  uint16_t m_usCpuRate = 0;
  uint16_t m_usMemoryRate = 0;
  uint16_t m_usBackPort = 0;
  char m_szBackUrl[128] = {};
  char m_szTaskCompleteTime[22] = {};
  char m_szTaskInitTime[22] = {};
  char m_szForBackup[320] = {};
  bool operator==(const tagResultHeader&) const = default;
};

struct tagSlowErrorElementInfo {
  uint32_t m_ulDnsIP = 0;  // network byte order
  int32_t m_lTotalTime = 0;
  int32_t m_lStartTime = 0;
  int32_t m_lBlockTime = 0;
  int32_t m_lDNSSpendTime = 0;
  int32_t m_lConnectSpendTime = 0;
  int32_t m_lSslTime = 0;
  int32_t m_lSendSpendTime = 0;
  int32_t m_lWaitTime = 0;
  int32_t m_lRecvSpendTime = 0;
  char m_szFileType[64] = {};
  uint32_t m_usFileSize = 0;
  char m_szRespondCode[8] = {};
  char m_szRequestType[8] = {};
  std::string m_pElementUrl;
  bool operator==(const tagSlowErrorElementInfo&) const = default;
};

struct tagHttpDetailInfo {
  int32_t m_lTotalTime = 0;
  int32_t m_lStartTime = 0;
  int32_t m_lBlockTime = 0;
  int32_t m_lDNSSpendTime = 0;
  int32_t m_lConnectSpendTime = 0;
  int32_t m_lSslTime = 0;
  int32_t m_lSendSpendTime = 0;
  int32_t m_lWaitTime = 0;
  int32_t m_lRecvSpendTime = 0;
  uint32_t m_ulElementStartTime = 0;
  uint32_t m_ulDNSIP = 0;  // network byte order
  uint32_t m_ulDownloadSize = 0;
  char m_szFileType[64] = {};
  char m_szRequestType[8] = {};
  char m_szRespondCode[8] = {};
  uint16_t m_usConnectionId = 0;
  std::string m_pDomain;
  std::string m_pURL;
  std::string m_pRequestHeader;
  std::string m_pRespondHeader;
  bool operator==(const tagHttpDetailInfo&) const = default;
};

struct tagAllElementsAverageInfo {
  int32_t m_lBlockTime = 0;
  int32_t m_lDnsTime = 0;
  int32_t m_lConnectTime = 0;
  int32_t m_lSendTime = 0;
  int32_t m_lWaitTime = 0;
  int32_t m_lRecvTime = 0;
  int32_t m_lSslTime = 0;
  int32_t m_lProjectionBlockTime = 0;
  int32_t m_lProjectionDnsTime = 0;
  int32_t m_lProjectionConnectTime = 0;
  int32_t m_lProjectionSendTime = 0;
  int32_t m_lProjectionWaitTime = 0;
  int32_t m_lProjectionRecvTime = 0;
  int32_t m_lProjectionSslTime = 0;
  bool operator==(const tagAllElementsAverageInfo&) const = default;
};

struct tagSubTypeAverageInfo {
  char m_szTypeData[256] = {};
  uint16_t m_usElementCount = 0;
  uint16_t m_usErrElementCount = 0;
  uint16_t m_usTcpConnectTimes = 0;
  uint16_t m_usRoundTrips = 0;
  uint32_t m_ulDownloadSize = 0;
  uint32_t m_ulDownloadSpeed = 0;
  int32_t m_lFirstPacketTime = 0;
  int32_t m_lTotalTime = 0;
  int32_t m_lDnsTime = 0;
  int32_t m_lConnectTime = 0;
  int32_t m_lWaitTime = 0;
  int32_t m_lRecvTime = 0;
  int32_t m_lSslTime = 0;
  int32_t m_lProjectionDnsTime = 0;
  int32_t m_lProjectionConnectTime = 0;
  int32_t m_lProjectionWaitTime = 0;
  int32_t m_lProjectionRecvTime = 0;
  int32_t m_lProjectionSslTime = 0;
  bool operator==(const tagSubTypeAverageInfo&) const = default;
};

struct tagNewAddInfo {
  tagAllElementsAverageInfo m_stAllElementAverageInfo;
  std::vector<tagSubTypeAverageInfo> m_pAverageInfoByDomain;
  std::vector<tagSubTypeAverageInfo> m_pAverageInfoByIp;
  std::vector<tagSubTypeAverageInfo> m_pAverageInfoByMimeType;
  bool operator==(const tagNewAddInfo&) const = default;
};

struct tagHttpResultNode {
  uint8_t m_btReturnType = 0;
  uint32_t m_lTotalTime = 0;
  uint32_t m_lFirstScreenTime = 0;
  uint32_t m_lBaseDocunmentDnsTime = 0;
  uint32_t m_lBaseDocumentConnectTime = 0;
  uint32_t m_lBaseDocumentSslTime = 0;
  uint32_t m_lBaseDocumentSendTime = 0;
  uint32_t m_lBaseDocumentWaitTime = 0;
  uint32_t m_lBaseDocumentRecvTime = 0;
  uint32_t m_lBaseDocumentTime = 0;
  char m_szBaseDocumentStatu[8] = {};
  uint32_t m_lDocumentCompletedTime = 0;
  uint32_t m_lPaintTime = 0;  // start render
  uint32_t m_lPaintSpeed = 0;
  uint32_t m_lFirstPacketTime = 0;
  uint32_t m_ulBaseDocumentSize = 0;
  uint32_t m_ulDownloadSize = 0;
  uint32_t m_ulDownloadSpeed = 0;
  uint32_t m_ulBaseDocumentSpeed = 0;
  uint32_t m_ulAimIP = 0;
  uint32_t m_ulCapPictureLength = 0;
  uint16_t m_usDNSTimes = 0;
  uint16_t m_usConnectTimes = 0;
  uint16_t m_usFilesCount = 0;
  uint16_t m_usRoundTrips = 0;
  std::string m_pMovedURL;
  std::string m_pBaseDocumentURL;
  std::string m_pCapPictureName;
  std::string m_pBaseDocumentRespondHeader;
  std::vector<tagSlowErrorElementInfo> m_pFirstErrorElementData;
  std::vector<tagSlowErrorElementInfo> m_pFirstMostSlowElememtData;
  std::vector<tagHttpDetailInfo> m_pFirstElementData;
  tagNewAddInfo m_stNewAddInfo;
  bool operator==(const tagHttpResultNode&) const = default;
};

// Fixed texts: the bytes up to the first zero (or the whole array).
template <size_t N>
std::string_view FixedText(const char (&field)[N]) {
  size_t length = 0;
  while (length < N && field[length]) ++length;
  return std::string_view(field, length);
}
// Stores text cut to N-1 bytes on a character boundary, zero-filling the rest.
void SetFixedText(char* field, size_t capacity, std::string_view text);
template <size_t N>
void SetFixedText(char (&field)[N], std::string_view text) {
  SetFixedText(field, N, text);
}
// A text field's value: text cut to kMaxRecordTextBytes on a character
// boundary.
std::string RecordText(std::string_view text);
std::string RecordText(std::string&& text);
// Sets a text field to text cut as RecordText cuts it.
void SetRecordText(std::string& field, std::string_view text);

// One element record as a detail record: addresses, texts, size, start
// and phase times; total time, start, request type, connection id and
// domain are empty. Every field of detail is set (its texts' storage is
// reused).
void ElementToDetail(const _HttpHookElementA& element, tagHttpDetailInfo& detail);
// The same from a page's own copy of an element, without measuring its texts.
void ElementToDetail(const OwnedHookElement& element, tagHttpDetailInfo& detail);

// A detail as an element record for the charts, filled into element (which
// is cleared first). The server address text is always present ("0.0.0.0"
// for 0). True only when URL, file type, response code and both header texts
// are all present and non-empty. The caller sets the state and the id.
bool DetailToHookElement(const tagHttpDetailInfo& detail, OwnedHookElement& element);
inline void FreeHookElement(OwnedHookElement& element) { element.Clear(); }

// Releases the texts and arrays a record owns; its numbers stay.
void FreeResultRecord(tagHttpResultNode& record);
// Deep copy; whatever destination owned is released first.
inline void CopyResultRecord(tagHttpResultNode& destination, const tagHttpResultNode& source) {
  destination = source;
}

}  // namespace capture
