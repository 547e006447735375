/*
 * Implements a single-line edit box over UTF-8 text. Selection and limit count characters, and
 * ByteOffset turns them into byte positions where text_ is cut or replaced. Typing and deleting
 * both end in ReplaceSel, which applies the digit filter and the limit, places the caret and sends
 * the change notice; SetText goes around it and applies the limit alone. The code relies on 0 <=
 * sel_start_ <= sel_end_ <= CharCount(), so whatever changes the text must set the selection anew.
 * Painting works on GetDisplayText, which leaves the stored text as it is in password mode.
 */
#include "kit/edit_ui.h"

#include <algorithm>

#include "kit/paint_manager_ui.h"
#include "kit/render_engine.h"
#include "platform/text.h"

namespace DuiLib {
namespace {

// Bytes 0x80 to 0xBF continue a character; any other byte starts one, which is what CountChars
// counts.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offset of the character at `index` (clamped to the end).
size_t ByteOffset(const std::string& text, int index) {
  size_t at = 0;
  // In "aéb" index 2 gives byte 3, because é takes two bytes. A negative index gives 0.
  for (int i = 0; i < index && at < text.size(); ++i) {
    ++at;
    while (at < text.size() && IsContinuation(text[at])) ++at;
  }
  return at;
}

// The code point's bits are spread over one to four bytes: 0xE9 becomes 0xC3 0xA9. From 0x110000
// on the result is empty.
std::string EncodeUtf8(uint32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x110000) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

int CountChars(std::string_view text) {
  int count = 0;
  for (char c : text) {
    if (!IsContinuation(c)) ++count;
  }
  return count;
}

}  // namespace

CEditUI::CEditUI() {
  text_style_ = DT_SINGLELINE | DT_VCENTER;
  keyboard_enabled_ = true;
  rc_text_padding_ = RECT{4, 3, 4, 3};
}

void* CEditUI::GetInterface(std::string_view name) {
  if (name == "Edit") return this;
  return CLabelUI::GetInterface(name);
}

int CEditUI::CharCount() const { return CountChars(text_); }

void CEditUI::SetText(std::string_view text) {
  // The copy comes first because SetMaxChar passes text_ itself, which the base call is about to
  // replace.
  std::string cut(text);
  // A limit of 0 or less means no limit. The cut falls between characters, so no UTF-8 sequence is
  // split.
  if (max_char_ > 0 && CountChars(cut) > max_char_) cut.resize(ByteOffset(cut, max_char_));
  CLabelUI::SetText(cut);
  sel_start_ = sel_end_ = CharCount();
}

void CEditUI::SetMaxChar(int max) {
  max_char_ = max;
  // Only a text over the new limit goes through SetText again; otherwise the selection stays where
  // it was.
  if (max_char_ > 0 && CharCount() > max_char_) SetText(text_);
}

void CEditUI::SetReadOnly(bool read_only) {
  read_only_ = read_only;
  Invalidate();
}

void CEditUI::SetPasswordMode(bool password) {
  password_ = password;
  Invalidate();
}

void CEditUI::SetPasswordChar(char c) {
  password_char_ = c;
  Invalidate();
}

void CEditUI::SetSel(int start, int end) {
  const int count = CharCount();
  // The end is settled first because it is the upper bound for start: SetSel(5, 3) selects nothing
  // and puts the caret at 3.
  if (end < 0 || end > count) end = count;
  start = std::clamp(start, 0, end);
  sel_start_ = start;
  sel_end_ = end;
  Invalidate();
}

std::string CEditUI::GetSelText() const {
  size_t begin = ByteOffset(text_, sel_start_);
  size_t end = ByteOffset(text_, sel_end_);
  return text_.substr(begin, end - begin);
}

void CEditUI::ReplaceSel(std::string_view text) {
  std::string insert(text);
  // Filtering before the room is worked out lets only digits count against the limit: "a1b2" needs
  // room for two.
  if (number_only_) {
    std::erase_if(insert, [](char c) { return c < '0' || c > '9'; });
  }
  // Selected characters are about to go, so their places count as free: with a limit of 10, 9
  // characters and 3 of them selected, room is 4.
  const int room = max_char_ > 0 ? max_char_ - (CharCount() - (sel_end_ - sel_start_)) : INT32_MAX;
  // A full box with nothing selected ignores the insert and sends no change notice.
  if (room <= 0 && insert.size() > 0 && sel_end_ == sel_start_) return;
  if (CountChars(insert) > room) insert.resize(ByteOffset(insert, std::max(0, room)));
  // Both offsets are taken while text_ and the selection still match; after the replacement the
  // old sel_end_ no longer fits the text.
  size_t begin = ByteOffset(text_, sel_start_);
  size_t end = ByteOffset(text_, sel_end_);
  text_.replace(begin, end - begin, insert);
  sel_start_ = sel_end_ = sel_start_ + CountChars(insert);
  Invalidate();
  NotifyChanged();
}

std::string CEditUI::GetDisplayText() const {
  if (!password_) return text_;
  // One single-byte character stands for each real one, so character positions mean the same in
  // the shown and the stored text. The caret's place in PaintText depends on this.
  return std::string(static_cast<size_t>(CharCount()), password_char_);
}

void CEditUI::EraseSelectionOr(int direction) {
  // With nothing selected, the selection is first widened by one character to the left or right
  // and then erased like any other. At the edge of the text the method returns early, so no change
  // notice goes out.
  if (sel_start_ == sel_end_) {
    if (direction < 0 && sel_start_ == 0) return;
    if (direction > 0 && sel_end_ >= CharCount()) return;
    if (direction < 0) {
      --sel_start_;
    } else {
      ++sel_end_;
    }
  }
  ReplaceSel("");
}

void CEditUI::NotifyChanged() {
  if (manager_ != nullptr) manager_->SendNotify(this, DUI_MSGTYPE_TEXTCHANGED);
}

void CEditUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETCURSOR:
      if (manager_ != nullptr && manager_->GetHost() != nullptr) manager_->GetHost()->SetCursor(UICURSOR_IBEAM);
      return;
    case UIEVENT_MOUSEENTER:
      button_state_ |= UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_MOUSELEAVE:
      button_state_ &= ~UISTATE_HOT;
      Invalidate();
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_BUTTONUP:
    case UIEVENT_DBLCLICK:
    case UIEVENT_MOUSEMOVE:
      // Presses and moves of the mouse stop here and do not reach CLabelUI::DoEvent.
      return;
    case UIEVENT_CHAR:
      if (read_only_ || !IsEnabled()) return;
      // Control characters are dropped, since Backspace, Delete and Enter act through
      // UIEVENT_KEYDOWN.
      if (event.chKey >= 0x20 && event.chKey != 0x7F) {
        if (number_only_ && (event.chKey < '0' || event.chKey > '9')) return;
        ReplaceSel(EncodeUtf8(static_cast<uint32_t>(event.chKey)));
      }
      return;
    case UIEVENT_KEYDOWN: {
      const bool shift = (event.wKeyState & MK_SHIFT) != 0;
      switch (event.chKey) {
        case VK_RETURN:
          if (manager_ != nullptr) manager_->SendNotify(this, DUI_MSGTYPE_RETURN);
          return;
        case VK_BACK:
          if (!read_only_) EraseSelectionOr(-1);
          return;
        case VK_DELETE:
          if (!read_only_) EraseSelectionOr(+1);
          return;
        case VK_LEFT:
          if (shift) {
            SetSel(std::max(0, sel_start_ - 1), sel_end_);
          } else {
            // Without shift a selection collapses to its start: from 2 to 5 the caret goes to 2.
            // With no selection it moves one character, from 2 to 1.
            int at = sel_start_ != sel_end_ ? sel_start_ : std::max(0, sel_start_ - 1);
            SetSel(at, at);
          }
          return;
        case VK_RIGHT: {
          int at = sel_start_ != sel_end_ ? sel_end_ : std::min(CharCount(), sel_end_ + 1);
          SetSel(shift ? sel_start_ : at, at);
          return;
        }
        case VK_HOME:
          SetSel(0, shift ? sel_end_ : 0);
          return;
        case VK_END:
          SetSel(shift ? sel_start_ : CharCount(), -1);
          return;
        default:
          if ((event.wKeyState & MK_CONTROL) != 0 && (event.chKey == 'A' || event.chKey == 'a')) {
            SetSelAll();
            return;
          }
          break;
      }
      break;
    }
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

void CEditUI::PaintStatusImage(cairo_t* cr) {
  // The images are tried from disabled through focused and hot to normal. One that is unset or
  // fails to draw gives way to the next that applies.
  if (!IsEnabled() && !disabled_image_.empty() && DrawImage(cr, disabled_image_)) return;
  if (IsFocused() && !focused_image_.empty() && DrawImage(cr, focused_image_)) return;
  if ((button_state_ & UISTATE_HOT) != 0 && !hot_image_.empty() && DrawImage(cr, hot_image_)) return;
  if (!normal_image_.empty()) DrawImage(cr, normal_image_);
}

void CEditUI::PaintText(cairo_t* cr) {
  if (text_.empty()) {
    if (!tip_value_.empty() && !IsFocused()) DrawLabelText(cr, rc_item_, tip_value_, tip_value_color_, nullptr);
  } else {
    const bool saved_html = show_html_;
    show_html_ = false;  // typed text is never markup
    DrawLabelText(cr, rc_item_, GetDisplayText(), EffectiveTextColor(0), nullptr);
    show_html_ = saved_html;
  }
  if (!IsFocused() || read_only_ || manager_ == nullptr) return;
  // The caret, after the selection's end.
  std::string before = GetDisplayText().substr(0, ByteOffset(GetDisplayText(), sel_end_));
  // The width of the shown text up to sel_end_ gives the caret's x, so in password mode the
  // password characters are measured.
  SIZE size = CRenderEngine::GetTextSize(manager_, before, font_, DT_SINGLELINE);
  const int x = rc_item_.left + rc_text_padding_.left + size.cx;
  const TFontInfo* font = manager_->GetFontInfo(font_);
  // A font size of 12 makes the caret 16 high; in a box 30 high it starts 7 below the top.
  const int height = font != nullptr ? font->iSize + 4 : 16;
  const int top = rc_item_.top + (RectHeight(rc_item_) - height) / 2;
  CRenderEngine::DrawColor(cr, RECT{x, top, x + 1, top + height}, EffectiveTextColor(0));
}

void CEditUI::SetAttribute(std::string_view name, std::string_view value) {
  if (name == "readonly") {
    SetReadOnly(ParseBool(value));
  } else if (name == "password") {
    SetPasswordMode(ParseBool(value));
  } else if (name == "passwordchar") {
    if (!value.empty()) SetPasswordChar(value[0]);
  } else if (name == "maxchar") {
    SetMaxChar(platform::ParseIntLikeAtoi(value));
  } else if (name == "numberonly") {
    SetNumberOnly(ParseBool(value));
  } else if (name == "tipvalue") {
    tip_value_ = value;
  } else if (name == "tipvaluecolor") {
    tip_value_color_ = ParseColor(value);
  } else if (name == "normalimage") {
    normal_image_ = value;
  } else if (name == "hotimage") {
    hot_image_ = value;
  } else if (name == "focusedimage") {
    focused_image_ = value;
  } else if (name == "disabledimage") {
    disabled_image_ = value;
  } else {
    CLabelUI::SetAttribute(name, value);
  }
}

}  // namespace DuiLib
