/*
 * Converts the typed header for storage and decides for each navigation whether the interception
 * library gets it.
 */
#include "capture/custom_header.h"

#include "outside/hook/http_hook.h"
#include "platform/text.h"

namespace capture {

void CCustomHeader::SetHeaderText(std::wstring_view text) { header_text_ = platform::WideToUtf8(text); }

void ApplyCustomHeader(CCustomHeader& header) {
  // Runs unconditionally, so an earlier header is withdrawn even when none follows.
  CancleModHttpHeader();
  std::string text;
  header.GetHeaderText(&text);
  int mode = header.GetModifyMode();
  if (header.GetApplyIndex() > 0 && !text.empty() && (mode == 1 || mode == 2)) {
    SetModHttpHeader(text.c_str(), mode);
  }
  if (header.GetApplyIndex() == 1) header.SetApplyIndex(0);
}

}  // namespace capture
