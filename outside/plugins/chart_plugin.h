#pragma once
// ChartPlugin: what every chart plug-in is, apart from its drawing. It
// keeps the shown page (PageRecord), journals and obeys the test steering
// (chart_steering.h), owns the page widget the host embeds (a scrolled
// GtkDrawingArea) and redraws it when the page changes.
//
// Threads: Init, Reset, CreatePage and Release come on the GTK main thread
// (the host's window thread); the element, milestone, picture and filter
// calls on the host's output thread; SetScore on any thread. Page data goes
// through the PageRecord's lock; the widget pointer and the pending redraw
// are guarded by redraw_lock_, and a redraw asked for from another thread
// reaches the widget on the main thread, at once or, after a redraw, once a
// tenth of a second has passed since it. Release removes
// a pending redraw before the widget goes, so nothing of the library runs
// after it is unloaded.
//
// Each plug-in library holds one instance, made on its first use.

#include <gtk/gtk.h>

#include <functional>
#include <mutex>
#include <string>

#include "outside/hook/http_hook_element.h"
#include "outside/plugins/chart_steering.h"
#include "outside/plugins/page_record.h"

namespace chart {

class ChartPlugin {
 public:
  // name: the library's base name ("Itemgraph"); tip: the tab's title.
  ChartPlugin(const char* name, const char* tip);
  virtual ~ChartPlugin();
  ChartPlugin(const ChartPlugin&) = delete;
  ChartPlugin& operator=(const ChartPlugin&) = delete;

  const std::string& name() const { return name_; }

  // The host's calls (main thread).
  void Init();
  void Reset();
  // The page widget, or null when steered to have no tab.
  GtkWidget* CreatePage(int tab_id);
  void CopyTip(char* buffer, size_t size) const;
  void CopyIcon(char* buffer, size_t size) const;
  void Release();

  // Scores: the sink reports a score to the host; relayed scores come back
  // through ReceiveScore (any thread).
  void SetScoreSink(std::function<int(int)> sink);
  void ReceiveScore(int score);

  // The output thread's calls.
  void OnElement(const _HttpHookElementA* element);
  void OnStartRender(int ms);
  void OnFirstScreen(int ms);
  void OnDocumentComplete(int ms, const char* url);
  void OnPageEnd();
  void OnPicture(Picture picture);
  void OnFilter(ElementFilter filter);

  // Draws the page as the widget shows it; public for tests.
  void DrawPage(cairo_t* cr, int width, int height);
  PageView View() const { return page_.View(); }

 protected:
  virtual void Draw(cairo_t* cr, const PageView& page, int width, int height) = 0;
  // The size the chart needs; 0 in either direction: what the pane gives.
  virtual int ContentHeight(const PageView& /*page*/) const { return 0; }
  virtual int ContentWidth(const PageView& /*page*/) const { return 0; }
  // A press of the first button at (x, y) of the chart (main thread).
  virtual void Click(double /*x*/, double /*y*/, const PageView& /*page*/) {}
  // Called on the output thread after a milestone or the page end.
  virtual void PageChanged(const PageView& /*page*/) {}
  // Called by Reset, before the next page's first event.
  virtual void PageCleared() {}

  // Reports a score through the host (not under any lock of ours).
  void ReportScore(int score);
  // Asks for a redraw from any thread.
  void RequestRedraw();

 private:
  static gboolean RedrawOnMainThread(gpointer self);
  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self);
  static gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer self);
  void Log(const std::string& line) const { Journal(name_, line); }

  const std::string name_;
  const std::string tip_;
  Steering steering_;  // written by Init, before the output thread runs
  PageRecord page_;

  std::mutex redraw_lock_;
  GtkWidget* page_widget_ = nullptr;  // guarded by redraw_lock_
  GtkWidget* area_ = nullptr;         // guarded by redraw_lock_
  guint idle_source_ = 0;             // guarded by redraw_lock_
  gint64 last_redraw_us_ = 0;         // guarded by redraw_lock_

  std::mutex sink_lock_;
  std::function<int(int)> score_sink_;  // guarded by sink_lock_
};

}  // namespace chart
