/*
 * Nine weight edits are filled from the settings store and written back only as a complete set
 * that adds up to 100. Edits, names, weights and store entries all share one index, so their order
 * must stay the same everywhere.
 */
#include "app/frame_page_struct.h"

#include <cstdint>
#include <string>

#include "app/dialog_support.h"

namespace app {

using namespace DuiLib;

namespace {

// The edit of each rule, in the store's order.
constexpr std::array<const char*, capture::kRuleWeightCount> kEditNames = {
    "keepAlive", "gizpText", "compressImage", "cacheStatic", "combineJsCss", "minifyJs", "cookies", "noEtags",
    "useCDN"};

}  // namespace

void CFramePageStruct::InitWindow() {
  FixedWindow::InitWindow();
  for (size_t i = 0; i < edits_.size(); ++i) edits_[i] = GetPaintManager().FindControl(kEditNames[i]);
  ShowWeights();
}

void CFramePageStruct::ShowWeights() {
  const capture::SettingsStore& store = capture::GetSettingsStore();
  for (size_t i = 0; i < edits_.size(); ++i) SetControlText(edits_[i], std::to_string(store.rule_weights[i]));
}

// All the edits are read before anything is stored, so a wrong sum leaves every stored weight as
// it was. The defaults 9, 20, 20, 20, 5, 8, 5, 5, 8 pass; typing 10 for the first makes 101 and is
// refused.
bool CFramePageStruct::Apply() {
  std::array<int, capture::kRuleWeightCount> weights{};
  int64_t sum = 0;  // nine saturated ints cannot overflow it
  for (size_t i = 0; i < edits_.size(); ++i) {
    weights[i] = ReadEditNumber(edits_[i]);
    sum += weights[i];
  }
  if (sum != 100) {
    ShowDialogMessage(*this, "权值总和必须为100！", 0x30);
    return false;
  }
  capture::SettingsStore& store = capture::GetSettingsStore();
  for (size_t i = 0; i < weights.size(); ++i) store.SetRuleWeight(static_cast<capture::RuleWeight>(i), weights[i]);
  return true;
}

void CFramePageStruct::Notify(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK) return;
  const std::string& name = msg.pSender->GetName();
  if (name == "apply") {
    Apply();
  } else if (name == "ok") {
    if (Apply()) Close(1);
  } else if (name == "default") {
    capture::SettingsStore& store = capture::GetSettingsStore();
    // These go straight to the store without the sum check, and a later "cancel" does not bring
    // the earlier weights back.
    for (size_t i = 0; i < kDefaultWeights.size(); ++i) {
      store.SetRuleWeight(static_cast<capture::RuleWeight>(i), kDefaultWeights[i]);
    }
    ShowWeights();
  } else if (name == "cancel" || name == "CloseButton") {
    Close(1);
  }
}

}  // namespace app
