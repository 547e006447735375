// The main window's construction, controls, messages, notifications and
// closing. The road of a page is in ferrolux_page_load.cpp.

#include "app/ferrolux.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

#include "app/custom_controls.h"
#include "app/menu_resolver.h"
#include "app/tab_control_ui.h"
#include "app/url_combo_ui.h"
#include "capture/replay/replay_action_executors.h"
#include "capture/tab_browser.h"
#include "kit/edit_ui.h"
#include "kit/paint_manager_ui.h"
#include "kit/message_loop.h"
#include "kit/window_icon.h"
#include "platform/message_box.h"
#include "platform/text.h"
#include "platform/window_directory.h"

namespace app {
namespace {

// RetirePlayer posts this to the window itself. The number has to stay apart from the WM_USER +
// 0x52 to 0x54 messages declared in the header.
constexpr DuiLib::UINT kDeleteRetiredPlayerMessage = DuiLib::WM_USER + 0x51;
// Pixels kept free to the right of the address edit inside its parent, while the combo takes the
// full width: a parent 400 wide gives an edit of 347.
constexpr int kUrlEditRightMargin = 53;

// The skin's slide-arrow images of the "ShowPaneBtn".
constexpr char kPaneHiddenImage[] = "file='slip_arrow.png' source='7,0,14,700'";
// Both states are cut from one picture: columns 0 to 7 here, columns 7 to 14 for the hidden state.
constexpr char kPaneShownImage[] = "file='slip_arrow.png' source='0,0,7,700'";

// Matched by HandleClick in exact letter case, after the fixed button names and the command
// buttons.
const std::pair<const char*, const char*> kMenuButtons[] = {
    {"DataMenuBtn", "DataMenu.xml"},   {"ScriptMenuBtn", "ScriptMenu.xml"}, {"ViewMenuBtn", "ViewMenu.xml"},
    {"ToolsMenuBtn", "ToolMenu.xml"},  {"SetupMenuBtn", "SetupMenu.xml"},   {"HelpMenuBtn", "HelpMenu.xml"},
};
// Toolbar buttons that run a command.
const std::pair<const char*, int> kCommandButtons[] = {
    {"SaveAllToolBtn", 40002},      {"OpenScriptToolBtn", 40005},   {"ClearCacheToolBtn", 40011},
    {"ClearCoockieToolBtn", 40012}, {"ModifyHeaderToolBtn", 40017}, {"RecordToolBtn", 40008},
};
constexpr int kFilterCommand = 40022;
constexpr char kCacheBoxButton[] = "cacheboxlistbtn";
constexpr char kCacheBoxMenu[] = "CacheBoxMenu.xml";

// The result has as many bytes as the input, which ExtractScriptPath relies on when it uses a
// position found in the lowered copy to cut the original.
std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which the bytes of UTF-8 text can be.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return LowerAscii(a) == LowerAscii(b); }

}  // namespace

// Collects the 16-bit units byte by byte, then lets GLib convert them, which also checks that they
// are valid UTF-16.
std::string CopyDataToText(const platform::CopyDataStruct* data) {
  if (data == nullptr || data->lpData == nullptr || data->cbData < 2) return {};
  const auto* bytes = static_cast<const unsigned char*>(data->lpData);
  std::u16string units;
  // Testing at + 1 keeps the read inside the data: with 5 bytes the units at 0 and 2 are read and
  // the last byte is left out.
  for (size_t at = 0; at + 1 < data->cbData; at += 2) {
    // Low byte first, and put together from single bytes, so the sender's buffer needs no
    // alignment: 0x41 0x00 gives 'A'.
    const char16_t unit = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
    if (unit == 0) break;
    units.push_back(unit);
  }
  if (units.empty()) return {};
  glong written = 0;
  gchar* utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2*>(units.data()), static_cast<glong>(units.size()),
                                nullptr, &written, nullptr);
  // GLib returns null for invalid input, such as half of a surrogate pair, and then there is
  // nothing to free.
  if (utf8 == nullptr) return {};
  std::string text(utf8, static_cast<size_t>(written));
  g_free(utf8);
  return text;
}

bool IsScriptAddress(std::string_view address) {
  return LowerAscii(platform::Trim(address)).rfind("script://", 0) == 0;
}

std::string ExtractScriptPath(std::string_view address) {
  std::string path(platform::Trim(address));
  static constexpr std::string_view kPrefix = "script://";
  for (;;) {
    const size_t at = LowerAscii(path).find(kPrefix);
    if (at == std::string::npos) return path;
    path.erase(at, kPrefix.size());
  }
}

