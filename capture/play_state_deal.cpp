/*
 * Files captured elements and milestones into the current page of the hub's current item, then
 * passes them on to whichever outputs are attached. Browsing makes its page on demand and reports
 * completion itself once two milestones are in; script replay works only on a page that already
 * exists and reports completion through a separate call. An item has to be made current first,
 * since without a current page the element and milestone handlers return -1.
 */
#include "capture/play_state_deal.h"

#include "capture/data_control_center.h"

namespace capture {
namespace {

// The two milestones may arrive in either order: the first finds the other still 0 and stays
// silent, the second tells the listener. A milestone handled again after that tells it again.
void TellCompletionWhenDone(DataControlCenter& hub, const PageElement2& page) {
  if (page.document_complete != 0 && page.first_screen != 0 && hub.completion_listener())
    hub.completion_listener()->OnCompletion(0);
}

}  // namespace

// A reading of 0 is stored as 1, while 250 stays 250. Only the stored value is shifted; the
// outputs receive the caller's own number.
int32_t MilestoneTime(int milliseconds) { return milliseconds == 0 ? 1 : milliseconds; }

int PlayStateDealBase::HandleHttpElement(DataControlCenter& hub, const _HttpHookElementA* element) {
  std::lock_guard guard(hub.lock());
  std::shared_ptr<PageElement2> page = GetCurrentPage(hub);
  if (!page) return -1;
  if (!element) return 0;
  page->has_data = true;
  std::shared_ptr<OwnedHookElement> stored;
  // The id decides identity: a later report for a known id updates its record in place, so the
  // record keeps its position in the list.
  for (const auto& candidate : page->elements) {
    if (candidate->record().id == element->id) {
      stored = candidate;
      break;
    }
  }
  if (!stored) {
    stored = std::make_shared<OwnedHookElement>();
    page->elements.push_back(stored);
  }
  MergeHookElement(*stored, *element);
  // The chart draws the shown item, so elements filed while another item is shown are stored but
  // not drawn. It receives the element as it arrived, not the merged record.
  if (hub.current_index() == hub.shown_index() && hub.chart_output()) hub.chart_output()->OutputElement(element);
  return 0;
}

std::shared_ptr<DataItem> PlayStateDealBase::AppendNewItem(DataControlCenter& hub, int32_t data_type) {
  std::lock_guard guard(hub.lock());
  if (hub.chart_output()) hub.chart_output()->ResetOutput();
  auto item = std::make_shared<DataItem>();
  item->data_type = data_type;
  item->creation_time = LocalFileTimeNow();
  hub.items().push_back(item);
  const int last = static_cast<int>(hub.items().size()) - 1;
  // Both indexes move to the new item, for example to 2 when it is the third. Their being equal is
  // what lets HandleHttpElement draw the elements that follow.
  hub.set_current_index(last);
  hub.set_shown_index(last);
  return item;
}

// Browsing.

std::shared_ptr<PageElement2> PlayBrowserDeal::GetCurrentPage(DataControlCenter& hub) {
  // More than a getter: it adds the missing page and sets the page index to 0. Null therefore
  // means only that there is no current item.
  std::lock_guard guard(hub.lock());
  std::shared_ptr<DataItem> item = hub.GetCurrentDataItem();
  if (!item) return nullptr;
  if (item->pages.empty()) item->pages.push_back(std::make_shared<PageElement2>());
  item->current_page = 0;
  return item->pages.front();
}

std::shared_ptr<DataItem> PlayBrowserDeal::MakeDataItem(DataControlCenter& hub) {
  std::lock_guard guard(hub.lock());
  std::shared_ptr<DataItem> item = AppendNewItem(hub, kBrowsingData);
  // Called for its side effect of giving the item its page; it finds the right item because
  // AppendNewItem has just made it current.
  GetCurrentPage(hub);
  return item;
}

int PlayBrowserDeal::HandleFirstScreen(DataControlCenter& hub, int milliseconds) {
  std::lock_guard guard(hub.lock());
  std::shared_ptr<PageElement2> page = GetCurrentPage(hub);
  if (!page) return -1;
  // Must be stored before the completion check below, which reads it back from the page.
  page->first_screen = MilestoneTime(milliseconds);
  hub.CaptureMilestoneScreenshot(kFirstScreenPoint);
  TellCompletionWhenDone(hub, *page);
  return hub.chart_output() ? hub.chart_output()->OutputFirstScreen(milliseconds) : 0;
}

int PlayBrowserDeal::HandleStartRender(DataControlCenter& hub, int milliseconds) {
  std::lock_guard guard(hub.lock());
  std::shared_ptr<PageElement2> page = GetCurrentPage(hub);
  if (!page) return -1;
  page->start_render = milliseconds;
  hub.CaptureMilestoneScreenshot(kStartRenderPoint);
  return hub.chart_output() ? hub.chart_output()->OutputStartRender(milliseconds) : 0;
}

int PlayBrowserDeal::HandleDocumentComplete(DataControlCenter& hub, const DocumentCompleteInfo* info) {
  std::lock_guard guard(hub.lock());
  std::shared_ptr<PageElement2> page = GetCurrentPage(hub);
  // The page is fetched before info is checked, so a null info returns -1 but may already have
  // added a page to the item.
  if (!page || !info) return -1;
  page->has_data = true;
  page->document_complete = MilestoneTime(info->milliseconds);
  page->url = info->url ? info->url : "";
  hub.CaptureMilestoneScreenshot(kDocumentCompletePoint);
  if (hub.data_list_output()) hub.data_list_output()->ShowHistoryData();
  TellCompletionWhenDone(hub, *page);
  return hub.chart_output() ? hub.chart_output()->OutputDocumentComplete(info) : 0;
}

int PlayBrowserDeal::HandlePageTitle(DataControlCenter& hub, const char* title) {
  std::lock_guard guard(hub.lock());
  // A missing page is no failure here: the title is then not stored but still goes to the chart.
  if (std::shared_ptr<PageElement2> page = GetCurrentPage(hub)) page->title = title ? title : "";
  return hub.chart_output() ? hub.chart_output()->OutputTitle(title) : 0;
}

// Script replay.

std::shared_ptr<PageElement2> PlayScriptDeal::GetCurrentPage(DataControlCenter& hub) {
  std::lock_guard guard(hub.lock());
  std::shared_ptr<DataItem> item = hub.GetCurrentDataItem();
  // Nothing is created here, unlike in browsing. With no pages yet, index 0 fails the test 0 >= 0
  // and gives null.
  if (!item || item->current_page < 0 || item->current_page >= static_cast<int32_t>(item->pages.size()))
    return nullptr;
  return item->pages[item->current_page];
}

std::shared_ptr<DataItem> PlayScriptDeal::MakeDataItem(DataControlCenter& hub) {
  // The item starts without pages, so elements and milestones are turned away with -1 until one is
  // added.
  return AppendNewItem(hub, kScriptData);
}

int PlayScriptDeal::HandleFirstScreen(DataControlCenter& hub, int milliseconds) {
  std::lock_guard guard(hub.lock());
  std::shared_ptr<PageElement2> page = GetCurrentPage(hub);
  if (!page) return -1;
  page->first_screen = MilestoneTime(milliseconds);
  hub.CaptureMilestoneScreenshot(kFirstScreenPoint);
  return hub.chart_output() ? hub.chart_output()->OutputFirstScreen(milliseconds) : 0;
}

int PlayScriptDeal::HandleStartRender(DataControlCenter& hub, int milliseconds) {
  std::lock_guard guard(hub.lock());
  std::shared_ptr<PageElement2> page = GetCurrentPage(hub);
  if (!page) return -1;
  page->start_render = MilestoneTime(milliseconds);
  hub.CaptureMilestoneScreenshot(kStartRenderPoint);
  return hub.chart_output() ? hub.chart_output()->OutputStartRender(milliseconds) : 0;
}

int PlayScriptDeal::HandleDocumentComplete(DataControlCenter& hub, const DocumentCompleteInfo* info) {
  std::lock_guard guard(hub.lock());
  std::shared_ptr<PageElement2> page = GetCurrentPage(hub);
  if (!page || !info) return -1;
  page->document_complete = MilestoneTime(info->milliseconds);
  page->url = info->url ? info->url : "";
  hub.CaptureMilestoneScreenshot(kDocumentCompletePoint);
  if (hub.data_list_output()) hub.data_list_output()->ShowHistoryData();
  return hub.chart_output() ? hub.chart_output()->OutputDocumentComplete(info) : 0;
}

// The code is ignored and the listener is given 0. No lock is taken here, unlike in the other
// handlers.
void PlayScriptDeal::NotifyPageFinished(DataControlCenter& hub, int) {
  if (hub.completion_listener()) hub.completion_listener()->OnCompletion(0);
}

void PlayScriptDeal::StorePageResult(DataControlCenter& hub, const void* result) {
  std::lock_guard guard(hub.lock());
  if (hub.chart_output()) hub.chart_output()->ResetOutput();
  if (std::shared_ptr<PageElement2> page = GetCurrentPage(hub); page && result) {
    const auto& stored = *static_cast<const StoredPageResult*>(result);
    // The record copied below now stands for the page; the next element filed sets the flag again.
    page->has_data = false;
    page->result_header = stored.header;
    CopyResultRecord(page->result, stored.result);
  }
  // Comes after the copy, so that a result kept in the holder can still be read above. The holder
  // is emptied even when there was no page to copy into.
  hub.stored_result_holder().reset();
}

}  // namespace capture
