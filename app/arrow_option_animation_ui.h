#pragma once
// A script row of the data pane that slides its pages open and shut.
//
// ArrowOptionAnimationUI ("ArrowOptionAnimation") is a group: item 0 is its
// header, items 1 to n its pages. Shut, the pages are hidden under the
// header; open, item i stands i x (its height + 10) below the group's top.
// Starting the group runs a 5 ms control timer that moves item i by
// i x 5 pixels a tick (down while opening, up while shutting), so every
// item arrives at once, and grows or shrinks the group with its last item.
// At the end the group flips its expanded flag and, when it has shut, hides
// its pages.
//
// ArrowOptionAnimationHeaderUI ("ArrowOptionAnimationHeader"), the header:
// a double click raises "double_click" for the header; on that notification,
// unless its group is moving, it raises "double_click" for the group (wParam
// = the group's expanded flag before moving) and starts the group.
//
// Both live in their window's control tree, which owns them. Window thread only.

#include <vector>

#include "app/arrow_option_ui.h"
#include "kit/vertical_layout_ui.h"

namespace app {

class ArrowOptionAnimationUI : public DuiLib::CVerticalLayoutUI {
 public:
  static constexpr DuiLib::UINT kTimerId = 1;
  static constexpr DuiLib::UINT kElapseMs = 5;
  static constexpr int kItemGap = 10;

  ArrowOptionAnimationUI();
  ~ArrowOptionAnimationUI() override;

  std::string_view GetClass() const override { return "ArrowOptionAnimationUI"; }
  void* GetInterface(std::string_view name) override;
  // Lays the items at their current offsets below the group's top.
  void SetPos(DuiLib::RECT rc, bool needInvalidate = true) override;

  bool IsAnimating() const { return animating_; }
  bool IsExpanded() const { return expanded_; }
  int GetStep() const { return step_; }
  void StartAnimation();

 private:
  bool OnOwnNotify(void* param);
  void AnimateOneStep();
  void StopAnimation();
  int ItemHeight(int index) const;
  void PlaceItem(int index);
  // Shut: every item under the header; open: item i at i x (height + 10).
  void PutItemsAtRest();

  bool animating_ = false;
  bool expanded_ = false;
  int step_ = 5;
  // How far below the group's top each item stands, by index.
  std::vector<int> offsets_;
};

class ArrowOptionAnimationHeaderUI : public ArrowOptionUI {
 public:
  ArrowOptionAnimationHeaderUI();
  ~ArrowOptionAnimationHeaderUI() override;

  std::string_view GetClass() const override { return "ArrowOptionAnimationHeaderUI"; }
  void* GetInterface(std::string_view name) override;
  void DoEvent(DuiLib::TEventUI& event) override;

 private:
  bool OnOwnDoubleClick(void* param);
  ArrowOptionAnimationUI* Group() const;
};

}  // namespace app