bool IsUncapturedAddress(std::string_view address) {
  const std::string lower = LowerAscii(platform::Trim(address));
  // These are prefixes, not whole addresses: "about:blank#top" matches as well as "about:blank".
  for (std::string_view prefix : {"res://", "javascript:", "about:blank"}) {
    if (lower.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// Escaping works on the characters of the address alone, so the ampersands it inserts are not
// escaped again: "a?b=1&c=2" ends as "a?b=1&amp;c=2". UrlListPlainText is the way back, and the
// two lists of escapes have to stay in step.
std::string UrlListText(std::string_view icon_file, std::string_view address) {
  std::string text = "<i file='" + std::string(icon_file) + "'> ";
  for (char c : address) {
    switch (c) {
      case '<': text += "&lt;"; break;
      case '>': text += "&gt;"; break;
      case '&': text += "&amp;"; break;
      case '\'': text += "&#39;"; break;
      case '"': text += "&quot;"; break;
      default: text += c;
    }
  }
  return text;
}

std::string UrlListPlainText(std::string_view text) {
  // The markup goes before the escapes are turned back. In the other order an address containing
  // "<b>" would lose that part as if it were a tag.
  std::string plain = StripMarkup(text);
  static const std::pair<std::string_view, char> kEscapes[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&#39;", '\''}, {"&quot;", '"'}, {"&amp;", '&'}};
  std::string out;
  // One pass from left to right, and what has been turned back is not looked at again: "&amp;lt;"
  // gives "&lt;", not "<".
  for (size_t at = 0; at < plain.size();) {
    bool replaced = false;
    for (const auto& [escape, c] : kEscapes) {
      // compare shortens its range at the end of the text, so an escape that is cut off there does
      // not match and is copied as it stands.
      if (plain.compare(at, escape.size(), escape) == 0) {
        out += c;
        at += escape.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += plain[at++];
  }
  return out;
}

uint32_t PageTimeoutMs(int timeout_seconds) {
  // A setting of 0 or below gives 1000 ms and one of 5000 gives 3600000 ms. The upper bound also
  // keeps the product well within 32 bits.
  return static_cast<uint32_t>(std::clamp(timeout_seconds, 1, 3600)) * 1000u;
}

CFerrolux::CFerrolux(browser::Browser* browser, MainWindowParts parts)
    : browser_(browser), parts_(std::move(parts)), hub_(std::make_shared<capture::DataControlCenter>()) {
  // A part whose factory is empty stays null, so the rest of the class tests each part before
  // using it. The order matters: the chart host is made before the data pane, whose context takes
  // a pointer to it, and the panes are made before BindVirtualWindows asks them for their pumps.
  DuiLib::CPaintManagerUI* manager = &m_PaintManager;
  if (parts_.chart_host) chart_host_ = parts_.chart_host(hub_.get());
  if (parts_.data_pane_state) data_pane_state_ = parts_.data_pane_state(manager);
  if (parts_.view_pane_state) view_pane_state_ = parts_.view_pane_state(manager);
  if (parts_.script_pane) script_pane_ = parts_.script_pane(manager, this);
  if (parts_.data_pane) data_pane_ = parts_.data_pane(DataPaneContext{manager, hub_.get(), chart_host_.get(), this});
  if (parts_.history) history_ = parts_.history(manager);
  BindVirtualWindows();
  // Counts the construction as a page end, so OnNavigateClick ignores clicks during the first 100
  // ms as well.
  last_page_end_ = std::chrono::steady_clock::now();
  SetMainWindowLink(this);
  if (parts_.commands) commands_ = parts_.commands(this);
  // The hub has its strategy before the interception is attached and given the hub on the next two
  // lines.
  hub_->SetStrategy(std::make_unique<capture::PlayBrowserDeal>());
  HttpDetoursAttach();
  SetHttpHook(hub_.get());
}

CFerrolux::~CFerrolux() {
  // The pumps belong to the panes and the history part, so their names are taken back before those
  // objects are destroyed.
  for (const char* name : {"DataWnd", "ScriptWnd", "ViewWnd"}) RemoveVirtualWnd(name);
  // Nothing of the interception reaches the hub once it goes.
  SetHttpHook(nullptr);
  // The hub holds plain pointers to the data pane and the chart host, so these are cleared before
  // either is released below.
  ClearHubOutputs();
  // A window that never closed tears its charts down here, in the same
  // order, after the pane that replays pages into them.
  data_pane_.reset();
  // Already null when TearDown has run, so the charts are shut down once.
  if (chart_host_) {
    chart_host_->ShutDown();
    chart_host_.reset();
  }
  player_.reset();
  retired_player_.reset();
  // The script pane lets go of the script manager, which is declared after
  // it and so would be gone by the time the members are destroyed.
  script_pane_.reset();
  // A link that another window has registered in the meantime is left alone.
  if (GetMainWindowLink() == this) SetMainWindowLink(nullptr);
  if (GetHWND() != 0) DestroyWindow();
}

void CFerrolux::BindVirtualWindows() {
  // A pane that handles its own controls' notifications is the virtual
  // window its controls name.
  if (DuiLib::CNotifyPump* pump = script_pane_ ? script_pane_->NotifyPump() : nullptr) AddVirtualWnd("ScriptWnd", pump);
  // The data pane's interface is asked by a cast whether it is a pump too. A missing pane is a
  // null pointer, the cast gives null again, and nothing is bound.
  if (auto* pump = dynamic_cast<DuiLib::CNotifyPump*>(data_pane_.get())) AddVirtualWnd("DataWnd", pump);
  if (DuiLib::CNotifyPump* pump = history_ ? history_->NotifyPump() : nullptr) AddVirtualWnd("ViewWnd", pump);
}

bool CFerrolux::CreateMainWindow() {
  // Only the update question and the recorder's path cross from other
  // processes (of the same user), from the moment the window can be found.
  platform::AllowMessageFromOtherProcesses(platform::WM_COPYDATA);
  // Allowed before the window is created, so there is no moment when the window exists and refuses
  // the question.
  platform::AllowMessageFromOtherProcesses(kUpdateQuestionMessage);
  CreateWithShadow(0, "Ferrolux", DuiLib::WS_VISIBLE | DuiLib::WS_OVERLAPPEDWINDOW, 0);
  // A handle of 0 means that the creation failed; the caller gets false and nothing is shown.
  if (GetHWND() == 0) return false;
  CenterWindow();
  ShowWindow(true);
  DuiLib::SetWindowIconFromSkin(*this, "app_icon.png");
  return true;
}

DuiLib::CControlUI* CFerrolux::CreateControl(std::string_view class_name) {
  // The skin's own "TabBrowser" element is not built here, because PlaceTabBrowser makes the tab
  // browser with its browser and listener and adds it to "browser_area".
  if (class_name == "TabBrowser") return nullptr;
  return CreateCustomControl(class_name, &m_PaintManager);
}

// The order carries the set-up: BindNamedControls fills the pointers that the chart parts,
// PlaceTabBrowser, SetUpUrlBox and the hover delegates use, so it has to come before them. The
// hub's outputs are wired only after the controls are in place.
void CFerrolux::InitWindow() {
  ShadowWnd::InitWindow();
  if (history_) history_->BuildButtons();
  if (script_pane_) script_pane_->BindControls();
  BindNamedControls();
  if (user_chart_ != nullptr) {
    user_chart_->BindTabParts({.titles = "ChartTitle", .pages = "ChartSet"});
  }
  if (chart_host_) chart_host_->LoadChartPlugins();
  PlaceTabBrowser();
  SetUpUrlBox();
  WireHubOutputs();
  RefreshCommandStates();
  for (DuiLib::CControlUI* control : {static_cast<DuiLib::CControlUI*>(url_combo_), navigate_button_, stop_button_}) {
    if (control != nullptr) control->OnEvent += DuiLib::MakeDelegate(this, &CFerrolux::OnSharedHover);
  }
  // Leaves the chart tabs to the message loop, after this set-up has returned. The WM_TIMER branch
  // stops the timer at its first tick.
  SetTimer(kChartTabsTimer, 1);
}

// A control the skin lacks, or one of another type where a cast is made, leaves its pointer null.
// That is why the users of these pointers check them first.
void CFerrolux::BindNamedControls() {
  auto find = [this](std::string_view name) { return m_PaintManager.FindControl(name); };
  url_edit_ = dynamic_cast<DuiLib::CEditUI*>(find("UrlEdit"));
  url_combo_ = dynamic_cast<UrlComboUI*>(find("UrlCombo"));
  user_chart_ = dynamic_cast<TabChartUI*>(find("UserChart"));
  view_tab_ = find("ViewTab");
  data_module_ = find("DataModule");
  max_button_ = find("MaxBtn");
  restore_button_ = find("RestoreBtn");
  show_pane_button_ = find("ShowPaneBtn");
  navigate_button_ = find("NavigateToolBtn");
  stop_button_ = find("StopBrowsingToolBtn");
  chart_pane_ = find("ChartPane");
  browser_area_ = find("browser_area");
}

void CFerrolux::PlaceTabBrowser() {
  auto* area = browser_area_ != nullptr ? static_cast<DuiLib::CContainerUI*>(browser_area_->GetInterface("Container"))
                                        : nullptr;
  // Without a container to put it in no tab browser is made, and tab_browser_ stays null.
  if (area == nullptr) return;
  auto* tabs = new capture::TabBrowser(browser_);  // the control tree owns it once added
  // Listener, change handler and replay executors are set before the tab browser joins the control
  // tree.
  tabs->SetBrowserListener(this);
  tabs->SetTabsChangedHandler([this] { RefreshCommandStates(); });
  capture::InstallReplayExecutors(*tabs);
  area->Add(tabs);
  tab_browser_ = tabs;
}

void CFerrolux::SetUpUrlBox() {
  if (url_combo_ == nullptr || url_edit_ == nullptr) return;
  if (DuiLib::CControlUI* parent = url_edit_->GetParent()) {
    parent->OnSize += DuiLib::MakeDelegate(this, &CFerrolux::OnUrlBoxSized);
  }
  // Filled first, because the next two lines select entry 0 and copy its plain text into the edit.
  RefreshUrlCombo();
  url_combo_->SelectItem(0, false);
  url_edit_->SetText(UrlListPlainText(url_combo_->GetText()));
}

bool CFerrolux::OnUrlBoxSized(void* param) {
  auto* parent = static_cast<DuiLib::CControlUI*>(param);
  if (parent == nullptr || url_combo_ == nullptr || url_edit_ == nullptr) return true;
  const int width = parent->GetWidth();
  url_combo_->SetFixedWidth(width);
  // A parent narrower than the margin would give a negative width: 40 - 53 is -13, which becomes
  // 0.
  url_edit_->SetFixedWidth(std::max(0, width - kUrlEditRightMargin));
  InvalidateRect(parent->GetPos());
  return true;
}

// Makes the combo and the two buttons light up and go dark together: an enter or leave on one of
// them is handed to all three. Other events return true and take their normal way.
bool CFerrolux::OnSharedHover(void* param) {
  auto* event = static_cast<DuiLib::TEventUI*>(param);
  if (event->Type != DuiLib::UIEVENT_MOUSEENTER && event->Type != DuiLib::UIEVENT_MOUSELEAVE) return true;
  if (url_combo_ == nullptr) return true;
  // Handing the event on may bring another enter or leave back here; the flag lets that one pass
  // without being shared again. Being static, it serves all windows, which holds as long as one
  // thread runs them.
  static bool sharing = false;
  if (sharing) return true;
  sharing = true;
  DuiLib::TEventUI shared = *event;
  // A point just inside the combo's top-left corner replaces the real one, so the three controls
  // see the same position: a combo at (10, 5) gives (11, 6).
  shared.ptMouse = DuiLib::POINT{url_combo_->GetPos().left + 1, url_combo_->GetPos().top + 1};
  for (DuiLib::CControlUI* control :
       {static_cast<DuiLib::CControlUI*>(url_combo_), navigate_button_, stop_button_}) {
    if (control == nullptr) continue;
    shared.pSender = control;
    control->DoEvent(shared);
  }
  sharing = false;
  // False tells the kit that the event is dealt with; the sender has had its copy in the loop
  // already.
  return false;
}

void CFerrolux::WireHubOutputs() {
  // The hub gets plain pointers, null for a part that is absent. ClearHubOutputs has to run before
  // one of these objects goes.
  hub_->SetDataListOutput(data_pane_.get());
  hub_->SetChartOutput(chart_host_.get());
  hub_->SetSnapShotSource(this);
}

void CFerrolux::ClearHubOutputs() {
  // Under the hub's lock, so that no element being filed on the
  // interception's threads still holds an output that is about to go.
  std::lock_guard guard(hub_->lock());
  hub_->SetChartOutput(nullptr);
  hub_->SetDataListOutput(nullptr);
  hub_->SetSnapShotSource(nullptr);
}

// Brings the list in line with the history without emptying it: entries are added or changed in
// place, and none is removed here. Afterwards the entry that equals the edit's text is selected;
// with no match the selection stays as it was.
void CFerrolux::RefreshUrlCombo() {
  if (url_combo_ == nullptr) return;
  auto add_or_update = [this](const std::string& plain, const std::string& text) {
    // Entries are compared by plain address, not by their marked-up text, so an address whose icon
    // has changed updates its entry instead of getting a second one.
    for (int i = 0; i < url_combo_->GetCount(); ++i) {
      DuiLib::CControlUI* item = url_combo_->GetItemAt(i);
      if (item != nullptr && UrlListPlainText(item->GetText()) == plain) {
        if (item->GetText() != text) item->SetText(text);
        return;
      }
    }
    auto* entry = new UrlComboElementUI();  // the combo owns it once added
    entry->SetText(text);
    url_combo_->Add(entry);
  };
  if (history_) {
    for (const HistoryListEntry& entry : history_->Entries()) {
      if (entry.is_script) {
        // The history keeps a script's bare path. The prefix is put back so that choosing the
        // entry leads to an address IsScriptAddress recognises.
        const std::string address = "script://" + entry.address;
        add_or_update(address, UrlListText("script_icon.png", address));
      } else {
        // The recorded icon file may have gone since, so its existence is tested at each refresh
        // and the default icon stands in.
        const bool has_icon = !entry.icon_file.empty() && g_file_test(entry.icon_file.c_str(), G_FILE_TEST_EXISTS);
        add_or_update(entry.address, UrlListText(has_icon ? entry.icon_file : "default_icon.png", entry.address));
      }
    }
  }
  const std::string shown = url_edit_ != nullptr ? url_edit_->GetText() : std::string();
  for (int i = 0; i < url_combo_->GetCount(); ++i) {
    DuiLib::CControlUI* item = url_combo_->GetItemAt(i);
    if (item != nullptr && UrlListPlainText(item->GetText()) == shown) {
      url_combo_->SelectItem(i, false);
      break;
    }
  }
  if (url_combo_->IsVisible()) url_combo_->Invalidate();
}

void CFerrolux::Notify(DuiLib::TNotifyUI& msg) {
  const std::string name = msg.pSender != nullptr ? msg.pSender->GetName() : std::string();
  if (msg.sType == DuiLib::DUI_MSGTYPE_CLICK && EqualsIgnoringCase(name, "filter_search")) {
    ExecuteCommand(kFilterCommand);
    return;
  }
  if (msg.sType == DuiLib::DUI_MSGTYPE_CLICK && HandleClick(name)) return;
  // Choosing an entry only copies its address into the edit. Navigating comes from
  // kUrlEntryClickedMessage, the navigate button or Enter.
  if (msg.sType == DuiLib::DUI_MSGTYPE_ITEMSELECT && name == "UrlCombo" && url_edit_ != nullptr &&
      url_combo_ != nullptr) {
    url_edit_->SetText(UrlListPlainText(url_combo_->GetText()));
    return;
  }
  if (msg.sType == DuiLib::DUI_MSGTYPE_RETURN && EqualsIgnoringCase(name, "UrlEdit")) {
    // Enter is turned into a click on the navigate button, so it passes the same waiting time in
    // OnNavigateClick.
    if (navigate_button_ != nullptr) m_PaintManager.SendNotify(navigate_button_, DuiLib::DUI_MSGTYPE_CLICK);
    return;
  }
  ShadowWnd::Notify(msg);
}

// Returns whether the name was one of the window's own buttons. On false, Notify passes the
// message on to the base class.
bool CFerrolux::HandleClick(const std::string& name) {
  if (name == "MinBtn") {
    SendMessage(DuiLib::WM_SYSCOMMAND, DuiLib::SC_MINIMIZE);
  } else if (name == "MaxBtn") {
    SendMessage(DuiLib::WM_SYSCOMMAND, DuiLib::SC_MAXIMIZE);
  } else if (name == "RestoreBtn") {
    SendMessage(DuiLib::WM_SYSCOMMAND, DuiLib::SC_RESTORE);
  } else if (name == "CloseBtn") {
    // Posted, unlike the other three, so that this click's handling has returned before closing
    // destroys the window and its controls.
    PostMessage(DuiLib::WM_SYSCOMMAND, DuiLib::SC_CLOSE);
  } else if (name == "ShowPaneBtn") {
    OnShowPaneClick();
  } else if (name == "NavigateToolBtn") {
    OnNavigateClick();
  } else if (name == "StopBrowsingToolBtn") {
    OnStopClick();
  } else if (name == "OpenDataToolBtn") {
    OpenData();
  } else if (name == "StartScript") {
    StartScriptReplay();
  } else if (name == "StopScript") {
    StopScriptReplay();
  } else {
    for (const auto& [button, command] : kCommandButtons) {
      if (name == button) {
        ExecuteCommand(command);
        return true;
      }
    }
    for (const auto& [button, menu] : kMenuButtons) {
      if (name == button) {
        ShowMenuBelow(m_PaintManager.FindControl(name), menu);
        return true;
      }
    }
    if (name != kCacheBoxButton) return false;
    // The cache box's menu hangs below the whole box, not below its arrow.
    DuiLib::CControlUI* button = m_PaintManager.FindControl(name);
    ShowMenuBelow(button != nullptr ? button->GetParent() : nullptr, kCacheBoxMenu);
  }
  return true;
}

void CFerrolux::ShowMenuBelow(DuiLib::CControlUI* control, const char* menu_file) {
  if (control == nullptr) return;
  // Control positions are relative to the window while the menu is placed on the screen, hence the
  // conversion.
  const DuiLib::POINT corner = ClientToScreen(DuiLib::POINT{control->GetPos().left, control->GetPos().bottom});
  ShowPopupMenu(menu_file, corner.x, corner.y, this);
}

void CFerrolux::ShowZoomButtons() {
  // The skin names them in its own case, which the window base's lookup
  // does not find.
  if (max_button_ != nullptr) max_button_->SetVisible(!IsZoomed());
  if (restore_button_ != nullptr) restore_button_->SetVisible(IsZoomed());
}

void CFerrolux::OnShowPaneClick() {
  if (data_module_ == nullptr || show_pane_button_ == nullptr) return;
  data_module_->SetVisible(!data_module_->IsVisible());
  // The picture and the tooltip follow the number of clicks, not the pane's visibility: click 1 is
  // odd and shows the hidden state, click 2 the shown one. The two agree as long as the pane
  // starts visible and is toggled only here.
  ++show_pane_clicks_;
  const bool odd = show_pane_clicks_ % 2 == 1;
  show_pane_button_->SetBkImage(odd ? kPaneHiddenImage : kPaneShownImage);
  show_pane_button_->SetToolTip(odd ? "显示侧边" : "隐藏侧边");
}

void CFerrolux::OnNavigateClick() {
  // A click 60 ms after a page end is dropped, not delayed. The steady clock keeps the wait
  // independent of changes to the system time.
  if (std::chrono::steady_clock::now() - last_page_end_ < kNavigateGuard) return;
  if (url_edit_ != nullptr) NavigateToUrl(url_edit_->GetText());
}

void CFerrolux::OnStopClick() {
  // StopBrowsing is followed by the change to idle and the button update here, whereas for a
  // replay StopScriptReplay is the only call. When idle, the click does nothing.
  if (play_state_ == kBrowsing) {
    StopBrowsing();
    play_state_ = kIdle;
    ShowBrowsingButtons(false);
  } else if (play_state_ == kScriptPlaying) {
    StopScriptReplay();
  }
}

bool CFerrolux::RefuseWhenTooManyItems() {
  size_t items = 0;
  {
    // The lock covers just the count. The message box below runs while the user thinks, and
    // holding the lock that long would stall the threads that file elements.
    std::lock_guard guard(hub_->lock());
    items = hub_->items().size();
  }
  // 19 items still pass, 20 are refused.
  if (items < kMaxDataItems) return false;
  MessageBox("数据节点数量过多，请删除后再进行网页浏览操作。", 0x40);
  return true;
}

void CFerrolux::OpenData() {
  if (RefuseWhenTooManyItems()) return;
  // The checks run from left to right, so the pane state gets event 1 only after files were really
  // opened.
  if (data_pane_ && data_pane_->OpenDataFiles() && data_pane_state_) data_pane_state_->HandlePaneEvent(1);
}

bool CFerrolux::EditHasFocus() {
  DuiLib::CControlUI* focus = m_PaintManager.GetFocus();
  // Asks the control for its "Edit" interface instead of comparing names, so it works for edits
  // this class has no pointer to.
  return focus != nullptr && focus->GetInterface("Edit") != nullptr;
}

void CFerrolux::ExecuteCommand(int command_id) {
  if (commands_) commands_->ExecuteCommand(command_id);
}

void CFerrolux::RefreshCommandStates() {
  if (commands_) commands_->RefreshCommandStates();
}

void CFerrolux::RemoveHistoryEntry(const std::string& address) {
  if (history_) history_->RemoveEntry(address);
}

void CFerrolux::RefreshHistoryButtons() {
  if (history_) history_->RefreshButtons();
}

void CFerrolux::HandleDataPaneEvent(int event) {
  if (data_pane_state_) data_pane_state_->HandlePaneEvent(event);
}

void CFerrolux::AddScriptHistoryEntry(const std::string& path, const std::string& title, const std::string& image) {
  if (history_) {
    // Recorded first, since the buttons and the URL list refreshed below are built from the
    // history.
    history_->RecordScript(path, title, image);
    history_->RefreshButtons();
  }
  RefreshUrlCombo();
}

void CFerrolux::HandleViewPaneEvent(int event) {
  if (view_pane_state_) view_pane_state_->HandlePaneEvent(event);
}

void CFerrolux::ToggleChartArea() {
  if (chart_pane_ == nullptr || chart_pane_->GetParent() == nullptr) return;
  const int parent_height = chart_pane_->GetParent()->GetHeight();
  // Below zero means that no height has been remembered yet.
  if (remembered_chart_height_ < 0) remembered_chart_height_ = chart_pane_->GetHeight();
  // No flag tells whether the area is enlarged; the heights do. A chart 200 high is remembered as
  // 200 and set to the parent's height less the margin. On the next call the sum equals the
  // parent's height, and 200 is set again.
  if (parent_height == chart_pane_->GetHeight() + ChartVerticalLayoutUI::kParentMargin) {
    chart_pane_->SetFixedHeight(remembered_chart_height_);
  } else {
    remembered_chart_height_ = chart_pane_->GetHeight();
    chart_pane_->SetFixedHeight(std::max(0, parent_height - ChartVerticalLayoutUI::kParentMargin));
  }
}

// A branch that returns has finished with the message, while one that breaks lets the base class
// see it too.
DuiLib::LRESULT CFerrolux::HandleMessage(DuiLib::UINT msg, DuiLib::WPARAM wParam, DuiLib::LPARAM lParam) {
  switch (msg) {
    case kUrlEntryClickedMessage:
      OnUrlEntryClicked(reinterpret_cast<DuiLib::CControlUI*>(wParam));
      return 0;
    case kUpdateQuestionMessage:
      // The answer goes back to the asking process as the message's result: 1 for OK, 2 for
      // anything else.
      return MessageBox("已有新版本，是否马上更新？", 0x21) == platform::kMessageBoxResultOk ? 1 : 2;
    case kRefreshUrlListMessage:
      RefreshUrlCombo();
      return 0;
    case DuiLib::WM_COPYDATA:
      OnCopyData(reinterpret_cast<const platform::CopyDataStruct*>(lParam));
      return 0;
    case kDeleteRetiredPlayerMessage:
      retired_player_.reset();
      return 0;
    case kPicturesFiledMessage:
      OnPicturesFiled();
      return 0;
    case kShowDataListMessage:
      if (data_pane_) data_pane_->ShowHistoryData();
      return 0;
    case kShowPageMessage:
      // A page that another has replaced meanwhile is shown by its own start.
      if (wParam == page_number_ && tab_browser_ != nullptr) tab_browser_->ShowCurrentPageContent();
      return 0;
    case DuiLib::WM_TIMER:
      if (wParam == kMilestoneTimer) {
        MeasureFirstScreen();
        return 0;
      }
      if (wParam == kPageTimeoutTimer) {
        OnPageTimeout();
        return 0;
      }
      // The two page timers return, while this one goes on to the base class after its work, as do
      // timers not listed here, the shadow's among them.
      if (wParam == kChartTabsTimer) {
        // Stopped before the tabs are built, so that a tick arriving meanwhile does not start it
        // again.
        KillTimer(kChartTabsTimer);
        AddChartTabs();
      }
      break;
    // The low 16 bits of lParam are the key's repeat count, and only those are given to HandleKey.
    case DuiLib::WM_KEYDOWN:
    case DuiLib::WM_SYSKEYDOWN:
      // Keys typed into an edit are the edit's own, shortcuts' letters and
      // the clipboard's Ctrl keys included.
      if (commands_ && !EditHasFocus() &&
          commands_->HandleKey(msg, static_cast<unsigned>(wParam), static_cast<unsigned>(lParam) & 0xFFFF)) {
        return 0;
      }
      break;
    case DuiLib::WM_SYSCOMMAND: {
      // A close does not reach the base class, because it has to pass the question about unsaved
      // data first.
      if (wParam == DuiLib::SC_CLOSE) {
        OnMainWindowClose();
        return 0;
      }
      // The base class carries out the command first; only then does IsZoomed give the new state
      // that the buttons are set from.
      const DuiLib::LRESULT result = ShadowWnd::HandleMessage(msg, wParam, lParam);
      ShowZoomButtons();
      return result;
    }
    case DuiLib::WM_CLOSE:
      OnMainWindowClose();
      return 0;
    case DuiLib::WM_DESTROY:
      // Ends the message loop, after which WinMain deletes this object. The base class still gets
      // the message.
      DuiLib::PostQuitMessage(0);
      break;
    default:
      break;
  }
  return ShadowWnd::HandleMessage(msg, wParam, lParam);
}

void CFerrolux::OnUnhandledKey(int) {
  // Escape closes dialogs; the main window stays.
}

void CFerrolux::OnFinalMessage(DuiLib::HWND hwnd) {
  ShadowWnd::OnFinalMessage(hwnd);
  // WinMain owns the object and deletes it once the loop has ended.
}

void CFerrolux::OnUrlEntryClicked(DuiLib::CControlUI* entry) {
  // The pointer came in a message: it is only compared, never followed,
  // until it is found among the list's own entries.
  if (url_combo_ == nullptr || !url_combo_->IsFocused()) return;
  for (int i = 0; i < url_combo_->GetCount(); ++i) {
    DuiLib::CControlUI* item = url_combo_->GetItemAt(i);
    if (item == entry && item != nullptr) {
      NavigateToUrl(UrlListPlainText(item->GetText()));
      return;
    }
  }
}

void CFerrolux::OnCopyData(const platform::CopyDataStruct* data) {
  // Missing data, an empty text and invalid UTF-16 all arrive as an empty path, and the message is
  // then ignored.
  const std::string path = CopyDataToText(data);
  if (!path.empty() && script_pane_) script_pane_->OpenScriptFile(path);
}

void CFerrolux::AddChartTabs() {
  if (chart_tabs_built_) return;
  // Set before the work, so a second call during or after it does nothing, even if no tab came out
  // of the first.
  chart_tabs_built_ = true;
  if (chart_host_) chart_host_->AddChartTabs(GetHWND(), user_chart_);
  if (user_chart_ != nullptr && user_chart_->GetPageLayout() != nullptr &&
      user_chart_->GetPageLayout()->GetCount() > 0) {
    user_chart_->GetPageLayout()->SelectItem(0);
  }
}

bool CFerrolux::AskAboutUnsavedData() {
  bool unsaved = false;
  {
    // Held for the search only and released before the question, which may stay open for long.
    std::lock_guard guard(hub_->lock());
    for (const auto& item : hub_->items()) {
      // An item without a file path has not been saved; the first one found settles the question.
      if (item && item->data_file_path.empty()) {
        unsaved = true;
        break;
      }
    }
  }
  // With nothing unsaved, an empty hub included, the box is not shown and closing goes on.
  return !unsaved || MessageBox("数据尚未保存，是否退出？", 0x21) == platform::kMessageBoxResultOk;
}

void CFerrolux::OnMainWindowClose() {
  // A close while closing runs is swallowed. One while the question is up
  // is a close of its own and asks again: closing begins only once an
  // answer is to close.
  if (closing_) return;
  const bool go_on = AskAboutUnsavedData();
  // Closed while the question was up (that close, or CloseWithoutQuestion).
  if (closing_ || !go_on) return;
  closing_ = true;
  TearDown();
}

void CFerrolux::CloseWithoutQuestion() {
  if (closing_ || GetHWND() == 0) return;
  closing_ = true;
  // Inside the question's loop this ends the question too: the box is the
  // window's own and goes with it.
  TearDown();
}

// Works from the outside in: the running page or replay stops, then the capture and the timers,
// then the hub lets go of its outputs, and only after that is the chart host freed. The window
// goes last, since its destruction ends the message loop. The panes live on until the destructor.
void CFerrolux::TearDown() {
  if (play_state_ == kScriptPlaying) {
    StopScriptReplay();
  } else if (play_state_ == kBrowsing) {
    StopBrowsing();
    play_state_ = kIdle;
  }
  // Whatever the state, no capture period stays open.
  HttpHook_Release();
  KillPageTimer(kMilestoneTimer);
  KillPageTimer(kPageTimeoutTimer);
  ClearHubOutputs();
  if (chart_host_) {
    chart_host_->ShutDown();
    chart_host_.reset();
  }
  HttpDetoursDetach();
  DestroyWindow();
}

int CFerrolux::MessageBox(std::string_view text, unsigned flags, std::string_view caption) {
  return platform::ShowMessageBox(text, caption, flags, GetHWND());
}

uint32_t CFerrolux::Ticks() const {
  if (ticks_) return ticks_();
  // Microseconds to milliseconds, cut to 32 bits, which wraps after about 49 days. Unsigned
  // differences stay right across the wrap: from 4294967290 to 4 is 10 ms.
  return static_cast<uint32_t>(g_get_monotonic_time() / 1000);
}

bool CFerrolux::timer_running(uintptr_t id) const {
  // Only the two page timers are tracked; another id, kChartTabsTimer included, gives false even
  // while that timer runs.
  return id == kMilestoneTimer ? milestone_timer_ != 0 : id == kPageTimeoutTimer ? timeout_timer_ != 0 : false;
}

// Takes the Player out of use at once but deletes it later, from the message loop, because the
// caller may still be inside one of its calls. A message that no longer arrives does no harm: the
// destructor releases retired_player_ too.
void CFerrolux::RetirePlayer() {
  if (!player_) return;
  // Assigning here deletes a Player that was retired earlier and not yet collected.
  retired_player_ = std::move(player_);
  PostMessage(kDeleteRetiredPlayerMessage);
}

}  // namespace app
