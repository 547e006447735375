#pragma once
// Per-control listener lists (OnNotify, OnEvent, OnInit, OnSize, ...). A
// listener receives a pointer to the record of the occasion (TNotifyUI*,
// TEventUI*, or the control itself) and returns false to stop the occasion:
// for OnEvent that keeps the control from handling the event itself.
// Listeners are borrowed callables; the object behind one must outlive the
// control or take itself off with -=.

#include <functional>
#include <vector>

namespace DuiLib {

class CDelegate {
 public:
  CDelegate(const void* owner, std::function<bool(void*)> call) : owner_(owner), call_(std::move(call)) {}
  // A free function or lambda; it cannot be taken off by owner.
  CDelegate(std::function<bool(void*)> call) : call_(std::move(call)) {}  // NOLINT: implicit on purpose

  const void* owner() const { return owner_; }
  bool operator()(void* param) const { return call_(param); }

 private:
  const void* owner_ = nullptr;
  std::function<bool(void*)> call_;
};

// A listener calling a member function of an object: MakeDelegate(this, &Pane::OnListEvent).
template <class T>
CDelegate MakeDelegate(T* object, bool (T::*method)(void*)) {
  return CDelegate(object, [object, method](void* param) { return (object->*method)(param); });
}

class CEventSource {
 public:
  void operator+=(CDelegate listener) { listeners_.push_back(std::move(listener)); }
  // Takes off every listener registered for this object.
  void operator-=(const void* owner) {
    std::erase_if(listeners_, [owner](const CDelegate& d) { return d.owner() == owner; });
  }
  void Clear() { listeners_.clear(); }
  bool empty() const { return listeners_.empty(); }

  // Calls every listener in order; false as soon as one returns false. The
  // list is copied first so that a listener may add or remove listeners.
  bool operator()(void* param) const {
    if (listeners_.empty()) return true;
    auto copy = listeners_;
    for (const auto& listener : copy) {
      if (!listener(param)) return false;
    }
    return true;
  }

 private:
  std::vector<CDelegate> listeners_;
};

}  // namespace DuiLib
