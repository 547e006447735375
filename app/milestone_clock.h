#pragma once
// MilestoneClock: when a page has started to render and when its first
// screen is filled, from its content height polled every few milliseconds:
// start render at the first poll with a positive height; first screen at
// that same poll when the height already reaches the first-screen height,
// later only when the height exceeds it; document complete marks whatever
// is still missing with its own time. Times are milliseconds since the
// page's navigation started, as the caller measures them on the page's one
// time line; 0 means not yet marked, so a mark is never given as 0.
//
// A plain value; the main window owns one. Any one thread.

namespace app {

class MilestoneClock {
 public:
  // What one poll or the document complete newly marked (0: nothing).
  struct Marks {
    int start_render = 0;
    int first_screen = 0;
  };

  // A new page: nothing marked.
  void Restart() { start_render_ = first_screen_ = 0; }
  Marks OnHeight(int height, int elapsed_ms, int first_screen_height);
  Marks OnDocumentComplete(int elapsed_ms);

  int start_render() const { return start_render_; }
  int first_screen() const { return first_screen_; }
  bool Done() const { return start_render_ != 0 && first_screen_ != 0; }

 private:
  Marks MarkFirstScreen(int at);

  int start_render_ = 0;
  int first_screen_ = 0;
};

}  // namespace app
