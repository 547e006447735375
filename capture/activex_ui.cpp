#include "capture/activex_ui.h"

#include <cctype>

#include "capture/devtools_key_event.h"
#include "kit/image_decoder.h"
#include "kit/paint_manager_ui.h"
#include "platform/text.h"

namespace capture {
namespace {

using DuiLib::TEventUI;

// What a page shows before it has drawn anything.
void PaintBlankPage(cairo_t* cr, const DuiLib::RECT& area) {
  cairo_save(cr);
  cairo_rectangle(cr, area.left, area.top, DuiLib::RectWidth(area), DuiLib::RectHeight(area));
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  cairo_restore(cr);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Protocol modifier bits from the kit's key state.
int PageModifiers(DuiLib::WORD key_state) {
  int modifiers = 0;
  if (key_state & DuiLib::MK_ALT) modifiers |= 1;
  if (key_state & DuiLib::MK_CONTROL) modifiers |= 2;
  if (key_state & DuiLib::MK_SHIFT) modifiers |= 8;
  return modifiers;
}

std::string Utf8(uint32_t code_point) {
  std::string text;
  if (code_point < 0x80) {
    text += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    text += static_cast<char>(0xC0 | (code_point >> 6));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    text += static_cast<char>(0xE0 | (code_point >> 12));
    text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x110000) {
    text += static_cast<char>(0xF0 | (code_point >> 18));
    text += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  }
  return text;
}

}  // namespace

bool ClassId::IsZero() const {
  for (uint8_t byte : bytes) {
    if (byte != 0) return false;
  }
  return true;
}

std::optional<ClassId> ClassId::FromString(std::string_view text) {
  // {8-4-4-4-12}
  if (text.size() != 38 || text.front() != '{' || text.back() != '}') return std::nullopt;
  ClassId id;
  size_t byte = 0;
  for (size_t i = 1; i < 37;) {
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0 || byte >= id.bytes.size()) return std::nullopt;
    id.bytes[byte++] = static_cast<uint8_t>(high * 16 + low);
    i += 2;
  }
  if (byte != id.bytes.size()) return std::nullopt;
  return id;
}

ClassId ClassId::FromText(std::string_view text) {
  if (!text.empty() && text.front() == '{') return FromString(text).value_or(ClassId{});
  for (std::string_view program_id : {"Shell.Explorer", "Shell.Explorer.2"}) {
    if (platform::EqualsIgnoringCase(text, program_id)) return WebBrowserClassId();
  }
  return ClassId{};
}

const ClassId& WebBrowserClassId() {
  static const ClassId id = *ClassId::FromString("{8856F961-340A-11D0-A96B-00C04FD705A2}");
  return id;
}

CDUIActiveXUI::CDUIActiveXUI() = default;

CDUIActiveXUI::~CDUIActiveXUI() { ReleaseHostedObject(); }

void* CDUIActiveXUI::GetInterface(std::string_view name) {
  if (name == "ActiveX" || name == "Control") return this;
  return nullptr;
}

void CDUIActiveXUI::SetCreateOnLayout(bool create_on_layout) {
  if (create_on_layout_ && !create_on_layout && !created_ && !class_id_.IsZero()) CreateHostedObject();
  create_on_layout_ = create_on_layout;
}

bool CDUIActiveXUI::CreateHostedObject() {
  ReleaseHostedObject();
  created_ = true;
  // Only the browser is hosted; nothing else is ever created or loaded.
  if (class_id_ != WebBrowserClassId() || !page_source_) return false;
  site_ = std::make_shared<CDUIActiveXCtrl>();
  site_->SetOwner(this);
  page_ = page_source_(site_.get());
  if (!page_) {
    ReleaseHostedObject();
    return false;
  }
  site_->ApplyFlagsTo(*page_);
  LayOutPageAtControlSize();
  if (manager_ != nullptr) manager_->SendNotify(this, "showactivex");
  return true;
}

void CDUIActiveXUI::ReleaseHostedObject() {
  if (site_) site_->SetOwner(nullptr);
  // Closing the tab drops whatever it had queued for us.
  page_.reset();
  site_.reset();
  if (frame_ != nullptr) cairo_surface_destroy(frame_);
  frame_ = nullptr;
  viewport_ = DuiLib::SIZE{};
  screencasting_ = false;
  brought_to_front_ = false;
  has_content_ = false;
}

void CDUIActiveXUI::SetPos(DuiLib::RECT rc, bool needInvalidate) {
  CControlUI::SetPos(rc, needInvalidate);
  if (!created_) CreateHostedObject();
  if (page_ && (GetWidth() != viewport_.cx || GetHeight() != viewport_.cy)) LayOutPageAtControlSize();
}

void CDUIActiveXUI::SetVisible(bool visible) {
  CControlUI::SetVisible(visible);
  if (!page_ || !IsVisible()) return;
  page_->Send("Page.bringToFront", nlohmann::json::object());
  // What the page drew while hidden may not have come as a picture.
  RestartPictures();
}

void CDUIActiveXUI::RequestFreshPicture() {
  has_content_ = true;
  RestartPictures();
}

void CDUIActiveXUI::ShowPageContent() {
  if (!has_content_) RequestFreshPicture();
}

void CDUIActiveXUI::RestartPictures() {
  if (!page_ || !has_content_ || !IsVisible() || viewport_.cx <= 0) return;
  // A new start of the pictures draws the page as it is now.
  if (screencasting_) page_->Send("Page.stopScreencast", nlohmann::json::object());
  StartScreencast();
}

void CDUIActiveXUI::LayOutPageAtControlSize() {
  const int width = GetWidth();
  const int height = GetHeight();
  if (!page_ || width <= 0 || height <= 0) return;
  viewport_ = DuiLib::SIZE{width, height};
  // The page is laid out at the control's size, and shown at one CSS pixel
  // per window pixel.
  page_->Send("Emulation.setDeviceMetricsOverride",
              {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", false}});
  if (brought_to_front_) return;
  // The browser draws only its front page; a shown page is the front one
  // and behaves as if it had the focus.
  page_->Send("Emulation.setFocusEmulationEnabled", {{"enabled", true}});
  page_->Send("Page.bringToFront", nlohmann::json::object());
  brought_to_front_ = true;
  // Started once and never resized: pictures come at the size the page is
  // drawn at, and the drawing at a new size is itself the next picture.
  if (has_content_ && !screencasting_) StartScreencast();
}

void CDUIActiveXUI::StartScreencast() {
  page_->Send("Page.startScreencast", {{"format", "jpeg"}, {"quality", 90}, {"everyNthFrame", 1}});
  screencasting_ = true;
}

void CDUIActiveXUI::OnPageScreencastFrame(const browser::ScreencastFrame& frame) {
  cairo_surface_t* picture = DuiLib::DecodeImageBytes(frame.image, nullptr);
  if (picture == nullptr) return;
  // A picture of another layout (drawn before a resize reached the page, or
  // the page laid out at its whole size for a picture of it) would show at
  // the wrong scale and place; the drawing at the control's size follows.
  if (cairo_image_surface_get_width(picture) != viewport_.cx ||
      cairo_image_surface_get_height(picture) != viewport_.cy) {
    cairo_surface_destroy(picture);
    // A page that does not change is not drawn again by itself once its
    // layout is back, so such a picture may be the last one sent: a fresh
    // one is asked for shortly, and again while they keep coming wrong.
    if (manager_ != nullptr) manager_->SetTimer(this, kFreshPictureTimer, kFreshPictureDelayMs);
    return;
  }
  if (manager_ != nullptr) manager_->KillTimer(this, kFreshPictureTimer);
  if (frame_ != nullptr) cairo_surface_destroy(frame_);
  frame_ = picture;
  ++frame_count_;
  Invalidate();
}

void CDUIActiveXUI::DoPaint(cairo_t* cr, const DuiLib::RECT& rcPaint) {
  DuiLib::RECT area;
  if (!DuiLib::IntersectRect(&area, rc_item_, rcPaint)) return;
  CControlUI::DoPaint(cr, rcPaint);
  if (frame_ == nullptr) {
    // A page that has shown nothing yet is a blank page.
    if (page_) PaintBlankPage(cr, area);
    return;
  }
  cairo_save(cr);
  cairo_rectangle(cr, area.left, area.top, DuiLib::RectWidth(area), DuiLib::RectHeight(area));
  cairo_clip(cr);
  cairo_set_source_surface(cr, frame_, rc_item_.left, rc_item_.top);
  cairo_paint(cr);
  cairo_restore(cr);
}

void CDUIActiveXUI::DoEvent(TEventUI& event) {
  if (event.Type == DuiLib::UIEVENT_TIMER && event.wParam == kFreshPictureTimer) {
    if (manager_ != nullptr) manager_->KillTimer(this, kFreshPictureTimer);
    RequestFreshPicture();
    return;
  }
  const bool takes_input = page_ && host_window_enabled_ && IsEnabled();
  if (event.Type > DuiLib::UIEVENT__MOUSEBEGIN && event.Type < DuiLib::UIEVENT__MOUSEEND) {
    if (takes_input && IsMouseEnabled() && ForwardMouse(event)) return;
  } else if (event.Type > DuiLib::UIEVENT__KEYBEGIN && event.Type < DuiLib::UIEVENT__KEYEND) {
    if (takes_input && IsFocused() && ForwardKey(event)) return;
  } else if (event.Type == DuiLib::UIEVENT_SETFOCUS || event.Type == DuiLib::UIEVENT_KILLFOCUS) {
    if (site_) site_->SetFocused(event.Type == DuiLib::UIEVENT_SETFOCUS);
  }
  CControlUI::DoEvent(event);
}

bool CDUIActiveXUI::ForwardMouse(const TEventUI& event) {
  nlohmann::json params = {{"x", event.ptMouse.x - rc_item_.left},
                           {"y", event.ptMouse.y - rc_item_.top},
                           {"modifiers", PageModifiers(event.wKeyState)}};
  switch (event.Type) {
    case DuiLib::UIEVENT_BUTTONDOWN:
    case DuiLib::UIEVENT_DBLCLICK:
      params.update({{"type", "mousePressed"},
                     {"button", "left"},
                     {"clickCount", event.Type == DuiLib::UIEVENT_DBLCLICK ? 2 : 1}});
      break;
    case DuiLib::UIEVENT_BUTTONUP:
      params.update({{"type", "mouseReleased"}, {"button", "left"}, {"clickCount", 1}});
      break;
    case DuiLib::UIEVENT_RBUTTONDOWN:
      params.update({{"type", "mousePressed"}, {"button", "right"}, {"clickCount", 1}});
      break;
    case DuiLib::UIEVENT_RBUTTONUP:
      params.update({{"type", "mouseReleased"}, {"button", "right"}, {"clickCount", 1}});
      break;
    case DuiLib::UIEVENT_MOUSEMOVE:
      params.update({{"type", "mouseMoved"}, {"button", "none"}});
      break;
    case DuiLib::UIEVENT_SCROLLWHEEL:
      // One notch of the wheel, as a desktop browser scrolls it.
      params.update({{"type", "mouseWheel"},
                     {"deltaX", 0},
                     {"deltaY", event.wParam == DuiLib::SB_LINEUP ? -100 : 100}});
      break;
    default:
      return false;
  }
  page_->Send("Input.dispatchMouseEvent", std::move(params));
  return true;
}

bool CDUIActiveXUI::ForwardKey(const TEventUI& event) {
  const bool shifted = (event.wKeyState & DuiLib::MK_SHIFT) != 0;
  nlohmann::json params;
  switch (event.Type) {
    case DuiLib::UIEVENT_KEYDOWN:
      // The text the key types comes with the character event that follows.
      params = KeyDownEventParams(event.chKey, shifted);
      params["type"] = "rawKeyDown";
      params.erase("text");
      params.erase("unmodifiedText");
      break;
    case DuiLib::UIEVENT_KEYUP:
      params = KeyUpEventParams(event.chKey, shifted);
      break;
    case DuiLib::UIEVENT_CHAR: {
      const std::string text = Utf8(static_cast<uint32_t>(event.chKey));
      params = {{"type", "char"}, {"text", text}, {"unmodifiedText", text}};
      break;
    }
    default:
      return false;
  }
  params["modifiers"] = PageModifiers(event.wKeyState);
  page_->Send("Input.dispatchKeyEvent", std::move(params));
  return true;
}

void CDUIActiveXUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "clsid") {
    const ClassId id = ClassId::FromText(value.substr(0, 99));
    if (id.IsZero()) return;
    class_id_ = id;
    created_ = false;
    if (!create_on_layout_) CreateHostedObject();
  } else if (name == "modulename") {
    SetModuleName(value);
  } else if (name == "delaycreate") {
    SetCreateOnLayout(value == "true");
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

}  // namespace capture
