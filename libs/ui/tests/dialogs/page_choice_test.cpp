// The page choosers' selectable choices: the selected row follows the bound value, and a
// click or an activation request binds another choice once.

#include <gtest/gtest.h>

#include "folium/ui/pages/page_choice.hpp"
#include "ui_harness.hpp"

namespace folium_ui::dialogs {
namespace {

using namespace folium_engine;
using loom_ui::gui::Role;

TEST(PageChoice, AClickBindsTheChoiceOnceAndTheRowShowsItSelected) {
  Harness h;
  theme::apply(h.ctx(), false);
  PageParity parity = PageParity::All;
  int changes = 0;
  // Draws all three rows every frame, bound to the same variable, and counts the calls that report
  // a change. Rows are 24 high and 30 apart, so they don't overlap.
  const auto draw = [&](widgets::Ui& ui) {
    const PageParity choices[] = {PageParity::All, PageParity::Even, PageParity::Odd};
    float y = 10;
    for (const PageParity c : choices) {
      if (page_choice(ui, {10, y, 250, y + 24}, parity, c).changed) ++changes;
      y += 30;
    }
  };
  testing::settle(h, 0, draw);
  auto all = h.ctx().registry().find(Role::Button, "Even and Odd Pages");
  auto even = h.ctx().registry().find(Role::Button, "Even Pages Only");
  // Both are dereferenced below, so the test stops here if a row wasn't registered.
  ASSERT_TRUE(all && even);
  EXPECT_TRUE(all->flags.selected);
  EXPECT_FALSE(even->flags.selected);
  // The request waits in the queue until a frame draws the row with this id.
  h.ctx().registry().queue({even->id, loom_ui::gui::ActionKind::Click});
  testing::frame(h, 0.1, draw);
  EXPECT_EQ(parity, PageParity::Even);
  EXPECT_EQ(changes, 1);
  // The row above was drawn before the click took effect in the last frame, so one more frame is
  // needed for every row to show the new value. The row is then looked up afresh, since the
  // earlier result describes an older frame.
  testing::frame(h, 0.2, draw);
  EXPECT_TRUE(h.ctx().registry().find(Role::Button, "Even Pages Only")->flags.selected);
  // Choosing the chosen row again changes nothing.
  h.ctx().registry().queue({h.ctx().registry().find(Role::Button, "Even Pages Only")->id,
                            loom_ui::gui::ActionKind::Click});
  testing::frame(h, 0.3, draw);
  EXPECT_EQ(changes, 1);
}

// Pure text lookup, overloaded on the two kinds of choice.
TEST(PageChoice, OrientationChoicesHaveTheirLabels) {
  EXPECT_EQ(choice_label(PageOrientation::Any), "Landscape and Portrait Pages");
  EXPECT_EQ(choice_label(PageOrientation::Landscape), "Landscape Pages");
  EXPECT_EQ(choice_label(PageOrientation::Portrait), "Portrait Pages");
  EXPECT_EQ(choice_label(PageParity::Odd), "Odd Pages Only");
}

}  // namespace
}  // namespace folium_ui::dialogs
