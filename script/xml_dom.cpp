#include "script/xml_dom.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace script_manager {

namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimXmlSpace(std::string_view text) {
  while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Depth-first, without recursion: a file may nest without limit.
class TextCollector : public pugi::xml_tree_walker {
 public:
  bool for_each(pugi::xml_node& node) override {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
    return true;
  }
  std::string text;
};

class RepeatedAttributeFinder : public pugi::xml_tree_walker {
 public:
  bool for_each(pugi::xml_node& node) override {
    std::set<std::string_view> names;
    for (pugi::xml_attribute attribute : node.attributes()) {
      if (!names.insert(attribute.name()).second) found = true;
    }
    return !found;
  }
  bool found = false;
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether a character reference may name the code point: tab, line feed,
// carriage return and everything from U+0020 up, except the surrogates,
// U+FFFE and U+FFFF, and nothing past U+10FFFF.
bool IsXmlCharacter(uint32_t c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// The length of a valid reference at the start of text ("&amp;", "&#38;",
// "&#x26;"), 0 when there is none. Without a document type only the five
// predefined entities exist.
size_t ReferenceLength(std::string_view text) {
  for (std::string_view name : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
    if (text.substr(0, name.size()) == name) return name.size();
  }
  if (text.substr(0, 2) != "&#") return 0;
  const bool hex = text.substr(0, 3) == "&#x";
  const uint32_t base = hex ? 16 : 10;
  size_t i = hex ? 3 : 2;
  const size_t digits_start = i;
  uint32_t code_point = 0;
  for (; i < text.size(); ++i) {
    const int digit = HexValue(text[i]);
    if (digit < 0 || static_cast<uint32_t>(digit) >= base) break;
    // Held just past the largest code point, so that long numbers cannot wrap.
    code_point = std::min<uint32_t>(code_point * base + static_cast<uint32_t>(digit), 0x110000);
  }
  if (i == digits_start || i >= text.size() || text[i] != ';' || !IsXmlCharacter(code_point)) return 0;
  return i + 1;
}

// Raw control characters are no XML characters, wherever they stand.
bool HasControlByte(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n') return true;
  }
  return false;
}

bool StartsWith(std::string_view text, size_t at, std::string_view prefix) {
  return text.substr(at, prefix.size()) == prefix;
}

// The parser drops text outside the document element and takes a second
// declaration or an undeclared entity; this pass refuses them first. It
// checks the document level (only blanks, comments and processing
// instructions beside one element, the declaration only at the very start),
// that every "&" outside comments, CDATA and processing instructions begins
// a valid reference to an XML character, that attribute values hold no "<",
// that content holds no "]]>", and that no raw control character other than
// tab, line feed and carriage return stands anywhere. Well-formedness inside
// elements is otherwise left to the parser.
bool PrescanIsValid(std::string_view text) {
  if (HasControlByte(text)) return false;
  size_t i = StartsWith(text, 0, "\xEF\xBB\xBF") ? 3 : 0;
  const size_t body_start = i;
  int depth = 0;
  bool seen_root = false;
  const auto skip_past = [&](std::string_view close) {
    const size_t end = text.find(close, i);
    if (end == std::string_view::npos) return false;
    i = end + close.size();
    return true;
  };
  while (i < text.size()) {
    if (StartsWith(text, i, "<!--")) {
      if (!skip_past("-->")) return false;
    } else if (StartsWith(text, i, "<![CDATA[")) {
      if (depth == 0 || !skip_past("]]>")) return false;
    } else if (StartsWith(text, i, "<?")) {
      const bool declaration = StartsWith(text, i, "<?xml") && i + 5 < text.size() &&
                               (IsXmlSpace(text[i + 5]) || text[i + 5] == '?');
      if ((declaration && i != body_start) || !skip_past("?>")) return false;
    } else if (StartsWith(text, i, "<!")) {
      return false;  // a document type declaration
    } else if (text[i] == '<') {
      const bool closing = StartsWith(text, i, "</");
      if (!closing && depth == 0 && seen_root) return false;
      seen_root = true;
      char quote = 0;
      size_t j = i + 1;
      while (j < text.size() && (quote != 0 || text[j] != '>')) {
        if (quote == 0 && (text[j] == '"' || text[j] == '\'')) {
          quote = text[j];
        } else if (text[j] == quote) {
          quote = 0;
        } else if (quote != 0 && text[j] == '<') {
          return false;
        } else if (quote != 0 && text[j] == '&') {
          const size_t length = ReferenceLength(text.substr(j));
          if (length == 0) return false;
          j += length;
          continue;
        }
        ++j;
      }
      if (j >= text.size()) return false;
      if (closing) {
        --depth;
      } else if (text[j - 1] != '/') {
        ++depth;
      }
      i = j + 1;
    } else if (text[i] == '&') {
      const size_t length = ReferenceLength(text.substr(i));
      if (depth == 0 || length == 0) return false;
      i += length;
    } else {
      if (depth == 0 && !IsXmlSpace(text[i])) return false;
      if (StartsWith(text, i, "]]>")) return false;
      ++i;
    }
  }
  return seen_root;
}

bool HasRepeatedAttribute(pugi::xml_node root) {
  RepeatedAttributeFinder finder;
  pugi::xml_node node = root;
  finder.for_each(node);
  if (!finder.found) root.traverse(finder);
  return finder.found;
}

}  // namespace

std::string XmlNode::Name() const {
  switch (node_.type()) {
    case pugi::node_pcdata:
      return "#text";
    case pugi::node_cdata:
      return "#cdata-section";
    case pugi::node_comment:
      return "#comment";
    default:
      return node_.name();
  }
}

std::vector<XmlNode> XmlNode::Children() const {
  std::vector<XmlNode> children;
  for (pugi::xml_node child : node_.children()) children.emplace_back(child);
  return children;
}

std::vector<std::pair<std::string, std::string>> XmlNode::Attributes() const {
  std::vector<std::pair<std::string, std::string>> attributes;
  for (pugi::xml_attribute attribute : node_.attributes()) {
    attributes.emplace_back(attribute.name(), attribute.value());
  }
  return attributes;
}

std::string XmlNode::Text() const {
  if (node_.type() != pugi::node_element) return std::string(TrimXmlSpace(node_.value()));
  TextCollector collector;
  pugi::xml_node walked = node_;
  walked.traverse(collector);
  return std::string(TrimXmlSpace(collector.text));
}

bool XmlDocument::Parse(std::string_view text) {
  document_.reset();
  if (!PrescanIsValid(text)) return false;
  const unsigned flags = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol |
                         pugi::parse_wconv_attribute | pugi::parse_comments | pugi::parse_pi |
                         pugi::parse_declaration | pugi::parse_doctype;
  if (!document_.load_buffer(text.data(), text.size(), flags, pugi::encoding_utf8)) return false;
  int elements = 0;
  for (pugi::xml_node child : document_.children()) {
    switch (child.type()) {
      case pugi::node_element:
        ++elements;
        break;
      case pugi::node_comment:
      case pugi::node_pi:
      case pugi::node_declaration:
        break;
      default:
        return false;  // a document type, text or CDATA beside the root
    }
  }
  return elements == 1 && !HasRepeatedAttribute(document_.document_element());
}

XmlNode XmlDocument::DocumentElement() const { return XmlNode(document_.document_element()); }

}  // namespace script_manager
