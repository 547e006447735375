#pragma once
// The interfaces through which the data hub meets the chart host, the data
// pane and the main window. The hub borrows every implementation; each must
// outlive its wiring.

#include <cstdint>
#include <functional>
#include <memory>

#include "outside/hook/http_hook_element.h"
#include "platform/image/image.h"

namespace capture {

struct DocumentCompleteInfo {
  int32_t milliseconds;
  const char* url;
};

// Page output: the hub implements it for the main window, the chart host for
// the hub. Results: 0 done, -1 nothing to file into.
class IOutputBrowserInfo {
 public:
  virtual ~IOutputBrowserInfo() = default;
  virtual int OutputElement(const _HttpHookElementA* element) = 0;
  virtual int OutputFirstScreen(int milliseconds) = 0;
  virtual int OutputStartRender(int milliseconds) = 0;
  virtual int OutputDocumentComplete(const DocumentCompleteInfo* info) = 0;
  virtual int OutputTitle(const char* title) = 0;
  virtual void ResetOutput() = 0;
};

// Page-finished hooks; nothing in the program calls them.
class IDataListener {
 public:
  virtual ~IDataListener() = default;
  virtual void OnPageFinished(int code) = 0;
  virtual void OnPageResult(const void* result) = 0;
};

// Takes a whole-page picture on any thread; null when there is none.
using SnapShotTaker = std::function<std::unique_ptr<image::Bitmap>()>;

// The whole page in the current browser tab; null when there is none. The
// caller owns the picture.
class ISnapShot {
 public:
  virtual ~ISnapShot() = default;
  virtual std::unique_ptr<image::Bitmap> GetSnapShot() = 0;
  // The picture of the current tab, to be taken on the hub's picture thread
  // right away; empty when this source takes pictures only at once.
  virtual SnapShotTaker PrepareSnapShot() { return {}; }
};

// Rebuilds the data pane's list from the hub's items.
class IUpdataHistoryDataShow {
 public:
  virtual ~IUpdataHistoryDataShow() = default;
  virtual void ShowHistoryData() = 0;
};

// Told that a page finished; never set in this program.
class ICompletionListener {
 public:
  virtual ~ICompletionListener() = default;
  virtual void OnCompletion(int code) = 0;
};

}  // namespace capture
