#pragma once
// ArrowOptionUI ("ArrowOption"): a kit option with the arrow cursor and a
// loading animation for the data pane's items.
//
// The animation is driven by notifications the data pane sends to the
// option itself: "start_animation" starts a 200 ms control timer (id 1),
// "end_animation" stops it. Each "timer" notification shows the next of
// twelve frames of "loading.png" as the background image. The frame number
// comes from one counter shared by every animated option of the process,
// so two options animating at once each skip frames. While animating, the
// option also keeps a watched container's vertical scroll bar in step with
// the container's scroll position (the data pane sets both beforehand).
//
// Lives in its window's control tree, which owns it; the watched container
// is borrowed and must outlive the animation. Window thread only.

#include <string>
#include <vector>

#include "kit/option_ui.h"

namespace DuiLib {
class CContainerUI;
}

namespace app {

class ArrowOptionUI : public DuiLib::COptionUI {
 public:
  static constexpr int kFrameCount = 12;
  static constexpr DuiLib::UINT kAnimationTimerId = 1;
  static constexpr DuiLib::UINT kAnimationElapseMs = 200;

  ArrowOptionUI();
  ~ArrowOptionUI() override;

  std::string_view GetClass() const override { return "ArrowOptionUI"; }
  void* GetInterface(std::string_view name) override;
  void DoEvent(DuiLib::TEventUI& event) override;

  void SetWatchedContainer(DuiLib::CContainerUI* container) { watched_container_ = container; }
  void SetLastScrollPos(int pos) { last_scroll_pos_ = pos; }
  int GetLastScrollPos() const { return last_scroll_pos_; }
  bool IsAnimating() const { return animating_; }
  const std::vector<std::string>& GetFrameImages() const { return frames_; }

  // The process-wide frame counter; it starts at 0 and only grows.
  static unsigned GetAnimationTick();

 private:
  bool OnOwnNotify(void* param);
  void ShowNextFrame();

  std::vector<std::string> frames_;
  DuiLib::CContainerUI* watched_container_ = nullptr;
  int last_scroll_pos_ = -1;
  bool animating_ = false;
};

}  // namespace app
