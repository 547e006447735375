/*
 * Turns the text into a URI and hands that to GIO's default handler; ToUri reports a path it
 * cannot convert by an empty string, which ends the call before GIO is asked.
 */
#include "kit/desktop_open.h"

#include <gio/gio.h>

#include <filesystem>
#include <string>

namespace DuiLib {
namespace {

std::string ToUri(std::string_view text) {
  const std::string given(text);
  char* scheme = g_uri_parse_scheme(given.c_str());
  // A scheme is enough to skip the path handling, so a local name such as "a:b" counts as an
  // address.
  if (scheme != nullptr) {
    g_free(scheme);
    return given;
  }
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(given, error);
  if (error) return {};
  char* uri = g_filename_to_uri(absolute.c_str(), nullptr, nullptr);
  if (uri == nullptr) return {};
  std::string result(uri);
  g_free(uri);
  return result;
}

}  // namespace

bool OpenWithDesktopHandler(std::string_view address_or_path) {
  if (address_or_path.empty()) return false;
  const std::string uri = ToUri(address_or_path);
  if (uri.empty()) return false;
  GError* error = nullptr;
  const bool started = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
  if (error != nullptr) g_error_free(error);
  return started;
}

}  // namespace DuiLib
