/*
 * Holds the window, frame and element paths of an action's target and reports each change to the
 * observing action, which passes it on to its owners.
 */
#include "script/action_locator.h"

#include "script/action.h"

namespace script_manager {

void ActionLocator::SetLocatorWindow(int window) {
  window_ = window;
  NotifyObserver();
}

void ActionLocator::SetLocatorFrame(std::string_view frame) {
  frame_ = frame;
  NotifyObserver();
}

void ActionLocator::AddLocatorPair(std::string_view key, std::string_view path) {
  pairs_.push_back({std::string(key), std::string(path)});
  NotifyObserver();
}

LocatorPair ActionLocator::GetLocatorPair(int index) const {
  if (index < 0 || index >= GetLocatorPairCount()) return {};
  return pairs_[static_cast<size_t>(index)];
}

// Writes the members directly and leaves the observer null, so later edits to the copy are not
// reported to this locator's action.
std::unique_ptr<ActionLocator> ActionLocator::CopyContent() const {
  auto copy = std::make_unique<ActionLocator>();
  copy->window_ = window_;
  copy->frame_ = frame_;
  copy->pairs_ = pairs_;
  return copy;
}

void ActionLocator::NotifyObserver() {
  if (observer_ != nullptr) observer_->NotifyActionChanged();
}

}  // namespace script_manager
