/*
 * Loads a script in two stages: ReadScriptFileText brings a file into memory as valid UTF-8, and
 * ParseScriptXml builds a ScriptDocument from XML text. The second stage walks the tree with
 * ScriptXmlReader, whose methods call each other from the root downwards and store values through
 * setters. The root's name has to be examined first, because it settles which spelling the later
 * comparisons use. An unknown element usually ends the method reading it, yet the levels above
 * carry on; the load fails on XML that does not parse, a wrong root name or an unknown child of
 * the root.
 */
#include "script/script_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/text.h"
#include "script/script_element_names.h"
#include "script/script_vocabulary.h"
#include "script/xml_dom.h"

namespace script_manager {

namespace {

using E = ScriptElement;

// The length of the valid UTF-8 sequence at the start of bytes, or, as a
// negative number, how many bytes form the invalid prefix to replace.
int Utf8SequenceLength(std::string_view bytes) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // Reads the first byte unchecked, so bytes must not be empty; the loop in Utf8ToAnsi makes sure
  // of that.
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  int length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  // 0xC0 and 0xC1 could only begin overlong two-byte forms, so they end in the last branch,
  // together with stray continuation bytes and everything above 0xF4.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // The raised lower bounds here and for 0xF0 reject long forms of characters that fit in fewer
    // bytes, and 0x8F after 0xF4 stops at U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    // The bytes before i were acceptable and are given up together: E2 82 at the end of the text
    // returns -2, while E2 41 returns -1, so that the 41 is read again as a letter of its own.
    if (static_cast<size_t>(i) >= bytes.size()) return -i;
    const unsigned char c = byte(static_cast<size_t>(i));
    const bool in_range = i == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
    if (!in_range) return -i;
  }
  return length;
}

// Carries the naming form from the root down to the name comparisons and has no other state. The
// Read methods return false at the first child they do not accept and leave in place what they
// stored before it; whether that matters is up to the caller.
class ScriptXmlReader {
 public:
  bool ReadScriptRoot(const XmlNode& root, ScriptDocument* document);

 private:
  bool Is(const XmlNode& node, E id) const { return node.Name() == GetElementName(id, naming_); }
  static std::string Text(const XmlNode& node) { return node.Text(); }
  static int Int(const XmlNode& node) { return platform::ParseIntLikeAtoi(node.Text()); }
  static bool Flag(const XmlNode& node) { return ScriptVocabulary::IsYes(node.Text()); }

  bool ReadStepsElement(const XmlNode& element, std::vector<std::unique_ptr<ScriptStep>>* steps);
  bool ReadStepElement(const XmlNode& element, ScriptStep* step);
  bool ReadStepConfigElement(const XmlNode& element, StepConfig* config);
  bool ReadActionsElement(const XmlNode& element, std::vector<std::unique_ptr<CAction>>* actions);
  bool ReadActionElement(const XmlNode& element, CAction* action);
  bool ReadLocatorElement(const XmlNode& element, ActionLocator* locator);
  bool ReadDomsElement(const XmlNode& element, ActionLocator* locator);
  bool ReadDomElement(const XmlNode& element, std::string* key, std::string* path);
  bool ReadCruiseElement(const XmlNode& element, CruiseList* cruise);
  bool ReadBrowserOptionsElement(const XmlNode& element, capture::BrowserOptions* options);
  bool ReadListElement(const XmlNode& element, E item, std::vector<std::string>* texts);

  ScriptNaming naming_ = ScriptNaming::kFull;
};

// Major and minor are the first and third characters as digits ("3.0"); a
// character the text does not have counts as "0".
void ReadVersion(std::string_view text, int* major, int* minor) {
  const auto digit = [&](size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) - '0' : 0;
  };
  *major = digit(0);
  *minor = digit(2);
}

