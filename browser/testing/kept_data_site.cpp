/*
 * Registers its routes on a server it does not own and answers every question about cache and
 * cookies from that server's request log. A script the browser takes from its cache makes no
 * request and so leaves the count unchanged.
 */
#include "browser/testing/kept_data_site.h"

#include <sstream>

namespace browser_testing {

KeptDataSite::KeptDataSite(LocalServer& server) : server_(server) {
  server_.Page("/page", "<html><head><script src='/cached.js'></script></head><body>page</body></html>");
  server_.Page("/echo", "<html><body>echo</body></html>");
  server_.http().Get("/cached.js", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Cache-Control", "max-age=3600");
    response.set_content("window.cached = 1;", "application/javascript");
  });
  server_.http().Get("/set-cookies", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Set-Cookie", "visit=1; Path=/");
    // The headers are a multimap, so this cookie stands beside the first instead of replacing it.
    response.headers.emplace("Set-Cookie", "remember=1; Path=/; Max-Age=3600");
    response.set_content("<html><body>cookies</body></html>", "text/html");
  });
}

bool KeptDataSite::LoadInOwnTab(browser::Browser& browser, const std::string& path) {
  // Counted before the load: after two earlier requests the wait below asks for three, so old ones
  // cannot satisfy it.
  const int before = server_.CountRequests(path);
  FrameLoadRecorder recorder;
  std::string error;
  std::unique_ptr<browser::Tab> tab = browser.OpenTab(&recorder, &error);
  if (tab == nullptr) {
    ADD_FAILURE() << error;
    return false;
  }
  return LoadPage(*tab, recorder, server_.Url(path)) && server_.WaitForRequests(path, before + 1);
}

int KeptDataSite::ScriptFetches() const { return server_.CountRequests("/cached.js"); }

std::set<std::string> KeptDataSite::CookiesSentWith(const std::string& path) const {
  std::set<std::string> names;
  std::vector<LocalServer::Seen> requests = server_.Requests();
  for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
    if (it->path != path) continue;
    auto cookie = it->headers.find("Cookie");
    // The latest request alone decides: without a Cookie header the set is empty, even if earlier
    // requests sent cookies.
    if (cookie == it->headers.end()) return names;
    std::istringstream pairs(cookie->second);
    std::string pair;
    while (std::getline(pairs, pair, ';')) {
      // "visit=1; remember=1" splits into "visit=1" and " remember=1"; the leading space goes,
      // then everything from '=' on.
      pair.erase(0, pair.find_first_not_of(' '));
      names.insert(pair.substr(0, pair.find('=')));
    }
    return names;
  }
  return names;
}

}  // namespace browser_testing
