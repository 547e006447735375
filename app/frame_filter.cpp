/*
 * Edits one filter record that lives as long as the process, so a reopened dialog shows what was
 * last applied. Opening finds the controls, loads the record into them and then sets which are
 * enabled. Clicks change only the controls until "ok", which writes the record and hands it to the
 * chart. Enabling has two levels: the master switch governs the section boxes, and a section box
 * governs its options or its edit.
 */
#include "app/frame_filter.h"

#include <string>
#include <string_view>

#include "app/dialog_support.h"

namespace app {

using namespace DuiLib;

namespace {

// The order must match kTabFilterPairs, as one index serves both. Sections 0 and 1 hold lists of
// boxes; section i from 2 on owns entry i - 2 of the names below, so "ns_include" at 6 goes with
// "ns_text" at 4.
constexpr std::array<const char*, 7> kSectionNames = {
    "element_type", "response_code", "url_include", "request_header_include", "response_header_include",
    "element_type_include", "ns_include"};
constexpr std::array<const char*, CFrameFilter::kIncludeCount> kIncludeTextNames = {
    "url_text", "request_header_text", "response_header_text", "element_type_text", "ns_text"};
constexpr char kEntryEnd[] = "\r\n";
// Pairs of the filter record.
constexpr int kElementKinds = 0;
constexpr int kResponseCodes = 1;
constexpr int kFirstInclude = 2;

// A ticked section under a switched-off master counts as off, because its box is disabled.
bool On(const CCheckBoxUI* box) { return Ticked(box) && box->IsEnabled(); }
void Enable(CControlUI* control, bool enabled) {
  if (control != nullptr) control->SetEnabled(enabled);
}

// Whether `entry` is one of the "\r\n"-ended entries of `list` (whole
// entries only: "30" is not in "302\r\n").
bool HasEntry(std::string_view list, std::string_view entry) {
  if (entry.empty()) return false;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(kEntryEnd, start);
    // A last entry without a line end still counts. For "302" the end becomes 3 and the next start
    // 5, which is past the list and ends the loop.
    if (end == std::string_view::npos) end = list.size();
    if (list.substr(start, end - start) == entry) return true;
    start = end + 2;
  }
  return false;
}

// Joins the texts of the ticked boxes in array order, each with its line end, the form HasEntry
// reads back; no ticks give an empty list.
template <size_t N>
std::string TickedEntries(const std::array<CCheckBoxUI*, N>& boxes) {
  std::string list;
  for (CCheckBoxUI* box : boxes) {
    if (Ticked(box)) list += box->GetText() + kEntryEnd;
  }
  return list;
}

}  // namespace

OwnedTabFilterRecord& ProcessFilterRecord() {
  static OwnedTabFilterRecord record;
  return record;
}

int& ProcessFilterEnabled() {
  static int enabled = 0;
  return enabled;
}

void CFrameFilter::InitWindow() {
  FixedWindow::InitWindow();
  CPaintManagerUI& manager = GetPaintManager();
  enable_ = FindCheckBox(manager, "enable_filter");
  for (size_t i = 0; i < sections_.size(); ++i) sections_[i] = FindCheckBox(manager, kSectionNames[i]);
  for (int i = 0; i < kOptionCount; ++i) {
    elements_[i] = FindCheckBox(manager, "element" + std::to_string(i));
    codes_[i] = FindCheckBox(manager, "responsecode" + std::to_string(i));
  }
  for (size_t i = 0; i < include_texts_.size(); ++i) include_texts_[i] = manager.FindControl(kIncludeTextNames[i]);
  LoadFilterDialog();
}

