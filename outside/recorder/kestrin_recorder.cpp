// A stand-in for the outside recorder KestrinRecorder, for the tests of the
// main window's recorder command. Started as "-ByFerrolux -H <window>" (the
// window's handle in decimal), it "saves" a recorded script and sends the
// script's path to that window by WM_COPYDATA, as UTF-16LE ending in a NUL,
// then exits. It records nothing itself.
//
// Exit codes: 0 the path was sent and taken; 2 other arguments; 3 the handle
// is no window of this user; 4 the script could not be saved; 5 the window
// did not take the message; 6 told to fail.
//
// Steered by its environment:
//   KESTRIN_RECORDER_LOG      a file it appends to: "program <the path it was
//                             started as>", one "argument <text>" per
//                             argument, then "sent <path>" once sent
//   KESTRIN_RECORDER_FAIL     set: exits with 6 at once, after the journal's
//                             start lines, sending nothing
//   KESTRIN_RECORDER_SCRIPT   a script file to save (copied); unset: a small
//                             script of one step with one action
//   KESTRIN_RECORDER_SAVE_AS  where the script is saved; default
//                             "<documents>/KestrinRecorder/recording.ksx"
//   KESTRIN_RECORDER_SEND     set: this text is sent as the path in place of
//                             a saved script's (nothing is saved); empty
//                             sends an empty path

#include <glib.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "outside/journal/journal.h"
#include "platform/folders.h"
#include "platform/window_directory.h"

namespace {

constexpr char kJournal[] = "KESTRIN_RECORDER_LOG";

constexpr char kRecordedScript[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<transaction recorder="KestrinRecorder">
  <version>3.1</version>
  <steps>
    <step>
      <id>s1</id>
      <name>录制</name>
      <actions>
        <action type="Navigate">
          <group_id>1</group_id>
          <enabled>YES</enabled>
          <url>http://127.0.0.1/</url>
        </action>
      </actions>
    </step>
  </steps>
</transaction>
)";

// A window handle as the command line gives it: decimal digits only, 1 to
// INT_MAX.
std::optional<platform::WindowHandle> ParseHandle(std::string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  unsigned long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > INT_MAX) return std::nullopt;
  return static_cast<platform::WindowHandle>(value);
}

const char* Setting(const char* name) { return std::getenv(name); }

// Saves the script and returns its path; empty when it could not be saved.
std::filesystem::path SaveScript() {
  const char* save_as = Setting("KESTRIN_RECORDER_SAVE_AS");
  const std::filesystem::path target = save_as != nullptr && *save_as != '\0'
                                           ? std::filesystem::path(save_as)
                                           : platform::DocumentsFolder() / "KestrinRecorder" / "recording.ksx";
  std::error_code error;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
  if (const char* source = Setting("KESTRIN_RECORDER_SCRIPT")) {
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error);
    if (error) return {};
  } else {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!(out << kRecordedScript)) return {};
  }
  return std::filesystem::absolute(target, error);
}

// The path as UTF-16LE with its terminating NUL; nullopt for text that is
// not UTF-8.
std::optional<std::string> Utf16Path(const std::string& path) {
  glong units = 0;
  gunichar2* wide = g_utf8_to_utf16(path.data(), static_cast<glong>(path.size()), nullptr, &units, nullptr);
  if (wide == nullptr) return std::nullopt;
  std::string bytes;
  for (glong i = 0; i <= units; ++i) {  // the NUL included
    bytes.push_back(static_cast<char>(wide[i] & 0xFF));
    bytes.push_back(static_cast<char>(wide[i] >> 8));
  }
  g_free(wide);
  return bytes;
}

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "KestrinRecorder: %s\n", message.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  outside_journal::AppendStart(kJournal, argc, argv);
  std::optional<platform::WindowHandle> window;
  if (argc == 4 && std::string_view(argv[1]) == "-ByFerrolux" && std::string_view(argv[2]) == "-H") {
    window = ParseHandle(argv[3]);
  }
  if (!window) return Fail(2, "usage: KestrinRecorder -ByFerrolux -H <window handle>");
  if (Setting("KESTRIN_RECORDER_FAIL") != nullptr) return Fail(6, "told to fail");
  if (!platform::IsAnyWindow(*window)) return Fail(3, std::string(argv[3]) + " is not a window of this user");

  std::string path;
  if (const char* send = Setting("KESTRIN_RECORDER_SEND")) {
    path = send;
  } else {
    path = SaveScript().string();
    if (path.empty()) return Fail(4, "the script could not be saved");
  }
  std::optional<std::string> bytes = Utf16Path(path);
  if (!bytes || !platform::SendCopyData(*window, 0, 0, *bytes)) {
    return Fail(5, "the window did not take the script's path");
  }
  outside_journal::AppendLine(kJournal, "sent " + path);
  return 0;
}
