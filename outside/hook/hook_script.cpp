/*
 * Records the program's hook calls as text and keeps the sink, flags and header they set in one
 * process-wide state. Two locks split it: log_mutex guards the log and the header, sink_mutex the
 * sink and the attached flag. Calls that change what a delivery sees take sink_mutex exclusively,
 * while Deliver holds it shared through the whole sink call, so deliveries may overlap one another
 * but not a change. A sink must not make those calls from inside a delivery, since its thread
 * would wait for itself.
 */
#include "outside/hook/hook_script.h"

#include <atomic>
#include <mutex>
#include <shared_mutex>

namespace {

struct ScriptState {
  std::mutex log_mutex;
  std::vector<std::string> log;
  std::string header;
  int header_mode = 0;
  // Deliveries share the sink; detaching waits for them to finish, which is
  // what "no sink call after HttpDetoursDetach returns" needs.
  std::shared_mutex sink_mutex;
  IHttpElementSink* sink = nullptr;
  bool attached = false;
  // Atomic so that IsHooking needs no lock: a sink may ask it during Deliver, when its thread
  // already holds sink_mutex.
  std::atomic<bool> hooking{false};
};

ScriptState& State() {
  static ScriptState state;
  return state;
}

void Log(std::string call) {
  std::lock_guard lock(State().log_mutex);
  State().log.push_back(std::move(call));
}

}  // namespace

bool HttpDetoursAttach() {
  Log("HttpDetoursAttach");
  std::unique_lock lock(State().sink_mutex);
  State().attached = true;
  return true;
}

void HttpDetoursDetach() {
  Log("HttpDetoursDetach");
  std::unique_lock lock(State().sink_mutex);
  State().attached = false;
  // The sink pointer stays, so a later attach delivers to it again without another SetHttpHook.
  State().hooking = false;
}

void SetHttpHook(IHttpElementSink* sink) {
  Log("SetHttpHook");
  std::unique_lock lock(State().sink_mutex);
  State().sink = sink;
}

// Both wait for a delivery in progress, as the library does: a period's
// change is never half seen by a delivery.
void HttpHook_Init() {
  Log("HttpHook_Init");
  std::unique_lock lock(State().sink_mutex);
  State().hooking = true;
}

void HttpHook_Release() {
  Log("HttpHook_Release");
  std::unique_lock lock(State().sink_mutex);
  State().hooking = false;
}

bool IsHooking() { return State().hooking; }

void SetModHttpHeader(const char* header, int mode) {
  std::string text = header ? header : "";
  // Log must have returned before log_mutex is taken below, because the mutex is not recursive.
  Log("SetModHttpHeader(" + text + "," + std::to_string(mode) + ")");
  std::lock_guard lock(State().log_mutex);
  State().header = text;
  State().header_mode = mode;
}

void CancleModHttpHeader() {
  Log("CancleModHttpHeader");
  std::lock_guard lock(State().log_mutex);
  State().header.clear();
  State().header_mode = 0;
}

void SetExtendMethod(int method, int option, int disable_cache) {
  Log("SetExtendMethod(" + std::to_string(method) + "," + std::to_string(option) + "," +
      std::to_string(disable_cache) + ")");
}

namespace hook_script {

void Reset() {
  // The one place that holds both locks here; sink_mutex comes first, as it does when a sink logs
  // a call during a delivery.
  std::unique_lock sink_lock(State().sink_mutex);
  std::lock_guard log_lock(State().log_mutex);
  State().log.clear();
  State().header.clear();
  State().header_mode = 0;
  State().sink = nullptr;
  State().attached = false;
  State().hooking = false;
}

std::vector<std::string> CallLog() {
  std::lock_guard lock(State().log_mutex);
  return State().log;
}

int Deliver(const _HttpHookElementA& element, int slot) {
  std::shared_lock lock(State().sink_mutex);
  IHttpElementSink* sink = State().sink;
  if (!sink || !State().attached) return -2;
  return slot == 2 ? sink->OnHttpElement2(&element) : sink->OnHttpElement(&element);
}

std::string ModHeader() {
  std::lock_guard lock(State().log_mutex);
  return State().header;
}

int ModHeaderMode() {
  std::lock_guard lock(State().log_mutex);
  return State().header_mode;
}

}  // namespace hook_script
