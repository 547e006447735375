#include "browser/browsing_data.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "browser/json_fields.h"

namespace browser {
namespace {

using Clock = std::chrono::steady_clock;

// What tells one cookie from another: a cookie set with the same name,
// domain and path (and partition) replaces it.
using CookieKey = std::tuple<std::string, std::string, std::string, std::string>;
CookieKey KeyOf(const nlohmann::json& cookie) {
  const nlohmann::json& partition = Field(cookie, "partitionKey");
  return {StringField(cookie, "name"), StringField(cookie, "domain"), StringField(cookie, "path"),
          partition.is_null() ? std::string() : DumpJson(partition)};
}

// The same cookie, already expired: setting it removes the live one.
nlohmann::json ExpiredCopy(const nlohmann::json& cookie) {
  nlohmann::json expired = {{"name", StringField(cookie, "name")},
                            {"value", ""},
                            {"domain", StringField(cookie, "domain")},
                            {"path", StringField(cookie, "path", "/")},
                            {"secure", BoolField(cookie, "secure")},
                            {"httpOnly", BoolField(cookie, "httpOnly")},
                            {"expires", 1}};
  // A cookie bound to its origin's scheme and port is only replaced from there.
  for (const char* name : {"partitionKey", "sourceScheme", "sourcePort"}) {
    if (cookie.contains(name)) expired[name] = cookie[name];
  }
  return expired;
}

bool IsSessionCookie(const nlohmann::json& cookie) { return BoolField(cookie, "session"); }

}  // namespace

Reply ClearHttpCache(Browser& browser, std::chrono::milliseconds timeout) {
  return browser.CallOnHiddenPage("Network.clearBrowserCache", nlohmann::json::object(), timeout);
}

Reply ClearAllCookies(Browser& browser, std::chrono::milliseconds timeout) {
  return browser.Call("Storage.clearCookies", nlohmann::json::object(), timeout);
}

Reply EndBrowserSession(Browser& browser, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  Reply listed = browser.Call("Storage.getCookies", nlohmann::json::object(), timeout);
  if (!listed.ok()) return listed;
  nlohmann::json expired = nlohmann::json::array();
  std::map<CookieKey, std::string> removed;  // and the value it had
  for (const nlohmann::json& cookie : Field(listed.result, "cookies")) {
    if (!IsSessionCookie(cookie)) continue;
    expired.push_back(ExpiredCopy(cookie));
    removed[KeyOf(cookie)] = StringField(cookie, "value");
  }
  Reply result;
  result.result["removed"] = removed.size();
  if (removed.empty()) return result;
  Reply set = browser.Call("Storage.setCookies", {{"cookies", expired}}, CallTimeLeft(deadline));
  if (!set.ok()) return set;
  // The browser takes an expired cookie it cannot match without a word. A
  // page may have set a cookie anew meanwhile: only unchanged ones count.
  Reply check = browser.Call("Storage.getCookies", nlohmann::json::object(), CallTimeLeft(deadline));
  if (!check.ok()) return check;
  int stayed = 0;
  for (const nlohmann::json& cookie : Field(check.result, "cookies")) {
    auto it = removed.find(KeyOf(cookie));
    if (IsSessionCookie(cookie) && it != removed.end() && it->second == StringField(cookie, "value")) ++stayed;
  }
  if (stayed > 0) result.error = std::to_string(stayed) + " session cookies could not be removed";
  return result;
}

}  // namespace browser
