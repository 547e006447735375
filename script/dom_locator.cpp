/*
 * Translates the path texts of an action locator into step lists, and the window and frame back
 * into text. ParseActionLocator drives the reading: SplitLocatorPath cuts a path into step texts,
 * then FrameStep or ElementStep checks and converts each one. Both path parsers build a local list
 * first, so a bad step leaves the stored steps unchanged.
 */
#include "script/dom_locator.h"

#include <iterator>
#include <optional>

#include "platform/text.h"
#include "script/script_vocabulary.h"

namespace dom_tree {

namespace {

using script_manager::ScriptVocabulary;

bool IsStepLetter(char c) { return c == 'I' || c == 'N' || c == 'T'; }

// A step text's frame: a step letter, "(" at 1 and ")" at the end.
bool HasStepShape(std::string_view step) {
  // The size test comes first because the later ones read positions 0 and 1.
  return step.size() >= 3 && IsStepLetter(step[0]) && step[1] == '(' && step.back() == ')';
}

LocatorStep IdStep(std::string_view step) {
  // Drops the two leading characters and the closing one: "I(main)" has 7 characters, so 4 are
  // taken from position 2, "main".
  return {LocatorStep::kId, 0, std::string(step.substr(2, step.size() - 3))};
}

// "N(" name "[" index "])" or "T(" tag "[" index "])": "]" right before the
// closing ")" and a "[" in between.
std::optional<LocatorStep> IndexedStep(std::string_view step) {
  // For "N(item[12])" n is 11 and the bracket is at 6: the name is 6 - 2 = 4 characters from
  // position 2, the index 11 - 6 - 3 = 2 characters from position 7. The first "[" ends the name.
  const size_t n = step.size();
  if (n < 4 || step[n - 2] != ']') return std::nullopt;
  const size_t open = step.find('[');
  if (open == std::string_view::npos || open < 2 || open > n - 3) return std::nullopt;
  LocatorStep result;
  result.kind = step[0] == 'N' ? LocatorStep::kName : LocatorStep::kTag;
  result.text = std::string(step.substr(2, open - 2));
  result.index = platform::ParseIntLikeAtoi(step.substr(open + 1, n - open - 3));
  return result;
}

std::optional<LocatorStep> FrameStep(std::string_view step) {
  if (!HasStepShape(step)) return std::nullopt;
  if (step[0] == 'I') return IdStep(step);
  return IndexedStep(step);
}

// Stricter than FrameStep, which takes each kind at any position. Here a path starts with an id, a
// name or the exact root text, and every later step must be a tag. An id that contains "[" must
// also have "]" before the closing ")": "I(a[0])" passes, "I(a[0)" does not.
std::optional<LocatorStep> ElementStep(std::string_view step, bool first) {
  if (!HasStepShape(step)) return std::nullopt;
  const bool bracketed = step.find('[') != std::string_view::npos;
  if (bracketed && step[step.size() - 2] != ']') return std::nullopt;
  if (!first) {
    if (step[0] != 'T') return std::nullopt;
    return IndexedStep(step);
  }
  if (step[0] == 'I') return IdStep(step);
  if (step[0] == 'N') return IndexedStep(step);
  if (step == CDomLocator::kHtmlRoot) return LocatorStep{LocatorStep::kTag, 0, "HTML"};
  return std::nullopt;
}

void WriteStep(const LocatorStep& step, std::string* out) {
  switch (step.kind) {
    case LocatorStep::kId:
      *out += "I(" + step.text + ")";
      break;
    case LocatorStep::kName:
      *out += "N(" + step.text + "[" + std::to_string(step.index) + "])";
      break;
    default:
      *out += "T(" + step.text + "[" + std::to_string(step.index) + "])";
      break;
  }
}

}  // namespace

// A dot separates only between ")" and a step letter, so dots inside an id or name survive:
// "I(a.b).T(DIV[0])" gives "I(a.b)" and "T(DIV[0])". A trailing dot stays on the last step, which
// then fails the shape check.
std::vector<std::string> CDomLocator::SplitLocatorPath(std::string_view text) {
  std::vector<std::string> steps;
  if (text.empty()) return steps;
  std::string current;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool separator =
        text[i] == '.' && i > 0 && text[i - 1] == ')' && i + 1 < text.size() && IsStepLetter(text[i + 1]);
    if (separator) {
      steps.push_back(std::move(current));
      // A moved-from string has no specified content, so it is emptied before reuse.
      current.clear();
    } else {
      current += text[i];
    }
  }
  steps.push_back(std::move(current));
  return steps;
}

// The path must begin with the top frame; that step is checked but not stored, so the top frame
// alone gives an empty list. Success replaces the earlier frame steps.
bool CDomLocator::ParseFramePath(std::string_view frame) {
  const std::vector<std::string> texts = SplitLocatorPath(frame);
  if (texts.empty() || texts[0] != kTopFrame) return false;
  LocatorSteps steps;
  for (size_t i = 1; i < texts.size(); ++i) {
    std::optional<LocatorStep> step = FrameStep(texts[i]);
    if (!step) return false;
    steps.push_back(std::move(*step));
  }
  frame_steps = std::move(steps);
  return true;
}

bool CDomLocator::ParseElementPath(std::string_view key, std::string_view path) {
  LocatorSteps* list = nullptr;
  if (key == ScriptVocabulary::kIdKey) list = &id_steps;
  if (key == ScriptVocabulary::kNameKey) list = &name_steps;
  if (key == ScriptVocabulary::kHierarchyKey) list = &hierarchy_steps;
  if (list == nullptr) return false;
  const std::vector<std::string> texts = SplitLocatorPath(path);
  if (texts.empty()) return false;
  LocatorSteps steps;
  for (size_t i = 0; i < texts.size(); ++i) {
    std::optional<LocatorStep> step = ElementStep(texts[i], i == 0);
    if (!step) return false;
    steps.push_back(std::move(*step));
  }
  // Appends, unlike ParseFramePath: a second path under the same key continues the list.
  list->insert(list->end(), std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
  return true;
}

// Only a bad frame path gives null. The result of ParseElementPath is ignored, so an unknown key
// or malformed path is skipped while the other pairs still count.
std::shared_ptr<CDomLocator> CDomLocator::ParseActionLocator(const script_manager::ActionLocator& locator) {
  auto parsed = std::make_shared<CDomLocator>();
  parsed->window = locator.window();
  if (!parsed->ParseFramePath(locator.GetLocatorFrame())) return nullptr;
  for (int i = 0; i < locator.GetLocatorPairCount(); ++i) {
    const script_manager::LocatorPair pair = locator.GetLocatorPair(i);
    parsed->ParseElementPath(pair.key, pair.path);
  }
  return parsed;
}

std::string CDomLocator::WriteFramePath() const {
  std::string out(kTopFrame);
  for (const LocatorStep& step : frame_steps) {
    out += ".";
    WriteStep(step, &out);
  }
  return out;
}

// Writes the window and frame only; the new locator has no pairs, even if element steps were
// parsed.
std::unique_ptr<script_manager::ActionLocator> CDomLocator::WriteActionLocator() const {
  auto locator = std::make_unique<script_manager::ActionLocator>();
  locator->SetLocatorWindow(window);
  locator->SetLocatorFrame(WriteFramePath());
  return locator;
}

}  // namespace dom_tree
