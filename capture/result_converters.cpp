/*
 * Copies result records field by field into their protobuf messages and back again, with no
 * arithmetic on the values. The result header is converted on its own, while a result node brings
 * along its element lists and, through its nested averages block, the totals and the lists by
 * domain, IP and MIME type. Writers take the record as const and leave it as it was; readers take
 * the message as mutable, because some of them move long texts out of it, so a message is meant to
 * be read once. No state is kept here between calls. A field added to a record needs a line in
 * both its writer and its reader, or its value is lost on the way.
 */
#include "capture/result_converters.h"

namespace capture {

// Sets the seven measured times and then the seven projected ones, in the same order of phases.
// Plain setters overwrite, so this writer may be run again on the same message, unlike those that
// append to lists.
void WriteAllElementsAverage(const tagAllElementsAverageInfo& record, Kestrin::pbAllElementsAverageInfo& message) {
  message.set_m_lblocktime(record.m_lBlockTime);
  message.set_m_ldnstime(record.m_lDnsTime);
  message.set_m_lconnecttime(record.m_lConnectTime);
  message.set_m_lsendtime(record.m_lSendTime);
  message.set_m_lwaittime(record.m_lWaitTime);
  message.set_m_lrecvtime(record.m_lRecvTime);
  message.set_m_lssltime(record.m_lSslTime);
  message.set_m_lprojectionblocktime(record.m_lProjectionBlockTime);
  message.set_m_lprojectiondnstime(record.m_lProjectionDnsTime);
  message.set_m_lprojectionconnecttime(record.m_lProjectionConnectTime);
  message.set_m_lprojectionsendtime(record.m_lProjectionSendTime);
  message.set_m_lprojectionwaittime(record.m_lProjectionWaitTime);
  message.set_m_lprojectionrecvtime(record.m_lProjectionRecvTime);
  message.set_m_lprojectionssltime(record.m_lProjectionSslTime);
}

// One row of an average table. WriteNewAddInfo uses it for three tables, by domain, by IP and by
// MIME type, so nothing in the row itself tells which grouping it belongs to; that follows only
// from the list it is put in.
void WriteSubTypeAverage(const tagSubTypeAverageInfo& record, Kestrin::pbSubTypeAverageInfo& message) {
  // The fixed-size text field goes through FixedText, and an owned std::string is built from the
  // result for the setter. The same pattern serves the other m_sz fields.
  message.set_m_sztypedata(std::string(FixedText(record.m_szTypeData)));
  // The 16-bit counts widen without loss here, since protobuf has no integer type narrower than 32
  // bits. The narrowing happens on the way back, in ReadSubTypeAverage.
  message.set_m_uselementcount(record.m_usElementCount);
  message.set_m_userrelementcount(record.m_usErrElementCount);
  message.set_m_ustcpconnecttimes(record.m_usTcpConnectTimes);
  message.set_m_usroundtrips(record.m_usRoundTrips);
  message.set_m_uldownloadsize(record.m_ulDownloadSize);
  message.set_m_uldownloadspeed(record.m_ulDownloadSpeed);
  message.set_m_lfirstpackettime(record.m_lFirstPacketTime);
  message.set_m_ltotaltime(record.m_lTotalTime);
  message.set_m_ldnstime(record.m_lDnsTime);
  message.set_m_lconnecttime(record.m_lConnectTime);
  message.set_m_lwaittime(record.m_lWaitTime);
  message.set_m_lrecvtime(record.m_lRecvTime);
  message.set_m_lssltime(record.m_lSslTime);
  message.set_m_lprojectiondnstime(record.m_lProjectionDnsTime);
  message.set_m_lprojectionconnecttime(record.m_lProjectionConnectTime);
  message.set_m_lprojectionwaittime(record.m_lProjectionWaitTime);
  message.set_m_lprojectionrecvtime(record.m_lProjectionRecvTime);
  message.set_m_lprojectionssltime(record.m_lProjectionSslTime);
}

// Writes one element for either of two lists of the result node, the one of error elements and the
// one of slowest elements. An element that stands in both record lists is therefore written twice,
// in full.
void WriteSlowErrorElement(const tagSlowErrorElementInfo& record, Kestrin::pbSlowErrorElementInfo& message) {
  message.set_m_uldnsip(record.m_ulDnsIP);
  message.set_m_ltotaltime(record.m_lTotalTime);
  message.set_m_lstarttime(record.m_lStartTime);
  message.set_m_lblocktime(record.m_lBlockTime);
  message.set_m_ldnsspendtime(record.m_lDNSSpendTime);
  message.set_m_lconnectspendtime(record.m_lConnectSpendTime);
  message.set_m_lssltime(record.m_lSslTime);
  message.set_m_lsendspendtime(record.m_lSendSpendTime);
  message.set_m_lwaittime(record.m_lWaitTime);
  message.set_m_lrecvspendtime(record.m_lRecvSpendTime);
  message.set_m_szfiletype(std::string(FixedText(record.m_szFileType)));
  message.set_m_usfilesize(record.m_usFileSize);
  message.set_m_szrespondcode(std::string(FixedText(record.m_szRespondCode)));
  message.set_m_szrequesttype(std::string(FixedText(record.m_szRequestType)));
  // The URL is passed without FixedText, unlike the m_sz fields. The record is const, so its text
  // cannot be moved from, and the record stays usable after the conversion.
  message.set_m_pelementurl(record.m_pElementUrl);
}

// The fuller form of an element: besides phase times like those in WriteSlowErrorElement it
// carries the connection id, the domain and both headers. The two records stay separate types with
// separate messages, so a field added to one does not appear in the other.
void WriteHttpDetail(const tagHttpDetailInfo& record, Kestrin::pbHttpDetailInfo& message) {
  message.set_m_ltotaltime(record.m_lTotalTime);
  message.set_m_lstarttime(record.m_lStartTime);
  message.set_m_lblocktime(record.m_lBlockTime);
  message.set_m_ldnsspendtime(record.m_lDNSSpendTime);
  message.set_m_lconnectspendtime(record.m_lConnectSpendTime);
  message.set_m_lssltime(record.m_lSslTime);
  message.set_m_lsendspendtime(record.m_lSendSpendTime);
  message.set_m_lwaittime(record.m_lWaitTime);
  message.set_m_lrecvspendtime(record.m_lRecvSpendTime);
  message.set_m_ulelementstarttime(record.m_ulElementStartTime);
  message.set_m_uldnsip(record.m_ulDNSIP);
  message.set_m_uldownloadsize(record.m_ulDownloadSize);
  message.set_m_szfiletype(std::string(FixedText(record.m_szFileType)));
  message.set_m_szrequesttype(std::string(FixedText(record.m_szRequestType)));
  message.set_m_szrespondcode(std::string(FixedText(record.m_szRespondCode)));
  message.set_m_usconnectionid(record.m_usConnectionId);
  message.set_m_pdomain(record.m_pDomain);
  message.set_m_purl(record.m_pURL);
  // The headers are written whole, with no limit on their length here, so an element's message
  // grows with the headers it had.
  message.set_m_prequestheader(record.m_pRequestHeader);
  message.set_m_prespondheader(record.m_pRespondHeader);
}

// Writes the totals and the three tables. The lists are appended to, not replaced: writing a
// record with 3 domains twice into the same message would leave 6 domain rows, while its scalar
// fields would only be overwritten. Pass a new or cleared message.
void WriteNewAddInfo(const tagNewAddInfo& record, Kestrin::pbNewAddInfo& message) {
  // The mutable_ accessor creates the sub-message and marks it present even when its times are all
  // zero, so the has_ test used in ReadNewAddInfo finds it after a round trip.
  WriteAllElementsAverage(record.m_stAllElementAverageInfo, *message.mutable_m_stallelementaverageinfo());
  // Reserve takes an int, hence the cast from the container's size. It only makes room and adds no
  // rows: with 3 domains it is called with 3, and the loop below then adds the 3 rows in the
  // record's order. An empty list adds nothing.
  message.mutable_m_paverageinfobydomain()->Reserve(static_cast<int>(record.m_pAverageInfoByDomain.size()));
  for (const auto& each : record.m_pAverageInfoByDomain) WriteSubTypeAverage(each, *message.add_m_paverageinfobydomain());
  message.mutable_m_paverageinfobyip()->Reserve(static_cast<int>(record.m_pAverageInfoByIp.size()));
  for (const auto& each : record.m_pAverageInfoByIp) WriteSubTypeAverage(each, *message.add_m_paverageinfobyip());
  message.mutable_m_paverageinfobymimetype()->Reserve(static_cast<int>(record.m_pAverageInfoByMimeType.size()));
  for (const auto& each : record.m_pAverageInfoByMimeType) WriteSubTypeAverage(each, *message.add_m_paverageinfobymimetype());
}

// Stands apart from the result node: neither writer calls the other, so a caller that needs both
// converts them separately, into separate messages.
void WriteResultHeader(const tagResultHeader& record, Kestrin::pbResultHeader& message) {
  message.set_m_btresulttype(record.m_btResultType);
  message.set_m_btsendtype(record.m_btSendType);
  message.set_m_ierrorcode(record.m_iErrorCode);
  message.set_m_isuberrorcode(record.m_iSubErrorCode);
  message.set_m_iaveragespeed(record.m_iAverageSpeed);
  message.set_m_ulpacketid(record.m_ulPacketID);
  message.set_m_ulgroupid(record.m_ulGroupID);
  message.set_m_ultaskid(record.m_ulTaskID);
  message.set_m_uscpurate(record.m_usCpuRate);
  message.set_m_usmemoryrate(record.m_usMemoryRate);
  message.set_m_usbackport(record.m_usBackPort);
  // The completion and start times below travel as text exactly as the record holds them; nothing
  // here parses them or checks their format.
  message.set_m_szbackurl(std::string(FixedText(record.m_szBackUrl)));
  message.set_m_sztaskcompletetime(std::string(FixedText(record.m_szTaskCompleteTime)));
  message.set_m_sztaskinittime(std::string(FixedText(record.m_szTaskInitTime)));
  message.set_m_szforbackup(std::string(FixedText(record.m_szForBackup)));
}

// The top of the result tree. It sets the page's own figures first, then appends three element
// lists and fills the nested averages. As in WriteNewAddInfo, the appending means that the message
// has to start out empty.
void WriteHttpResultNode(const tagHttpResultNode& record, Kestrin::pbHttpResultNode& message) {
  message.set_m_btreturntype(record.m_btReturnType);
  message.set_m_ltotaltime(record.m_lTotalTime);
  message.set_m_lfirstscreentime(record.m_lFirstScreenTime);
  message.set_m_lbasedocunmentdnstime(record.m_lBaseDocunmentDnsTime);
  message.set_m_lbasedocumentconnecttime(record.m_lBaseDocumentConnectTime);
  message.set_m_lbasedocumentssltime(record.m_lBaseDocumentSslTime);
  message.set_m_lbasedocumentsendtime(record.m_lBaseDocumentSendTime);
  message.set_m_lbasedocumentwaittime(record.m_lBaseDocumentWaitTime);
  message.set_m_lbasedocumentrecvtime(record.m_lBaseDocumentRecvTime);
  message.set_m_lbasedocumenttime(record.m_lBaseDocumentTime);
  message.set_m_szbasedocumentstatu(std::string(FixedText(record.m_szBaseDocumentStatu)));
  message.set_m_ldocumentcompletedtime(record.m_lDocumentCompletedTime);
  message.set_m_lpainttime(record.m_lPaintTime);
  message.set_m_lpaintspeed(record.m_lPaintSpeed);
  message.set_m_lfirstpackettime(record.m_lFirstPacketTime);
  message.set_m_ulbasedocumentsize(record.m_ulBaseDocumentSize);
  message.set_m_uldownloadsize(record.m_ulDownloadSize);
  message.set_m_uldownloadspeed(record.m_ulDownloadSpeed);
  message.set_m_ulbasedocumentspeed(record.m_ulBaseDocumentSpeed);
  message.set_m_ulaimip(record.m_ulAimIP);
  // Only the picture's length and, further down, its name go into the message; the picture's bytes
  // are not part of this record.
  message.set_m_ulcappicturelength(record.m_ulCapPictureLength);
  message.set_m_usdnstimes(record.m_usDNSTimes);
  message.set_m_usconnecttimes(record.m_usConnectTimes);
  message.set_m_usfilescount(record.m_usFilesCount);
  message.set_m_usroundtrips(record.m_usRoundTrips);
  message.set_m_pmovedurl(record.m_pMovedURL);
  message.set_m_pbasedocumenturl(record.m_pBaseDocumentURL);
  message.set_m_pcappicturename(record.m_pCapPictureName);
  message.set_m_pbasedocumentrespondheader(record.m_pBaseDocumentRespondHeader);
  // Both this list and the next hold the short element form and share WriteSlowErrorElement. Each
  // add_ call returns a new element owned by the message, which the writer fills in place, so
  // there is no temporary to copy or free.
  message.mutable_m_pfirsterrorelementdata()->Reserve(static_cast<int>(record.m_pFirstErrorElementData.size()));
  for (const auto& each : record.m_pFirstErrorElementData) WriteSlowErrorElement(each, *message.add_m_pfirsterrorelementdata());
  message.mutable_m_pfirstmostslowelememtdata()->Reserve(static_cast<int>(record.m_pFirstMostSlowElememtData.size()));
  for (const auto& each : record.m_pFirstMostSlowElememtData) WriteSlowErrorElement(each, *message.add_m_pfirstmostslowelememtdata());
  // This list holds the long element form, so it needs WriteHttpDetail. The record decides how
  // many elements are sent; no limit is applied here.
  message.mutable_m_pfirstelementdata()->Reserve(static_cast<int>(record.m_pFirstElementData.size()));
  for (const auto& each : record.m_pFirstElementData) WriteHttpDetail(each, *message.add_m_pfirstelementdata());
  // Called whether or not the averages hold any data, so a message written here has m_stnewaddinfo
  // present.
  WriteNewAddInfo(record.m_stNewAddInfo, *message.mutable_m_stnewaddinfo());
}

// Moves nothing out of the message, yet takes it as mutable to keep the readers' common shape,
// message first and record second, in which ReadNewAddInfo hands it to ReadOptional.
void ReadAllElementsAverage(Kestrin::pbAllElementsAverageInfo& message, tagAllElementsAverageInfo& record) {
  // A field absent from the message reads as its default, zero unless the schema names another,
  // and is assigned all the same. The record's earlier values are thus overwritten, not merged.
  record.m_lBlockTime = static_cast<int32_t>(message.m_lblocktime());
  record.m_lDnsTime = static_cast<int32_t>(message.m_ldnstime());
  record.m_lConnectTime = static_cast<int32_t>(message.m_lconnecttime());
  record.m_lSendTime = static_cast<int32_t>(message.m_lsendtime());
  record.m_lWaitTime = static_cast<int32_t>(message.m_lwaittime());
  record.m_lRecvTime = static_cast<int32_t>(message.m_lrecvtime());
  record.m_lSslTime = static_cast<int32_t>(message.m_lssltime());
  record.m_lProjectionBlockTime = static_cast<int32_t>(message.m_lprojectionblocktime());
  record.m_lProjectionDnsTime = static_cast<int32_t>(message.m_lprojectiondnstime());
  record.m_lProjectionConnectTime = static_cast<int32_t>(message.m_lprojectionconnecttime());
  record.m_lProjectionSendTime = static_cast<int32_t>(message.m_lprojectionsendtime());
  record.m_lProjectionWaitTime = static_cast<int32_t>(message.m_lprojectionwaittime());
  record.m_lProjectionRecvTime = static_cast<int32_t>(message.m_lprojectionrecvtime());
  record.m_lProjectionSslTime = static_cast<int32_t>(message.m_lprojectionssltime());
}

// Reads one table row; ReadNewAddInfo passes it to RepeatedToArray for each of the three tables.
// The type text is copied into the record's fixed-size field, so the message keeps its own.
void ReadSubTypeAverage(Kestrin::pbSubTypeAverageInfo& message, tagSubTypeAverageInfo& record) {
  SetFixedText(record.m_szTypeData, message.m_sztypedata());
  // The message's integers are at least 32 bits wide, so the casts to uint16_t keep only the low
  // 16 bits: 65535 survives, but 70000 would arrive as 4464. Counts that came from a 16-bit record
  // field always fit.
  record.m_usElementCount = static_cast<uint16_t>(message.m_uselementcount());
  record.m_usErrElementCount = static_cast<uint16_t>(message.m_userrelementcount());
  record.m_usTcpConnectTimes = static_cast<uint16_t>(message.m_ustcpconnecttimes());
  record.m_usRoundTrips = static_cast<uint16_t>(message.m_usroundtrips());
  record.m_ulDownloadSize = static_cast<uint32_t>(message.m_uldownloadsize());
  record.m_ulDownloadSpeed = static_cast<uint32_t>(message.m_uldownloadspeed());
  record.m_lFirstPacketTime = static_cast<int32_t>(message.m_lfirstpackettime());
  record.m_lTotalTime = static_cast<int32_t>(message.m_ltotaltime());
  record.m_lDnsTime = static_cast<int32_t>(message.m_ldnstime());
  record.m_lConnectTime = static_cast<int32_t>(message.m_lconnecttime());
  record.m_lWaitTime = static_cast<int32_t>(message.m_lwaittime());
  record.m_lRecvTime = static_cast<int32_t>(message.m_lrecvtime());
  record.m_lSslTime = static_cast<int32_t>(message.m_lssltime());
  record.m_lProjectionDnsTime = static_cast<int32_t>(message.m_lprojectiondnstime());
  record.m_lProjectionConnectTime = static_cast<int32_t>(message.m_lprojectionconnecttime());
  record.m_lProjectionWaitTime = static_cast<int32_t>(message.m_lprojectionwaittime());
  record.m_lProjectionRecvTime = static_cast<int32_t>(message.m_lprojectionrecvtime());
  record.m_lProjectionSslTime = static_cast<int32_t>(message.m_lprojectionssltime());
}

// Reader for both the error and the slowest elements of a result node. After it the message's URL
// must not be relied on, while its three short texts are still there.
void ReadSlowErrorElement(Kestrin::pbSlowErrorElementInfo& message, tagSlowErrorElementInfo& record) {
  record.m_ulDnsIP = static_cast<uint32_t>(message.m_uldnsip());
  record.m_lTotalTime = static_cast<int32_t>(message.m_ltotaltime());
  record.m_lStartTime = static_cast<int32_t>(message.m_lstarttime());
  record.m_lBlockTime = static_cast<int32_t>(message.m_lblocktime());
  record.m_lDNSSpendTime = static_cast<int32_t>(message.m_ldnsspendtime());
  record.m_lConnectSpendTime = static_cast<int32_t>(message.m_lconnectspendtime());
  record.m_lSslTime = static_cast<int32_t>(message.m_lssltime());
  record.m_lSendSpendTime = static_cast<int32_t>(message.m_lsendspendtime());
  record.m_lWaitTime = static_cast<int32_t>(message.m_lwaittime());
  record.m_lRecvSpendTime = static_cast<int32_t>(message.m_lrecvspendtime());
  SetFixedText(record.m_szFileType, message.m_szfiletype());
  // Read as 32 bits in spite of its us prefix, which goes with uint16_t elsewhere in these
  // readers: a size of 70000 stays 70000. Narrowing the cast to match the prefix would cut it to
  // 4464.
  record.m_usFileSize = static_cast<uint32_t>(message.m_usfilesize());
  SetFixedText(record.m_szRespondCode, message.m_szrespondcode());
  SetFixedText(record.m_szRequestType, message.m_szrequesttype());
  // The mutable_ accessor gives the string itself, so std::move can offer its buffer to RecordText
  // instead of a copy. A string moved from is valid but its content is unspecified, so do not read
  // this field of the message again.
  record.m_pElementUrl = RecordText(std::move(*message.mutable_m_pelementurl()));
}

// Numbers and short texts are copied, while the four long texts are handed over by move. Reading
// the same message a second time could therefore give the numbers again but not the texts.
void ReadHttpDetail(Kestrin::pbHttpDetailInfo& message, tagHttpDetailInfo& record) {
  record.m_lTotalTime = static_cast<int32_t>(message.m_ltotaltime());
  record.m_lStartTime = static_cast<int32_t>(message.m_lstarttime());
  record.m_lBlockTime = static_cast<int32_t>(message.m_lblocktime());
  record.m_lDNSSpendTime = static_cast<int32_t>(message.m_ldnsspendtime());
  record.m_lConnectSpendTime = static_cast<int32_t>(message.m_lconnectspendtime());
  record.m_lSslTime = static_cast<int32_t>(message.m_lssltime());
  record.m_lSendSpendTime = static_cast<int32_t>(message.m_lsendspendtime());
  record.m_lWaitTime = static_cast<int32_t>(message.m_lwaittime());
  record.m_lRecvSpendTime = static_cast<int32_t>(message.m_lrecvspendtime());
  record.m_ulElementStartTime = static_cast<uint32_t>(message.m_ulelementstarttime());
  record.m_ulDNSIP = static_cast<uint32_t>(message.m_uldnsip());
  record.m_ulDownloadSize = static_cast<uint32_t>(message.m_uldownloadsize());
  SetFixedText(record.m_szFileType, message.m_szfiletype());
  SetFixedText(record.m_szRequestType, message.m_szrequesttype());
  SetFixedText(record.m_szRespondCode, message.m_szrespondcode());
  record.m_usConnectionId = static_cast<uint16_t>(message.m_usconnectionid());
  // URLs and headers can be long and there is one set per element, which makes a move worth more
  // here than for the short fixed texts above. Plain getters would not do, as they give read-only
  // access.
  record.m_pDomain = RecordText(std::move(*message.mutable_m_pdomain()));
  record.m_pURL = RecordText(std::move(*message.mutable_m_purl()));
  record.m_pRequestHeader = RecordText(std::move(*message.mutable_m_prequestheader()));
  record.m_pRespondHeader = RecordText(std::move(*message.mutable_m_prespondheader()));
}

// Counterpart of WriteNewAddInfo: one optional block and three tables, with the element readers
// passed as functions. The pairing of list and field is the only thing that keeps the three tables
// apart, as their rows have the same type and a swap would still compile.
void ReadNewAddInfo(Kestrin::pbNewAddInfo& message, tagNewAddInfo& record) {
  // The has_ accessor is passed along with the mutable_ one because calling mutable_ alone would
  // create a missing sub-message, after which absent and present could no longer be told apart.
  ReadOptional(message, &Kestrin::pbNewAddInfo::has_m_stallelementaverageinfo, &Kestrin::pbNewAddInfo::mutable_m_stallelementaverageinfo, ReadAllElementsAverage, record.m_stAllElementAverageInfo);
  RepeatedToArray(*message.mutable_m_paverageinfobydomain(), ReadSubTypeAverage, record.m_pAverageInfoByDomain);
  RepeatedToArray(*message.mutable_m_paverageinfobyip(), ReadSubTypeAverage, record.m_pAverageInfoByIp);
  RepeatedToArray(*message.mutable_m_paverageinfobymimetype(), ReadSubTypeAverage, record.m_pAverageInfoByMimeType);
}

// Moves nothing out of the message, since its texts all go into fixed-size fields; the message is
// left as it was.
void ReadResultHeader(Kestrin::pbResultHeader& message, tagResultHeader& record) {
  // Only the low 8 bits are kept, here and for the send type: 255 stays 255, 256 would become 0.
  record.m_btResultType = static_cast<uint8_t>(message.m_btresulttype());
  record.m_btSendType = static_cast<uint8_t>(message.m_btsendtype());
  record.m_iErrorCode = static_cast<int32_t>(message.m_ierrorcode());
  record.m_iSubErrorCode = static_cast<int32_t>(message.m_isuberrorcode());
  record.m_iAverageSpeed = static_cast<int32_t>(message.m_iaveragespeed());
  // The three ids are 64 bits wide, unlike the other m_ul fields in these readers, which are cast
  // to uint32_t. Narrowing them would make ids that differ only in their upper half equal.
  record.m_ulPacketID = static_cast<uint64_t>(message.m_ulpacketid());
  record.m_ulGroupID = static_cast<uint64_t>(message.m_ulgroupid());
  record.m_ulTaskID = static_cast<uint64_t>(message.m_ultaskid());
  record.m_usCpuRate = static_cast<uint16_t>(message.m_uscpurate());
  record.m_usMemoryRate = static_cast<uint16_t>(message.m_usmemoryrate());
  record.m_usBackPort = static_cast<uint16_t>(message.m_usbackport());
  SetFixedText(record.m_szBackUrl, message.m_szbackurl());
  SetFixedText(record.m_szTaskCompleteTime, message.m_sztaskcompletetime());
  SetFixedText(record.m_szTaskInitTime, message.m_sztaskinittime());
  SetFixedText(record.m_szForBackup, message.m_szforbackup());
}

// Counterpart of WriteHttpResultNode and the top of the reading side. It uses up the message: the
// long texts are moved from here, and the list readers do the same to the elements' texts. Take
// anything else needed from the message before this call.
void ReadHttpResultNode(Kestrin::pbHttpResultNode& message, tagHttpResultNode& record) {
  record.m_btReturnType = static_cast<uint8_t>(message.m_btreturntype());
  // The node's times are cast to uint32_t, whereas the element and average readers use int32_t for
  // theirs. Keep the two apart when copying lines between readers: a value of -1 would turn into
  // 4294967295 here.
  record.m_lTotalTime = static_cast<uint32_t>(message.m_ltotaltime());
  record.m_lFirstScreenTime = static_cast<uint32_t>(message.m_lfirstscreentime());
  record.m_lBaseDocunmentDnsTime = static_cast<uint32_t>(message.m_lbasedocunmentdnstime());
  record.m_lBaseDocumentConnectTime = static_cast<uint32_t>(message.m_lbasedocumentconnecttime());
  record.m_lBaseDocumentSslTime = static_cast<uint32_t>(message.m_lbasedocumentssltime());
  record.m_lBaseDocumentSendTime = static_cast<uint32_t>(message.m_lbasedocumentsendtime());
  record.m_lBaseDocumentWaitTime = static_cast<uint32_t>(message.m_lbasedocumentwaittime());
  record.m_lBaseDocumentRecvTime = static_cast<uint32_t>(message.m_lbasedocumentrecvtime());
  record.m_lBaseDocumentTime = static_cast<uint32_t>(message.m_lbasedocumenttime());
  SetFixedText(record.m_szBaseDocumentStatu, message.m_szbasedocumentstatu());
  record.m_lDocumentCompletedTime = static_cast<uint32_t>(message.m_ldocumentcompletedtime());
  record.m_lPaintTime = static_cast<uint32_t>(message.m_lpainttime());
  record.m_lPaintSpeed = static_cast<uint32_t>(message.m_lpaintspeed());
  record.m_lFirstPacketTime = static_cast<uint32_t>(message.m_lfirstpackettime());
  record.m_ulBaseDocumentSize = static_cast<uint32_t>(message.m_ulbasedocumentsize());
  record.m_ulDownloadSize = static_cast<uint32_t>(message.m_uldownloadsize());
  record.m_ulDownloadSpeed = static_cast<uint32_t>(message.m_uldownloadspeed());
  record.m_ulBaseDocumentSpeed = static_cast<uint32_t>(message.m_ulbasedocumentspeed());
  record.m_ulAimIP = static_cast<uint32_t>(message.m_ulaimip());
  record.m_ulCapPictureLength = static_cast<uint32_t>(message.m_ulcappicturelength());
  // These four counts are cut to 16 bits, as in ReadSubTypeAverage, so 65536 files would be read
  // as 0.
  record.m_usDNSTimes = static_cast<uint16_t>(message.m_usdnstimes());
  record.m_usConnectTimes = static_cast<uint16_t>(message.m_usconnecttimes());
  record.m_usFilesCount = static_cast<uint16_t>(message.m_usfilescount());
  record.m_usRoundTrips = static_cast<uint16_t>(message.m_usroundtrips());
  record.m_pMovedURL = RecordText(std::move(*message.mutable_m_pmovedurl()));
  record.m_pBaseDocumentURL = RecordText(std::move(*message.mutable_m_pbasedocumenturl()));
  record.m_pCapPictureName = RecordText(std::move(*message.mutable_m_pcappicturename()));
  record.m_pBaseDocumentRespondHeader = RecordText(std::move(*message.mutable_m_pbasedocumentrespondheader()));
  // The error and slowest lists share one reader and one element type, so the compiler would not
  // notice the two fields being exchanged. The lists are passed through mutable_ so that
  // ReadSlowErrorElement can move the URL out of each element.
  RepeatedToArray(*message.mutable_m_pfirsterrorelementdata(), ReadSlowErrorElement, record.m_pFirstErrorElementData);
  RepeatedToArray(*message.mutable_m_pfirstmostslowelememtdata(), ReadSlowErrorElement, record.m_pFirstMostSlowElememtData);
  RepeatedToArray(*message.mutable_m_pfirstelementdata(), ReadHttpDetail, record.m_pFirstElementData);
  // The nested averages are optional on reading although WriteHttpResultNode sets them each time,
  // which lets a message without the block be read too. ReadNewAddInfo repeats the same pattern
  // one level down for the totals.
  ReadOptional(message, &Kestrin::pbHttpResultNode::has_m_stnewaddinfo, &Kestrin::pbHttpResultNode::mutable_m_stnewaddinfo, ReadNewAddInfo, record.m_stNewAddInfo);
}
}  // namespace capture
