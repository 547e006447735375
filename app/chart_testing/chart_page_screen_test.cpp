// A page served on 127.0.0.1, loaded by the main window in Debian's Chromium
// and captured by the interception stand-in over it, streamed through the
// chart host into the nine chart plug-ins, whose tabs are then drawn on a
// private X server. With KIT_SCREENSHOTS set, a picture of the window is
// kept per chart tab.

#include <cairo.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/chart_host_part.h"
#include "app/ferrolux.h"
#include "app/tab_control_ui.h"
#include "app/tab_title_item_ui.h"
#include "app/wnd_control.h"
#include "browser/testing/browser_fixture.h"
#include "capture/data_control_center.h"
#include "capture/settings_store.h"
#include "kit/testing/private_display.h"
#include "outside/hook/hook_browser.h"
#include "outside/plugins/chart_measures.h"
#include "platform/folders.h"
#include "platform/image/image.h"
#include "testing/message_box_recorder.h"

namespace app {
namespace {

using browser_testing::RunMainLoopUntil;

class ChartFerrolux : public CFerrolux {
 public:
  using CFerrolux::CFerrolux;
  DuiLib::CPaintManagerUI& manager() { return m_PaintManager; }
};

// The distinct colours of a widget's drawing.
size_t ColoursDrawn(GtkWidget* widget) {
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  if (width < 2 || height < 2) return 0;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  std::set<uint32_t> colours;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; y += 2) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width; x += 2) colours.insert(row[x]);
  }
  cairo_surface_destroy(surface);
  return colours.size();
}

class ChartPage : public browser_testing::SharedBrowserTest {
 protected:
  void SetUp() override {
    SharedBrowserTest::SetUp();
    if (HasFatalFailure()) return;
    journal_ = platform::PrivateTempFolder() / "chart-journal.txt";
    setenv("FERROLUX_CHART_JOURNAL", journal_.c_str(), 1);
    ServePage();
    // The test ends the page itself once the plug-ins have it whole: its own
    // time-out must not come first, however slowly the page loads.
    capture::GetSettingsStore().SetLoadTimeout(3600);
    hook_browser::UseBrowser(browser());
    MainWindowParts parts;
    parts.chart_host = [](capture::DataControlCenter* hub) {
      return std::make_unique<ChartHostPart>(hub, CHART_PLUGIN_FOLDER);
    };
    frame_ = std::make_unique<ChartFerrolux>(browser(), std::move(parts));
    ASSERT_TRUE(frame_->CreateMainWindow());
    ASSERT_TRUE(RunMainLoopUntil([&] { return strip() != nullptr && strip()->GetCount() == 9; }));
  }
  void TearDown() override {
    frame_.reset();
    hook_browser::UseBrowser(nullptr);
    unsetenv("FERROLUX_CHART_JOURNAL");
  }

  // Closes the window as the user does, answering its question about the
  // unsaved page.
  void Close() {
    testing_support::MessageBoxRecorder boxes(platform::kMessageBoxResultOk);
    const platform::WindowHandle window = frame_->GetHWND();
    frame_->SendMessage(DuiLib::WM_CLOSE);
    ASSERT_FALSE(platform::IsWindow(window));
  }

  void ServePage() {
    std::string html = "<html><head><title>charts</title><link rel='stylesheet' href='/site.css'>"
                       "<script src='/app.js'></script></head><body><h1>Charts</h1>";
    for (int i = 0; i < 3; ++i) html += "<img src='/picture" + std::to_string(i) + ".png'>";
    html += "<p>" + std::string(2000, 'x') + "</p></body></html>";
    server_.Page("/page.html", html);
    server_.http().Get("/site.css", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("h1 { color: #246; } p { width: 400px; word-wrap: break-word; }", "text/css");
    });
    server_.http().Get("/app.js", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("document.title = 'charts ' + (1 + 2);", "application/javascript");
    });
    for (int i = 0; i < 3; ++i) {
      image::Bitmap picture(40 + i * 20, 30, image::PixelFormat::kRgb);
      for (int y = 0; y < picture.height(); ++y) picture.row(y)[0] = static_cast<uint8_t>(y * 8);
      const std::string png = *image::EncodePng(picture);
      server_.http().Get("/picture" + std::to_string(i) + ".png",
                         [png](const httplib::Request&, httplib::Response& response) {
                           response.set_content(png, "image/png");
                         });
    }
    server_.Start();
  }

  TabChartUI* strip() { return dynamic_cast<TabChartUI*>(frame_->manager().FindControl("UserChart")); }

  std::vector<std::string> JournalLines() const {
    std::ifstream in(journal_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool Journaled(const std::string& start) const {
    for (const std::string& line : JournalLines()) {
      if (line.rfind(start, 0) == 0) return true;
    }
    return false;
  }

  // The ids of the elements the waterfall's plug-in received.
  std::set<int> DeliveredElements() const {
    std::set<int> delivered;
    for (const std::string& line : JournalLines()) {
      const std::string prefix = "Linkcascade TabElement id=";
      if (line.rfind(prefix, 0) == 0) delivered.insert(std::atoi(line.c_str() + prefix.size()));
    }
    return delivered;
  }

  // The current page's elements as the hub keeps them.
  std::vector<_HttpHookElementA> PageElements() {
    std::lock_guard lock(frame_->hub().lock());
    std::vector<_HttpHookElementA> elements;
    if (std::shared_ptr<capture::PageElement2> page = frame_->hub().GetShownPage()) {
      for (const auto& element : page->elements) elements.push_back(element->record());
    }
    return elements;
  }

  void KeepWindowPicture(const std::string& name) {
    const char* folder = std::getenv("KIT_SCREENSHOTS");
    if (folder == nullptr) return;
    GdkWindow* window = gtk_widget_get_window(frame_->GetGtkWindow());
    gdk_display_sync(gdk_display_get_default());
    GdkPixbuf* pixbuf =
        gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window), gdk_window_get_height(window));
    ASSERT_NE(pixbuf, nullptr);
    gdk_pixbuf_save(pixbuf, (std::string(folder) + "/charthost-" + name + ".png").c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
  }

  std::filesystem::path journal_;
  std::unique_ptr<ChartFerrolux> frame_;
};

