#pragma once
// What a tab tells its owner. Every call comes on the GLib main loop, in the
// order Chromium reported it. The Tab& passed is the owner's own tab.

#include <memory>
#include <string>

namespace browser {

class Tab;
class TabSession;
class TabListener;

struct FrameInfo {
  std::string frame_id;
  std::string parent_id;  // empty for the top frame
  std::string url;
  bool is_top = false;
  // When the frame finished loading, in seconds of the browser's clock
  // (browser/monotonic_clock.h): for the top frame, its document's load
  // event as the browser stamped it; 0 when there is no such stamp (a
  // frame, a load stopped before its load event).
  double load_event_at = 0;
};

struct JavaScriptDialog {
  std::string type;  // "alert", "confirm", "prompt" or "beforeunload"
  std::string message;
  std::string default_prompt;
  std::string url;  // of the frame that opened it
};

// One picture of the page as Chromium paints it (Tab::StartScreencast).
struct ScreencastFrame {
  std::string image;  // encoded as asked: JPEG or PNG bytes
  double device_width = 0;   // the viewport it shows, CSS pixels
  double device_height = 0;
  double scroll_x = 0;
  double scroll_y = 0;
  double page_scale = 1;
};

struct DialogAnswer {
  bool accept = true;
  std::string prompt_text;
};

// A server (or a proxy) asks a request of the tab for HTTP authentication.
struct AuthChallenge {
  std::string url;     // of the request
  std::string origin;  // of the one that asks
  std::string scheme;  // "basic", "digest", ...
  std::string realm;
  bool proxy = false;
};

// What the request does: with credentials it is made again with them;
// without, the answer that asked (the server's 401 page) is what it gets.
struct AuthAnswer {
  bool provide = false;
  std::string user;
  std::string password;
};

// What a dialog gets when nobody answers it: an alert is acknowledged, a page
// may be left, a question is declined.
DialogAnswer DefaultDialogAnswer(const JavaScriptDialog& dialog);

// A window that a page asked for. It arrives paused: none of its requests
// has been made yet. Accept lets it run as a new tab; a request not accepted
// by the time OnNewWindow returns is vetoed and the window closed.
class NewWindowRequest {
 public:
  NewWindowRequest(std::shared_ptr<TabSession> session, std::string url, bool user_gesture);
  ~NewWindowRequest();

  const std::string& url() const { return url_; }
  // Whether a user gesture (a click, a key) opened it.
  bool user_gesture() const { return user_gesture_; }

  // The new tab, owned by the caller, its events going to listener.
  std::unique_ptr<Tab> Accept(TabListener* listener);
  bool accepted() const { return accepted_; }

 private:
  std::shared_ptr<TabSession> session_;
  std::string url_;
  bool user_gesture_;
  bool accepted_ = false;
};

class TabListener {
 public:
  virtual ~TabListener() = default;

  // A top-level navigation is about to send its request; set *cancel to stop
  // it. Addresses that need no request (about:, javascript:) never come here.
  // Tab::navigation_issued_at tells when the browser issued the request.
  virtual void OnBeforeNavigate(Tab& /*tab*/, const std::string& /*url*/, bool* /*cancel*/) {}
  // Navigate could not even start the navigation (a bad address, no network).
  virtual void OnNavigateError(Tab& /*tab*/, const std::string& /*url*/, const std::string& /*error*/) {}
  // A frame committed a new document.
  virtual void OnFrameNavigated(Tab& /*tab*/, const FrameInfo& /*frame*/) {}
  // A frame finished loading; the top frame comes after its frames.
  virtual void OnFrameLoaded(Tab& /*tab*/, const FrameInfo& /*frame*/) {}
  virtual void OnTitleChanged(Tab& /*tab*/, const std::string& /*title*/) {}
  // The page wants a new window. Not accepting it vetoes it.
  virtual void OnNewWindow(Tab& /*opener*/, NewWindowRequest& /*request*/) {}
  // The page opened a dialog; the page waits until this returns.
  virtual DialogAnswer OnJavaScriptDialog(Tab& /*tab*/, const JavaScriptDialog& dialog) {
    return DefaultDialogAnswer(dialog);
  }
  // A request asks for a login; it waits until this returns. Nobody
  // answering cancels the login.
  virtual AuthAnswer OnAuthRequired(Tab& /*tab*/, const AuthChallenge& /*challenge*/) { return {}; }
  // A screencast picture; the next one comes only after this returns.
  virtual void OnScreencastFrame(Tab& /*tab*/, const ScreencastFrame& /*frame*/) {}
  // The tab closed itself, crashed, or the browser went away.
  virtual void OnTabGone(Tab& /*tab*/, const std::string& /*reason*/) {}
};

}  // namespace browser
