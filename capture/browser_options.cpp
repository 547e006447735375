/*
 * Stores the options and reports each change to at most one owner through a single notifying
 * method. Setters write first and notify second, so an owner that reads the options inside its
 * callback sees the new value. The two host functions keep no state; they split the text of a
 * custom host into address and port.
 */
#include "capture/browser_options.h"

namespace capture {

void BrowserOptions::SetBlockPopup(bool value) {
  block_popup_ = value;
  NotifyBrowserOptionsChanged();
}

void BrowserOptions::SetClearCache(bool value) {
  clear_cache_ = value;
  NotifyBrowserOptionsChanged();
}

void BrowserOptions::SetDisableCompression(bool value) {
  disable_compression_ = value;
  NotifyBrowserOptionsChanged();
}

void BrowserOptions::SetRunScript(bool value) {
  run_script_ = value;
  NotifyBrowserOptionsChanged();
}

void BrowserOptions::SetRunJavaOption(bool value) {
  run_java_ = value;
  NotifyBrowserOptionsChanged();
}

void BrowserOptions::SetDownloadActiveXOption(bool value) {
  download_activex_ = value;
  NotifyBrowserOptionsChanged();
}

void BrowserOptions::SetRunActiveXOption(bool value) {
  run_activex_ = value;
  NotifyBrowserOptionsChanged();
}

void BrowserOptions::SetSpeedLimit(int value) {
  speed_limit_ = value;
  NotifyBrowserOptionsChanged();
}

void BrowserOptions::SetImplementDocHostUIHandler(bool value) {
  implement_idochostuihandler_ = value;
  NotifyBrowserOptionsChanged();
}

void BrowserOptions::SetModify(std::string_view value) {
  modify_ = value;
  NotifyBrowserOptionsChanged();
}

// emplace leaves an existing entry alone, so changing a host means clearing the map first.
void BrowserOptions::AddCustomHost(std::string_view deamon, std::string_view host) {
  custom_hosts_.emplace(deamon, host);
  NotifyBrowserOptionsChanged();
}

void BrowserOptions::AddCustomHeader(std::string_view name, std::string_view value) {
  custom_headers_.emplace(name, value);
  NotifyBrowserOptionsChanged();
}

void BrowserOptions::ClearCustomHosts() {
  custom_hosts_.clear();
  NotifyBrowserOptionsChanged();
}

void BrowserOptions::ClearCustomHeaders() {
  custom_headers_.clear();
  NotifyBrowserOptionsChanged();
}

void BrowserOptions::NotifyBrowserOptionsChanged() {
  if (owner_ != nullptr) owner_->OnBrowserOptionsChanged();
}

// Without a "[" find gives npos, and substr up to npos is the whole text.
std::string_view BrowserOptions::HostAddress(std::string_view host) { return host.substr(0, host.find('[')); }

int BrowserOptions::HostPort(std::string_view host) {
  const size_t open = host.find('[');
  // The size test asks for at least one character between the brackets: "a[]" has open 1 and size
  // 3, less than 4.
  if (open == std::string_view::npos || host.size() < open + 3 || host.back() != ']') return -1;
  const std::string_view digits = host.substr(open + 1, host.size() - open - 2);
  int port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    port = port * 10 + (c - '0');
    // Testing after every digit keeps port from overflowing: it never passes 655359.
    if (port > 65535) return -1;
  }
  return port;
}

}  // namespace capture
