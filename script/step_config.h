#pragma once
// StepConfig: the capture settings of one script step, as the script file
// gives them. Texts are kept as read; nothing tests them against their value
// sets. Every setter tells the owner step, when there is one, so that the
// step's change reaches the view.
//
// Owned by its step (or by the script defaults, without owner); borrows the
// owner step. Window thread only.

#include <string>
#include <string_view>
#include <vector>

namespace script_manager {

class ScriptStep;

class StepConfig {
 public:
  // Texts empty, flags false, lists empty, numbers 0, no owner: the raw
  // state the defaults are built from (MakeDefaultStepConfig gives the
  // configuration of a new step).
  StepConfig() = default;

  void SetReturnData(std::string_view text);
  void SetReturnHeader(std::string_view text);
  void SetScreenshot(std::string_view text);
  void SetAutoScroll(bool value);
  void SetAllowRedirection(bool value);
  void AddFilterUrl(std::string_view url);
  void AddWhiteListUrl(std::string_view url);
  void AddKeyword(std::string_view keyword);
  void SetSlowThreshold(int milliseconds);
  void SetReturnSlowCount(int count);
  void SetReturnErrorCount(int count);
  void SetFirstScreenHeight(int pixels);
  void ClearFilterUrls();
  void ClearKeywords();

  const std::string& GetReturnData() const { return return_data_; }
  const std::string& GetReturnHeader() const { return return_header_; }
  const std::string& GetScreenshot() const { return screenshot_; }
  bool GetAutoScroll() const { return auto_scroll_; }
  bool GetAllowRedirection() const { return allow_redirection_; }
  const std::vector<std::string>& GetFilterUrls() const { return filter_urls_; }
  const std::vector<std::string>& GetWhiteListUrls() const { return filter_urls_white_list_; }
  const std::vector<std::string>& GetKeywords() const { return keywords_; }
  int GetSlowThreshold() const { return slow_threshold_; }
  int GetReturnSlowCount() const { return return_slow_count_; }
  int GetReturnErrorCount() const { return return_error_count_; }
  int GetFirstScreenHeight() const { return first_screen_height_; }

  void SetOwnerStep(ScriptStep* step) { owner_ = step; }

 private:
  void NotifyOwner();

  std::string return_data_;
  std::string return_header_;
  std::string screenshot_;
  bool auto_scroll_ = false;
  bool allow_redirection_ = false;
  std::vector<std::string> filter_urls_;
  std::vector<std::string> filter_urls_white_list_;
  std::vector<std::string> keywords_;
  int slow_threshold_ = 0;
  int return_slow_count_ = 0;
  int return_error_count_ = 0;
  int first_screen_height_ = 0;
  ScriptStep* owner_ = nullptr;
};

}  // namespace script_manager
