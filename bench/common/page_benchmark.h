#pragma once
// What the page-load benchmarks share: a page of stylesheets, scripts and
// pictures served from "/r/", and the median of their timings.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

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

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace bench_support