bool ScriptXmlReader::ReadScriptRoot(const XmlNode& root, ScriptDocument* document) {
  // Is depends on naming_, so the form is settled before the first child is looked at. A file
  // cannot mix the forms: under a compact root, a full name such as "steps" matches nothing.
  const std::string name = root.Name();
  if (name == GetElementName(E::kTransaction, ScriptNaming::kCompact)) {
    naming_ = ScriptNaming::kCompact;
  } else if (name == GetElementName(E::kTransaction, ScriptNaming::kFull)) {
    naming_ = ScriptNaming::kFull;
  } else {
    return false;
  }
  for (const XmlNode& child : root.Children()) {
    if (Is(child, E::kSteps)) {
      std::vector<std::unique_ptr<ScriptStep>> steps;
      ReadStepsElement(child, &steps);
      // Steps are appended at the current count, so a second steps element adds to the first. Each
      // step is read before it joins the document.
      for (auto& step : steps) document->InsertStep(document->GetStepCount(), std::move(step));
    } else if (Is(child, E::kConfig)) {
      ReadBrowserOptionsElement(child, document->GetScriptOptions());
    } else if (Is(child, E::kCruise)) {
      auto cruise = std::make_unique<CruiseList>();
      ReadCruiseElement(child, cruise.get());
      document->SetCruiseList(std::move(cruise));
    } else if (Is(child, E::kVersion)) {
      int major = 0, minor = 0;
      ReadVersion(Text(child), &major, &minor);
      document->SetScriptVersion(major, minor);
    } else if (Is(child, E::kBrowser)) {
      document->SetScriptBrowser(Text(child));
    } else if (Is(child, E::kBrowserTimes)) {
      document->SetScriptBrowserTimes(Int(child));
    } else if (Is(child, E::kTimeout)) {
      document->SetScriptTimeout(Int(child));
    } else {
      // Only at this level does an unknown child fail the whole script. What earlier children set
      // stays in the document.
      return false;
    }
  }
  return true;
}

bool ScriptXmlReader::ReadStepsElement(const XmlNode& element,
                                       std::vector<std::unique_ptr<ScriptStep>>* steps) {
  for (const XmlNode& child : element.Children()) {
    if (!Is(child, E::kStep)) return false;
    auto step = std::make_unique<ScriptStep>();
    // The result is not checked: a step whose reading ended at an unknown child is kept with the
    // values read so far, and the steps after it are still read.
    ReadStepElement(child, step.get());
    steps->push_back(std::move(step));
  }
  return true;
}

bool ScriptXmlReader::ReadStepElement(const XmlNode& element, ScriptStep* step) {
  for (const XmlNode& child : element.Children()) {
    if (Is(child, E::kConfig)) {
      ReadStepConfigElement(child, step->GetStepConfig());
    } else if (Is(child, E::kActions)) {
      std::vector<std::unique_ptr<CAction>> actions;
      ReadActionsElement(child, &actions);
      for (auto& action : actions) step->InsertAction(step->GetActionCount(), std::move(action));
    } else if (Is(child, E::kName)) {
      step->SetStepName(Text(child));
    } else if (Is(child, E::kId)) {
      step->SetStepId(Text(child));
    } else if (Is(child, E::kTimeout)) {
      step->SetStepTimeout(Int(child));
    } else {
      return false;
    }
  }
  return true;
}

bool ScriptXmlReader::ReadStepConfigElement(const XmlNode& element, StepConfig* config) {
  for (const XmlNode& child : element.Children()) {
    std::vector<std::string> items;
    if (Is(child, E::kReturnData)) {
      config->SetReturnData(Text(child));
    } else if (Is(child, E::kReturnHeader)) {
      config->SetReturnHeader(Text(child));
    } else if (Is(child, E::kScreenshot)) {
      config->SetScreenshot(Text(child));
    } else if (Is(child, E::kAutoScroll)) {
      config->SetAutoScroll(Flag(child));
    } else if (Is(child, E::kAllowRedirection)) {
      config->SetAllowRedirection(Flag(child));
    } else if (Is(child, E::kSlowThreshold)) {
      config->SetSlowThreshold(Int(child));
    } else if (Is(child, E::kReturnSlowCount)) {
      config->SetReturnSlowCount(Int(child));
    } else if (Is(child, E::kReturnErrorCount)) {
      config->SetReturnErrorCount(Int(child));
    } else if (Is(child, E::kFirstScreenHeight)) {
      config->SetFirstScreenHeight(Int(child));
    } else if (Is(child, E::kFilterUrls)) {
      // The result is not checked, so entries before a child of another name are still added.
      ReadListElement(child, E::kFilterUrl, &items);
      for (const std::string& item : items) config->AddFilterUrl(item);
    } else if (Is(child, E::kFilterUrlsWhiteList)) {
      ReadListElement(child, E::kFilterUrlsWhiteListItem, &items);
      for (const std::string& item : items) config->AddWhiteListUrl(item);
    } else if (Is(child, E::kKeywords)) {
      ReadListElement(child, E::kKeyword, &items);
      for (const std::string& item : items) config->AddKeyword(item);
    } else {
      return false;
    }
  }
  return true;
}

