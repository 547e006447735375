#include "app/chart_event.h"

#include "capture/page_element.h"

namespace app {

OwnedDocumentComplete::OwnedDocumentComplete(int milliseconds, const char* url)
    : has_url_(url != nullptr), url_(url != nullptr ? url : "") {
  view_.milliseconds = milliseconds;
  view_.url = has_url_ ? url_.c_str() : nullptr;
}

ChartEvent ChartEvent::Element(const _HttpHookElementA& element) {
  ChartEvent event;
  event.kind = ChartEventKind::kElement;
  event.element = std::make_unique<capture::OwnedHookElement>();
  // The numbers first; every text pointer is then replaced by an own copy.
  event.element->numbers() = element;
  for (size_t i = 0; i < capture::kHookTextCount; ++i) {
    event.element->SetText(static_cast<capture::HookText>(i), element.*capture::OwnedHookElement::kTextFields[i]);
  }
  return event;
}

ChartEvent ChartEvent::Milestone(ChartEventKind kind, int milliseconds, ShownMilestonePage shown) {
  ChartEvent event;
  event.kind = kind;
  event.milliseconds = milliseconds;
  event.shown = std::move(shown);
  return event;
}

ChartEvent ChartEvent::DocumentComplete(const capture::DocumentCompleteInfo& info, ShownMilestonePage shown) {
  ChartEvent event;
  event.kind = ChartEventKind::kDocumentComplete;
  event.document = std::make_unique<OwnedDocumentComplete>(info.milliseconds, info.url);
  event.shown = std::move(shown);
  return event;
}

ChartEvent ChartEvent::Filter(const TabFilterRecord& filter) {
  ChartEvent event;
  event.kind = ChartEventKind::kFilter;
  event.filter = std::make_unique<OwnedTabFilterRecord>(filter);
  return event;
}

ChartEvent ChartEvent::PageEnd() { return ChartEvent(); }

}  // namespace app