void CFrameFilter::LoadFilterDialog() {
  const OwnedTabFilterRecord& filter = ProcessFilterRecord();
  Tick(enable_, ProcessFilterEnabled() != 0);
  const TabFilterRecord& record = filter.record();
  for (size_t i = 0; i < sections_.size(); ++i) Tick(sections_[i], (record.*kTabFilterPairs[i]).on != 0);
  const std::string& kinds = filter.text(kElementKinds);
  const std::string& codes = filter.text(kResponseCodes);
  for (int i = 0; i < kOptionCount; ++i) {
    if (elements_[i] != nullptr) Tick(elements_[i], HasEntry(kinds, elements_[i]->GetText()));
    if (codes_[i] != nullptr) Tick(codes_[i], HasEntry(codes, codes_[i]->GetText()));
  }
  // The stored texts, so that "ok" keeps them unless they are edited.
  for (int i = 0; i < kIncludeCount; ++i) SetControlText(include_texts_[i], filter.text(kFirstInclude + i));
  ApplyEnabling();
}

void CFrameFilter::ApplyEnabling() {
  // Must come first: the section rule looks at whether the section box is enabled, which this step
  // decides.
  ApplyMasterRule();
  for (size_t i = 0; i < sections_.size(); ++i) ApplySectionRule(i);
}

void CFrameFilter::ApplyMasterRule() {
  const bool master = Ticked(enable_);
  for (CCheckBoxUI* section : sections_) Enable(section, master);
}

void CFrameFilter::ApplySectionRule(size_t section) {
  const bool on = On(sections_[section]);
  if (section < 2) {
    for (CCheckBoxUI* box : section == 0 ? elements_ : codes_) Enable(box, on);
  } else {
    Enable(include_texts_[section - 2], on);
  }
}

void CFrameFilter::ApplyFilterDialog() {
  OwnedTabFilterRecord& filter = ProcessFilterRecord();
  TabFilterRecord& record = filter.record();
  const bool master = Ticked(enable_);
  // The flags are written even with the master switch off, which sets them all to 0 whatever the
  // section boxes show.
  for (size_t i = 0; i < sections_.size(); ++i) {
    (record.*kTabFilterPairs[i]).on = master && Ticked(sections_[i]) ? 1 : 0;
  }
  if (master) {
    // Gathered only for a section that is on, so switching a section off keeps its earlier
    // entries; the include texts are taken whenever the master switch is on.
    if (record.element_type.on) filter.SetText(kElementKinds, TickedEntries(elements_));
    if (record.response_code.on) filter.SetText(kResponseCodes, TickedEntries(codes_));
    for (int i = 0; i < kIncludeCount; ++i) {
      if (include_texts_[i] != nullptr) filter.SetText(kFirstInclude + i, include_texts_[i]->GetText());
    }
  }
  ProcessFilterEnabled() = master ? 1 : 0;
  // Comes last, so the chart gets the finished record.
  if (chart_filter_ != nullptr) chart_filter_->SetFilter(0, &filter.record());
}

// Leaves the include texts in their edits and the stored record untouched until "ok".
void CFrameFilter::Reset() {
  Tick(enable_, false);
  for (CCheckBoxUI* box : sections_) Tick(box, false);
  for (int i = 0; i < kOptionCount; ++i) {
    Tick(elements_[i], false);
    Tick(codes_[i], false);
  }
  ApplyEnabling();
}

void CFrameFilter::Notify(TNotifyUI& msg) {
  const std::string& name = msg.pSender->GetName();
  if (msg.sType == DUI_MSGTYPE_SELECTCHANGED) {
    // The master switch enables the section switches only: what a section
    // switch enables keeps its state, so that ticking the master switch
    // again brings every section back as it was.
    if (msg.pSender == enable_) ApplyMasterRule();
    // Reached by a change of any box; an option box matches no section and changes nothing here.
    for (size_t i = 0; i < sections_.size(); ++i)
      if (msg.pSender == sections_[i]) ApplySectionRule(i);
    return;
  }
  if (msg.sType != DUI_MSGTYPE_CLICK) return;
  if (name == "ok") {
    ApplyFilterDialog();
    Close(1);
  } else if (name == "reset") {
    Reset();
  } else if (name == "cancel" || name == "CloseButton") {
    Close(0);
  }
}

}  // namespace app
