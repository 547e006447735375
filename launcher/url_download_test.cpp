/*
 * Downloads from small web servers inside this process and checks both the result and what is left
 * on disk. Within a test the steps build on each other: a successful download leaves a target in
 * place, so that the failure after it can show that the target is removed.
 */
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
    // The explicit length of 8 is needed because the body begins with a zero byte, at which a
    // plain C string would end.
    response.set_content(std::string("\0binary\xff", 8), "application/octet-stream");
  });
  server.http().Get("/moved", [&](const httplib::Request&, httplib::Response& response) {
    // Url is asked for when a request arrives, after the server has started, not when the handler
    // is registered.
    response.set_redirect(server.Url("/file.bin"));
  });
  server.Start();
  std::filesystem::path file = home.root() / "file.bin";

  // Longer than the new body, so writing over it in place would leave a tail that the comparison
  // finds.
  testing_support::WriteFileBytes(file, "an older and longer content");
  EXPECT_TRUE(DownloadUrlToFile(server.Url("/moved"), file));
  EXPECT_EQ(testing_support::ReadFileBytes(file), std::string("\0binary\xff", 8));

  // No handler serves this path, so the server answers with an error status. The file from the
  // step before must go.
  EXPECT_FALSE(DownloadUrlToFile(server.Url("/missing"), file));
  EXPECT_FALSE(std::filesystem::exists(file));

  std::stop_source stopped;
  // Stopped before the call begins, and no target exists any more: the check is that none appears.
  stopped.request_stop();
  EXPECT_FALSE(DownloadUrlToFile(server.Url("/file.bin"), file, stopped.get_token()));
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(DownloadUrlToFileTest, RedirectsStayOnTheHostAndTheBodyWithinItsSize) {
  testing_support::TestHome home;
  // Two listening servers cannot share address and port, so a redirect from one to the other
  // leaves the authority of the first address.
  browser_testing::LocalServer other;
  other.http().Get("/file.bin", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("from another host", "application/octet-stream");
  });
  other.Start();
  browser_testing::LocalServer server;
  server.http().Get("/file.bin", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(std::string(1000, 'x'), "application/octet-stream");
  });
  server.http().Get("/here", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(server.Url("/file.bin"));
  });
  server.http().Get("/away", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(other.Url("/file.bin"));
  });
  server.Start();
  // A folder used for nothing else, so that the last check can demand that it is empty.
  std::filesystem::path folder = home.root() / "downloads";
  std::filesystem::create_directory(folder);
  std::filesystem::path file = folder / "file.bin";

  // The body has exactly 1000 bytes: a limit of 1000 lets it through after a redirect on the same
  // host, while 999 below refuses it.
  EXPECT_TRUE(DownloadUrlToFile(server.Url("/here"), file, {}, 1000));
  EXPECT_EQ(std::filesystem::file_size(file), 1000u);
  // The target from the successful download is still there, so this refusal also has to remove it.
  EXPECT_FALSE(DownloadUrlToFile(server.Url("/away"), file));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(DownloadUrlToFile(server.Url("/file.bin"), file, {}, 999));
  EXPECT_FALSE(std::filesystem::exists(file));
  // No temporary file is left behind either.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(DownloadUrlToFileTest, ALinkInTheTargetsPlaceIsReplacedNotFollowed) {
  testing_support::TestHome home;
  browser_testing::LocalServer server;
  server.http().Get("/file.bin", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("downloaded", "application/octet-stream");
  });
  server.Start();
  std::filesystem::path outside = home.root() / "outside.txt";
  testing_support::WriteFileBytes(outside, "keep me");
  std::filesystem::create_directory(home.root() / "staging");
  std::filesystem::path file = home.root() / "staging" / "file.bin";
  // Opening the target for writing would go through this link into outside.txt; renaming over it
  // replaces the link itself. The checks below tell the two apart by the file type and by both
  // contents.
  std::filesystem::create_symlink(outside, file);

  EXPECT_TRUE(DownloadUrlToFile(server.Url("/file.bin"), file));
  EXPECT_FALSE(std::filesystem::is_symlink(file));
  EXPECT_EQ(testing_support::ReadFileBytes(file), "downloaded");
  EXPECT_EQ(testing_support::ReadFileBytes(outside), "keep me");
}

}  // namespace
}  // namespace launcher
