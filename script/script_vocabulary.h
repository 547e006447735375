#pragma once
// ScriptVocabulary: the fixed words of script files and of the script model.
// Every place that recognises a script word compares it with one of these
// constants, whole, byte for byte and case-sensitively; nothing lower-cases
// or trims a word first. The spellings are those stored in existing script
// files ("ondbclick", "deamon") and must not be corrected.
//
// Equal texts of different value sets are separate constants, so that each
// user names the set it means. Constant data; any thread.

#include <string_view>

namespace script_manager {

struct ScriptVocabulary {
  // Flags: a flag is true exactly when its text equals kYes.
  static constexpr std::string_view kYes = "YES";
  static constexpr std::string_view kNo = "NO";
  // Browser kernel.
  static constexpr std::string_view kTrident = "Trident";
  // modify (custom headers).
  static constexpr std::string_view kModifyNone = "None";
  static constexpr std::string_view kModifyFirst = "First";
  static constexpr std::string_view kModifyAll = "All";
  // return_data.
  static constexpr std::string_view kReturnDataNone = "None";
  static constexpr std::string_view kReturnDataStatistic = "Statistic";
  static constexpr std::string_view kReturnDataAll = "All";
  // return_header.
  static constexpr std::string_view kReturnHeaderNone = "None";
  static constexpr std::string_view kReturnHeaderBaseDocument = "BaseDocument";
  static constexpr std::string_view kReturnHeaderAll = "All";
  // screenshot.
  static constexpr std::string_view kScreenshotNone = "None";
  static constexpr std::string_view kScreenshotPageError = "PageError";
  static constexpr std::string_view kScreenshotElementError = "ElementError";
  static constexpr std::string_view kScreenshotAll = "All";
  // Action types.
  static constexpr std::string_view kNewAction = "New Action";
  static constexpr std::string_view kNavigate = "Navigate";
  static constexpr std::string_view kClick = "Click";
  static constexpr std::string_view kSetValue = "SetValue";
  static constexpr std::string_view kSetInnerHtml = "SetInnerHtml";
  static constexpr std::string_view kMouseEvent = "MouseEvent";
  static constexpr std::string_view kKeyEvent = "KeyEvent";
  static constexpr std::string_view kScript = "Script";
  static constexpr std::string_view kPageLoad = "PageLoad";
  static constexpr std::string_view kClickAll = "ClickAll";
  static constexpr std::string_view kSelectAll = "SelectAll";
  static constexpr std::string_view kSetValueAll = "SetValueAll";
  // Request methods.
  static constexpr std::string_view kGet = "GET";
  static constexpr std::string_view kPost = "POST";
  static constexpr std::string_view kSocket = "Socket";
  // Element events.
  static constexpr std::string_view kOnBlur = "onblur";
  static constexpr std::string_view kOnChange = "onchange";
  static constexpr std::string_view kOnClick = "onclick";
  static constexpr std::string_view kOnDbClick = "ondbclick";
  static constexpr std::string_view kOnFocus = "onfocus";
  static constexpr std::string_view kOnMouseDown = "onmousedown";
  static constexpr std::string_view kOnMouseMove = "onmousemove";
  static constexpr std::string_view kOnMouseOut = "onmouseout";
  static constexpr std::string_view kOnMouseOver = "onmouseover";
  static constexpr std::string_view kOnMouseUp = "onmouseup";
  // Script languages.
  static constexpr std::string_view kJavaScript = "JavaScript";
  static constexpr std::string_view kVBScript = "VBScript";
  // Page-load conditions.
  static constexpr std::string_view kDocumentComplete = "DocumentComplete";
  static constexpr std::string_view kHtmlSource = "HTMLSource";
  static constexpr std::string_view kDocumentCompleteHtmlSource = "DocumentComplete+HTMLSource";
  // Keys.
  static constexpr std::string_view kUrlKey = "URL";
  static constexpr std::string_view kIdKey = "ID";
  static constexpr std::string_view kNameKey = "Name";
  static constexpr std::string_view kHierarchyKey = "Hierarchy";

  // The defaults taken from the words above.
  static constexpr std::string_view kDefaultBrowser = kTrident;
  static constexpr std::string_view kDefaultModify = kModifyNone;
  static constexpr std::string_view kDefaultReturnData = kReturnDataAll;
  static constexpr std::string_view kDefaultReturnHeader = kReturnHeaderNone;
  static constexpr std::string_view kDefaultScreenshot = kScreenshotNone;
  static constexpr std::string_view kDefaultMethod = kGet;
  static constexpr std::string_view kDefaultPageLoadCondition = kDocumentComplete;

  // True exactly when text is kYes.
  static bool IsYes(std::string_view text) { return text == kYes; }
};

}  // namespace script_manager
