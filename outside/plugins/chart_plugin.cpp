/*
 * Turns the host's calls into changes of the page record and redraws of the widget. An event is
 * journaled, stored in page_, for milestones shown to the subclass through PageChanged, and
 * followed by RequestRedraw. That keeps at most one main-loop source pending, which sizes the
 * drawing area and marks it for drawing; OnDraw then takes a view of its own and hands it to the
 * subclass. Init must come first, since CreatePage and OnElement act on the steering it reads.
 * After Release the widget pointers are null and further redraw requests do nothing.
 */
#include "outside/plugins/chart_plugin.h"

#include <cstring>
#include <stdexcept>

namespace chart {

namespace {

// The tab's icon: an image of the program's skin, as the kit names images.
constexpr const char* kTabIcon = "file='default_icon.png'";

// A page that changes many times a second (its elements arriving while it
// loads) is drawn at most this often: each drawing takes the window
// thread's and the display's time, which the page load shares.
constexpr gint64 kRedrawIntervalUs = 100000;

}  // namespace

ChartPlugin::ChartPlugin(const char* name, const char* tip) : name_(name), tip_(tip) {}

ChartPlugin::~ChartPlugin() = default;

void ChartPlugin::Init() {
  steering_ = SteeringFor(name_);
  Log("TabInit");
  page_.Reset(ReadChartSettings(ProgramSettingsFile()));
}

void ChartPlugin::Reset() {
  Log("TabReset");
  // The settings are read again at each reset, and page_ is reset before PageCleared runs, so a
  // subclass that calls View there gets the new page.
  page_.Reset(ReadChartSettings(ProgramSettingsFile()));
  PageCleared();
  RequestRedraw();
}

GtkWidget* ChartPlugin::CreatePage(int tab_id) {
  Log("CreateTabInterface id=" + std::to_string(tab_id) + (steering_.no_tab ? " notab" : ""));
  if (steering_.no_tab) return nullptr;
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK);
  g_signal_connect(area, "draw", G_CALLBACK(&ChartPlugin::OnDraw), this);
  g_signal_connect(area, "button-press-event", G_CALLBACK(&ChartPlugin::OnButtonPress), this);
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(scroller), area);
  gtk_widget_show_all(scroller);
  {
    std::lock_guard<std::mutex> hold(redraw_lock_);
    page_widget_ = scroller;
    area_ = area;
  }
  // Outside the block above, because RequestRedraw takes redraw_lock_ itself and the mutex is not
  // recursive.
  RequestRedraw();
  return scroller;
}

void ChartPlugin::CopyTip(char* buffer, size_t size) const {
  Log("GetMyTabTip");
  if (buffer != nullptr && size > 0) std::snprintf(buffer, size, "%s", tip_.c_str());
}

void ChartPlugin::CopyIcon(char* buffer, size_t size) const {
  Log("GetMyTabIcon");
  if (buffer != nullptr && size > 0) std::snprintf(buffer, size, "%s", kTabIcon);
}

void ChartPlugin::Release() {
  Log("TabRelease");
  GtkWidget* page_widget = nullptr;
  GtkWidget* area = nullptr;
  {
    std::lock_guard<std::mutex> hold(redraw_lock_);
    if (idle_source_ != 0) g_source_remove(idle_source_);
    idle_source_ = 0;
    // The pointers are taken out under the lock, so a RequestRedraw from another thread finds
    // area_ null and queues nothing new while the widgets are torn down.
    std::swap(page_widget, page_widget_);
    std::swap(area, area_);
  }
  // The host may keep the widget a while: it must no longer call us.
  if (area != nullptr) g_signal_handlers_disconnect_by_data(area, this);
  if (page_widget != nullptr) gtk_widget_destroy(page_widget);
  SetScoreSink(nullptr);
}

void ChartPlugin::SetScoreSink(std::function<int(int)> sink) {
  if (sink) Log("TabSetIScore");
  std::lock_guard<std::mutex> hold(sink_lock_);
  score_sink_ = std::move(sink);
}

void ChartPlugin::ReceiveScore(int score) {
  Log("TabSetScore score=" + std::to_string(score));
  // PageChanged is left out here: a subclass that reports a score from it would be called again by
  // its own relayed score, without end.
  page_.AddScore(score);
  RequestRedraw();
}

void ChartPlugin::ReportScore(int score) {
  std::function<int(int)> sink;
  {
    std::lock_guard<std::mutex> hold(sink_lock_);
    // Copied so that the sink runs with sink_lock_ free; it may call back into this object before
    // it returns.
    sink = score_sink_;
  }
  Log("SetScore score=" + std::to_string(score));
  if (sink) sink(score);
}

