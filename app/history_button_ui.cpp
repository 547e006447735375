/*
 * One history entry is a container whose layout supplies three buttons that act as a single
 * control. Their events and notifications are routed here through delegates: events are passed on
 * to the part and its state copied to the others, while clicks become calls on the main window.
 * The address decides whether the entry is live; while it is empty, clicks and state sharing are
 * skipped. An entry may be set before DoInit has built the parts, so the part pointers are checked
 * before use.
 */
#include "app/history_button_ui.h"

#include "app/custom_controls.h"
#include "app/main_window_link.h"
#include "kit/dialog_builder.h"
#include "kit/paint_manager_ui.h"

namespace app {
namespace {

// GetInterface returns an untyped pointer, so the cast relies on "Button" yielding a CButtonUI. A
// name that is absent or belongs to another kind of control gives null.
DuiLib::CButtonUI* FindButton(DuiLib::CContainerUI* parent, std::string_view name) {
  DuiLib::CControlUI* control = parent->FindSubControl(name);
  return control != nullptr ? static_cast<DuiLib::CButtonUI*>(control->GetInterface("Button")) : nullptr;
}

}  // namespace

HistoryButtonUI::HistoryButtonUI(DuiLib::CPaintManagerUI* main_manager) : main_manager_(main_manager) {}

HistoryButtonUI::~HistoryButtonUI() {
  for (DuiLib::CButtonUI* part : {common_button_, close_button_, text_button_}) {
    if (part == nullptr) continue;
    // The delegates point at this object, and the base class is destroyed only after this body, so
    // they are removed while the object is still whole.
    part->OnEvent -= this;
    part->OnNotify -= this;
  }
}

void* HistoryButtonUI::GetInterface(std::string_view name) {
  if (name == "HistoryButton") return this;
  return CContainerUI::GetInterface(name);
}

void HistoryButtonUI::DoInit() {
  if (built_) return;
  // Set before the layout is built, so a repeated DoInit neither adds a second set of parts nor
  // retries a failed build.
  built_ = true;
  MainControlFactory factory(main_manager_);
  DuiLib::CDialogBuilder builder;
  if (builder.Create("HistoryBtn.xml", &factory, manager_, this) == nullptr) return;
  common_button_ = FindButton(this, "CommonButton");
  close_button_ = FindButton(this, "CloseButton");
  text_button_ = FindButton(this, "TextButton");
  for (DuiLib::CButtonUI* part : {common_button_, close_button_, text_button_}) {
    if (part == nullptr) continue;
    part->OnEvent += DuiLib::MakeDelegate(this, &HistoryButtonUI::OnPartEvent);
    part->OnNotify += DuiLib::MakeDelegate(this, &HistoryButtonUI::OnPartNotify);
  }
  ShowCloseButton(false);
  // An entry given before the layout existed shows now.
  if (!address_.empty()) SetHistoryEntry(std::string(address_), std::string(title_), std::string(thumbnail_));
}

void HistoryButtonUI::SetHistoryEntry(std::string_view address, std::string_view title,
                                      std::string_view thumbnail) {
  address_ = address;
  title_ = title;
  thumbnail_ = thumbnail;
  // An entry without a title shows its address instead, in the text and the tooltips alike.
  const std::string& shown = title_.empty() ? address_ : title_;
  SetText(shown);
  SetToolTip(shown);
  // The container paints no text of its own: the title part carries it.
  if (text_button_ != nullptr) {
    text_button_->SetText(shown);
    text_button_->SetToolTip(shown);
  }
  if (common_button_ != nullptr) {
    common_button_->SetBkImage(thumbnail);
    common_button_->SetToolTip(shown);
  }
}

void HistoryButtonUI::ClearHistoryEntry() {
  // A copy is passed because SetHistoryEntry assigns to thumbnail_, the very string its argument
  // would otherwise view.
  const std::string thumbnail = thumbnail_;
  SetHistoryEntry("", "", thumbnail);
  ShowCloseButton(false);
}

void HistoryButtonUI::ShowCloseButton(bool show) {
  if (close_button_ != nullptr) close_button_->SetVisible(show);
}

bool HistoryButtonUI::OnPartEvent(void* param) {
  auto* event = static_cast<DuiLib::TEventUI*>(param);
  auto* part = static_cast<DuiLib::CButtonUI*>(event->pSender);
  // The part handles the event first, so that its new state is the one shared.
  part->DoEvent(*event);
  if (!address_.empty()) {
    // A disabled entry never reveals its close button here, but leaving the entry hides the button
    // whether or not it is enabled.
    if (event->Type == DuiLib::UIEVENT_MOUSEENTER && IsEnabled()) ShowCloseButton(true);
    // Moving between the parts leaves one of them; only leaving the entry
    // hides the close button.
    if (event->Type == DuiLib::UIEVENT_MOUSELEAVE && !DuiLib::PtInRect(GetPos(), event->ptMouse)) {
      ShowCloseButton(false);
    }
    ShareButtonState(part);
  }
  // False keeps the part from handling the event a second time, since DoEvent has already run
  // above.
  return false;
}

// The thumbnail and the title copy each other, and the close button drives both. Nothing is copied
// to the close button, so hovering over the title does not light it up.
void HistoryButtonUI::ShareButtonState(DuiLib::CButtonUI* from) {
  const DuiLib::UINT state = from->GetButtonState();
  if (from == close_button_) {
    if (common_button_ != nullptr) common_button_->SetButtonState(state);
    if (text_button_ != nullptr) text_button_->SetButtonState(state);
  } else if (from == common_button_) {
    if (text_button_ != nullptr) text_button_->SetButtonState(state);
  } else if (from == text_button_) {
    if (common_button_ != nullptr) common_button_->SetButtonState(state);
  }
}

void HistoryButtonUI::DoEvent(DuiLib::TEventUI& event) {
  // An event addressed to the entry itself, not to a part, clears the state of all three, so no
  // highlight stays behind when the mouse moves onto the space between them.
  if (event.pSender == this && !address_.empty()) {
    for (DuiLib::CButtonUI* part : {common_button_, close_button_, text_button_}) {
      if (part != nullptr) part->SetButtonState(0);
    }
  }
  CContainerUI::DoEvent(event);
}

bool HistoryButtonUI::OnPartNotify(void* param) {
  auto* msg = static_cast<DuiLib::TNotifyUI*>(param);
  if (msg->sType != DuiLib::DUI_MSGTYPE_CLICK || address_.empty()) return true;
  IMainWindowLink* main_window = GetMainWindowLink();
  if (main_window == nullptr) return true;
  // The handlers may rebuild the history buttons: work on a copy.
  const std::string address = address_;
  if (msg->pSender == close_button_) {
    main_window->RemoveHistoryEntry(address);
    // The refresh may replace this very button, so no member is used after it.
    main_window->RefreshHistoryButtons();
  } else if (msg->pSender == common_button_ || msg->pSender == text_button_) {
    // SetEntryType takes any int; every value other than kScriptEntry is opened as a page.
    if (entry_type_ == kScriptEntry) {
      main_window->OpenScriptFromAddress(address);
    } else {
      main_window->NavigateToUrl(address);
    }
  }
  return true;
}

}  // namespace app