bool ScriptXmlReader::ReadActionsElement(const XmlNode& element,
                                         std::vector<std::unique_ptr<CAction>>* actions) {
  for (const XmlNode& child : element.Children()) {
    if (!Is(child, E::kAction)) return false;
    auto action = std::make_unique<CAction>();
    ReadActionElement(child, action.get());
    actions->push_back(std::move(action));
  }
  return true;
}

bool ScriptXmlReader::ReadActionElement(const XmlNode& element, CAction* action) {
  // An attribute other than the type ends the method before any child is read; ReadActionsElement
  // keeps the action all the same.
  for (const auto& [name, value] : element.Attributes()) {
    if (name != GetElementName(E::kType, naming_)) return false;
    action->SetActionType(value);
  }
  for (const XmlNode& child : element.Children()) {
    std::vector<std::string> items;
    int x = 0, y = 0;
    if (Is(child, E::kGroupId)) {
      action->SetActionGroupId(Int(child));
    } else if (Is(child, E::kEnabled)) {
      action->SetActionEnabled(Flag(child));
    } else if (Is(child, E::kLocator)) {
      auto locator = std::make_unique<ActionLocator>();
      // The action gets this locator even when reading it stopped partway, with the pairs found
      // until then. The ads container locator below is set only when it was read to the end.
      ReadLocatorElement(child, locator.get());
      action->SetActionLocator(std::move(locator));
    } else if (Is(child, E::kLocatorOfAdsContainer)) {
      auto locator = std::make_unique<ActionLocator>();
      if (ReadLocatorElement(child, locator.get())) action->SetAdsContainerLocator(std::move(locator));
    } else if (Is(child, E::kUrl)) {
      action->SetActionUrl(Text(child));
    } else if (Is(child, E::kMethod)) {
      action->SetActionMethod(Text(child));
    } else if (Is(child, E::kEvent)) {
      action->SetActionEvent(Text(child));
    } else if (Is(child, E::kValue)) {
      action->SetActionValue(Text(child));
    } else if (Is(child, E::kScript)) {
      action->SetActionScript(Text(child));
    } else if (Is(child, E::kCondition)) {
      action->SetActionCondition(Text(child));
    } else if (Is(child, E::kExpress)) {
      action->SetActionExpress(Text(child));
    } else if (Is(child, E::kPostData)) {
      action->SetActionPostData(Text(child));
    } else if (Is(child, E::kWaitTime)) {
      action->SetActionWaitTime(Int(child));
    } else if (Is(child, E::kSelectedIndex)) {
      action->SetActionSelectedIndex(Int(child));
    } else if (Is(child, E::kTimeout)) {
      action->SetActionTimeout(Int(child));
    } else if (Is(child, E::kX) || Is(child, E::kY)) {
      // The two coordinates arrive as separate elements, so the stored point is fetched, one
      // coordinate replaced and both written back. With x 120 followed by y 45, the first pass
      // stores 120 beside the y already there, and the second keeps 120 and stores 45.
      action->GetActionPagePoint(&x, &y);
      (Is(child, E::kX) ? x : y) = Int(child);
      action->SetActionPagePoint(x, y);
    } else if (Is(child, E::kXOnBrowser) || Is(child, E::kYOnBrowser)) {
      action->GetActionBrowserPoint(&x, &y);
      (Is(child, E::kXOnBrowser) ? x : y) = Int(child);
      action->SetActionBrowserPoint(x, y);
    } else if (Is(child, E::kValues)) {
      ReadListElement(child, E::kValue, &items);
      for (const std::string& item : items) action->AddActionValue(item);
    } else if (Is(child, E::kKeyCodes)) {
      ReadListElement(child, E::kKeyCode, &items);
      for (const std::string& item : items) action->AddActionKeyCode(platform::ParseIntLikeAtoi(item));
    } else if (Is(child, E::kUrlsOnPageLoad)) {
      ReadListElement(child, E::kUrlOnPageLoad, &items);
      for (const std::string& item : items) action->AddActionUrlOnPageLoad(item);
    } else {
      return false;
    }
  }
  return true;
}

