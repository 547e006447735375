#pragma once
// The element names of script files. Every name exists in a full form
// ("transaction", "steps", ...) and a compact form ("c6", "f0", ...); the
// root element's name picks one form for the whole file. The compact name
// of id n is the letter 'a' + n / 11, followed by the digit n % 11 - 1 when
// n % 11 is not 0. Names compare case-sensitively. Constant data.

#include <string>

namespace script_manager {

enum class ScriptNaming { kCompact = 0, kFull = 1 };

enum class ScriptElement {
  kVersion,
  kY,
  kBrowser,
  kBrowserTimes,
  kValue,
  kConfig,
  kBlockPopup,
  kClearCache,
  kDisableCompression,
  kStep,
  kSlowThreshold,
  kDownloadActiveX,
  kScreenshot,
  kCustomHost,
  kCustomHeaders,
  kPostData,
  kKeyCode,
  kUrl,
  kType,
  kImplementDocHostUIHandler,
  kReturnData,
  kValues,
  kReturnSlowCount,
  kRunJava,
  kTimeout,
  kAutoScroll,
  kAllowRedirection,
  kFrame,
  kMethod,
  kTransaction,
  kRunScript,
  kRunActiveX,
  kActions,
  kAction,
  kWaitTime,
  kHeader,
  kModify,
  kGroupId,
  kDoms,
  kEnabled,
  kX,
  kName,
  kReturnErrorCount,
  kYOnBrowser,
  kKeyword,
  kKeyCodes,
  kXOnBrowser,
  kReturnHeader,
  kEvent,
  kCondition,
  kExpress,
  kFilterUrl,
  kKeywords,
  kFilterUrls,
  kLocator,
  kId,
  kSteps,
  kCruise,
  kWindow,
  kDom,
  kCustomHosts,
  kDeamon,
  kHost,
  kSelectedIndex,
  kScript,
  kLanguage,
  kFirstScreenHeight,
  kUrlsOnPageLoad,
  kUrlOnPageLoad,
  kFilterUrlsWhiteList,
  kFilterUrlsWhiteListItem,
  kLocatorOfAdsContainer,
  kSpeedLimit,
};

inline constexpr int kScriptElementCount = 73;

std::string GetElementName(ScriptElement id, ScriptNaming naming);

}  // namespace script_manager
