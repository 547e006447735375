#pragma once
// What the page-load benchmarks share: a page of stylesheets, scripts and
// pictures served from "/r/" on a local server, the browser they load it in,
// and the median of their timings.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browser.h"
#include "browser/testing/browser_fixture.h"

namespace bench_support {

// A page loading `resources` sub-resources: a third stylesheets, a third
// scripts, the rest pictures. body_style goes into the body's style.
inline std::string PageWithResources(int resources, std::string_view body_style = "") {
  std::string html = "<!DOCTYPE html><html><head>";
  for (int i = 0; i < resources / 3; ++i) html += "<link rel='stylesheet' href='/r/style" + std::to_string(i) + ".css'>";
  for (int i = 0; i < resources / 3; ++i) html += "<script src='/r/script" + std::to_string(i) + ".js'></script>";
  html += body_style.empty() ? std::string("</head><body>") : "</head><body style='" + std::string(body_style) + "'>";
  for (int i = 0; i < resources - 2 * (resources / 3); ++i) html += "<img src='/r/image" + std::to_string(i) + ".png'>";
  return html + "</body></html>";
}

// Serves PageWithResources(resources, body_style) at "/page" (any query) and
// its sub-resources of 4 KB each from "/r/", then starts the server.
inline void ServePageWithResources(browser_testing::LocalServer& server, int resources,
                                   std::string_view body_style = "") {
  server.Page("/page", PageWithResources(resources, body_style));
  server.http().Get(R"(/r/(.+))", [](const httplib::Request& request, httplib::Response& response) {
    const std::string body(4096, 'x');
    const std::string name = request.matches[1];
    const char* type = name.ends_with(".css") ? "text/css" : name.ends_with(".js") ? "application/javascript" : "image/png";
    response.set_content(name.ends_with(".png") ? body : "/*" + body + "*/", type);
  });
  server.Start();
}

// A browser whose every load comes from the server, none from its cache;
// null, with the reason printed, when it does not start.
inline std::unique_ptr<browser::Browser> LaunchBrowserWithoutCache() {
  std::string error;
  auto browser = browser::Browser::Launch({}, &error);
  if (!browser) {
    std::fprintf(stderr, "no browser: %s\n", error.c_str());
    return nullptr;
  }
  browser->SetRequestOptions({{}, /*cache_disabled=*/true});
  return browser;
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace bench_support
