/*
 * Closes the box or, for a link button, cuts the target out of the button's own text and opens it,
 * doing nothing when no target is found.
 */
#include "app/frame_about.h"

#include "kit/desktop_open.h"

namespace app {

using namespace DuiLib;

std::optional<std::string> LinkTarget(std::string_view text) {
  constexpr std::string_view kOpen = "<a ";
  const size_t open = text.find(kOpen);
  if (open == std::string_view::npos) return std::nullopt;
  const size_t start = open + kOpen.size();
  const size_t end = text.find('>', start);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view target = text.substr(start, end - start);
  const size_t first = target.find_first_not_of(" \t\r\n");
  // A tag holding only blanks, as "<a  >", gives an empty string rather than nothing; "<a  x
  // >y</a>" gives "x". The click handler opens neither a missing nor an empty target.
  if (first == std::string_view::npos) return std::string();
  const size_t last = target.find_last_not_of(" \t\r\n");
  return std::string(target.substr(first, last - first + 1));
}

void CFrameAbout::Notify(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK) return;
  const std::string& name = msg.pSender->GetName();
  if (name == "CloseButton" || name == "ok") {
    Close(1);
  } else if (name == "kestrin_btn" || name == "tavimo_btn") {
    if (std::optional<std::string> target = LinkTarget(msg.pSender->GetText()); target && !target->empty()) {
      OpenWithDesktopHandler(*target);
    }
  }
}

}  // namespace app
