#pragma once
// The XML document model the script reader walks, with the behaviour the
// script format was written against: exactly one document element, no
// document type declaration, references only to the five predefined
// entities and to XML characters, no raw control character but tab, line
// feed and carriage return, no "<" in an attribute value, no "]]>" in
// text, no repeated attribute; child nodes in
// document order, where comments, processing instructions, CDATA sections
// and non-blank text all count as nodes and blank text between elements
// does not; the text of a node is the text of its text and CDATA
// descendants, with white space trimmed at both ends.
//
// XmlNode values borrow from their XmlDocument, which must outlive them.
// Any thread, one document per thread.

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace script_manager {

class XmlNode {
 public:
  explicit XmlNode(pugi::xml_node node) : node_(node) {}

  // An element's name; "#text", "#cdata-section" or "#comment" for those
  // nodes; a processing instruction's target.
  std::string Name() const;
  std::vector<XmlNode> Children() const;
  std::vector<std::pair<std::string, std::string>> Attributes() const;
  std::string Text() const;

 private:
  pugi::xml_node node_;
};

class XmlDocument {
 public:
  // False when the UTF-8 text is not a well-formed document by the rules
  // above (empty, not XML, malformed, more than one document element).
  bool Parse(std::string_view text);
  // Valid after a successful Parse.
  XmlNode DocumentElement() const;

 private:
  pugi::xml_document document_;
};

}  // namespace script_manager
