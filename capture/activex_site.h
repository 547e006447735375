#pragma once
// CDUIActiveXCtrl: the client site of one hosted page. It listens to the
// page's browser tab, applies the host's policies to it and hands the page's
// events to the control that owns it (CDUIActiveXUI):
// - the four download-control flags, asked for by every document the page
//   loads (run scripts reaches the page before each top-level navigation;
//   Java applets and ActiveX controls never run in this browser, their
//   flags are kept for the ambient value alone);
// - dialogs of the page (alert, confirm, prompt, leaving the page) are
//   answered through the program's own message box, so none hangs the page;
// - file downloads are refused by the browser layer and store nothing.
//
// Lifetime: shared; the owner holds one reference and clears the owner
// pointer before letting go, and every event handler holds another while it
// runs, so that an owner deleted inside its own event leaves a harmless
// site: events after that find no owner and are dropped. Window thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "browser/tab_listener.h"

namespace capture {

class CDUIActiveXUI;

// The bits of the ambient download-control value.
enum DownloadControlBits : uint32_t {
  kDownloadImages = 0x10,
  kDownloadVideos = 0x20,
  kDownloadBackgroundSounds = 0x40,
  kNoScripts = 0x80,
  kNoJava = 0x100,
  kNoRunActiveX = 0x200,
  kNoDownloadActiveX = 0x400,
};

class CDUIActiveXCtrl : public browser::TabListener, public std::enable_shared_from_this<CDUIActiveXCtrl> {
 public:
  CDUIActiveXUI* owner() const { return owner_; }
  void SetOwner(CDUIActiveXUI* owner) { owner_ = owner; }

  bool run_scripts() const { return run_scripts_; }
  bool run_java() const { return run_java_; }
  bool download_activex() const { return download_activex_; }
  bool run_activex() const { return run_activex_; }
  void SetRunScripts(bool value) { run_scripts_ = value; }
  void SetRunJava(bool value) { run_java_ = value; }
  void SetDownloadActiveX(bool value) { download_activex_ = value; }
  void SetRunActiveX(bool value) { run_activex_ = value; }
  // Images, videos and background sounds always; a "no" bit for each
  // flag that is off.
  uint32_t AmbientDownloadControl() const;
  // Makes the page's next documents follow the flags. A page whose scripts
  // were never switched off runs them already: it is not asked again, so a
  // new tab and its navigations do not wait for its renderer.
  void ApplyFlagsTo(browser::Tab& tab);

  bool focused() const { return focused_; }
  void SetFocused(bool focused) { focused_ = focused; }

  // browser::TabListener, from the hosted page.
  void OnBeforeNavigate(browser::Tab& tab, const std::string& url, bool* cancel) override;
  void OnFrameLoaded(browser::Tab& tab, const browser::FrameInfo& frame) override;
  void OnTitleChanged(browser::Tab& tab, const std::string& title) override;
  void OnNewWindow(browser::Tab& opener, browser::NewWindowRequest& request) override;
  browser::DialogAnswer OnJavaScriptDialog(browser::Tab& tab, const browser::JavaScriptDialog& dialog) override;
  browser::AuthAnswer OnAuthRequired(browser::Tab& tab, const browser::AuthChallenge& challenge) override;
  void OnScreencastFrame(browser::Tab& tab, const browser::ScreencastFrame& frame) override;
  void OnTabGone(browser::Tab& tab, const std::string& reason) override;

 private:
  CDUIActiveXUI* owner_ = nullptr;
  // Pages start as the program's own options start: scripts on, plug-ins off.
  bool run_scripts_ = true;
  bool run_java_ = true;
  bool download_activex_ = false;
  bool run_activex_ = false;
  bool focused_ = false;
  // Whether this page has ever been told to run no scripts.
  bool scripts_switched_off_ = false;
};

// How the site answers a page's dialog: through the program's message box.
browser::DialogAnswer AnswerPageDialog(const browser::JavaScriptDialog& dialog);

// A page's request for a login, answered through the program's login box
// (login_box.h); a cancelled box cancels the login.
browser::AuthAnswer AnswerLoginRequest(const browser::AuthChallenge& challenge);

}  // namespace capture