bool ScriptXmlReader::ReadLocatorElement(const XmlNode& element, ActionLocator* locator) {
  for (const XmlNode& child : element.Children()) {
    if (Is(child, E::kWindow)) {
      locator->SetLocatorWindow(Int(child));
    } else if (Is(child, E::kFrame)) {
      locator->SetLocatorFrame(Text(child));
    } else if (Is(child, E::kDoms)) {
      // A failure among the doms is passed up, so an ads container locator with one refused dom is
      // dropped whole.
      if (!ReadDomsElement(child, locator)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool ScriptXmlReader::ReadDomsElement(const XmlNode& element, ActionLocator* locator) {
  // A dom without a type takes the key of the dom before it.
  std::string key, path;
  for (const XmlNode& child : element.Children()) {
    // ReadDomElement rewrites path every time but key only when a type attribute is present. Three
    // doms with the types a, none and b therefore give pairs with the keys a, a and b. A refused
    // dom adds no pair, but the pairs before it stay in the locator.
    if (!Is(child, E::kDom) || !ReadDomElement(child, &key, &path)) return false;
    locator->AddLocatorPair(key, path);
  }
  return true;
}

bool ScriptXmlReader::ReadDomElement(const XmlNode& element, std::string* key, std::string* path) {
  *path = Text(element);
  for (const auto& [name, value] : element.Attributes()) {
    if (name != GetElementName(E::kType, naming_)) return false;
    *key = value;
  }
  return true;
}

bool ScriptXmlReader::ReadCruiseElement(const XmlNode& element, CruiseList* cruise) {
  for (const XmlNode& child : element.Children()) {
    if (!Is(child, E::kActions)) return false;
    std::vector<std::unique_ptr<CAction>> actions;
    ReadActionsElement(child, &actions);
    for (auto& action : actions)
      cruise->InsertCruiseAction(cruise->GetCruiseActionCount(), std::move(action));
  }
  return true;
}

bool ScriptXmlReader::ReadBrowserOptionsElement(const XmlNode& element, capture::BrowserOptions* options) {
  // Names wait here until the value that belongs to them arrives, so the name has to come before
  // its host or value. With deamon a, host 1 and host 2 in this order, the pairs added are a with
  // 1 and an empty name with 2, since the name is cleared after use. Both strings live outside the
  // loops, so a name left without its partner is still there for the next entry.
  std::string host_name, header_name;
  for (const XmlNode& child : element.Children()) {
    if (Is(child, E::kBlockPopup)) {
      options->SetBlockPopup(Flag(child));
    } else if (Is(child, E::kClearCache)) {
      options->SetClearCache(Flag(child));
    } else if (Is(child, E::kDisableCompression)) {
      options->SetDisableCompression(Flag(child));
    } else if (Is(child, E::kRunScript)) {
      options->SetRunScript(Flag(child));
    } else if (Is(child, E::kRunJava)) {
      options->SetRunJavaOption(Flag(child));
    } else if (Is(child, E::kDownloadActiveX)) {
      options->SetDownloadActiveXOption(Flag(child));
    } else if (Is(child, E::kRunActiveX)) {
      options->SetRunActiveXOption(Flag(child));
    } else if (Is(child, E::kImplementDocHostUIHandler)) {
      options->SetImplementDocHostUIHandler(Flag(child));
    } else if (Is(child, E::kSpeedLimit)) {
      options->SetSpeedLimit(Int(child));
    } else if (Is(child, E::kCustomHosts)) {
      // The names of the entry elements are not compared, and fields other than the two expected
      // are skipped without ending the read. The headers below work the same way.
      for (const XmlNode& entry : child.Children()) {
        for (const XmlNode& field : entry.Children()) {
          if (Is(field, E::kDeamon)) {
            host_name = Text(field);
          } else if (Is(field, E::kHost)) {
            options->AddCustomHost(host_name, Text(field));
            host_name.clear();
          }
        }
      }
    } else if (Is(child, E::kCustomHeaders)) {
      for (const auto& [name, value] : child.Attributes()) {
        // An attribute other than modify ends the method, which leaves out the headers below and
        // any options after them.
        if (name != GetElementName(E::kModify, naming_)) return false;
        options->SetModify(value);
      }
      for (const XmlNode& entry : child.Children()) {
        for (const XmlNode& field : entry.Children()) {
          if (Is(field, E::kName)) {
            header_name = Text(field);
          } else if (Is(field, E::kValue)) {
            options->AddCustomHeader(header_name, Text(field));
            header_name.clear();
          }
        }
      }
    } else {
      return false;
    }
  }
  return true;
}

bool ScriptXmlReader::ReadListElement(const XmlNode& element, E item, std::vector<std::string>* texts) {
  for (const XmlNode& child : element.Children()) {
    if (!Is(child, item)) return false;
    texts->push_back(Text(child));
  }
  return true;
}

}  // namespace

// Keeps valid UTF-8 as it is and puts U+FFFD in place of each invalid prefix; no other code page
// is involved. The result can be longer than the input: 41 E2 82 is three bytes and comes out as
// 41 EF BF BD, four.
std::string Utf8ToAnsi(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const int length = Utf8SequenceLength(bytes);
    if (length > 0) {
      out.append(bytes.substr(0, static_cast<size_t>(length)));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    bytes.remove_prefix(static_cast<size_t>(length > 0 ? length : -length));
  }
  return out;
}

// Asks for write access although it only reads, so a script that cannot be written is refused
// here. The output text is assigned only on success.
bool ReadScriptFileText(const std::filesystem::path& path, std::string* text) {
  // Non-blocking, so that nothing in the file's place can hang the open; what
  // is not a regular file is then refused.
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info {};
  // A file that nobody may write is read-only, also for root, whom the open
  // above lets through.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
      static_cast<uintmax_t>(info.st_size) > kMaxScriptFileBytes) {
    close(fd);
    return false;
  }
  std::string bytes;
  bytes.reserve(static_cast<size_t>(info.st_size));
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    bytes.append(buffer, static_cast<size_t>(got));
    // A file that grew meanwhile is cut where the limit is.
    if (bytes.size() >= kMaxScriptFileBytes) {
      // The last read can overshoot the limit by less than one buffer. If the cut splits a UTF-8
      // sequence, Utf8ToAnsi replaces the remainder.
      bytes.resize(kMaxScriptFileBytes);
      break;
    }
  }
  close(fd);
  if (!ok) return false;
  *text = Utf8ToAnsi(bytes);
  return true;
}

// Leaves the output pointer alone when the XML does not parse. When reading the root fails, it
// already holds a new, possibly partly filled document, so callers must go by the return value and
// not by the pointer. No observer is attached yet, so the setters announce nothing.
bool ParseScriptXml(std::string_view text, std::unique_ptr<ScriptDocument>* document) {
  XmlDocument xml;
  if (!xml.Parse(text)) return false;
  *document = std::make_unique<ScriptDocument>();
  return ScriptXmlReader().ReadScriptRoot(xml.DocumentElement(), document->get());
}

}  // namespace script_manager
