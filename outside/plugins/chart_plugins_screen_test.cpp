// The nine plug-in libraries loaded as the host loads them: their exports
// bound by name, the fixture page streamed into their tab objects, and
// their page widgets drawn on a private X server.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "kit/testing/private_display.h"
#include "outside/plugins/chart_drawing.h"
#include "outside/plugins/chart_fixture.h"
#include "outside/plugins/chart_plugin_api.h"
#include "outside/plugins/chart_steering.h"
#include "platform/folders.h"
#include "testing/main_loop_wait.h"

namespace {

using chart::Rgb;

// The order counts: plug-ins are loaded and fed in this order, so Scorecard's score is reported
// before Verdictgraph's.
constexpr const char* kPlugins[] = {"Scorecard", "Itemgraph", "Verdictgraph", "Linkcascadegap", "Linkcascade",
                                    "Hostsplit", "Kindsplit", "Resolvegraph", "Snapgraph"};

// One loaded plug-in with its twelve exports, bound as the host binds them.
struct Plugin {
  std::string name;
  // Null when loading failed or after Unload, which skips such an entry.
  void* module = nullptr;
  TabInitFn init = nullptr;
  TabResetFn reset = nullptr;
  CreateTabInterfaceFn create = nullptr;
  GetMyTabTipFn tip = nullptr;
  GetMyTabIconFn icon = nullptr;
  TabSaveFn save = nullptr;
  TabLoadFn load = nullptr;
  TabSetIScoreFn set_iscore = nullptr;
  TabSetScoreFn set_score = nullptr;
  TabReleaseFn release = nullptr;
  TabSetFilterFn set_filter = nullptr;
  SetLxrDataFn set_lxr_data = nullptr;
  // Stays null for a plug-in steered to have no tab. Otherwise Start takes a reference, which
  // Unload gives back.
  GtkWidget* page = nullptr;
  // Belongs to the plug-in and must not be used once release has run.
  IChartTab* tab = nullptr;
};

// The function type is deduced from the field, so nothing but the call itself ties a name to its
// field. A name the library lacks leaves the field null.
template <typename Fn>
void Bind(void* module, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(dlsym(module, name));
}

Plugin Load(const std::string& name) {
  Plugin plugin;
  plugin.name = name;
  // RTLD_NOW makes an unresolved function fail here and not at its first call. RTLD_LOCAL keeps
  // the libraries apart, since they all export the same twelve names.
  plugin.module =
      dlopen((std::string(CHART_PLUGIN_FOLDER) + "/" + name + ".so").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (plugin.module == nullptr) return plugin;
  Bind(plugin.module, "TabInit", plugin.init);
  Bind(plugin.module, "TabReset", plugin.reset);
  Bind(plugin.module, "CreateTabInterface", plugin.create);
  Bind(plugin.module, "GetMyTabTip", plugin.tip);
  Bind(plugin.module, "GetMyTabIcon", plugin.icon);
  Bind(plugin.module, "TabSave", plugin.save);
  Bind(plugin.module, "TabLoad", plugin.load);
  Bind(plugin.module, "TabSetIScore", plugin.set_iscore);
  Bind(plugin.module, "TabSetScore", plugin.set_score);
  Bind(plugin.module, "TabRelease", plugin.release);
  Bind(plugin.module, "TabSetFilter", plugin.set_filter);
  Bind(plugin.module, "SetLxrData", plugin.set_lxr_data);
  return plugin;
}

// The host's score relay: every reported score goes to every plug-in.
class Relay : public IScore {
 public:
  // Keeps a pointer to the vector, not a copy: the relay is built while the vector is still empty
  // and must reach the plug-ins that Start adds later.
  explicit Relay(std::vector<Plugin>* plugins) : plugins_(plugins) {}
  int SetScore(int score) override {
    reported.push_back(score);
    // Runs on the reporter's thread, inside its own call, and includes the reporter. A plug-in
    // that held a lock its set_score needs would hang here.
    for (Plugin& plugin : *plugins_) plugin.set_score(score);
    return 0;
  }
  std::vector<int> reported;

 private:
  std::vector<Plugin>* plugins_;
};

// A thumbnail of one solid colour, as the host hands them over.
struct Thumbnail {
  explicit Thumbnail(Rgb color) : pixels(320 * 180 * 3) {
    for (size_t i = 0; i < pixels.size(); i += 3) {
      // The cast cuts off where Drawing::Packed rounds: a channel of 0.3 is 76.5, stored here as
      // 76 but looked for as 77. The allowance in Drawing::Count covers that.
      pixels[i] = static_cast<uint8_t>(color.r * 255);
      pixels[i + 1] = static_cast<uint8_t>(color.g * 255);
      pixels[i + 2] = static_cast<uint8_t>(color.b * 255);
    }
    // The bitmap borrows the vector's memory, so it is good only as long as this object lives, and
    // a copy of the object would still point at the first one's pixels.
    bitmap = {320, 180, 320 * 3, 3, pixels.data()};
  }
  std::vector<uint8_t> pixels;
  ChartBitmap bitmap;
};

// Three clearly different colours, so that a pixel count tells which of the pictures was drawn.
constexpr Rgb kStartRenderPicture{0.2, 0.4, 0.8}, kFirstScreenPicture{0.8, 0.6, 0.2},
    kCompletePicture{0.4, 0.7, 0.3};

// Streams the fixture page into a plug-in as the output thread does.
void FeedSitePage(Plugin& plugin) {
  chart_test::Delivery delivery;
  for (const chart_test::ElementSpec& spec : chart_test::SitePage())
    plugin.tab->TabElement(&delivery.Make(spec));
  Thumbnail start(kStartRenderPicture), first(kFirstScreenPicture), complete(kCompletePicture);
  // Each picture goes in before its milestone, so all three are on the page when document complete
  // is announced.
  plugin.set_lxr_data(&start.bitmap, "开始渲染：420 ms", "/tmp/Kestrn_tmpImage_1.jpg");
  plugin.tab->TabStartRender(chart_test::kStartRender);
  plugin.set_lxr_data(&first.bitmap, "首屏截图：650 ms", "/tmp/Kestrn_tmpImage_2.jpg");
  plugin.tab->TabFirstScreen(chart_test::kFirstScreen);
  plugin.set_lxr_data(&complete.bitmap, "页面完成：1380 ms", "/tmp/Kestrn_tmpImage_3.jpg");
  const TabDocumentCompleteInfo info{chart_test::kDocumentComplete, "http://www.example.test/"};
  // The score charts report from inside this call, so the relay calls set_score of every plug-in
  // before it returns.
  plugin.tab->TabDocumentComplete(&info);
}

// The widget drawn as the screen shows it, in an offscreen window.
struct Drawing {
  // Copies of a Drawing share one surface, which is freed with the last of them.
  std::shared_ptr<cairo_surface_t> surface;
  uint32_t Pixel(int x, int y) const {
    const auto* row =
        cairo_image_surface_get_data(surface.get()) + y * cairo_image_surface_get_stride(surface.get());
    // The stride counts bytes, so the row is found before the cast to 32-bit pixels. In this
    // format the top byte is unused and its content undefined; the mask leaves red, green and
    // blue. The caller keeps x and y inside the surface.
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
  }
  int Width() const { return cairo_image_surface_get_width(surface.get()); }
  int Height() const { return cairo_image_surface_get_height(surface.get()); }
  // How many pixels have this colour (give or take the rounding of the
  // colour's channels).
  int Count(Rgb color) const {
    const uint32_t want = Packed(color);
    int count = 0;
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x) {
        const uint32_t p = Pixel(x, y);
        bool near = true;
        // Channels are compared one by one, because a difference of 1 in red changes the packed
        // value by 65536.
        for (int shift : {0, 8, 16})
          near &= std::abs(int((p >> shift) & 0xFF) - int((want >> shift) & 0xFF)) <= 2;
        count += near;
      }
    return count;
  }
  std::set<uint32_t> Colours() const {
    // Every second pixel in both directions is enough to tell a flat chart from a drawn one:
    // 192000 samples at 1280 x 600. Thin lines may be missed.
    std::set<uint32_t> colours;
    for (int y = 0; y < Height(); y += 2)
      for (int x = 0; x < Width(); x += 2) colours.insert(Pixel(x, y));
    return colours;
  }
  static uint32_t Packed(Rgb c) {
    auto channel = [](double v) { return static_cast<uint32_t>(v * 255 + 0.5); };
    // Red is in the high bits, as in Pixel: 0.2, 0.4, 0.8 gives 51, 102, 204, which is 0x3366CC.
    return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
  }
};

class ChartPluginsScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter is shared by all tests of the process, so each test gets a journal of its own
    // and finds no lines of an earlier one.
    journal_ = platform::PrivateTempFolder() / ("journal-" + std::to_string(counter_++));
    setenv("FERROLUX_CHART_JOURNAL", journal_.c_str(), 1);
    // No steering unless a test asks for it; such a test must set the variable before Start,
    // because the plug-in reads its steering in TabInit.
    unsetenv("FERROLUX_CHART_STEER");
  }
  void TearDown() override {
    for (Plugin& plugin : plugins_) Unload(plugin);
    unsetenv("FERROLUX_CHART_JOURNAL");
    unsetenv("FERROLUX_CHART_STEER");
  }

  // Loads, initialises and builds the tab of each plug-in named, as the
  // host does at start-up.
  void Start(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      // Stored before the check, so a library that failed to load is in the list with a null
      // module, which Unload passes over.
      plugins_.push_back(Load(name));
      ASSERT_NE(plugins_.back().module, nullptr) << dlerror();
    }
    // Ids go up in load order, so the third plug-in named gets 3502.
    int tab_id = CHART_FIRST_TAB_ID;
    for (Plugin& plugin : plugins_) {
      plugin.init();
      char tip[CHART_TAB_TIP_SIZE] = {};
      plugin.tip(tip);
      char icon[CHART_TAB_ICON_SIZE] = {};
      plugin.icon(icon);
      plugin.create(nullptr, tab_id++, &plugin.page, &plugin.tab);
      // A new widget's reference is floating; sinking it makes it ours. It keeps the page alive
      // when Draw takes it out of a window and after release has destroyed it, until Unload lets
      // go.
      if (plugin.page != nullptr) g_object_ref_sink(plugin.page);  // as the host holds it
      plugin.reset();
      plugin.set_iscore(&relay_);
    }
  }

  void Unload(Plugin& plugin) {
    if (plugin.module == nullptr) return;
    // The order matters: release disconnects the handlers and destroys the widget while the
    // library's code is still there, our reference goes next, and only then is the library closed.
    plugin.release();
    if (plugin.page != nullptr) g_object_unref(plugin.page);
    dlclose(plugin.module);
    // Makes a second call do nothing, as when a test has unloaded the plug-in itself and TearDown
    // comes by again.
    plugin.module = nullptr;
  }

  // The plug-in's page widget in an offscreen window of the given size,
  // drawn once every redraw it asked for has run.
  Drawing Draw(Plugin& plugin, int width, int height) {
    GtkWidget* window = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    gtk_container_add(GTK_CONTAINER(window), plugin.page);
    gtk_widget_show_all(window);
    kit_screen::Settle();
    // Lay the window out now: its widgets may have asked for new sizes.
    gtk_container_check_resize(GTK_CONTAINER(window));
    Drawing drawing;
    // The surface has the size asked for, not the chart's own, so content beyond it is cut off,
    // and two drawings of equal size can be compared pixel by pixel.
    drawing.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height),
                          &cairo_surface_destroy);
    cairo_t* cr = cairo_create(drawing.surface.get());
    // Runs the draw handlers right here, so the surface is complete when the call returns.
    gtk_widget_draw(window, cr);
    cairo_destroy(cr);
    if (const char* folder = std::getenv("KIT_SCREENSHOTS"))
      cairo_surface_write_to_png(drawing.surface.get(),
                                 (std::string(folder) + "/chart-" + plugin.name + ".png").c_str());
    // Taken out first, because destroying the window would destroy the page inside it, and a test
    // may draw the same plug-in again.
    gtk_container_remove(GTK_CONTAINER(window), plugin.page);
    gtk_widget_destroy(window);
    return drawing;
  }

  std::vector<std::string> JournalLines() const {
    // The file is read from its start at each call, so the lines are those of the whole test so
    // far. A file that can't be opened gives an empty list.
    std::ifstream in(journal_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::vector<Plugin> plugins_;
  Relay relay_{&plugins_};
  std::filesystem::path journal_;
  static inline int counter_ = 0;
};

TEST_F(ChartPluginsScreenTest, EveryPluginExportsAllTwelveCallsAndNamesItsTab) {
  Start({std::begin(kPlugins), std::end(kPlugins)});
  std::set<std::string> tips;
  for (Plugin& plugin : plugins_) {
    for (void* fn : {(void*)plugin.init, (void*)plugin.reset, (void*)plugin.create, (void*)plugin.tip,
                     (void*)plugin.icon, (void*)plugin.save, (void*)plugin.load, (void*)plugin.set_iscore,
                     (void*)plugin.set_score, (void*)plugin.release, (void*)plugin.set_filter,
                     (void*)plugin.set_lxr_data})
      EXPECT_NE(fn, nullptr) << plugin.name;
    char tip[CHART_TAB_TIP_SIZE] = {};
    plugin.tip(tip);
    tips.insert(tip);
    char icon[CHART_TAB_ICON_SIZE] = {};
    plugin.icon(icon);
    EXPECT_STREQ(icon, "file='default_icon.png'");
    EXPECT_NE(plugin.page, nullptr) << plugin.name;
    EXPECT_NE(plugin.tab, nullptr) << plugin.name;
  }
  // Equal titles fall together in the set, so nine entries mean nine different titles. A single
  // empty title would still count as one, hence the check that follows.
  EXPECT_EQ(tips.size(), std::size(kPlugins)) << "each tab has a title of its own";
  EXPECT_EQ(tips.count(""), 0u);
}

// Pixels near red: the tint of the idle gaps.
int RedTinted(const Drawing& drawing) {
  int count = 0;
  for (int y = 0; y < drawing.Height(); ++y)
    for (int x = 0; x < drawing.Width(); ++x) {
      const uint32_t p = drawing.Pixel(x, y);
      const int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
      // A pale red such as 255, 230, 230 counts. Grey fails because red does not stand out, and an
      // orange such as 204, 153, 51 fails because green and blue lie too far apart.
      count += r > 200 && r > g + 15 && r > b + 15 && std::abs(g - b) < 12;
    }
  return count;
}

TEST_F(ChartPluginsScreenTest, EachChartDrawsTheSitePage) {
  Start({std::begin(kPlugins), std::end(kPlugins)});
  // The plug-ins are fed one after the other, so the first score reaches charts that have no page
  // yet, and Verdictgraph gets 66 before its own 72. Its gauge is still expected to show 72.
  for (Plugin& plugin : plugins_) FeedSitePage(plugin);

  // The two score charts reported their scores at document complete, and
  // the relay reached every plug-in.
  EXPECT_EQ(relay_.reported, (std::vector<int>{66, 72}));
  std::map<std::string, int> relayed;
  // A journal line begins with the plug-in's name. The space before TabSetScore and its full name
  // keep out the SetScore lines that a reporting plug-in writes; two scores make two lines for
  // each plug-in.
  for (const std::string& line : JournalLines())
    if (line.find(" TabSetScore score=") != std::string::npos) ++relayed[line.substr(0, line.find(' '))];
  for (const char* name : kPlugins) EXPECT_EQ(relayed[name], 2) << name;

  std::map<std::string, Drawing> drawings;
  for (Plugin& plugin : plugins_) drawings[plugin.name] = Draw(plugin, 1280, 600);
  for (auto& [name, drawing] : drawings)
    EXPECT_GT(drawing.Colours().size(), 20u) << name << " drew a blank or flat chart";

  struct Expected {
    const char* plugin;
    Rgb color;
    int at_least;  // pixels
    const char* what;
  };
  std::vector<Expected> expected;
  for (const char* waterfall : {"Linkcascade", "Linkcascadegap"})
    for (int phase = 0; phase < chart::kPhaseCount; ++phase)
      expected.push_back({waterfall, chart::PhaseColor(static_cast<chart::Phase>(phase)), 20,
                          chart::PhaseCaption(static_cast<chart::Phase>(phase))});
  // The page has five hosts, so each gets checked; of its eight content types these are the five
  // largest.
  for (int row = 0; row < 5; ++row) {
    expected.push_back({"Hostsplit", chart::SeriesColor(row), 100, "a host's bars"});
    expected.push_back({"Kindsplit", chart::SeriesColor(row), 100, "a type's bars"});
  }
  expected.push_back({"Itemgraph", chart::kHeader, 5000, "the column titles"});
  expected.push_back({"Itemgraph", chart::PhaseColor(chart::kWait), 50, "the time column"});
  expected.push_back({"Resolvegraph", chart::PhaseColor(chart::kDns), 500, "lookup bars"});
  expected.push_back({"Resolvegraph", chart::PhaseColor(chart::kConnect), 500, "connect bars"});
  // The picture has 320 x 180 pixels; the bound lets ten rows' worth of them go missing.
  expected.push_back({"Snapgraph", kStartRenderPicture, 320 * 170, "the start-render picture"});
  expected.push_back({"Snapgraph", kFirstScreenPicture, 320 * 170, "the first-screen picture"});
  expected.push_back({"Snapgraph", kCompletePicture, 320 * 170, "the document-complete picture"});
  // Scores of 66 and 72 fall into the same grade, so both gauges are looked for in one colour.
  expected.push_back({"Scorecard", chart::GradeColor(2), 1000, "the gauge of 66 points"});
  expected.push_back({"Verdictgraph", chart::GradeColor(2), 1000, "the gauge of 72 points"});
  for (const Expected& e : expected)
    EXPECT_GE(drawings[e.plugin].Count(e.color), e.at_least) << e.plugin << ": " << e.what;

  // The factor allows for reddish pixels in the plain chart too, and the added 1000 keeps the
  // check from passing on a handful when that chart has none.
  EXPECT_GT(RedTinted(drawings["Linkcascadegap"]), 20 * RedTinted(drawings["Linkcascade"]) + 1000)
      << "only the gap chart marks the idle stretches";
}

TEST_F(ChartPluginsScreenTest, ClickingAColumnTitleSortsTheList) {
  Start({"Itemgraph"});
  FeedSitePage(plugins_[0]);
  Drawing before = Draw(plugins_[0], 1400, 400);
  // The title of the time column: after the number, start and time-chart columns.
  GtkWidget* area = gtk_bin_get_child(GTK_BIN(gtk_bin_get_child(GTK_BIN(plugins_[0].page))));
  // The page is the scrolled window; GTK puts a viewport between it and a child that can't scroll
  // by itself, so the drawing area is two steps down.
  ASSERT_TRUE(GTK_IS_DRAWING_AREA(area));
  GdkEvent* press = gdk_event_new(GDK_BUTTON_PRESS);
  press->button.button = 1;
  // The columns before this one end at 282, so 302 lies 20 pixels inside the title.
  press->button.x = 8 + 44 + 70 + 160 + 20;
  press->button.y = 46;
  gboolean handled = FALSE;
  // Emitted straight at the widget, without a pointer or a window. This is enough because the
  // handler reads only type, button and position.
  g_signal_emit_by_name(area, "button-press-event", press, &handled);
  gdk_event_free(press);
  EXPECT_TRUE(handled);
  Drawing after = Draw(plugins_[0], 1400, 400);
  int changed = 0;
  // Starts below the titles, so that a change around the clicked title at y 46 does not count as a
  // new row order.
  for (int y = 70; y < 400; ++y)
    for (int x = 0; x < 1400; ++x) changed += before.Pixel(x, y) != after.Pixel(x, y);
  EXPECT_GT(changed, 2000) << "the rows were drawn in a new order";
}

TEST_F(ChartPluginsScreenTest, TheFilterNarrowsTheElementListAndOutlivesAReset) {
  Start({"Itemgraph"});
  GtkWidget* area = gtk_bin_get_child(GTK_BIN(gtk_bin_get_child(GTK_BIN(plugins_[0].page))));
  auto list_height = [&] {
    kit_screen::Settle();
    int width = 0, height = 0;
    // Reads the size request that the plug-in's redraw sets from its content height; the list need
    // not be drawn for it. It is -1 until the first redraw has run.
    gtk_widget_get_size_request(area, &width, &height);
    return height;
  };
  // A page that changes while it loads is redrawn at most ten times a
  // second: each size is waited for.
  auto shows = [&](int height) {
    return testing_support::RunMainLoopUntil([&] { return list_height() == height; },
                                             std::chrono::seconds(10));
  };
  ASSERT_TRUE(testing_support::RunMainLoopUntil([&] { return list_height() > 0; }, std::chrono::seconds(10)));
  const int row = 20;
  // Eleven rows of 20 make the list 220 taller than the empty one.
  const int unfiltered = list_height() + 11 * row;  // the empty list and the page's eleven rows
  FeedSitePage(plugins_[0]);
  ASSERT_TRUE(shows(unfiltered)) << list_height();
  auto record = std::make_unique<TabFilterRecord>();
  *record = {};
  record->response_code.on = 1;
  // The record borrows this literal, which outlives it. The option ends in \r\n, as the host
  // writes ticked options.
  TabFilterSetText(&record->response_code, "404\r\n");
  plugins_[0].set_filter(0, record.get());
  EXPECT_TRUE(shows(unfiltered - 10 * row)) << "one row of eleven is left, not " << list_height();

  plugins_[0].reset();
  FeedSitePage(plugins_[0]);
  // No filter was sent since the reset, so the one row left shows that the plug-in kept the old
  // one.
  EXPECT_TRUE(shows(unfiltered - 10 * row)) << list_height();
  // The text stays 404 and only the switch goes off: the switch alone decides whether the pair
  // applies.
  record->response_code.on = 0;
  plugins_[0].set_filter(0, record.get());
  EXPECT_TRUE(shows(unfiltered)) << list_height();
}

TEST_F(ChartPluginsScreenTest, TheJournalNamesEveryCallAndItsThread) {
  Start({"Hostsplit"});
  chart_test::Delivery delivery;
  const _HttpHookElementA& element = delivery.Make(chart_test::SitePage()[2]);
  long output_thread = 0;
  // A thread of its own gives the element call a thread id unlike the main thread's. The join
  // comes before output_thread is read.
  std::thread([&] {
    output_thread = syscall(SYS_gettid);
    plugins_[0].tab->TabElement(&element);
  }).join();
  const std::string main_thread = " thread=" + std::to_string(syscall(SYS_gettid));
  const std::vector<std::string> lines = JournalLines();
  const std::vector<std::string> wanted = {
      "Hostsplit TabInit" + main_thread,
      "Hostsplit GetMyTabTip" + main_thread,
      "Hostsplit GetMyTabIcon" + main_thread,
      "Hostsplit CreateTabInterface id=3500" + main_thread,
      "Hostsplit TabReset" + main_thread,
      "Hostsplit TabSetIScore" + main_thread,
      "Hostsplit TabElement " + chart::ElementJournalArguments(element) +
          " thread=" + std::to_string(output_thread),
  };
  // The whole list is compared, so an extra line fails as well. TabRelease is not in it, because
  // TearDown unloads only later.
  EXPECT_EQ(lines, wanted);
  // The expected line above was built with the same function, so the beginning of its text is
  // checked here against fixed words.
  EXPECT_EQ(chart::ElementJournalArguments(element).rfind("id=3 state=", 0), 0u);
}

TEST_F(ChartPluginsScreenTest, SteeredPluginsThrowBlockOrHaveNoTab) {
  const auto fifo = platform::PrivateTempFolder() / "block-fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  setenv("FERROLUX_CHART_BLOCK_FIFO", fifo.c_str(), 1);
  // Set before Start, whose init calls read it; each plug-in finds its own entry by name.
  setenv("FERROLUX_CHART_STEER", "Kindsplit=throw,Resolvegraph=notab,Hostsplit=block", 1);
  Start({"Kindsplit", "Resolvegraph", "Hostsplit"});
  chart_test::Delivery delivery;
  const _HttpHookElementA& element = delivery.Make(chart_test::SitePage()[0]);

  // The exception thrown in the plug-in's element call must pass through the tab object's slot and
  // out of the library to the caller.
  EXPECT_THROW(plugins_[0].tab->TabElement(&element), std::exception);
  EXPECT_EQ(plugins_[1].page, nullptr);
  EXPECT_EQ(plugins_[1].tab, nullptr);

  // Needs its own thread: the call returns only after this thread has opened the pipe and written
  // to it, so calling it here would wait for ever.
  std::thread output([&] { plugins_[2].tab->TabElement(&element); });
  // Opening the writing end waits until the plug-in opened the reading end:
  // it is blocked inside the call until the byte comes.
  int writer = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "x", 1), 1);
  close(writer);
  // Returns only once the plug-in's call has ended, which shows that the byte released it.
  output.join();
  unsetenv("FERROLUX_CHART_BLOCK_FIFO");
}

TEST_F(ChartPluginsScreenTest, UnloadingWithARedrawPendingLeavesNothingBehind) {
  Start({"Linkcascade"});
  // Each element asks for a redraw on the main loop, which has not run yet.
  FeedSitePage(plugins_[0]);
  Unload(plugins_[0]);
  // Had the redraw stayed queued, it would now run code of the unloaded library.
  kit_screen::Settle();
  // The test passes by getting here without a crash.
  SUCCEED();
}

}  // namespace
