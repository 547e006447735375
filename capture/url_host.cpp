/*
 * Cuts the host out of an address by narrowing one view step by step: past the scheme, up to the
 * path, past the user part, then before the port.
 */
#include "capture/url_host.h"

namespace capture {

std::string GetUrlHost(std::string_view address) {
  const size_t scheme_end = address.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0) return {};
  std::string_view authority = address.substr(scheme_end + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // An IPv6 host holds colons itself: "[::1]:80" gives "::1", where a cut at the first colon would
  // give "[".
  if (authority.starts_with('[')) {
    const size_t close = authority.find(']');
    return close == std::string_view::npos ? std::string() : std::string(authority.substr(1, close - 1));
  }
  return std::string(authority.substr(0, authority.find(':')));
}

}  // namespace capture
