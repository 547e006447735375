/*
 * Runs the download job against a local HTTP server and checks its result, the stored file and the
 * messages a window receives. Each test registers its answers first, then starts the server,
 * builds jobs aimed at the fixture's window and runs them on the test's own thread. Posted
 * messages are counted while the main loop runs, so a test turns the loop before it looks at the
 * count.
 */
#include "app/site_icon_download.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "app/icon_test_support.h"
#include "browser/testing/browser_fixture.h"
#include "platform/folders.h"
#include "platform/image/image.h"

namespace app {
namespace {

using app_testing::IconFileOf;
using browser_testing::RunMainLoopUntil;

// A window of this process that counts the icon messages it receives.
class IconWindow : public platform::MessageTarget {
 public:
  IconWindow() : handle(platform::RegisterWindow(this)) {}
  ~IconWindow() override { Close(); }
  void Close() {
    if (handle != 0) platform::UnregisterWindow(handle);
  }
  intptr_t OnWindowMessage(uint32_t message, uintptr_t, intptr_t) override {
    refreshes += message == WM_REFRESH_HISTORY;
    return 0;
  }
  platform::WindowHandle handle;
  int refreshes = 0;
};

class SiteIconTest : public ::testing::Test {
 protected:
  void Serve(const std::string& path, const std::string& bytes, const char* type) {
    // The handler runs after Serve has returned, so it holds copies of its arguments; `type` is
    // copied as a pointer and has to outlive the handler, as a literal does.
    server_.http().Get(path, [bytes, type](const httplib::Request&, httplib::Response& response) {
      response.set_content(bytes, type);
    });
  }
  SiteIconJob Job(const std::string& path) {
    SiteIconJob job;
    job.icon_address = server_.Url(path);
    // Shared by the jobs of all tests in the process, so that a file left by one test cannot pass
    // for the result of another.
    static int jobs = 0;  // the temporary folder is the process's: names of their own
    job.png_path = platform::PrivateTempFolder() / ("icon" + std::to_string(++jobs) + ".png");
    job.window = window_.handle;
    return job;
  }
  static std::optional<image::Bitmap> Stored(const SiteIconJob& job) { return image::LoadImageFile(job.png_path); }

  browser_testing::LocalServer server_;
  IconWindow window_;
};

TEST_F(SiteIconTest, IconsInEveryFormatBecomeSixteenPixelPngsAndTheWindowHearsOfEach) {
  Serve("/favicon.ico", IconFileOf(app_testing::SolidSquare(32, 200, 10, 10)), "image/x-icon");
  Serve("/icon.png", *image::EncodePng(app_testing::SolidSquare(48, 10, 200, 10)), "image/png");
  Serve("/icon.jpg", *image::EncodeJpeg(app_testing::SolidSquare(64, 10, 10, 200), 95), "image/jpeg");
  server_.http().Get("/moved", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("/favicon.ico");
  });
  server_.Start();
  const struct {
    const char* path;
    int channel;  // the strong one
  } cases[] = {{"/favicon.ico", 0}, {"/icon.png", 1}, {"/icon.jpg", 2}, {"/moved", 0}};
  for (const auto& c : cases) {
    const SiteIconJob job = Job(c.path);
    ASSERT_EQ(RunSiteIconJob(job), 0) << c.path;
    auto icon = Stored(job);
    ASSERT_TRUE(icon) << c.path;
    EXPECT_EQ(icon->width(), 16) << c.path;
    EXPECT_EQ(icon->height(), 16) << c.path;
    // The pixel at (8, 8), with four bytes to a pixel: channel 0 is byte 32 of the row, channel 2
    // byte 34. The strong channel starts at 200 and the others at 10, so 150 leaves room for JPEG
    // loss yet tells them apart.
    EXPECT_GT(icon->row(8)[8 * 4 + c.channel], 150) << c.path;
  }
  EXPECT_TRUE(RunMainLoopUntil([&] { return window_.refreshes == 4; }));
}

TEST_F(SiteIconTest, NothingIsStoredForFailuresOversizedAnswersAndStalledServers) {
  Serve("/text", "<html>no icon here</html>", "text/html");
  // Four times the cap of 1024 set below, with its length announced.
  Serve("/big.png", std::string(4096, 'x'), "image/png");
  // Without a length the cap holds while the bytes arrive.
  server_.http().Get("/endless", [](const httplib::Request&, httplib::Response& response) {
    // The provider never reports an end, so the answer has to be cut off: the third chunk would
    // bring the 1024 bytes held to 1536.
    response.set_chunked_content_provider("image/png", [](size_t, httplib::DataSink& sink) {
      const std::string chunk(512, 'x');
      return sink.write(chunk.data(), chunk.size());
    });
  });
  std::mutex lock;
  std::condition_variable released;
  bool release = false;
  server_.http().Get("/stalled", [&](const httplib::Request&, httplib::Response& response) {
    std::unique_lock<std::mutex> hold(lock);
    released.wait(hold, [&] { return release; });
    response.set_content("late", "text/plain");
  });
  server_.Start();
  const char* paths[] = {"/missing", "/text", "/big.png", "/endless", "/stalled"};
  for (const char* path : paths) {
    SiteIconJob job = Job(path);
    job.max_bytes = 1024;
    job.time_out = std::chrono::milliseconds(300);
    EXPECT_EQ(RunSiteIconJob(job), -1) << path;
    EXPECT_FALSE(std::filesystem::exists(job.png_path)) << path;
  }
  {
    std::lock_guard<std::mutex> hold(lock);
    // Lets the waiting handler return; it would otherwise hold its server thread for good.
    release = true;
  }
  released.notify_all();
  // An address nobody listens on fails too.
  SiteIconJob nobody = Job("/x");
  nobody.icon_address = "http://127.0.0.1:1/favicon.ico";
  EXPECT_EQ(RunSiteIconJob(nobody), -1);
  // The condition never holds, so the loop runs its full 50 ms and a message posted by mistake has
  // time to arrive.
  RunMainLoopUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(window_.refreshes, 0);
}

TEST_F(SiteIconTest, AnIconFinishedAfterItsWindowWentIsStoredAndItsMessageDropped) {
  Serve("/favicon.ico", IconFileOf(app_testing::SolidSquare(32, 200, 10, 10)), "image/x-icon");
  server_.Start();
  const SiteIconJob job = Job("/favicon.ico");
  // The job keeps the old handle, now unregistered, so its message has no receiver.
  window_.Close();
  IconWindow later;  // a new window must not receive the old one's message
  EXPECT_EQ(RunSiteIconJob(job), 0);
  RunMainLoopUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(later.refreshes, 0);
  EXPECT_EQ(Stored(job)->width(), 16);
}

}  // namespace
}  // namespace app
