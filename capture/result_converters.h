#pragma once
// Between the result records and the result file's messages, field by field.
// Writing sets every field, zero values and empty texts included. Reading
// narrows 32-bit values to 8- or 16-bit fields by keeping their low bits,
// cuts texts to what their fields hold (on a whole UTF-8 character), and
// keeps at most kMaxRecordCount entries of a repeated field; an absent
// message reads as zero. Reading sets every field of the record and moves
// the message's texts into it (the message is left with empty texts).
// Pure functions; any thread.

#include <algorithm>

#include "capture/result_records.h"
#include "schema/pbHttpResultNode.pb.h"

namespace capture {

void WriteResultHeader(const tagResultHeader& record, Kestrin::pbResultHeader& message);
void WriteHttpResultNode(const tagHttpResultNode& record, Kestrin::pbHttpResultNode& message);
void WriteSlowErrorElement(const tagSlowErrorElementInfo& record, Kestrin::pbSlowErrorElementInfo& message);
void WriteHttpDetail(const tagHttpDetailInfo& record, Kestrin::pbHttpDetailInfo& message);
void WriteNewAddInfo(const tagNewAddInfo& record, Kestrin::pbNewAddInfo& message);
void WriteAllElementsAverage(const tagAllElementsAverageInfo& record, Kestrin::pbAllElementsAverageInfo& message);
void WriteSubTypeAverage(const tagSubTypeAverageInfo& record, Kestrin::pbSubTypeAverageInfo& message);

void ReadResultHeader(Kestrin::pbResultHeader& message, tagResultHeader& record);
void ReadHttpResultNode(Kestrin::pbHttpResultNode& message, tagHttpResultNode& record);
void ReadSlowErrorElement(Kestrin::pbSlowErrorElementInfo& message, tagSlowErrorElementInfo& record);
void ReadHttpDetail(Kestrin::pbHttpDetailInfo& message, tagHttpDetailInfo& record);
void ReadNewAddInfo(Kestrin::pbNewAddInfo& message, tagNewAddInfo& record);
void ReadAllElementsAverage(Kestrin::pbAllElementsAverageInfo& message, tagAllElementsAverageInfo& record);
void ReadSubTypeAverage(Kestrin::pbSubTypeAverageInfo& message, tagSubTypeAverageInfo& record);

// Each of the first kMaxRecordCount entries converted into its record, in
// order; further entries do not fit the record format and are left out.
template <typename Repeated, typename Converter, typename Record>
void RepeatedToArray(Repeated& repeated, Converter convert, std::vector<Record>& records) {
  const size_t count = std::min(static_cast<size_t>(repeated.size()), kMaxRecordCount);
  records.clear();
  records.resize(count);
  for (size_t i = 0; i < count; ++i) convert(*repeated.Mutable(static_cast<int>(i)), records[i]);
}

// An optional sub-message into its record; absent, the record becomes zero.
template <typename Message, typename Sub, typename Converter, typename Record>
void ReadOptional(Message& message, bool (Message::*has)() const, Sub* (Message::*mutable_sub)(), Converter convert,
                  Record& record) {
  if ((message.*has)())
    convert(*(message.*mutable_sub)(), record);
  else
    record = Record();
}

}  // namespace capture
