/*
 * Turns layout XML into a tree of controls, depth first: Build picks the root element,
 * BuildControl makes one control and has BuildChildren fill it, and BuildChildren comes back to
 * BuildControl or, for an Include, runs a second builder on the named file. The steps share
 * error_: a null control with error_ empty is an unknown tag to skip, while a set error_ stops the
 * loops and drops the tree built so far. A finished control is held by a unique_ptr until a
 * container accepts it.
 */
#include "kit/dialog_builder.h"

#include <pugixml.hpp>

#include "kit/container_ui.h"
#include "kit/paint_manager_ui.h"
#include "platform/text.h"

namespace DuiLib {
namespace {

// Nesting deeper than this is taken for a file including itself.
constexpr int kMaxDepth = 64;
constexpr int kMostIncludeCount = 64;
constexpr int kMostControls = 100000;

// These elements are stepped over wherever controls are looked for, so they do not count toward
// kMostControls. Font and Default take effect only directly under a root Window, where ApplyWindow
// reads them; deeper in the tree they do nothing.
bool IsResourceElement(std::string_view name) {
  return name == "Window" || name == "Font" || name == "Default" || name == "Image" || name == "Style";
}

}  // namespace

bool CDialogBuilder::LoadDocument(std::string_view xml, std::string* text) {
  // Trimming only serves the test for '<'; the parser gets the text with its leading blanks.
  std::string_view trimmed = platform::Trim(xml);
  if (!trimmed.empty() && trimmed[0] == '<') {
    *text = std::string(xml);
    return true;
  }
  if (!CPaintManagerUI::ReadResourceFile(xml, text)) {
    error_ = "cannot read layout file " + std::string(xml);
    return false;
  }
  return true;
}

CControlUI* CDialogBuilder::Create(std::string_view xml, IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                   CControlUI* parent) {
  auto root = Build(xml, callback, manager);
  if (!root) return nullptr;
  if (parent != nullptr) {
    CControlUI* raw = root.get();
    // On failure AddToParent has already destroyed the new tree, so raw must not be used.
    if (!AddToParent(parent, std::move(root))) return nullptr;
    return raw;
  }
  return root.release();
}

std::unique_ptr<CControlUI> CDialogBuilder::Build(std::string_view xml, IDialogBuilderCallback* callback,
                                                  CPaintManagerUI* manager) {
  error_.clear();
  std::string text;
  if (!LoadDocument(xml, &text)) return nullptr;
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
  if (!parsed) {
    error_ = std::string(xml.substr(0, 64)) + ": " + parsed.description() + " at offset " +
             std::to_string(parsed.offset);
    return nullptr;
  }
  pugi::xml_node root = doc.document_element();
  pugi::xml_node first_control;
  if (std::string_view(root.name()) == "Window") {
    // Fonts and defaults have to reach the manager before the first control is built, because
    // BuildControl asks it for the defaults of each tag. An included file with a Window root
    // passes here too and adds to the same manager.
    if (manager != nullptr) ApplyWindow(root, manager);
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
      if (child.type() == pugi::node_element && !IsResourceElement(child.name())) {
        first_control = child;
        break;
      }
    }
  } else {
    first_control = root;
  }
  if (!first_control) {
    error_ = std::string(xml.substr(0, 64)) + ": the layout holds no control";
    return nullptr;
  }
  // Tags nobody knows are skipped; the first element that builds is the root.
  for (pugi::xml_node node = first_control; node; node = node.next_sibling()) {
    if (node.type() != pugi::node_element || IsResourceElement(node.name())) continue;
    if (auto control = BuildControl(node, nullptr, callback, manager, start_depth_)) return control;
    if (!error_.empty()) return nullptr;
  }
  error_ = std::string(xml.substr(0, 64)) + ": no control of the layout could be built";
  return nullptr;
}

void CDialogBuilder::ApplyWindow(const pugi::xml_node& window, CPaintManagerUI* manager) {
  for (pugi::xml_attribute attr = window.first_attribute(); attr; attr = attr.next_attribute()) {
    manager->SetWindowAttribute(attr.name(), attr.value());
  }
  for (pugi::xml_node child = window.first_child(); child; child = child.next_sibling()) {
    std::string_view name = child.name();
    if (name == "Font") {
      // A font without an id is passed on with -1, one without a size with 12.
      int id = child.attribute("id") ? child.attribute("id").as_int(-1) : -1;
      manager->AddFont(id, child.attribute("name").as_string(), child.attribute("size").as_int(12),
                       ParseBool(child.attribute("bold").as_string()),
                       ParseBool(child.attribute("underline").as_string()),
                       ParseBool(child.attribute("italic").as_string()),
                       ParseBool(child.attribute("default").as_string()));
    } else if (name == "Default") {
      manager->AddDefaultAttributeList(child.attribute("name").as_string(), child.attribute("value").as_string());
    }
  }
}

