#include "launcher/url_download.h"

#include <gtest/gtest.h>

#include "browser/testing/browser_fixture.h"
#include "testing/test_home.h"

namespace launcher {
namespace {

TEST(DownloadUrlToFileTest, WritesTheBodyAndLeavesNoFileWhenItFails) {
  testing_support::TestHome home;
  browser_testing::LocalServer server;
  server.http().Get("/file.bin", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(std::string("\0binary\xff", 8), "application/octet-stream");
  });
  server.http().Get("/moved", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(server.Url("/file.bin"));
  });
  server.Start();
  std::filesystem::path file = home.root() / "file.bin";

  testing_support::WriteFileBytes(file, "an older and longer content");
  EXPECT_TRUE(DownloadUrlToFile(server.Url("/moved"), file));
  EXPECT_EQ(testing_support::ReadFileBytes(file), std::string("\0binary\xff", 8));

  EXPECT_FALSE(DownloadUrlToFile(server.Url("/missing"), file));
  EXPECT_FALSE(std::filesystem::exists(file));

  std::stop_source stopped;
  stopped.request_stop();
  EXPECT_FALSE(DownloadUrlToFile(server.Url("/file.bin"), file, stopped.get_token()));
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace launcher
