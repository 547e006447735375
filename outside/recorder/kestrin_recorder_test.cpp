// The recorder's stand-in as the main window meets it: what it refuses to
// start with, and the path of the script it saved sent to a window of this
// process as UTF-16LE ending in a NUL.

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/folders.h"
#include "platform/window_directory.h"
#include "testing/child_process.h"
#include "testing/test_home.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ChildOptions;

TEST(KestrinRecorder, RefusesWhatIsNotAWindowOfThisUser) {
  const std::string nobody = std::to_string(platform::AllocateWindowHandle());  // never registered
  struct Case {
    const char* name;
    ChildOptions options;
    int exit_code;
    const char* says;
  };
  // 2147483648 is one above INT_MAX and has ten digits, so it passes the recorder's length check
  // and fails on the range. The last case uses the same unregistered handle as the one before it:
  // exit code 6 in place of 3 shows that the order to fail is obeyed before the window is looked
  // up.
  const Case cases[] = {
      {"no arguments", {{}, {}}, 2, "usage"},
      {"not from the main window", {{"-H", nobody}, {}}, 2, "usage"},
      {"a handle with more than digits", {{"-ByFerrolux", "-H", nobody + "x"}, {}}, 2, "usage"},
      {"handle 0", {{"-ByFerrolux", "-H", "0"}, {}}, 2, "usage"},
      {"beyond a positive int", {{"-ByFerrolux", "-H", "2147483648"}, {}}, 2, "usage"},
      {"no such window", {{"-ByFerrolux", "-H", nobody}, {}}, 3, "is not a window of this user"},
      {"told to fail", {{"-ByFerrolux", "-H", nobody}, {{"KESTRIN_RECORDER_FAIL", "1"}}}, 6, "told to fail"},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, as the expectations below are shared by all cases.
    SCOPED_TRACE(c.name);
    const testing_support::ChildExit exit = testing_support::RunChild(RECORDER_PROGRAM, c.options);
    EXPECT_EQ(exit.exit_code, c.exit_code);
    EXPECT_NE(exit.errors.find(c.says), std::string::npos) << exit.errors;
  }
}

// A window of this process that keeps the bytes of the copy it receives.
class ReceivingWindow : public platform::MessageTarget {
 public:
  ReceivingWindow() : handle_(platform::RegisterWindow(this, "ReceivingWindow", "", true)) {}
  ~ReceivingWindow() override { platform::UnregisterWindow(handle_); }
  intptr_t OnWindowMessage(uint32_t message, uintptr_t, intptr_t lparam) override {
    if (message != platform::WM_COPYDATA) return 0;
    const auto* data = reinterpret_cast<const platform::CopyDataStruct*>(lparam);
    // The length comes from cbData because the bytes contain zeros: an ASCII letter in UTF-16LE
    // has a zero high byte, where a C string would end.
    received = std::string(static_cast<const char*>(data->lpData), data->cbData);
    // By the WM_COPYDATA convention a nonzero result tells the sender that the copy was taken.
    return 1;
  }
  platform::WindowHandle handle() const { return handle_; }
  // Has no value until a copy came, which is what the test's loop waits for.
  std::optional<std::string> received;

 private:
  platform::WindowHandle handle_;
};

TEST(KestrinRecorder, SendsThePathOfTheScriptItSavedAsUtf16) {
  const fs::path folder = platform::PrivateTempFolder() / "recorder";
  const fs::path source = folder / "source.ksx";
  // Names beyond ASCII make both bytes of a unit count: 保 is U+4FDD and travels as DD 4F. The
  // subfolder is not created here, so the recorder has to do it.
  const fs::path saved = folder / "保存" / "脚本.ksx";
  testing_support::WriteFileBytes(source, "<transaction><steps/></transaction>");
  platform::AllowMessageFromOtherProcesses(platform::WM_COPYDATA);
  // The directory and the window must be in place before the recorder starts, since it looks the
  // handle up first and exits with 3 when it finds no window.
  ASSERT_TRUE(platform::StartWindowDirectory());
  ReceivingWindow window;
  testing_support::ChildProcess recorder(
      RECORDER_PROGRAM, {{"-ByFerrolux", "-H", std::to_string(window.handle())},
                         {{"KESTRIN_RECORDER_SCRIPT", source.string()}, {"KESTRIN_RECORDER_SAVE_AS", saved.string()}}});
  // The copy is handed to this thread's main loop, which runs until it came.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!window.received && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  // Waiting before the loop would keep this thread from taking the copy that the recorder has to
  // deliver before it can succeed.
  const testing_support::ChildExit exit = recorder.Wait();
  platform::StopWindowDirectory();
  EXPECT_EQ(exit.exit_code, 0) << exit.errors;
  // Stops the test here when no copy came, as received is dereferenced below.
  ASSERT_TRUE(window.received);
  // The NUL is added by hand because the recorder sends it as part of the data.
  const std::u16string units = u"" + saved.u16string() + u'\0';
  std::string expected;
  for (char16_t unit : units) {
    expected.push_back(static_cast<char>(unit & 0xFF));
    expected.push_back(static_cast<char>(unit >> 8));
  }
  EXPECT_EQ(*window.received, expected);
  // Equal bytes show that the given script was copied and not the recorder's built-in one written.
  EXPECT_EQ(testing_support::ReadFileBytes(saved), testing_support::ReadFileBytes(source));
}

}  // namespace
