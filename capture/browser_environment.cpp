/*
 * Helpers around the browser that share no state: they map script event names to window messages,
 * test addresses, read and write browser settings in the registry, and run small scripts in a
 * tab's frame. The version readers feed SetBrowserEmulation, which falls back on them when its own
 * arguments are unusable. Failures come back as 0, false or an empty string.
 */
#include "capture/browser_environment.h"

#include <unistd.h>

#include <boost/regex.hpp>
#include <filesystem>

#include "browser/json_fields.h"
#include "browser/tab.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace capture {
namespace {

constexpr char kVersionKey[] = "Software\\Microsoft\\Internet Explorer";
constexpr char kEmulationKey[] =
    "Software\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION";

}  // namespace

int EventToMouseMessage(std::string_view event_name) {
  if (event_name == "onmousedown") return WM_LBUTTONDOWN;
  if (event_name == "onmouseup") return WM_LBUTTONUP;
  return 0;
}

bool IsValidUrl(std::string_view address) {
  static const boost::regex pattern(
      R"((.*://)?([\w-]+\.)+[\w-]+(:\d+)?(/[^/.]*)*((/[^/]+\.[^/\?]+)?((\?)?(&*([^&=]+=[^&=]*)&*(&[^&=]+=[^&=]*)*&*)?)?)?)",
      boost::regex::perl);
  try {
    return boost::regex_match(address.begin(), address.end(), pattern);
  } catch (const std::exception&) {
    // The matcher gives up on inputs too complex for it: not an address.
    return false;
  }
}

std::string GetIeVersion() {
  // The first name that exists wins, so "Version" is read only when "svcVersion" is absent.
  for (const char* name : {"svcVersion", "Version"}) {
    auto value = platform::ReadRegistryValue(platform::RegistryRoot::kLocalMachine, kVersionKey, name);
    if (value) return std::string(platform::CutUtf8(*value, 259));
  }
  return {};
}

int GetIeMajorVersion() { return platform::ParseIntLikeAtoi(GetIeVersion()); }

std::string GetModuleFileTitle() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.filename().string();
}

bool SetBrowserEmulation(std::string_view name, int version) {
  std::string program(name);
  if (program.empty()) program = GetModuleFileTitle();
  if (program.empty()) return false;
  // A version outside 8 to 10 gives way to the installed one. Asking for 7 with 9 installed writes
  // 9000; with 11 installed nothing is written and the result is still true.
  if (version < 8 || version > 10) version = GetIeMajorVersion();
  if (version < 8 || version > 10) return true;
  return platform::WriteRegistryDword(platform::RegistryRoot::kCurrentUser, kEmulationKey, program,
                                      static_cast<uint32_t>(version * 1000));
}

bool OutlineElement(browser::Tab& tab, const std::string& frame_id, int backend_node_id) {
  browser::Reply reply = tab.CallFunction(
      frame_id, "function() { if (this.style) this.style.border = '1px solid red'; }", {}, backend_node_id);
  // True means the call went through, even for a node without a style, which gets no border.
  return reply.ok();
}

// Takes a document point and turns it into a viewport point. With y 1500, scroll 0 and height 600,
// the page scrolls to 910 and y becomes 590. The offsets are read back after scrolling because the
// browser clamps them at the document's ends.
bool ScrollPointIntoView(browser::Tab& tab, const std::string& frame_id, int* x, int* y) {
  // The point travels as an argument; the script text is fixed.
  browser::Reply reply = tab.CallFunction(frame_id, R"(function(x, y) {
        const root = document.scrollingElement || document.documentElement;
        if (!root) return null;
        if (y > root.scrollTop + root.clientHeight) root.scrollTop = y - root.clientHeight + 10;
        else if (y < root.scrollTop) root.scrollTop = y - 10;
        if (x > root.scrollLeft + root.clientWidth) root.scrollLeft = x - root.clientWidth + 10;
        else if (x < root.scrollLeft) root.scrollLeft = x - 10;
        return [x - root.scrollLeft, y - root.scrollTop];
      })",
                                          {*x, *y});
  const nlohmann::json& point = browser::Field(reply.result, "value");
  // A page without a root element answers null and fails here, leaving x and y untouched.
  if (!reply.ok() || !point.is_array() || point.size() != 2 || !point[0].is_number() || !point[1].is_number()) {
    return false;
  }
  *x = static_cast<int>(point[0].get<double>());
  *y = static_cast<int>(point[1].get<double>());
  return true;
}

}  // namespace capture
