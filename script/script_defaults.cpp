/*
 * Fills one shared record with the settings that new steps, documents and actions begin with, and
 * builds separate step and browser settings from it. The record is filled on the first call of
 * GetScriptDefaults, which the other functions go through. The two Make functions copy setting by
 * setting, so a setting added to the constructor reaches new objects only once the matching Make
 * function copies it too.
 */
#include "script/script_defaults.h"

#include "script/script_vocabulary.h"

namespace script_manager {

ScriptDefaults::ScriptDefaults() {
  step_config.SetReturnData(ScriptVocabulary::kDefaultReturnData);
  step_config.SetReturnHeader(ScriptVocabulary::kDefaultReturnHeader);
  step_config.SetScreenshot(ScriptVocabulary::kDefaultScreenshot);
  step_config.SetAutoScroll(false);
  step_config.SetAllowRedirection(true);
  step_config.ClearFilterUrls();
  step_config.ClearKeywords();
  step_config.SetSlowThreshold(30000);
  step_config.SetReturnSlowCount(10);
  step_config.SetReturnErrorCount(10);
  step_config.SetFirstScreenHeight(600);

  browser_options.SetBlockPopup(true);
  browser_options.SetClearCache(true);
  browser_options.SetDisableCompression(false);
  browser_options.SetRunScript(true);
  browser_options.SetRunJavaOption(false);
  browser_options.SetSpeedLimit(0);
  browser_options.SetDownloadActiveXOption(false);
  browser_options.SetRunActiveXOption(true);
  browser_options.ClearCustomHosts();
  browser_options.SetModify(ScriptVocabulary::kDefaultModify);
  browser_options.ClearCustomHeaders();
  browser_options.SetImplementDocHostUIHandler(true);
}

const ScriptDefaults& GetScriptDefaults() {
  // The language runs this initialisation once even when several threads arrive together, and
  // later calls return the same object, so references into it stay valid until static destruction
  // at exit.
  static const ScriptDefaults defaults;
  return defaults;
}

std::unique_ptr<StepConfig> MakeDefaultStepConfig() {
  // Filter URLs and keywords are left out of the copy: the shared record clears both, so there is
  // nothing to carry over.
  const StepConfig& source = GetScriptDefaults().step_config;
  auto config = std::make_unique<StepConfig>();
  config->SetReturnData(source.GetReturnData());
  config->SetReturnHeader(source.GetReturnHeader());
  config->SetScreenshot(source.GetScreenshot());
  config->SetAutoScroll(source.GetAutoScroll());
  config->SetAllowRedirection(source.GetAllowRedirection());
  config->SetSlowThreshold(source.GetSlowThreshold());
  config->SetReturnSlowCount(source.GetReturnSlowCount());
  config->SetReturnErrorCount(source.GetReturnErrorCount());
  config->SetFirstScreenHeight(source.GetFirstScreenHeight());
  return config;
}

std::unique_ptr<capture::BrowserOptions> MakeDefaultBrowserOptions() {
  const capture::BrowserOptions& source = GetScriptDefaults().browser_options;
  // The setters run before an owner is set, so filling the options reports to no document;
  // ScriptDocument makes itself the owner afterwards.
  auto options = std::make_unique<capture::BrowserOptions>();
  options->SetBlockPopup(source.GetBlockPopup());
  options->SetClearCache(source.GetClearCache());
  options->SetDisableCompression(source.GetDisableCompression());
  options->SetRunScript(source.GetRunScript());
  options->SetRunJavaOption(source.GetRunJava());
  options->SetDownloadActiveXOption(source.GetDownloadActiveX());
  options->SetRunActiveXOption(source.GetRunActiveX());
  options->SetImplementDocHostUIHandler(source.GetImplementDocHostUIHandler());
  options->SetSpeedLimit(source.GetSpeedLimit());
  options->SetModify(source.GetModify());
  return options;
}

int GetDefaultActionTimeout() { return GetScriptDefaults().default_action_timeout; }

int GetDefaultActionWait() { return GetScriptDefaults().default_action_wait; }

}  // namespace script_manager
