#include <gtest/gtest.h>

#include "folium/ui/look/menu_parts.hpp"
#include "folium/ui/look/popup_state.hpp"
#include "ui_harness.hpp"

namespace folium_ui::widgets {
namespace {

using loom_ui::gui::Vec2;

constexpr Rect kPopupFrame{100, 100, 200, 200};
constexpr Rect kOpener{20, 20, 60, 60};

// One frame of a popup opened from `kOpener`: `press` the primary button at `pointer`
// (released again after the frame), open the popup first when `opening`, then let a press
// outside the popup (or, with `control_holds`, outside it and its control) close it.
struct PopupRig {
  Harness h;
  PopupState<Rect> popup;
  void frame(Vec2 pointer, bool press, bool opening, bool control_holds = false) {
    h.move(pointer);
    if (press) h.press();
    testing::frame(h, 1, [&](Ui& ui) {
      auto& ctx = ui.ctx();
      if (opening) popup.toggle_at(ctx, kOpener);
      if (control_holds)
        popup.close_on_press_outside(
            ctx, [](Vec2 at) { return kPopupFrame.contains(at) || kOpener.contains(at); });
      else
        popup.close_on_press_outside(ctx, kPopupFrame);
    });
    if (press) {
      h.release();
      testing::frame(h, 1, [](Ui&) {});
    }
  }
};

TEST(PopupState, ThePressThatOpensItDoesNotCloseItButALaterOneOutsideDoes) {
  PopupRig rig;
  const Vec2 on_control{40, 40};
  rig.frame(on_control, true, true);
  ASSERT_TRUE(rig.popup.open) << "closed by the press that opened it";
  EXPECT_EQ(rig.popup.at.x0, kOpener.x0);
  rig.frame({150, 150}, true, false);
  EXPECT_TRUE(rig.popup.open) << "a press inside closed it";
  rig.frame({400, 400}, false, false);
  EXPECT_TRUE(rig.popup.open) << "closed without a press";
  rig.frame({400, 400}, true, false);
  EXPECT_FALSE(rig.popup.open) << "a press outside left it open";
}

TEST(PopupState, WhatHoldsItDecidesWhereAPressIsOutside) {
  struct Case {
    const char* where;
    Vec2 pointer;
    bool control_holds;
    bool stays_open;
  };
  const Case cases[] = {
      {"on the control, which holds it", {40, 40}, true, true},
      {"on the control, which does not", {40, 40}, false, false},
      {"inside the popup", {150, 150}, true, true},
      {"away from both", {400, 400}, true, false},
  };
  for (const Case& c : cases) {
    PopupRig rig;
    rig.frame({40, 40}, true, true);
    rig.frame(c.pointer, true, false, c.control_holds);
    EXPECT_EQ(rig.popup.open, c.stays_open) << c.where;
  }
}

TEST(PopupState, ASecondPressOnTheControlClosesWhatTheFirstOpened) {
  PopupRig rig;
  rig.frame({40, 40}, true, true, true);
  ASSERT_TRUE(rig.popup.open);
  rig.frame({40, 40}, true, true, true);
  EXPECT_FALSE(rig.popup.open);
}

TEST(SubmenuState, AMenuOpenedAnewStartsWithNoSubmenu) {
  Harness h;
  const auto draw = [&](int point_at) {
    int open = -1;
    testing::frame(h, 1, [&](Ui& ui) {
      menu_parts::SubState& sub = menu_parts::sub_state(ui.ctx(), ui.id(), "menu-sub");
      open = sub.open;
      if (point_at != 0) sub.open = point_at;
    });
    return open;
  };
  EXPECT_EQ(draw(2), 0);
  EXPECT_EQ(draw(0), 2) << "a menu drawn frame after frame lost its submenu";
  // A frame without the menu: it closed, and opens again with no submenu.
  testing::frame(h, 1, [](Ui&) {});
  EXPECT_EQ(draw(0), 0);
}

}  // namespace
}  // namespace folium_ui::widgets
