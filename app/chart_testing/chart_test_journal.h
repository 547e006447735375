#pragma once
// What the chart host's tests share with their test plug-ins: a journal of
// every plug-in call with its thread, and the plug-ins' modes.
//
// The test program owns one journal (ChartTestJournalInstance, exported by
// the test program); each test plug-in finds it with dlsym when it is
// loaded into that program and records every call into it. Modes, per
// plug-in name:
// - "block": TabElement waits until Release();
// - "blockpicture": SetLxrData waits until Release();
// - "throw": TabElement throws;
// - "notab": CreateTabInterface writes neither page nor tab object;
// - "longtexts": the tip and the icon fill their whole buffers with no
//   terminator, ending in a character cut in two;
// - "score": TabElement reports its element's id through IScore;
// - "scoreloop": from TabSetIScore until TabRelease a thread of the plug-in
//   reports score -1 over and over (TabSetScore leaves negative scores out
//   of the journal; the thread journals "scoring" once it has begun).
// All members may be called from any thread.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace chart_testing {

struct JournalEntry {
  std::string plugin;
  std::string call;  // the call with its argument: "TabElement 7"
  std::thread::id thread;
};

class ChartTestJournal {
 public:
  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    modes_.clear();
    released_ = false;
  }

  void Record(const std::string& plugin, const std::string& call) {
    {
      std::lock_guard lock(mutex_);
      entries_.push_back({plugin, call, std::this_thread::get_id()});
    }
    changed_.notify_all();
  }

  std::vector<JournalEntry> Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }

  // The calls one plug-in received, in order.
  std::vector<std::string> Calls(const std::string& plugin) const {
    std::vector<std::string> calls;
    for (const JournalEntry& entry : Entries()) {
      if (entry.plugin == plugin) calls.push_back(entry.call);
    }
    return calls;
  }

  // Every plug-in's calls as "plugin:call", in order.
  std::vector<std::string> All() const {
    std::vector<std::string> calls;
    for (const JournalEntry& entry : Entries()) calls.push_back(entry.plugin + ":" + entry.call);
    return calls;
  }

  void SetMode(const std::string& plugin, const std::string& mode) {
    std::lock_guard lock(mutex_);
    modes_[plugin] = mode;
  }
  std::string Mode(const std::string& plugin) const {
    std::lock_guard lock(mutex_);
    auto it = modes_.find(plugin);
    return it == modes_.end() ? std::string() : it->second;
  }

  // Blocks a plug-in call until Release().
  void Block() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return released_; });
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

  // Waits (up to a generous limit) until `count` calls equal to call were
  // recorded by the plug-in; true when they were.
  bool WaitFor(const std::string& plugin, const std::string& call, size_t count = 1) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] {
      size_t seen = 0;
      for (const JournalEntry& entry : entries_) seen += entry.plugin == plugin && entry.call == call;
      return seen >= count;
    });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<JournalEntry> entries_;
  std::map<std::string, std::string> modes_;
  bool released_ = false;
};

}  // namespace chart_testing

// Defined by the test program, found by the plug-ins with dlsym.
extern "C" chart_testing::ChartTestJournal* ChartTestJournalInstance();
