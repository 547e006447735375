// Layout and full paint of a 1280 x 800 window holding about 2,000 controls,
// most of them a list of 500 rows. Prints the median of a full repaint and of
// a relayout; the target is under 8 ms each.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "kit/button_ui.h"
#include "kit/dialog_builder.h"
#include "kit/horizontal_layout_ui.h"
#include "kit/label_ui.h"
#include "kit/list_container_element_ui.h"
#include "kit/list_ui.h"
#include "kit/paint_manager_ui.h"
#include "kit/progress_ui.h"

using namespace DuiLib;

namespace {

// The widths 600 and 120 of the first two header items are repeated in MakeRow, so a change to one
// needs the other. The list starts without rows; main finds it by its name and fills it.
constexpr char kWindow[] = R"(<Window size="1280,800">
  <Font name="Noto Sans CJK SC" size="12" default="true"/>
  <VerticalLayout bkcolor="#FFF4F6F9">
    <HorizontalLayout height="32" bkcolor="#FF2B3A4F" childpadding="4">
      <Label text="衡岚页面分析专家" textcolor="#FFFFFFFF" width="160"/>
      <Button text="数据" width="48" textcolor="#FFFFFFFF"/><Button text="脚本" width="48" textcolor="#FFFFFFFF"/>
      <Button text="视图" width="48" textcolor="#FFFFFFFF"/><Button text="工具" width="48" textcolor="#FFFFFFFF"/>
      <Control/>
    </HorizontalLayout>
    <HorizontalLayout>
      <VerticalLayout width="220" bkcolor="#FFFFFFFF"/>
      <List name="list" vscrollbar="true" itemlinecolor="#FFE3E8EE" itemhotbkcolor="#FFF0F4F9">
        <ListHeader height="26" bkcolor="#FFE9EEF4">
          <ListHeaderItem text="地址" width="600"/><ListHeaderItem text="状态" width="120"/>
          <ListHeaderItem text="耗时" width="300"/>
        </ListHeader>
      </List>
    </HorizontalLayout>
  </VerticalLayout>
</Window>)";

// Takes a copy, so sorting leaves the caller's samples in order. There must be at least one
// sample. With an even count it takes the upper of the two middle values: for 60 samples, index
// 30.
double MedianMs(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

template <class Fn>
double Time(Fn fn) {
  auto start = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Builds one row as five nested controls: the row, a line, and three cells. Nothing here frees
// them; the pointer goes to the caller, which hands it to the list.
CControlUI* MakeRow(int i) {
  auto* row = new CListContainerElementUI();
  row->SetFixedHeight(24);
  auto* line = new CHorizontalLayoutUI();
  auto* address = new CLabelUI();
  address->SetText("https://www.example.com/资源/" + std::to_string(i) + ".js");
  address->SetFixedWidth(600);
  address->SetAttribute("endellipsis", "true");
  auto* status = new CButtonUI();
  status->SetText(i % 7 == 0 ? "404" : "200");
  status->SetFixedWidth(120);
  auto* timing = new CProgressUI();
  timing->SetAttribute("forecolor", "#FF5B8FD1");
  timing->SetValue(i % 100);
  line->Add(address);
  line->Add(status);
  line->Add(timing);
  row->Add(line);
  return row;
}

}  // namespace

int main() {
  CPaintManagerUI manager;
  CDialogBuilder builder;
  CControlUI* root = builder.Create(kWindow, nullptr, &manager);
  if (root == nullptr) {
    std::fprintf(stderr, "layout: %s\n", builder.GetLastErrorMessage().c_str());
    return 1;
  }
  manager.AttachDialog(root);
  // The cast is unchecked, so the layout text must keep a List under this name.
  auto* list = static_cast<CListUI*>(manager.FindControl("list"));
  for (int i = 0; i < 500; ++i) list->Add(MakeRow(i));
  manager.SetClientSize(1280, 800);

  int controls = 0;
  // Returning null means "no match", so the search walks on through the tree and the callback
  // serves as a counter.
  root->FindControl([](CControlUI*, void* n) -> CControlUI* { ++*static_cast<int*>(n); return nullptr; },
                    &controls, UIFIND_ALL);

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 800);
  cairo_t* cr = cairo_create(surface);
  const RECT all{0, 0, 1280, 800};
  manager.Paint(cr, all);  // warms the font and text caches

  std::vector<double> paints;
  std::vector<double> layouts;
  for (int round = 0; round < 60; ++round) {
    // Each round shows other rows, often cut at the edge because 397 is no multiple of the
    // 24-pixel row height. Round 25 scrolls to 9925, round 26 wraps to 322. The 500 rows are
    // 12,000 pixels high, so each offset lies inside the list.
    list->SetScrollPos(SIZE{0, (round * 397) % 10000});
    // Settles the layout after the scroll before the clock starts, so that the paint figure holds
    // painting alone.
    manager.UpdateLayout();
    paints.push_back(Time([&] { manager.Paint(cr, all); }));
    layouts.push_back(Time([&] {
      // The layout was settled just above; marking the root again gives UpdateLayout a full pass
      // to time.
      root->NeedUpdate();
      manager.UpdateLayout();
    }));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);

  const double paint = MedianMs(paints);
  const double layout = MedianMs(layouts);
  std::printf("controls: %d, rows: %d, window: 1280 x 800\n", controls, list->GetCount());
  // A ratio below 1 meets the target: 6 ms prints 0.75.
  std::printf("full repaint median: %.2f ms (target < 8 ms, ratio %.2f)\n", paint, paint / 8.0);
  std::printf("relayout median: %.2f ms (target < 8 ms, ratio %.2f)\n", layout, layout / 8.0);
  return 0;
}
