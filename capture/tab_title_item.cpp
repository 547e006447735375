/*
 * Turns the raw notifications and pointer events of two skin children into a tab title's own
 * "select" and "close" notifications. The constructor only names the layout; DoInit finds the
 * children and hooks the delegates, so before it runs both pointers are null and the title lives
 * in title_ alone. A click travels from a child through OnChildNotify to Raise, while pointer
 * events from the item or a child end in ShowCloseButtonFor.
 */
#include "capture/tab_title_item.h"

#include "kit/button_ui.h"
#include "kit/option_ui.h"
#include "kit/paint_manager_ui.h"

namespace capture {

TabTitleItem::TabTitleItem(std::string_view title) : title_(title) { SetChildLayoutXML("TabTitleItem.xml"); }

void* TabTitleItem::GetInterface(std::string_view name) {
  if (name == "TabTitleItem" || name == "ChildLayout") return this;
  return CContainerUI::GetInterface(name);
}

void TabTitleItem::DoInit() {
  // The base call builds the children from the layout XML, so the lookups below must follow it.
  CChildLayoutUI::DoInit();
  title_option_ = static_cast<DuiLib::COptionUI*>(FindSubControl("title_option"));
  close_button_ = static_cast<DuiLib::CButtonUI*>(FindSubControl("close_button"));
  if (title_option_ != nullptr) {
    // Shows the title that was given before the option existed.
    title_option_->SetText(title_);
    title_option_->OnNotify += DuiLib::MakeDelegate(this, &TabTitleItem::OnChildNotify);
    title_option_->OnEvent += DuiLib::MakeDelegate(this, &TabTitleItem::OnChildEvent);
  }
  if (close_button_ != nullptr) {
    close_button_->OnNotify += DuiLib::MakeDelegate(this, &TabTitleItem::OnChildNotify);
    close_button_->OnEvent += DuiLib::MakeDelegate(this, &TabTitleItem::OnChildEvent);
    close_button_->SetVisible(false);
  }
}

void TabTitleItem::DoEvent(DuiLib::TEventUI& event) {
  ShowCloseButtonFor(event);
  CChildLayoutUI::DoEvent(event);
}

bool TabTitleItem::OnChildEvent(void* param) {
  // The pointer is over the item while it is over one of its children.
  ShowCloseButtonFor(*static_cast<DuiLib::TEventUI*>(param));
  // In DuiLib a true result lets the child go on to handle the event itself; false would swallow
  // it.
  return true;
}

void TabTitleItem::ShowCloseButtonFor(const DuiLib::TEventUI& event) {
  if (close_button_ == nullptr || !IsEnabled()) return;
  if (event.Type == DuiLib::UIEVENT_MOUSEENTER) close_button_->SetVisible(true);
  if (event.Type == DuiLib::UIEVENT_MOUSELEAVE) close_button_->SetVisible(false);
}

std::string TabTitleItem::GetTitle() const { return title_option_ != nullptr ? title_option_->GetText() : std::string(); }

void TabTitleItem::SetTitle(std::string_view title) {
  // Kept even while there is no option, so that DoInit can show it later.
  title_ = title;
  if (title_option_ != nullptr) title_option_->SetText(title);
}

bool TabTitleItem::OnChildNotify(void* param) {
  const auto* msg = static_cast<const DuiLib::TNotifyUI*>(param);
  if (msg->sType != DuiLib::DUI_MSGTYPE_CLICK) return true;
  if (msg->pSender == close_button_) {
    Raise("close");
  } else if (msg->pSender == title_option_) {
    Raise("select");
  }
  return true;
}

void TabTitleItem::Raise(const char* type) {
  // The message lives on the stack, so a listener must not keep its address after the call.
  DuiLib::TNotifyUI msg;
  msg.sType = type;
  msg.pSender = this;
  msg.dwTimestamp = DuiLib::GetTickCount();
  OnNotify(&msg);
}

}  // namespace capture
