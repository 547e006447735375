/*
 * Splits simple tagged text into plain text plus spans and images placed by byte offset in it.
 * ParseHtmlText goes from tag to tag, appends the decoded text between them to doc.plain and takes
 * its size as the tag's position. Opened spans wait in a list until CloseSpan moves them to the
 * result, so spans come out in the order they end. EscapeHtmlText prepares literal text so that
 * parsing gives it back unchanged.
 */
#include "kit/html_text.h"

#include "platform/text.h"

namespace DuiLib {
namespace {

// Takes three bytes of the plain text, so offsets after an image move on by three.
constexpr std::string_view kObjectReplacement = "\xEF\xBF\xBC";  // U+FFFC

struct OpenSpan {
  HtmlSpan::Kind kind;
  size_t begin;
  DWORD color;
  std::string target;
};

// Appends the text with its entities decoded.
void AppendDecoded(std::string& out, std::string_view text) {
  static const std::pair<std::string_view, char> kEntities[] = {
      {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}};
  size_t at = 0;
  while (at < text.size()) {
    // Decoded characters are not read again, so an escaped ampersand followed by "lt;" does not
    // turn into '<'. An unknown entity stays as written.
    if (text[at] == '&') {
      bool matched = false;
      for (const auto& [entity, ch] : kEntities) {
        if (text.substr(at, entity.size()) == entity) {
          out += ch;
          at += entity.size();
          matched = true;
          break;
        }
      }
      if (matched) continue;
    }
    out += text[at++];
  }
}

void CloseSpan(std::vector<OpenSpan>& open, HtmlSpan::Kind kind, size_t end, std::vector<HtmlSpan>& spans) {
  // Searches from the innermost span outward and leaves other kinds open, so spans may overlap:
  // bold from 0, italic from 2 and a bold end at 5 give bold 0 to 5 with italic still running.
  // Empty spans are dropped, and an end without a start does nothing.
  for (size_t i = open.size(); i-- > 0;) {
    if (open[i].kind != kind) continue;
    if (end > open[i].begin) spans.push_back(HtmlSpan{kind, open[i].begin, end, open[i].color, open[i].target});
    open.erase(open.begin() + static_cast<long>(i));
    return;
  }
}

// An inline image's value: an image string, or a name possibly followed by
// more words.
bool ReadInlineImage(std::string_view value, TDrawInfo* draw) {
  value = platform::Trim(value);
  if (value.find('=') != std::string_view::npos) return ParseImageString(value, draw);
  // Only the first word counts: "logo.png 20 20" is read as "logo.png".
  size_t space = value.find(' ');
  return ParseImageString(value.substr(0, space), draw);
}

}  // namespace

HtmlDocument ParseHtmlText(std::string_view markup) {
  HtmlDocument doc;
  std::vector<OpenSpan> open;
  size_t at = 0;
  while (at < markup.size()) {
    size_t lt = markup.find('<', at);
    size_t gt = lt == std::string_view::npos ? std::string_view::npos : markup.find('>', lt + 1);
    // A '<' with no '>' after it is ordinary text, as is all that follows.
    if (lt == std::string_view::npos || gt == std::string_view::npos) {
      AppendDecoded(doc.plain, markup.substr(at));
      break;
    }
    AppendDecoded(doc.plain, markup.substr(at, lt - at));
    std::string_view tag = markup.substr(lt + 1, gt - lt - 1);
    at = gt + 1;
    const bool closing = !tag.empty() && tag[0] == '/';
    if (closing) tag.remove_prefix(1);
    size_t space = tag.find(' ');
    std::string_view name = tag.substr(0, space);
    std::string_view value = space == std::string_view::npos ? std::string_view() : tag.substr(space + 1);
    const size_t here = doc.plain.size();
    if (name == "n" || name == "p") {
      if (!closing) doc.plain += '\n';
    } else if (name == "i" && !closing && !platform::Trim(value).empty()) {
      // With a value this tag is an image, without one it starts italics. The offset was taken
      // before the placeholder is appended and so points at its first byte; an unreadable value
      // adds nothing.
      HtmlImage image{here, {}};
      if (ReadInlineImage(value, &image.draw)) {
        doc.plain += kObjectReplacement;
        doc.images.push_back(std::move(image));
      }
    } else {
      HtmlSpan::Kind kind;
      if (name == "b") {
        kind = HtmlSpan::kBold;
      } else if (name == "i") {
        kind = HtmlSpan::kItalic;
      } else if (name == "u") {
        kind = HtmlSpan::kUnderline;
      } else if (name == "c") {
        kind = HtmlSpan::kColor;
      } else if (name == "a") {
        kind = HtmlSpan::kLink;
      } else {
        continue;  // unknown tags vanish
      }
      if (closing) {
        CloseSpan(open, kind, here, doc.spans);
      } else {
        open.push_back(OpenSpan{kind, here, kind == HtmlSpan::kColor ? ParseColor(value) : 0,
                                std::string(platform::Trim(value))});
      }
    }
  }
  // Spans left open run to the end.
  while (!open.empty()) CloseSpan(open, open.back().kind, doc.plain.size(), doc.spans);
  return doc;
}

std::string EscapeHtmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Going byte by byte is fine for UTF-8, whose multibyte characters contain none of these
    // three.
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace DuiLib