bool CDialogBuilder::AddToParent(CControlUI* parent, std::unique_ptr<CControlUI> child) {
  auto* container = static_cast<IContainerUI*>(parent->GetInterface("IContainer"));
  if (container == nullptr) {
    error_ = std::string(parent->GetClass()) + " cannot hold " + std::string(child->GetClass());
    return false;
  }
  // Add takes a raw pointer and owns it once it returns true; a unique_ptr still holding the child
  // would then delete it a second time.
  CControlUI* raw = child.release();
  if (!container->Add(raw)) {
    // The container refused it and never took ownership.
    std::unique_ptr<CControlUI> refused(raw);
    error_ = "cannot add " + std::string(refused->GetClass());
    return false;
  }
  return true;
}

void CDialogBuilder::BuildChildren(const pugi::xml_node& node, CControlUI* parent, IDialogBuilderCallback* callback,
                                   CPaintManagerUI* manager, int depth) {
  for (pugi::xml_node child = node.first_child(); child && error_.empty(); child = child.next_sibling()) {
    if (child.type() != pugi::node_element || IsResourceElement(child.name())) continue;
    if (std::string_view(child.name()) == "Include") {
      // A count of 0 or less still inserts the file once, and 500 inserts it 64 times.
      int count = std::clamp(child.attribute("count").as_int(1), 1, kMostIncludeCount);
      for (int i = 0; i < count && error_.empty(); ++i) {
        // The depth is that of the control holding the Include. At 63 the included root is still
        // built, at level 64; at 64 the file is not even read.
        if (depth >= kMaxDepth) {
          error_ = "layout files include each other too deeply";
          return;
        }
        // Build clears error_ and returns a single tree, so each copy is read and built anew, by a
        // builder that leaves this one's error_ alone.
        CDialogBuilder inner;
        inner.start_depth_ = depth + 1;
        // The pointer is copied, not the number, so controls made inside the include raise this
        // builder's count as well.
        inner.controls_made_ = controls_made_;
        auto included = inner.Build(child.attribute("source").as_string(), callback, manager);
        if (!included) {
          error_ = inner.GetLastErrorMessage();
          return;
        }
        // The result needs no check: a refusal sets error_, which ends both loops.
        AddToParent(parent, std::move(included));
      }
      continue;
    }
    auto control = BuildControl(child, parent, callback, manager, depth + 1);
    if (control) AddToParent(parent, std::move(control));
  }
}

std::unique_ptr<CControlUI> CDialogBuilder::BuildControl(const pugi::xml_node& node, CControlUI* parent,
                                                         IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                                         int depth) {
  if (depth > kMaxDepth) {
    error_ = "layout nested too deeply";
    return nullptr;
  }
  // Counted before the tag is looked up, so unknown tags use up the limit too. The 100000th
  // element passes and the next one fails the whole build.
  if (++*controls_made_ > kMostControls) {
    error_ = "layout makes too many controls";
    return nullptr;
  }
  std::string_view tag = node.name();
  std::unique_ptr<CControlUI> control(CreateBuiltinControl(tag));
  // The callback's control is owned here from now on and is deleted if a later step fails, so it
  // must come from new.
  if (!control && callback != nullptr) control.reset(callback->CreateControl(tag));
  if (!control) return nullptr;  // unknown tag: left out
  (void)parent;
  if (node.first_child()) {
    BuildChildren(node, control.get(), callback, manager, depth);
    if (!error_.empty()) return nullptr;
  }
  if (manager != nullptr) {
    control->SetManager(manager, control->GetParent(), false);
    // Defaults go in before the element's own attributes. With a default height of 20 and
    // height='30' on the element, 30 is set last.
    std::string defaults = manager->GetDefaultAttributeList(tag);
    if (!defaults.empty()) control->ApplyAttributeList(defaults);
  }
  for (pugi::xml_attribute attr = node.first_attribute(); attr; attr = attr.next_attribute()) {
    control->SetAttribute(attr.name(), attr.value());
  }
  return control;
}

}  // namespace DuiLib
