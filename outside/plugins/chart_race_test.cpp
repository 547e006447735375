// A plug-in fed on one thread, relayed scores on another, while the main
// thread draws it: the page data is shared only through its lock, and a
// score reported from inside a delivery comes back into the plug-in on the
// same thread without a lock of ours held.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "outside/plugins/chart_fixture.h"
#include "outside/plugins/waterfall_chart.h"

namespace chart {
namespace {

class ReportingChart : public WaterfallChart {
 public:
  ReportingChart() : WaterfallChart("Linkcascade", "瀑布图", /*mark_gaps=*/true) {}

 protected:
  void PageChanged(const PageView& page) override { ReportScore(static_cast<int>(page.elements.size())); }
};

TEST(ChartRaceTest, DeliveriesScoresAndDrawingsMeetOnlyUnderTheLock) {
  ReportingChart chart;
  chart.Reset();
  // The host's relay calls straight back into the reporting plug-in.
  chart.SetScoreSink([&](int score) {
    chart.ReceiveScore(score);
    return 0;
  });
  const std::vector<chart_test::ElementSpec> specs = chart_test::SitePage();
  std::atomic<bool> done{false};
  std::thread output([&] {
    chart_test::Delivery delivery;
    for (int round = 0; round < 200; ++round) {
      for (chart_test::ElementSpec spec : specs) {
        spec.id += 100 * (round % 20);
        chart.OnElement(&delivery.Make(spec));
      }
      chart.OnStartRender(400 + round);
      chart.OnDocumentComplete(1300 + round, "http://www.example.test/");
    }
    chart.OnPageEnd();
  });
  std::thread relay([&] {
    for (int score = 0; score < 500; ++score) chart.ReceiveScore(score);
    done = true;
  });
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 400);
  cairo_t* cr = cairo_create(surface);
  int drawings = 0;
  while (!done || drawings < 5) {
    chart.DrawPage(cr, 800, 400);
    ++drawings;
  }
  output.join();
  relay.join();
  cairo_destroy(cr);
  cairo_surface_destroy(surface);

  const PageView page = chart.View();
  EXPECT_EQ(page.elements.size(), specs.size() * 20);
  EXPECT_EQ(page.scores.size(), 500u + 2 * 200 + 1) << "relayed and reported scores all arrived";
  EXPECT_TRUE(page.ended);
}

}  // namespace
}  // namespace chart
