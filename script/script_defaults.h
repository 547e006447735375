#pragma once
// ScriptDefaults: the settings a new step, a new document and a new action
// start with. One record for the process, built on first use and never
// changed afterwards; the records made from it are independent copies.
// Read on any thread once built (the first use is on the window thread).

#include <memory>

#include "capture/browser_options.h"
#include "script/step_config.h"

namespace script_manager {

struct ScriptDefaults {
  ScriptDefaults();

  StepConfig step_config;                   // no owner step
  capture::BrowserOptions browser_options;  // no owner document
  int default_action_timeout = 60000;       // milliseconds
  int default_action_wait = 3000;           // milliseconds
};

const ScriptDefaults& GetScriptDefaults();

// The default step configuration with empty lists and no owner.
std::unique_ptr<StepConfig> MakeDefaultStepConfig();
// The default flags, speed limit and modify; no hosts, headers or owner.
std::unique_ptr<capture::BrowserOptions> MakeDefaultBrowserOptions();
int GetDefaultActionTimeout();
int GetDefaultActionWait();

}  // namespace script_manager
