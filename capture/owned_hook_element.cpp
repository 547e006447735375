/*
 * Keeps each text in two places in step: an optional string that owns the bytes and a raw pointer
 * in the C record that shows them. SetText renews one such pair, PointAtTexts renews the pointers
 * after a whole copy, and MergeHookElement writes numbers straight into the record but sends texts
 * through SetText.
 */
#include "capture/owned_hook_element.h"

#include <cstring>

namespace capture {

OwnedHookElement::OwnedHookElement() { std::memset(&record_, 0, sizeof record_); }

OwnedHookElement::OwnedHookElement(const OwnedHookElement& other) : record_(other.record_), texts_(other.texts_) {
  // The copied record still points into other's strings, so the pointers are set anew once texts_
  // holds this object's own copies.
  PointAtTexts();
}

OwnedHookElement& OwnedHookElement::operator=(const OwnedHookElement& other) {
  record_ = other.record_;
  texts_ = other.texts_;
  PointAtTexts();
  return *this;
}

void OwnedHookElement::SetText(HookText which, const char* text) {
  const auto index = static_cast<size_t>(which);
  if (text)
    texts_[index] = std::string(text);
  else
    texts_[index].reset();
  // Taken again after each assignment, since the string may have moved its buffer.
  record_.*kTextFields[index] = texts_[index] ? texts_[index]->data() : nullptr;
}

void OwnedHookElement::SetText(HookText which, std::string_view text) {
  const auto index = static_cast<size_t>(which);
  // Without a NUL, find gives npos and substr keeps the whole text; "ab\0cd" is cut to "ab".
  texts_[index] = std::string(text.substr(0, text.find('\0')));
  record_.*kTextFields[index] = texts_[index]->data();
}

void OwnedHookElement::Clear() { *this = OwnedHookElement(); }

void OwnedHookElement::PointAtTexts() {
  for (size_t i = 0; i < kHookTextCount; ++i) record_.*kTextFields[i] = texts_[i] ? texts_[i]->data() : nullptr;
}

void MergeHookElement(OwnedHookElement& stored, const _HttpHookElementA& delivered) {
  _HttpHookElementA& target = stored.numbers();
  target.state = delivered.state;
  target.id = delivered.id;
  target.library_value_8 = delivered.library_value_8;
  target.library_value_12 = delivered.library_value_12;
  for (size_t i = 0; i < kHookTextCount; ++i) {
    const char* text = delivered.*OwnedHookElement::kTextFields[i];
    const char* current = target.*OwnedHookElement::kTextFields[i];
    // An equal text is skipped, so pointers already handed out for it stay valid.
    if (text && *text && !(current && std::strcmp(current, text) == 0))
      stored.SetText(static_cast<HookText>(i), text);
  }
  target.download_size = delivered.download_size;
  target.dns_flag = delivered.dns_flag;
  target.new_connection_flag = delivered.new_connection_flag;
  target.start_time = delivered.start_time;
  target.block_time = delivered.block_time;
  target.library_value_64 = delivered.library_value_64;
  target.dns_time = delivered.dns_time;
  target.connect_time = delivered.connect_time;
  target.ssl_time = delivered.ssl_time;
  target.send_time = delivered.send_time;
  target.wait_time = delivered.wait_time;
  target.receive_time = delivered.receive_time;
}

}  // namespace capture
