/*
 * Builds the frame strings once per option and then reacts to notifications: start and end switch
 * the control timer, and each timer notification shows one frame. The frame counter belongs to
 * this file and not to an option, so each tick of any option advances it for all of them.
 */
#include "app/arrow_option_ui.h"

#include <cstdio>

#include "app/arrow_button_ui.h"
#include "kit/container_ui.h"
#include "kit/paint_manager_ui.h"
#include "kit/scroll_bar_ui.h"

namespace app {
namespace {

unsigned animation_tick = 0;

// Frame 2 covers the strip from 2 x 76 = 152 to 228; only the left and right edges change from
// frame to frame.
std::string LoadingFrame(int index) {
  constexpr int kFrameWidth = 76;
  const int left = index * kFrameWidth;
  char text[96];
  std::snprintf(text, sizeof text, "file='loading.png' source='%d,0,%d,50' dest='50,30,130,80'", left,
                left + kFrameWidth);
  return text;
}

}  // namespace

ArrowOptionUI::ArrowOptionUI() {
  frames_.reserve(kFrameCount);
  for (int i = 0; i < kFrameCount; ++i) frames_.push_back(LoadingFrame(i));
  OnNotify += DuiLib::MakeDelegate(this, &ArrowOptionUI::OnOwnNotify);
}

ArrowOptionUI::~ArrowOptionUI() { OnNotify -= this; }

unsigned ArrowOptionUI::GetAnimationTick() { return animation_tick; }

void* ArrowOptionUI::GetInterface(std::string_view name) {
  if (name == "ArrowOption") return this;
  return COptionUI::GetInterface(name);
}

void ArrowOptionUI::DoEvent(DuiLib::TEventUI& event) {
  if (AnswerSetCursorWithArrow(*this, event)) return;
  COptionUI::DoEvent(event);
}

bool ArrowOptionUI::OnOwnNotify(void* param) {
  auto* msg = static_cast<DuiLib::TNotifyUI*>(param);
  if (msg->pSender != this) return true;
  if (msg->sType == "start_animation") {
    // The flag changes only together with the timer call, so without a manager it stays as it was.
    if (manager_ != nullptr) {
      manager_->SetTimer(this, kAnimationTimerId, kAnimationElapseMs);
      animating_ = true;
    }
  } else if (msg->sType == "end_animation") {
    if (manager_ != nullptr) {
      manager_->KillTimer(this);
      animating_ = false;
    }
  } else if (msg->sType == DuiLib::DUI_MSGTYPE_TIMER) {
    ShowNextFrame();
  }
  return true;
}

void ArrowOptionUI::ShowNextFrame() {
  // Shows the frame of the present count; the increment at the end leaves the next one to
  // whichever option ticks next.
  SetBkImage(frames_[animation_tick % kFrameCount]);
  if (watched_container_ != nullptr) {
    // The animated item repaints while the list may be scrolled under it;
    // re-laying out at the new position keeps the scroll bar and rows in step.
    const int pos = watched_container_->GetScrollPos().cy;
    // Layout is requested only when the position changed, not on every tick. The initial -1
    // differs from a list at 0, so the first tick synchronises too.
    if (pos != last_scroll_pos_) {
      watched_container_->NeedUpdate();
      last_scroll_pos_ = pos;
      if (DuiLib::CScrollBarUI* bar = watched_container_->GetVerticalScrollBar()) bar->SetScrollPos(pos);
    }
  }
  ++animation_tick;
}

}  // namespace app
