/*
 * Finds the one handler for a notification: NotifyPump picks the pump, and LoopDispatch walks that
 * pump's maps from the derived class towards the base until an entry matches.
 */
#include "kit/notify_pump.h"

#include "kit/control_ui.h"

namespace DuiLib {

const DUI_MSGMAP* CNotifyPump::GetThisMessageMap() {
  // Just the end marker and no base map, so the walk stops here.
  static const DUI_MSGMAP_ENTRY entries[] = {{nullptr, nullptr, nullptr}};
  static const DUI_MSGMAP map = {nullptr, entries};
  return &map;
}

bool CNotifyPump::AddVirtualWnd(const std::string& name, CNotifyPump* pump) {
  return virtual_windows_.emplace(name, pump).second;
}

bool CNotifyPump::RemoveVirtualWnd(const std::string& name) { return virtual_windows_.erase(name) > 0; }

bool CNotifyPump::NotifyPump(TNotifyUI& msg) {
  if (!msg.sVirtualWnd.empty()) {
    auto found = virtual_windows_.find(msg.sVirtualWnd);
    // The bound pump's answer is final: its own virtual windows are not consulted, and an
    // unhandled message does not come back to this pump's map.
    if (found != virtual_windows_.end() && found->second != nullptr) return found->second->LoopDispatch(msg);
  }
  return LoopDispatch(msg);
}

bool CNotifyPump::LoopDispatch(TNotifyUI& msg) {
  const std::string sender_name = msg.pSender != nullptr ? msg.pSender->GetName() : std::string();
  for (const DUI_MSGMAP* map = GetMessageMap(); map != nullptr;
       map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
    for (const DUI_MSGMAP_ENTRY* entry = map->lpEntries; entry->sMsgType != nullptr; ++entry) {
      if (msg.sType != entry->sMsgType) continue;
      if (entry->sCtrlName[0] != '\0' && sender_name != entry->sCtrlName) continue;
      entry->pfn(this, msg);
      return true;
    }
  }
  return false;
}

}  // namespace DuiLib
