#pragma once
// CDomLocator: the parsed form of an ActionLocator: its window and its frame
// and element paths as lists of steps, as the element lookup walks them.
//
// Path grammar: step texts joined by "."; a step is "I(" id ")",
// "N(" name "[" index "])" or "T(" tag "[" index "])", the index read like
// atoi (saturating). A "." separates steps only between ")" and "I", "N" or
// "T", so ids and names may hold dots. A frame path starts with
// "T(FRAME[0])" (the tab's top document), followed by one step per frame
// from the outermost in. An element path starts with "T(HTML[0])", an id
// step or a name step, followed by tag steps only.
//
// Parsing never throws and adds a path's steps only when the whole path is
// valid. Plain values; window thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/action_locator.h"

namespace dom_tree {

struct LocatorStep {
  enum Kind { kInvalid = -1, kId = 0, kName = 1, kTag = 2 };
  int kind = kInvalid;
  int index = 0;  // position for name and tag steps, 0 for id steps
  std::string text;
  bool operator==(const LocatorStep&) const = default;
};

using LocatorSteps = std::vector<LocatorStep>;

class CDomLocator {
 public:
  // The frame path of a tab's top-level document.
  static constexpr std::string_view kTopFrame = "T(FRAME[0])";
  static constexpr std::string_view kHtmlRoot = "T(HTML[0])";

  // The window, the frame path and every pair whose path parses, in the
  // order of the pairs; a pair that does not parse is left out. None when
  // the frame path does not parse.
  static std::shared_ptr<CDomLocator> ParseActionLocator(const script_manager::ActionLocator& locator);
  // The step texts of a path; none for an empty text.
  static std::vector<std::string> SplitLocatorPath(std::string_view text);

  // Replaces the frame steps; false, leaving them as they were, when the
  // path does not parse.
  bool ParseFramePath(std::string_view frame);
  // Appends the path's steps to the list of key ("ID", "Name",
  // "Hierarchy"), after any steps of an earlier path of that key; false,
  // adding nothing, for another key or a path that does not parse.
  bool ParseElementPath(std::string_view key, std::string_view path);

  std::string WriteFramePath() const;
  // A new free-standing locator with this window and frame path, no pairs.
  std::unique_ptr<script_manager::ActionLocator> WriteActionLocator() const;

  int window = 0;
  LocatorSteps frame_steps;
  // A second path of a key continues its list: the lookup reads only the
  // first step of the ID and Name lists, so there the first path counts; a
  // Hierarchy list is walked whole, and the first step of a second path,
  // which is no child step, ends that walk without an element.
  LocatorSteps hierarchy_steps;
  LocatorSteps id_steps;
  LocatorSteps name_steps;
};

}  // namespace dom_tree
