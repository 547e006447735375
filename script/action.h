#pragma once
// CAction: one recorded user action of a script, with its replay status.
//
// Held by its step or cruise list (which set themselves as owner), or, for
// the single-key copies of SplitKeyEventAction, by shared pointers with no
// owner. Owns its two locators. Every setter stores and then announces the
// change along the owners to the document's view; an action without owner
// announces nothing (as while a file is read). Window thread only.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/action_locator.h"

namespace script_manager {

class ScriptStep;
class CruiseList;

// The replay state of one action; no other value is ever stored.
enum ActionStatus : int {
  kActionNotPlayed = 0,
  kActionExecuting = 1,
  kActionSucceeded = 2,
  kActionFailed = 3,
};

class CAction {
 public:
  CAction();
  ~CAction();
  CAction(const CAction&) = delete;
  CAction& operator=(const CAction&) = delete;

  int GetActionGroupId() const { return group_id_; }
  void SetActionGroupId(int group_id);
  std::string GetActionType() const { return type_; }
  void SetActionType(std::string_view type);
  bool IsActionEnabled() const { return enabled_; }
  // Enabling an action disables the other members of its group in its step
  // (or cruise list); disabling never enables another action.
  void SetActionEnabled(bool enabled);
  ActionLocator* GetActionLocator() const { return locator_.get(); }
  void SetActionLocator(std::unique_ptr<ActionLocator> locator);
  std::string GetActionUrl() const { return url_; }
  void SetActionUrl(std::string_view url);
  const std::string& GetActionMethod() const { return method_; }
  void SetActionMethod(std::string_view method);
  const std::string& GetActionPostData() const { return post_data_; }
  // Ignored for empty data.
  void SetActionPostData(std::string_view bytes);
  int GetActionWaitTime() const { return wait_time_; }
  void SetActionWaitTime(int milliseconds);
  std::string GetActionEvent() const { return event_; }
  void SetActionEvent(std::string_view event);
  // False when an out argument is null.
  bool GetActionPagePoint(int* x, int* y) const;
  void SetActionPagePoint(int x, int y);
  bool GetActionBrowserPoint(int* x, int* y) const;
  void SetActionBrowserPoint(int x, int y);
  int GetActionSelectedIndex() const { return selected_index_; }
  void SetActionSelectedIndex(int index);
  std::string GetActionValue() const { return value_; }
  // The value with its macros expanded (evaluated anew on every call), or
  // the value as stored when it is no macro text.
  std::string GetExpandedActionValue() const;
  void SetActionValue(std::string_view value);
  const std::vector<std::string>& GetActionValues() const { return values_; }
  void AddActionValue(std::string_view value);
  const std::vector<int>& GetActionKeyCodes() const { return key_codes_; }
  // 0 outside the list.
  int GetActionKeyCode(int index) const;
  void AddActionKeyCode(int key_code);
  const std::string& GetActionScript() const { return script_; }
  void SetActionScript(std::string_view script);
  const std::string& GetActionCondition() const { return condition_; }
  void SetActionCondition(std::string_view condition);
  const std::string& GetActionExpress() const { return express_; }
  void SetActionExpress(std::string_view express);
  const std::vector<std::string>& GetActionUrlsOnPageLoad() const { return urls_on_page_load_; }
  void AddActionUrlOnPageLoad(std::string_view url);
  int GetActionTimeout() const { return timeout_; }
  void SetActionTimeout(int milliseconds);
  ActionLocator* GetAdsContainerLocator() const { return ads_container_locator_.get(); }
  void SetAdsContainerLocator(std::unique_ptr<ActionLocator> locator);
  int GetActionStatus() const { return status_; }
  // Values outside 0 to 3 are ignored.
  void SetActionStatus(int status);

  // No announcement: the owners call these when they take the action.
  void SetActionOwnerStep(ScriptStep* step) { owner_step_ = step; }
  void SetActionOwnerCruiseList(CruiseList* list) { owner_cruise_list_ = list; }
  ScriptStep* GetActionOwnerStep() const { return owner_step_; }

  // Enabled, in a step, and no enabled action before (after) it there.
  bool IsFirstEnabledInStep() const;
  bool IsLastEnabledInStep() const;
  void NotifyActionChanged();

  // For a "KeyEvent" action: one copy per key code, in order, each with
  // that single key, the same type, enabled flag and locator content, and a
  // wait of 500 ms (the last copy keeps this action's wait). The list is
  // replaced. Returns false, touching nothing, for any other type.
  bool SplitKeyEventAction(std::vector<std::shared_ptr<CAction>>* copies) const;

 private:
  std::vector<CAction*> GroupSiblings() const;

  int group_id_ = 0;
  std::string type_;
  bool enabled_ = true;
  std::unique_ptr<ActionLocator> locator_;
  std::string url_;
  std::string method_;
  std::string post_data_;
  int wait_time_;
  std::string event_;
  int x_ = 0;
  int y_ = 0;
  int x_on_browser_ = 0;
  int y_on_browser_ = 0;
  int selected_index_ = 0;
  std::string value_;
  std::vector<std::string> values_;
  std::vector<int> key_codes_;
  std::string script_;
  std::string condition_;
  std::string express_;
  std::vector<std::string> urls_on_page_load_;
  int timeout_;
  std::unique_ptr<ActionLocator> ads_container_locator_;
  int status_ = kActionNotPlayed;
  ScriptStep* owner_step_ = nullptr;
  CruiseList* owner_cruise_list_ = nullptr;
};

}  // namespace script_manager
