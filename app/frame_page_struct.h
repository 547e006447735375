#pragma once
// The page-structure rule-weight dialog: nine edits, one per rule, whose
// values must add up to exactly 100 before they are stored. "apply" stores
// and stays, "ok" stores and closes, "default" stores the default weights
// at once.
//
// Window thread only.

#include <array>

#include "app/fixed_window.h"
#include "capture/settings_store.h"

namespace app {

class CFramePageStruct : public FixedWindow {
 public:
  // The default weight of each rule, in the store's order; they add up to 100.
  static constexpr std::array<int, capture::kRuleWeightCount> kDefaultWeights = {9, 20, 20, 20, 5, 8, 5, 5, 8};

  void Notify(DuiLib::TNotifyUI& msg) override;

 protected:
  std::string_view GetWindowClassName() const override { return "UIMainFrame"; }
  std::string GetSkinFolder() override { return "UI\\"; }
  std::string GetSkinFile() override { return "PageStruct.xml"; }
  void InitWindow() override;

 private:
  void ShowWeights();
  // Stores the nine typed weights when they add up to 100; otherwise says so.
  bool Apply();

  std::array<DuiLib::CControlUI*, capture::kRuleWeightCount> edits_{};
};

}  // namespace app
