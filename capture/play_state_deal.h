#pragma once
// How elements and milestones are filed: PlayBrowserDeal while the user
// browses (one item per top-level navigation, one page per item),
// PlayScriptDeal while a script plays (one item per replay, pages added by
// the page-load control). The hub owns its strategy and calls it holding the
// hub's lock; the strategies take that lock again themselves (it is
// re-entrant) so that each operation is whole on its own.

#include <memory>

#include "capture/data_item.h"
#include "capture/output_interfaces.h"

namespace capture {

class DataControlCenter;

class IPlayState {
 public:
  virtual void SetPlayState(int state) = 0;
  virtual int GetPlayState() const = 0;
  virtual ~IPlayState() = default;
};

class IPlayStateDeal : public IPlayState {
 public:
  virtual int HandleHttpElement(DataControlCenter& hub, const _HttpHookElementA* element) = 0;
  virtual int HandleFirstScreen(DataControlCenter& hub, int milliseconds) = 0;
  virtual int HandleStartRender(DataControlCenter& hub, int milliseconds) = 0;
  virtual int HandleDocumentComplete(DataControlCenter& hub, const DocumentCompleteInfo* info) = 0;
  virtual int HandlePageTitle(DataControlCenter& hub, const char* title) = 0;
  virtual void NotifyPageFinished(DataControlCenter& hub, int code) = 0;
  virtual void StorePageResult(DataControlCenter& hub, const void* result) = 0;
  virtual std::shared_ptr<PageElement2> GetCurrentPage(DataControlCenter& hub) = 0;
  virtual std::shared_ptr<DataItem> MakeDataItem(DataControlCenter& hub) = 0;
};

// The time a strategy stores for a first screen or a document complete: a
// milestone of 0 would read as "not marked".
int32_t MilestoneTime(int milliseconds);

// The play-state numbers.
inline constexpr int kScriptPlayState = 1;
inline constexpr int kBrowsePlayState = 2;

// What both strategies share: the number, element filing, item making.
class PlayStateDealBase : public IPlayStateDeal {
 public:
  explicit PlayStateDealBase(int state) : state_(state) {}
  void SetPlayState(int state) override { state_ = state; }
  int GetPlayState() const override { return state_; }
  int HandleHttpElement(DataControlCenter& hub, const _HttpHookElementA* element) override;

 protected:
  // A new item of the kind at the end of the hub's list, made current and
  // shown.
  std::shared_ptr<DataItem> AppendNewItem(DataControlCenter& hub, int32_t data_type);

 private:
  int state_;
};

class PlayBrowserDeal : public PlayStateDealBase {
 public:
  PlayBrowserDeal() : PlayStateDealBase(kBrowsePlayState) {}
  int HandleFirstScreen(DataControlCenter& hub, int milliseconds) override;
  int HandleStartRender(DataControlCenter& hub, int milliseconds) override;
  int HandleDocumentComplete(DataControlCenter& hub, const DocumentCompleteInfo* info) override;
  int HandlePageTitle(DataControlCenter& hub, const char* title) override;
  void NotifyPageFinished(DataControlCenter&, int) override {}
  void StorePageResult(DataControlCenter&, const void*) override {}
  // The current item's only page, made when the item has none.
  std::shared_ptr<PageElement2> GetCurrentPage(DataControlCenter& hub) override;
  std::shared_ptr<DataItem> MakeDataItem(DataControlCenter& hub) override;
};

// What StorePageResult copies into the current page.
struct StoredPageResult {
  tagResultHeader header;
  tagHttpResultNode result;
};

class PlayScriptDeal : public PlayStateDealBase {
 public:
  PlayScriptDeal() : PlayStateDealBase(kScriptPlayState) {}
  int HandleFirstScreen(DataControlCenter& hub, int milliseconds) override;
  int HandleStartRender(DataControlCenter& hub, int milliseconds) override;
  int HandleDocumentComplete(DataControlCenter& hub, const DocumentCompleteInfo* info) override;
  int HandlePageTitle(DataControlCenter&, const char*) override { return 0; }
  void NotifyPageFinished(DataControlCenter& hub, int code) override;
  // result points at a StoredPageResult.
  void StorePageResult(DataControlCenter& hub, const void* result) override;
  // The current item's page at its current page index, or null.
  std::shared_ptr<PageElement2> GetCurrentPage(DataControlCenter& hub) override;
  std::shared_ptr<DataItem> MakeDataItem(DataControlCenter& hub) override;
};

}  // namespace capture
