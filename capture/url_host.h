#pragma once
// The host part of an address ("http://user@www.a.com:8080/x" gives
// "www.a.com"); empty when the address has no scheme or no host.

#include <string>
#include <string_view>

namespace capture {

std::string GetUrlHost(std::string_view address);

}  // namespace capture