TEST_F(ChartPage, ACapturedPageIsDrawnInEachOfTheNineChartTabs) {
  frame_->NavigateToUrl(server_.Url("/page.html"));
  // The page ends at its time-out, fired once the plug-ins have its
  // milestones and its six elements; every plug-in then has the whole page.
  ASSERT_TRUE(RunMainLoopUntil(
      [&] { return Journaled("Snapgraph TabDocumentComplete") && DeliveredElements().size() >= 6; }));
  frame_->SendMessage(DuiLib::WM_TIMER, CFerrolux::kPageTimeoutTimer);
  ASSERT_TRUE(RunMainLoopUntil([&] { return Journaled("Snapgraph TabPageEnd"); }));
  // The milestones reached the pictures' plug-in with their pictures, filed
  // before the milestones were handed on.
  std::string previous;
  int milestones = 0;
  for (const std::string& line : JournalLines()) {
    if (line.rfind("Snapgraph ", 0) != 0) continue;
    for (const char* milestone : {"TabStartRender", "TabFirstScreen", "TabDocumentComplete"}) {
      if (line.rfind(std::string("Snapgraph ") + milestone, 0) != 0) continue;
      ++milestones;
      EXPECT_EQ(previous.rfind("Snapgraph SetLxrData ", 0), 0u) << line;
      EXPECT_NE(previous.find(" size=320x180 "), std::string::npos) << previous;
    }
    previous = line;
  }
  EXPECT_EQ(milestones, 3);

  // The waterfall's plug-in received every element the hub captured, and
  // builds one bar per element whose phases add up to its total.
  const std::vector<_HttpHookElementA> elements = PageElements();
  ASSERT_GE(elements.size(), 6u);  // the page, its style, script and three pictures
  const std::set<int> delivered = DeliveredElements();
  chart::PageView view;
  std::set<int> captured;
  for (const _HttpHookElementA& record : elements) {
    captured.insert(record.id);
    chart::Element element;
    element.id = record.id;
    element.start = record.start_time;
    element.phases = {record.block_time, record.dns_time,  record.connect_time, record.ssl_time,
                      record.send_time,  record.wait_time, record.receive_time};
    view.elements.push_back(element);
  }
  EXPECT_EQ(delivered, captured);
  const chart::Waterfall waterfall = chart::BuildWaterfall(view);
  ASSERT_EQ(waterfall.bars.size(), elements.size());
  for (const chart::WaterfallBar& bar : waterfall.bars) {
    int sum = 0;
    for (int phase : bar.phases) sum += phase;
    EXPECT_EQ(sum, bar.total);
    EXPECT_EQ(bar.total, view.elements[bar.element].Total());
    EXPECT_EQ(bar.start, view.elements[bar.element].start);
  }

  // Each tab, shown in turn, draws its chart.
  const char* names[] = {"Scorecard",   "Itemgraph", "Verdictgraph", "Linkcascadegap", "Linkcascade",
                         "Hostsplit",   "Kindsplit", "Resolvegraph", "Snapgraph"};
  for (int i = 0; i < strip()->GetCount(); ++i) {
    SCOPED_TRACE(names[i]);
    auto* title = dynamic_cast<TabTitleItemUI*>(strip()->GetTitles()->GetItemAt(i));
    ASSERT_NE(title, nullptr);
    title->GetTitleOption()->Selected(true);
    ASSERT_EQ(strip()->GetPageLayout()->GetCurSel(), i);
    auto* page = dynamic_cast<WndControl*>(strip()->GetPageLayout()->GetItemAt(i));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->GetWindow(), nullptr);
    ASSERT_TRUE(RunMainLoopUntil([&] { return gtk_widget_get_mapped(page->GetWindow()); }));
    RunMainLoopUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_GT(ColoursDrawn(page->GetWindow()), 8u);
    KeepWindowPicture(names[i]);
  }

  // Closing resets each plug-in, ends its page and releases it, in order.
  const size_t before = JournalLines().size();
  ASSERT_NO_FATAL_FAILURE(Close());
  const std::vector<std::string> lines = JournalLines();
  for (const char* name : names) {
    std::vector<std::string> calls;
    for (size_t i = before; i < lines.size(); ++i) {
      if (lines[i].rfind(std::string(name) + " ", 0) == 0) calls.push_back(lines[i].substr(0, lines[i].find(" thread=")));
    }
    const std::string prefix = std::string(name) + " ";
    EXPECT_EQ(calls, (std::vector<std::string>{prefix + "TabReset", prefix + "TabPageEnd", prefix + "TabRelease"}))
        << name;
  }
}

}  // namespace
}  // namespace app
