#pragma once
// ActionLocator: where a script action's target is: the browser tab (its
// window index), the frame path text of the document that holds it, and one
// or more element paths, each under a key ("ID", "Name", "Hierarchy"; other
// keys are kept and shown like the others). The path grammar and its parsed
// form live in dom_tree::CDomLocator.
//
// Owned by its action, which installs itself as observer and hears of every
// change; a free-standing locator has no observer. Window thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace script_manager {

class CAction;

struct LocatorPair {
  std::string key;
  std::string path;
  bool operator==(const LocatorPair&) const = default;
};

class ActionLocator {
 public:
  int window() const { return window_; }
  void SetLocatorWindow(int window);
  void SetLocatorFrame(std::string_view frame);
  // Appends the pair at the end.
  void AddLocatorPair(std::string_view key, std::string_view path);

  std::string GetLocatorFrame() const { return frame_; }
  int GetLocatorPairCount() const { return static_cast<int>(pairs_.size()); }
  // A copy of the pair; an index outside the list gives two empty texts.
  LocatorPair GetLocatorPair(int index) const;

  // A new free-standing locator with the same window, frame and pairs.
  std::unique_ptr<ActionLocator> CopyContent() const;

  void SetLocatorObserver(CAction* action) { observer_ = action; }

 private:
  void NotifyObserver();

  int window_ = 0;
  std::string frame_;
  std::vector<LocatorPair> pairs_;
  CAction* observer_ = nullptr;
};

}  // namespace script_manager
