/*
 * Copies a filter record's texts into strings of its own and aims the record's raw pointers and
 * lengths at them. Each constructor, the assignment and SetText end in PointAtTexts, because any
 * of them can leave a pointer to another object's buffer or an old one.
 */
#include "app/owned_tab_filter_record.h"

#include <utility>

namespace app {

OwnedTabFilterRecord::OwnedTabFilterRecord() { PointAtTexts(); }

OwnedTabFilterRecord::OwnedTabFilterRecord(const TabFilterRecord& record) : record_(record) {
  for (int i = 0; i < TAB_FILTER_PAIR_COUNT; ++i) {
    const TabFilterPair& pair = record.*kTabFilterPairs[i];
    // Copies by length, so the source text needs no terminating zero.
    if (pair.text != nullptr) texts_[i].assign(pair.text, pair.length);
  }
  PointAtTexts();
}

OwnedTabFilterRecord::OwnedTabFilterRecord(const OwnedTabFilterRecord& other)
    : texts_(other.texts_), record_(other.record_) {
  // The copied record_ still points into the other object's strings until this call.
  PointAtTexts();
}

OwnedTabFilterRecord& OwnedTabFilterRecord::operator=(const OwnedTabFilterRecord& other) {
  texts_ = other.texts_;
  record_ = other.record_;
  PointAtTexts();
  return *this;
}

void OwnedTabFilterRecord::SetText(int pair, std::string text) {
  texts_[pair] = std::move(text);
  PointAtTexts();
}

void OwnedTabFilterRecord::PointAtTexts() {
  for (int i = 0; i < TAB_FILTER_PAIR_COUNT; ++i) {
    TabFilterPair& pair = record_.*kTabFilterPairs[i];
    pair.text = texts_[i].c_str();
    // A typed text is at most a few thousand bytes; the length cannot wrap.
    pair.length = static_cast<uint32_t>(texts_[i].size());
  }
}

}  // namespace app
