#pragma once
// Debian's Chromium, started headless and driven over the DevTools pipe: one
// per program. Every page target is attached automatically with a flat
// session and arrives paused, so that nothing of a page, a window opened by a
// page included, runs before its owner has seen it. Downloads are refused.
//
// Threads: Launch, OpenTab, KeepSpareTab and the destructor on the main
// loop's thread;
// SetNetworkListener and Call on any. Page events come on the GLib main loop
// (see TabListener), network events on a delivery thread (NetworkListener).
// A browser that dies or stops answering ends every waiting call with an
// error within its time-out and reports OnTabGone to every tab.

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <set>
#include <string>

#include "browser/chromium_process.h"
#include "browser/devtools_connection.h"
#include "browser/network_listener.h"
#include "browser/tab.h"

namespace browser {

class TabSession;
struct BrowserChannels;

// What every tab sends with its requests, tabs opened later included.
struct RequestOptions {
  std::map<std::string, std::string> extra_headers;
  bool cache_disabled = false;
};

struct LaunchSettings {
  ChromiumLaunch chromium;
  // How long Chromium may take to answer its first call.
  std::chrono::milliseconds start_timeout{60000};
};

class Browser {
 public:
  // Starts Chromium and sets it up; null with *error set on failure.
  static std::unique_ptr<Browser> Launch(const LaunchSettings& settings, std::string* error);
  // Closes Chromium (politely, then by force) and removes its profile.
  ~Browser();
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  // A new blank tab whose events go to listener; null with *error set when
  // the browser does not make one in time.
  std::unique_ptr<Tab> OpenTab(TabListener* listener, std::string* error,
                               std::chrono::milliseconds timeout = Tab::kDefaultTimeout);

  // Keeps one blank tab made ahead, attached and running, that the next
  // OpenTab hands out at once, so that a new tab does not wait for Chromium
  // to make its page and renderer. The next one is made once the tab handed
  // out has loaded its first page (or is gone): made at once, it would take
  // the browser's time while that page loads. false closes the tab kept.
  // Main loop's thread.
  void KeepSpareTab(bool keep);
  // Whether a spare tab is being made, or waits to be made until the page
  // of the tab handed out last has loaded. Any thread.
  bool SpareTabPending();
  // Whether the page of a dropped tab still waits to be closed, or is not
  // gone yet: a dropped tab's page is closed once the navigations started
  // with or after its drop have loaded (see PageCloser). Any thread.
  bool ClosesPending();

  // The one receiver of network events; null stops the delivery. Returns once
  // the previous listener is no longer called.
  void SetNetworkListener(NetworkListener* listener);

  // Applies to the requests of every tab from its next request on (a
  // navigation paused in OnBeforeNavigate included), and to every tab made
  // later. Sent without waiting, so it may be called from OnBeforeNavigate;
  // false when the browser is gone. Overrides what Tab::SetExtraHeaders and
  // Tab::SetCacheDisabled set.
  bool SetRequestOptions(const RequestOptions& options);

  // A browser-level protocol command.
  Reply Call(const std::string& method, nlohmann::json params,
             std::chrono::milliseconds timeout = Tab::kDefaultTimeout);

  // A command that only a page answers but that acts on the whole browser
  // (Network.clearBrowserCache): sent on a hidden blank page made for it and
  // closed after it, so it works with no tab open and no main loop running.
  // The time-out covers the whole exchange.
  Reply CallOnHiddenPage(const std::string& method, nlohmann::json params,
                         std::chrono::milliseconds timeout = Tab::kDefaultTimeout);

  bool IsRunning() const;
  std::string CloseReason() const;
  pid_t process_id() const;
  // "Chrome/156.0.8078.149" and the user agent, as the browser told them.
  const std::string& product() const { return product_; }
  const std::string& user_agent() const { return user_agent_; }

 private:
  Browser();
  bool Start(const LaunchSettings& settings, std::string* error);
  void OnEvent(ProtocolEvent&& event);
  void OnAttached(const nlohmann::json& params);
  void OnDetached(const std::string& session_id, const std::string& reason);
  void OnClosed(const std::string& reason);
  void ForgetHiddenPage(const std::string& target_id);
  std::shared_ptr<TabSession> SessionForTarget(const std::string& target_id);
  // Starts making a spare tab when one is wanted and none is there or on
  // its way. Any thread; routes_lock_ not held.
  void MakeSpareTab();
  // The spare's target has been made and attached: let it run. Reader thread.
  void StartSpareTab(std::shared_ptr<TabSession> session);
  // The ready spare, taken; null without one. Main loop's thread.
  std::shared_ptr<TabSession> TakeSpareTab();
  // The next spare is to be made once the tab of this session has loaded.
  void MakeSpareTabAfterLoad(const std::string& session_id);
  // An event of a tab: the load that a spare, or the close of a dropped
  // tab's page, waits for may have ended. Reader thread.
  void WatchForLoadEnd(const ProtocolEvent& event, const TabSession& session);

  std::unique_ptr<ChromiumProcess> process_;
  std::unique_ptr<BrowserChannels> channels_;
  bool started_ = false;
  std::string product_;
  std::string user_agent_;

  std::mutex routes_lock_;  // guards the maps, hidden_pages_, request_options_ and the spare
  RequestOptions request_options_;
  std::condition_variable unclaimed_arrived_;
  std::map<std::string, std::shared_ptr<TabSession>> by_session_;
  std::map<std::string, std::shared_ptr<TabSession>> by_target_;
  // Paused targets that nobody asked for yet: the ones OpenTab made.
  std::map<std::string, std::shared_ptr<TabSession>> unclaimed_;
  // Targets of CallOnHiddenPage, until the browser reports them destroyed:
  // their attachment is the caller's, not a tab's.
  std::set<std::string> hidden_pages_;
  // The spare tab (KeepSpareTab), also guarded by routes_lock_.
  bool keep_spare_ = false;
  bool spare_on_its_way_ = false;
  std::string spare_target_;  // made, waiting to be attached
  std::shared_ptr<TabSession> spare_;  // ready
  std::string spare_after_load_of_;    // the session whose load the next spare waits for
};

}  // namespace browser
