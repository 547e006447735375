#pragma once
// A site for tests of what the browser keeps from one page to the next:
// "/page" loads the script "/cached.js", which may be cached for an hour;
// "/set-cookies" sets the session cookie "visit" and the persistent cookie
// "remember"; "/echo" is a plain page. Pages are loaded each in a tab of its
// own that is closed again, so that between loads the program has no tab
// open. Main thread only.

#include <set>
#include <string>

#include "browser/testing/browser_fixture.h"

namespace browser_testing {

class KeptDataSite {
 public:
  // Adds the routes; the server is started by the test.
  explicit KeptDataSite(LocalServer& server);

  // Loads path in a new tab and closes it once the page has loaded and the
  // server has answered the page's request.
  bool LoadInOwnTab(browser::Browser& browser, const std::string& path);

  // How often the server sent the script.
  int ScriptFetches() const;
  // The names of the cookies that came with the latest request for path.
  std::set<std::string> CookiesSentWith(const std::string& path) const;

 private:
  LocalServer& server_;
};

}  // namespace browser_testing
