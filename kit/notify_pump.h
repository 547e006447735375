#pragma once
// Notification receivers. INotifyUI is what a paint manager calls for every
// notification (CPaintManagerUI::AddNotifier). CNotifyPump routes a
// notification by its type and its sender's name through a message map,
// and hands notifications of a virtual window (the "virtualwnd" attribute of
// the sender or one of its parents) to the pump bound under that name.
//
//   class Pane : public DuiLib::CNotifyPump {
//     DUI_DECLARE_MESSAGE_MAP()
//     void OnStartClick(DuiLib::TNotifyUI& msg);
//   };
//   DUI_BEGIN_MESSAGE_MAP(Pane, DuiLib::CNotifyPump)
//     DUI_ON_CLICK_CTRNAME("StartBtn", OnStartClick)
//   DUI_END_MESSAGE_MAP()
//
// Entries are tried in order; the first whose type matches and whose control
// name is empty or equals the sender's name handles the notification. A map
// without a match falls back to the base class's map. Window thread only.

#include <map>
#include <string>

#include "kit/ui_types.h"

namespace DuiLib {

class INotifyUI {
 public:
  virtual ~INotifyUI() = default;
  virtual void Notify(TNotifyUI& msg) = 0;
};

class CNotifyPump;

struct DUI_MSGMAP_ENTRY {
  const char* sMsgType;
  const char* sCtrlName;
  void (*pfn)(CNotifyPump* pump, TNotifyUI& msg);
};

struct DUI_MSGMAP {
  const DUI_MSGMAP* (*pfnGetBaseMap)();
  const DUI_MSGMAP_ENTRY* lpEntries;
};

class CNotifyPump {
 public:
  virtual ~CNotifyPump() = default;

  // Binds a pump (not owned) to a virtual window name; false when the name is taken.
  bool AddVirtualWnd(const std::string& name, CNotifyPump* pump);
  bool RemoveVirtualWnd(const std::string& name);
  void RemoveAllVirtualWnd() { virtual_windows_.clear(); }

  // Routes a notification: to the bound virtual window when the message
  // names one that is bound, else through this pump's message map.
  // Returns whether a handler took it.
  bool NotifyPump(TNotifyUI& msg);

 protected:
  virtual const DUI_MSGMAP* GetMessageMap() const { return GetThisMessageMap(); }
  static const DUI_MSGMAP* GetThisMessageMap();
  bool LoopDispatch(TNotifyUI& msg);

 private:
  std::map<std::string, CNotifyPump*> virtual_windows_;
};

}  // namespace DuiLib

#define DUI_DECLARE_MESSAGE_MAP()                                    \
 protected:                                                          \
  const ::DuiLib::DUI_MSGMAP* GetMessageMap() const override;        \
  static const ::DuiLib::DUI_MSGMAP* GetThisMessageMap();            \
                                                                     \
 private:

#define DUI_BEGIN_MESSAGE_MAP(theClass, baseClass)                                                 \
  const ::DuiLib::DUI_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }      \
  const ::DuiLib::DUI_MSGMAP* theClass::GetThisMessageMap() {                                      \
    using ThisClass = theClass;                                                                    \
    using BaseClass = baseClass;                                                                   \
    static const ::DuiLib::DUI_MSGMAP_ENTRY entries[] = {

#define DUI_ON_MSGTYPE_CTRNAME(msgtype, ctrname, handler)                           \
  {msgtype, ctrname, [](::DuiLib::CNotifyPump* pump, ::DuiLib::TNotifyUI& msg) { \
     static_cast<ThisClass*>(pump)->handler(msg);                                   \
   }},

#define DUI_ON_MSGTYPE(msgtype, handler) DUI_ON_MSGTYPE_CTRNAME(msgtype, "", handler)
#define DUI_ON_CLICK_CTRNAME(ctrname, handler) DUI_ON_MSGTYPE_CTRNAME("click", ctrname, handler)
#define DUI_ON_SELECTCHANGED_CTRNAME(ctrname, handler) \
  DUI_ON_MSGTYPE_CTRNAME("selectchanged", ctrname, handler)

#define DUI_END_MESSAGE_MAP()                                               \
  {nullptr, nullptr, nullptr}                                               \
  }                                                                         \
  ;                                                                         \
  static const ::DuiLib::DUI_MSGMAP map = {&BaseClass::GetThisMessageMap, entries}; \
  return &map;                                                              \
  }