void ChartPlugin::OnElement(const _HttpHookElementA* element) {
  Log(element != nullptr ? "TabElement " + ElementJournalArguments(*element) : "TabElement id=-1");
  // Steering applies before the page is touched, and to a null element too: a call steered to
  // throw adds nothing to the page.
  BlockAsSteered(steering_);
  if (steering_.throws) throw std::runtime_error(name_ + " was steered to throw");
  if (element == nullptr) return;
  page_.AddElement(*element);
  RequestRedraw();
}

void ChartPlugin::OnStartRender(int ms) {
  Log("TabStartRender ms=" + std::to_string(ms));
  page_.SetStartRender(ms);
  PageChanged(page_.View());
  RequestRedraw();
}

void ChartPlugin::OnFirstScreen(int ms) {
  Log("TabFirstScreen ms=" + std::to_string(ms));
  page_.SetFirstScreen(ms);
  PageChanged(page_.View());
  RequestRedraw();
}

void ChartPlugin::OnDocumentComplete(int ms, const char* url) {
  Log("TabDocumentComplete ms=" + std::to_string(ms) + " url=" + (url != nullptr ? url : ""));
  page_.SetDocumentComplete(ms, url);
  PageChanged(page_.View());
  RequestRedraw();
}

void ChartPlugin::OnPageEnd() {
  Log("TabPageEnd");
  page_.EndPage();
  PageChanged(page_.View());
  RequestRedraw();
}

void ChartPlugin::OnPicture(Picture picture) {
  Log("SetLxrData label=" + picture.label + " path=" + picture.path +
      " size=" + std::to_string(picture.width) + "x" + std::to_string(picture.height));
  page_.AddPicture(std::move(picture));
  RequestRedraw();
}

void ChartPlugin::OnFilter(ElementFilter filter) {
  std::string switches;
  for (bool on : filter.on) switches += on ? '1' : '0';
  Log("TabSetFilter on=" + switches + " url=" + filter.text[kFilterUrl]);
  page_.SetFilter(std::move(filter));
  RequestRedraw();
}

void ChartPlugin::DrawPage(cairo_t* cr, int width, int height) { Draw(cr, page_.View(), width, height); }

void ChartPlugin::RequestRedraw() {
  std::lock_guard<std::mutex> hold(redraw_lock_);
  if (area_ == nullptr || idle_source_ != 0) return;
  // A redraw 30 ms ago leaves 70000 us to wait, which becomes a timeout of 71 ms: the division
  // cuts off, and the added 1 keeps the source from firing early. redraw_lock_ is held until the
  // id is stored; otherwise the callback could clear idle_source_ first, and the late store would
  // block later redraws.
  const gint64 wait_us = last_redraw_us_ + kRedrawIntervalUs - g_get_monotonic_time();
  idle_source_ = wait_us > 0 ? g_timeout_add(static_cast<guint>(wait_us / 1000 + 1),
                                             &ChartPlugin::RedrawOnMainThread, this)
                             : g_idle_add(&ChartPlugin::RedrawOnMainThread, this);
}

gboolean ChartPlugin::RedrawOnMainThread(gpointer data) {
  auto* self = static_cast<ChartPlugin*>(data);
  GtkWidget* area = nullptr;
  {
    std::lock_guard<std::mutex> hold(self->redraw_lock_);
    // Cleared before the view is taken: a change that comes after this point queues a redraw of
    // its own and is not lost.
    self->idle_source_ = 0;
    self->last_redraw_us_ = g_get_monotonic_time();
    area = self->area_;
  }
  // Release, which clears area_, runs on this thread too: area stays valid.
  if (area == nullptr) return G_SOURCE_REMOVE;
  const PageView page = self->page_.View();
  const int width = self->ContentWidth(page), height = self->ContentHeight(page);
  gtk_widget_set_size_request(area, width > 0 ? width : -1, height > 0 ? height : -1);
  gtk_widget_queue_draw(area);
  return G_SOURCE_REMOVE;
}

gboolean ChartPlugin::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto* self = static_cast<ChartPlugin*>(data);
  self->DrawPage(cr, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
  return TRUE;
}

gboolean ChartPlugin::OnButtonPress(GtkWidget* /*widget*/, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<ChartPlugin*>(data);
  // A double click also sends an event of another type after its second press; leaving it out
  // keeps two presses at two clicks.
  if (event->type != GDK_BUTTON_PRESS || event->button != 1) return FALSE;
  self->Click(event->x, event->y, self->page_.View());
  self->RequestRedraw();
  return TRUE;
}

}  // namespace chart
