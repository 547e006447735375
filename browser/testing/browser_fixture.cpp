/*
 * Runs an HTTP server on its own thread and logs each request under a lock, so a test can count
 * requests or block until one is logged. Page loads are judged by the frames a recorder collected
 * while the main loop ran. A suite's browser sits in a static pointer, filled before the first
 * test and cleared after the last. PNG bytes are decoded by cairo from memory into a plain vector
 * of pixels.
 */
#include "browser/testing/browser_fixture.h"

#include <cairo.h>
#include <glib.h>

#include <algorithm>
#include <cstring>

#include "testing/main_loop_wait.h"

namespace browser_testing {

LocalServer::LocalServer(bool tcp_nodelay) {
  // Set on the listening socket, whose connections take it over.
  server_.set_tcp_nodelay(tcp_nodelay);
  // Called on the server's threads, hence the lock. Several waits for different paths may share
  // the condition, so all of them are woken to check again.
  server_.set_logger([this](const httplib::Request& request, const httplib::Response&) {
    std::lock_guard<std::mutex> guard(lock_);
    requests_.push_back({request.method, request.path, request.headers, request.params});
    arrived_.notify_all();
  });
  // Idle keep-alive connections hold up stopping the server this long.
  server_.set_keep_alive_timeout(1);
  // Binding here, before Start(), fixes the port, so Url() already works while the test sets its
  // routes.
  port_ = server_.bind_to_any_port("127.0.0.1");
}

LocalServer::~LocalServer() {
  // Stopping makes listen_after_bind return; without it the join would not end. The thread is not
  // joinable when the test never called Start().
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

void LocalServer::Start() {
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // The socket already listens: early connections wait in its backlog.
}

std::string LocalServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void LocalServer::Page(const std::string& path, const std::string& html) {
  server_.Get(path, [html](const httplib::Request&, httplib::Response& response) {
    response.set_content(html, "text/html");
  });
}

std::vector<LocalServer::Seen> LocalServer::Requests() const {
  std::lock_guard<std::mutex> guard(lock_);
  return requests_;
}

int LocalServer::CountRequests(const std::string& path) const {
  std::lock_guard<std::mutex> guard(lock_);
  int count = 0;
  for (const Seen& seen : requests_) count += seen.path == path;
  return count;
}

bool LocalServer::WaitForRequest(const std::string& path, std::chrono::milliseconds timeout) const {
  return LastRequest(path, timeout).has_value();
}

std::optional<LocalServer::Seen> LocalServer::LastRequest(const std::string& path,
                                                          std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> guard(lock_);
  // Searches from the newest entry backwards. The lock is held from the successful check to the
  // copy below, so the iterator cannot be invalidated in between.
  auto last = [&] {
    return std::find_if(requests_.rbegin(), requests_.rend(), [&](const Seen& seen) { return seen.path == path; });
  };
  if (!arrived_.wait_for(guard, timeout, [&] { return last() != requests_.rend(); })) return std::nullopt;
  return *last();
}

// The count covers the whole log, not just requests after this call: to wait for a new one, pass
// the earlier count plus one.
bool LocalServer::WaitForRequests(const std::string& path, int count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> guard(lock_);
  return arrived_.wait_for(guard, timeout, [&] {
    return std::count_if(requests_.begin(), requests_.end(), [&](const Seen& seen) { return seen.path == path; }) >=
           count;
  });
}

bool RunMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  return testing_support::RunMainLoopUntil(done, timeout);
}

bool FrameLoadRecorder::TopLoaded(const std::string& url) const {
  return std::any_of(loaded.begin(), loaded.end(),
                     [&](const browser::FrameInfo& frame) { return frame.is_top && frame.url == url; });
}

// The record is cleared first, or an earlier load of the same url would end the wait at once.
bool LoadPage(browser::Tab& tab, FrameLoadRecorder& recorder, const std::string& url) {
  recorder.loaded.clear();
  return tab.Navigate(url) && RunMainLoopUntil([&] { return recorder.TopLoaded(url); });
}

std::unique_ptr<browser::Browser> SharedBrowserTest::browser_;

void SharedBrowserTest::SetUpTestSuite() {
  std::string error;
  browser_ = browser::Browser::Launch({}, &error);
  ASSERT_NE(browser_, nullptr) << error;
}

void SharedBrowserTest::TearDownTestSuite() { browser_.reset(); }

// A fatal failure here keeps the test body from running, so tests may use browser() unchecked.
void SharedBrowserTest::SetUp() { ASSERT_NE(browser_, nullptr) << "Chromium did not start for this suite"; }

namespace {

struct PngReader {
  const std::string* bytes;
  size_t offset = 0;
};

cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  // Cairo wants exactly length bytes, so a truncated PNG ends as a read error and DecodePng
  // returns an empty 0 x 0 picture.
  if (reader->offset + length > reader->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes->data() + reader->offset, length);
  reader->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Picture DecodePng(const std::string& png) {
  PngReader reader{&png};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
  Picture picture;
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(surface);
    picture.width = cairo_image_surface_get_width(surface);
    picture.height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    for (int y = 0; y < picture.height; ++y) {
      // The stride is in bytes, so each row is found by it and only width pixels are taken,
      // leaving out any padding.
      const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
    }
  }
  // Cairo hands out a surface object even on failure, so it is released either way.
  cairo_surface_destroy(surface);
  return picture;
}

}  // namespace browser_testing
