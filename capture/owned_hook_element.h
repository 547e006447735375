#pragma once
// OwnedHookElement: an element record that owns its six texts: the copy a
// page keeps of what the interception library delivered, or a record rebuilt
// from a stored detail for the charts. record() is the plain C view, valid as
// long as the object lives and its texts are not replaced.
//
// Not synchronised: a page's stored records are guarded by the data hub's
// lock.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "outside/hook/http_hook_element.h"

namespace capture {

enum class HookText { kUrl, kFileType, kResponseCode, kServerIp, kRequestHeader, kResponseHeader };
inline constexpr size_t kHookTextCount = 6;

class OwnedHookElement {
 public:
  OwnedHookElement();  // every number 0, every text null
  OwnedHookElement(const OwnedHookElement& other);
  OwnedHookElement& operator=(const OwnedHookElement& other);

  const _HttpHookElementA& record() const { return record_; }
  // For the numbers only; the text pointers belong to the object and are
  // changed through SetText.
  _HttpHookElementA& numbers() { return record_; }

  // The text, or null when absent.
  const char* Text(HookText which) const { return record_.*kTextFields[static_cast<size_t>(which)]; }
  // The same text, its length known; empty when absent.
  std::string_view TextView(HookText which) const {
    const std::optional<std::string>& text = texts_[static_cast<size_t>(which)];
    return text ? std::string_view(*text) : std::string_view();
  }
  // A copy of text, up to a NUL in it, becomes the field's text (as the
  // record's C string shows it); null makes it absent.
  void SetText(HookText which, const char* text);
  void SetText(HookText which, std::string_view text);

  // Back to the state of a new object.
  void Clear();

  // The text pointers of the record, in field order.
  static constexpr std::array<char* _HttpHookElementA::*, kHookTextCount> kTextFields = {
      &_HttpHookElementA::url,           &_HttpHookElementA::file_type,      &_HttpHookElementA::response_code,
      &_HttpHookElementA::server_ip,     &_HttpHookElementA::request_header, &_HttpHookElementA::response_header};

 private:
  void PointAtTexts();

  _HttpHookElementA record_;
  std::array<std::optional<std::string>, kHookTextCount> texts_;
};

// Folds a delivered record into the stored one: the four leading ints, the
// download size and the eleven ints from the DNS flag on are overwritten;
// the int at offset 44 is kept; a text is replaced only by a non-empty one
// that differs.
void MergeHookElement(OwnedHookElement& stored, const _HttpHookElementA& delivered);

}  // namespace capture
