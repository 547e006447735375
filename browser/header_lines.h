#pragma once
// Request header text as a user types it, one "Name: value" per line, turned
// into header pairs that are safe to send: a name must be an HTTP token and a
// value may hold no CR, LF or NUL, so typed text can never add a header line
// or a request of its own. Lines that break these rules are refused one by
// one; empty lines are skipped.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace browser {

struct HeaderLines {
  std::map<std::string, std::string> headers;  // a later line with the same name wins
  std::vector<std::string> refused;            // the refused lines as typed
};

HeaderLines ParseHeaderLines(std::string_view text);

}  // namespace browser
