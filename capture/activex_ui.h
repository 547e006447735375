#pragma once
// CDUIActiveXUI: a control of the window kit that hosts one page of the
// browser. It owns the page's browser tab and its client site
// (CDUIActiveXCtrl), shows the page from the tab's screencast pictures at
// the control's size and position (offscreen as well as on screen, since
// it paints through the kit), and forwards mouse and wheel input on it, and
// keys while it has the focus, to the page.
//
// The control hosts only the browser's class: a class id other than the
// browser's creates nothing, and the "modulename" attribute is kept as text
// but never makes the program load a library.
//
// Where the page comes from is the owner's choice (SetPageSource): a new
// tab of the program's browser, or a window a page asked for. Derived
// controls receive the page's events through the OnPage* hooks; an event
// that arrives after the hosted object was released, or after the control
// is gone, is dropped. Window thread only.

#include <cairo.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "browser/tab.h"
#include "capture/activex_site.h"
#include "kit/control_ui.h"

namespace capture {

// A class id, its 16 bytes in text order.
struct ClassId {
  std::array<uint8_t, 16> bytes{};
  bool IsZero() const;
  bool operator==(const ClassId&) const = default;
  // "{8856F961-340A-11D0-A96B-00C04FD705A2}"; nothing for anything else.
  static std::optional<ClassId> FromString(std::string_view text);
  // A class id text, or one of the browser's program ids; the zero id for
  // anything else.
  static ClassId FromText(std::string_view text);
};

// The browser's class id: the only class the host creates.
const ClassId& WebBrowserClassId();

class CDUIActiveXUI : public DuiLib::CControlUI {
 public:
  // Opens the hosted page with its events going to listener; null when no
  // page could be made.
  using PageSource = std::function<std::unique_ptr<browser::Tab>(browser::TabListener* listener)>;

  CDUIActiveXUI();
  ~CDUIActiveXUI() override;

  std::string_view GetClass() const override { return "ActiveXUI"; }
  void* GetInterface(std::string_view name) override;

  const ClassId& GetClassId() const { return class_id_; }
  void SetClassId(const ClassId& id) { class_id_ = id; }
  const std::string& GetModuleName() const { return module_name_; }
  void SetModuleName(std::string_view name) { module_name_ = name; }
  bool IsCreated() const { return created_; }
  bool IsCreateOnLayout() const { return create_on_layout_; }
  // Turning create-on-layout off creates the object at once when nothing
  // was created yet and a class id is set.
  void SetCreateOnLayout(bool create_on_layout);
  void SetPageSource(PageSource source) { page_source_ = std::move(source); }

  // Makes the hosted page; false (and nothing hosted) for a class other
  // than the browser's, without a page source, or when the page cannot be
  // made.
  virtual bool CreateHostedObject();
  virtual void ReleaseHostedObject();

  // The hosted page and its site, null while none is hosted.
  browser::Tab* GetHostedPage() const { return page_.get(); }
  CDUIActiveXCtrl* GetSite() const { return site_.get(); }
  // Whether user input on the control reaches the page.
  bool IsHostWindowEnabled() const { return host_window_enabled_; }
  void SetHostWindowEnabled(bool enable) { host_window_enabled_ = enable; }
  // The size the page is laid out and shown at; zero before the first
  // layout.
  DuiLib::SIZE GetViewportSize() const { return viewport_; }
  // Asks for a picture of the shown page as it is now: the browser may
  // stop sending pictures before a page has drawn everything.
  void RequestFreshPicture();
  // The page has begun to show something (its start render): its pictures
  // are shown from now on. Until then the browser is not asked for them,
  // which would have it draw every frame of a page that shows nothing, on
  // the processors the page loads with, and the control shows a blank page.
  // A loaded page is shown in any case (RequestFreshPicture).
  void ShowPageContent();
  // Whether the browser is asked for pictures of the page.
  bool IsAskingForPictures() const { return screencasting_; }
  // How many screencast pictures the control has shown so far.
  int GetFrameCount() const { return frame_count_; }

  void SetPos(DuiLib::RECT rc, bool needInvalidate = true) override;
  void SetVisible(bool visible = true) override;
  void DoPaint(cairo_t* cr, const DuiLib::RECT& rcPaint) override;
  void DoEvent(DuiLib::TEventUI& event) override;
  void SetAttribute(std::string_view name, std::string_view value) override;

  // From the site; not for other callers.
  virtual void OnPageBeforeNavigate(const std::string& url, bool* cancel) { (void)url, (void)cancel; }
  virtual void OnPageFrameLoaded(const browser::FrameInfo& frame) { (void)frame; }
  virtual void OnPageTitleChanged(const std::string& title) { (void)title; }
  // Not accepting the request vetoes the window.
  virtual void OnPageNewWindow(browser::NewWindowRequest& request) { (void)request; }
  virtual void OnPageGone(const std::string& reason) { (void)reason; }
  void OnPageScreencastFrame(const browser::ScreencastFrame& frame);

 private:
  // A picture of another size than the shown one asks for a fresh picture
  // after this delay.
  static constexpr DuiLib::UINT kFreshPictureTimer = 1;
  static constexpr DuiLib::UINT kFreshPictureDelayMs = 100;

  void LayOutPageAtControlSize();
  void StartScreencast();
  // Starts the pictures again, once the page has shown something.
  void RestartPictures();
  bool ForwardMouse(const DuiLib::TEventUI& event);
  bool ForwardKey(const DuiLib::TEventUI& event);

  ClassId class_id_;
  std::string module_name_;
  bool created_ = false;
  bool create_on_layout_ = true;
  bool host_window_enabled_ = true;
  PageSource page_source_;
  std::shared_ptr<CDUIActiveXCtrl> site_;
  std::unique_ptr<browser::Tab> page_;
  cairo_surface_t* frame_ = nullptr;
  int frame_count_ = 0;
  DuiLib::SIZE viewport_;
  bool screencasting_ = false;
  bool brought_to_front_ = false;
  bool has_content_ = false;
};

}  // namespace capture
