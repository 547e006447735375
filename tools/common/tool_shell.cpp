/*
 * Passes paths to the desktop through GIO and D-Bus. Each of the three requests first offers
 * itself to the test hook and, if one is set, goes no further. Otherwise OpenAsText and
 * ShowInFileManager try their own route and fall back on OpenWithShell. Launch failures only reach
 * the debug trace, so callers learn nothing of them.
 */
#include "tools/common/tool_shell.h"

#include <gio/gio.h>

#include <filesystem>

#include "platform/debug_trace.h"

namespace tools {
namespace {

std::function<void(std::string_view, const std::string&)>& Hook() {
  static std::function<void(std::string_view, const std::string&)> hook;
  return hook;
}

// GLib makes URIs from absolute paths only; for a relative one it returns null, which becomes an
// empty string here.
std::string FileUri(const std::string& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string text = uri != nullptr ? uri : "";
  g_free(uri);
  return text;
}

// Takes over `error` and frees it; null means success and does nothing.
void Report(GError* error, const std::string& path) {
  if (error == nullptr) return;
  DebugTrace("+++++cannot open %s: %s+++++\n", path.c_str(), error->message);
  g_error_free(error);
}

// The file manager's own interface on the session bus; false when there is
// no bus or no file manager answering on it.
bool AskFileManagerToShow(const std::string& uri) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) return false;
  const gchar* uris[] = {uri.c_str(), nullptr};
  GError* error = nullptr;
  // The call takes over the floating argument tuple, so it is not released here. It blocks the
  // calling thread for up to 3000 ms, after which a silent file manager counts as absent.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, &error);
  g_object_unref(bus);
  if (reply != nullptr) g_variant_unref(reply);
  if (error != nullptr) g_error_free(error);
  // Only the pointer is compared, which is still fine after the unref; a null reply means the call
  // failed.
  return reply != nullptr;
}

}  // namespace

void OpenWithShell(const std::string& path) {
  if (Hook()) return Hook()("open", path);
  GError* error = nullptr;
  g_app_info_launch_default_for_uri(FileUri(path).c_str(), nullptr, &error);
  Report(error, path);
}

void OpenAsText(const std::string& path) {
  if (Hook()) return Hook()("text", path);
  GAppInfo* editor = g_app_info_get_default_for_type("text/plain", FALSE);
  if (editor == nullptr) return OpenWithShell(path);
  GFile* file = g_file_new_for_path(path.c_str());
  GList* files = g_list_append(nullptr, file);
  GError* error = nullptr;
  g_app_info_launch(editor, files, nullptr, &error);
  Report(error, path);
  // Frees the list's nodes only; the GFile in it is released by its own unref.
  g_list_free(files);
  g_object_unref(file);
  g_object_unref(editor);
}

void ShowInFileManager(const std::string& path) {
  if (Hook()) return Hook()("select", path);
  if (AskFileManagerToShow(FileUri(path))) return;
  // Opens the folder rather than the file: for "/out/a.png" that is "/out", with nothing selected.
  OpenWithShell(std::filesystem::path(path).parent_path().string());
}

void SetShellHookForTesting(std::function<void(std::string_view action, const std::string& path)> hook) {
  Hook() = std::move(hook);
}

// Everything after the first slash belongs to the path, spaces included: "saved /out/my pic.png"
// gives "/out/my pic.png".
std::string PathInLogLine(std::string_view line) {
  const size_t slash = line.find('/');
  return slash == std::string_view::npos ? std::string() : std::string(line.substr(slash));
}

}  // namespace tools
