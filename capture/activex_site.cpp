#include "capture/activex_site.h"

#include "browser/tab.h"
#include "capture/activex_ui.h"
#include "capture/login_box.h"
#include "platform/message_box.h"

namespace capture {
namespace {

constexpr char kPageDialogCaption[] = "来自网页的消息";
constexpr std::chrono::milliseconds kApplyTimeout{5000};

}  // namespace

uint32_t CDUIActiveXCtrl::AmbientDownloadControl() const {
  uint32_t value = kDownloadImages | kDownloadVideos | kDownloadBackgroundSounds;
  if (!run_scripts_) value |= kNoScripts;
  if (!run_java_) value |= kNoJava;
  if (!download_activex_) value |= kNoDownloadActiveX;
  if (!run_activex_) value |= kNoRunActiveX;
  return value;
}

void CDUIActiveXCtrl::ApplyFlagsTo(browser::Tab& tab) {
  if (run_scripts_ && !scripts_switched_off_) return;
  scripts_switched_off_ = true;
  // Waits for the answer: the page's renderer must hold the setting before
  // the navigation is let go, which the browser process does on its own.
  tab.Call("Emulation.setScriptExecutionDisabled", {{"value", !run_scripts_}}, kApplyTimeout);
}

// Each handler keeps the site alive while it runs: the owner may release
// its page, or be deleted, inside the call.

void CDUIActiveXCtrl::OnBeforeNavigate(browser::Tab& tab, const std::string& url, bool* cancel) {
  auto self = shared_from_this();
  if (owner_ == nullptr) return;
  owner_->OnPageBeforeNavigate(url, cancel);
  // The owner's handling sets the flags for the document about to load;
  // the command goes out before the navigation is let go.
  if (!*cancel && owner_ != nullptr) ApplyFlagsTo(tab);
}

void CDUIActiveXCtrl::OnFrameLoaded(browser::Tab&, const browser::FrameInfo& frame) {
  auto self = shared_from_this();
  // A loaded page is shown as it is once loaded, even when the browser's
  // pictures stopped before it had drawn everything.
  if (owner_ != nullptr && frame.is_top) owner_->RequestFreshPicture();
  if (owner_ != nullptr) owner_->OnPageFrameLoaded(frame);
}

void CDUIActiveXCtrl::OnTitleChanged(browser::Tab&, const std::string& title) {
  auto self = shared_from_this();
  if (owner_ != nullptr) owner_->OnPageTitleChanged(title);
}

void CDUIActiveXCtrl::OnNewWindow(browser::Tab&, browser::NewWindowRequest& request) {
  auto self = shared_from_this();
  if (owner_ != nullptr) owner_->OnPageNewWindow(request);
}

browser::DialogAnswer CDUIActiveXCtrl::OnJavaScriptDialog(browser::Tab&, const browser::JavaScriptDialog& dialog) {
  auto self = shared_from_this();
  if (owner_ == nullptr) return browser::DefaultDialogAnswer(dialog);
  return AnswerPageDialog(dialog);
}

browser::AuthAnswer CDUIActiveXCtrl::OnAuthRequired(browser::Tab&, const browser::AuthChallenge& challenge) {
  auto self = shared_from_this();
  if (owner_ == nullptr) return {};
  return AnswerLoginRequest(challenge);
}

void CDUIActiveXCtrl::OnScreencastFrame(browser::Tab&, const browser::ScreencastFrame& frame) {
  auto self = shared_from_this();
  if (owner_ != nullptr) owner_->OnPageScreencastFrame(frame);
}

void CDUIActiveXCtrl::OnTabGone(browser::Tab&, const std::string& reason) {
  auto self = shared_from_this();
  if (owner_ != nullptr) owner_->OnPageGone(reason);
}

browser::DialogAnswer AnswerPageDialog(const browser::JavaScriptDialog& dialog) {
  browser::DialogAnswer answer;
  if (dialog.type == "alert") {
    platform::ShowMessageBox(dialog.message, kPageDialogCaption,
                             platform::kMessageBoxOk | platform::kMessageBoxIconWarning);
    answer.accept = true;
    return answer;
  }
  // Leaving a page asks nothing; the program decides when tabs go.
  if (dialog.type == "beforeunload") return answer;
  const int choice = platform::ShowMessageBox(dialog.message, kPageDialogCaption,
                                              platform::kMessageBoxOkCancel | platform::kMessageBoxIconQuestion);
  answer.accept = choice == platform::kMessageBoxResultOk;
  // A message box takes no text: a prompt gets its own default.
  if (dialog.type == "prompt" && answer.accept) answer.prompt_text = dialog.default_prompt;
  return answer;
}

browser::AuthAnswer AnswerLoginRequest(const browser::AuthChallenge& challenge) {
  const LoginBoxAnswer typed = ShowLoginBox({challenge.origin, challenge.realm, challenge.proxy});
  return {typed.confirmed, typed.user, typed.password};
}

}  // namespace capture
