/*
 * Stores capture settings as given, without checking or comparing them, and reports every change
 * to the owner step through NotifyOwner, even when the value stays the same.
 */
#include "script/step_config.h"

#include "script/script_step.h"

namespace script_manager {

void StepConfig::SetReturnData(std::string_view text) {
  return_data_ = text;
  NotifyOwner();
}

void StepConfig::SetReturnHeader(std::string_view text) {
  return_header_ = text;
  NotifyOwner();
}

void StepConfig::SetScreenshot(std::string_view text) {
  screenshot_ = text;
  NotifyOwner();
}

void StepConfig::SetAutoScroll(bool value) {
  auto_scroll_ = value;
  NotifyOwner();
}

void StepConfig::SetAllowRedirection(bool value) {
  allow_redirection_ = value;
  NotifyOwner();
}

// Appends, so order and duplicates are kept; adding three addresses causes three notifications.
void StepConfig::AddFilterUrl(std::string_view url) {
  filter_urls_.emplace_back(url);
  NotifyOwner();
}

void StepConfig::AddWhiteListUrl(std::string_view url) {
  filter_urls_white_list_.emplace_back(url);
  NotifyOwner();
}

void StepConfig::AddKeyword(std::string_view keyword) {
  keywords_.emplace_back(keyword);
  NotifyOwner();
}

void StepConfig::SetSlowThreshold(int milliseconds) {
  slow_threshold_ = milliseconds;
  NotifyOwner();
}

void StepConfig::SetReturnSlowCount(int count) {
  return_slow_count_ = count;
  NotifyOwner();
}

void StepConfig::SetReturnErrorCount(int count) {
  return_error_count_ = count;
  NotifyOwner();
}

void StepConfig::SetFirstScreenHeight(int pixels) {
  first_screen_height_ = pixels;
  NotifyOwner();
}

// Leaves the white list as it is.
void StepConfig::ClearFilterUrls() {
  filter_urls_.clear();
  NotifyOwner();
}

void StepConfig::ClearKeywords() {
  keywords_.clear();
  NotifyOwner();
}

// Called after the value is stored, because announcements run synchronously and a listener may
// read the setting at once. Without an owner, as for the script defaults, it does nothing.
void StepConfig::NotifyOwner() {
  if (owner_ != nullptr) owner_->NotifyStepChanged();
}

}  // namespace script_manager
