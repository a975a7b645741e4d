/*
 * Draws each widget into a headless harness and checks what comes out of three channels: the node
 * it publishes in the registry, the vertices it paints, and the caller's state after input. A draw
 * lambda is settled at time 0, then input is pushed or queued and further frames at later times
 * let the widgets react to it. Expected widths are built from the theme's own text measurement
 * plus fixed padding, so they follow the font. Paint is looked up by colour, so a check can single
 * out a part only if its colour differs from its neighbours'.
 */
#include <gtest/gtest.h>

#include <string>

#include "folium/ui/look/widgets.hpp"
#include "ui_harness.hpp"

namespace folium_ui::widgets {
namespace {

using theme::Color;
using theme::Tokens;

struct Fixture {
  Harness h;
  Fixture(bool dark = false, bool reduced_motion = true) {
    icons::install_decoder(h.ctx());
    theme::apply(h.ctx(), dark);
    // Runs after theme::apply, so nothing the theme writes to the two styles can replace the zero.
    // With no animation time a hover or press colour is complete in the frame that sees the input,
    // and tests can compare exact colours.
    if (reduced_motion) {
      h.ctx().with_styles([](loom_ui::gui::UiStyle& a, loom_ui::gui::UiStyle& b) {
        a.animation_time = b.animation_time = 0;
      });
    }
  }
  float width(const theme::FontId& font, std::string_view text) {
    return theme::text_size(h.ctx(), font, text).x;
  }
  // A missing node is reported with its label and gives an empty rectangle, so the caller's
  // comparison fails instead of reading an empty optional. It has to be EXPECT: the ASSERT macros
  // can't be used in a function that returns a value.
  Rect bounds(std::string_view label, Role role = Role::Button) {
    auto n = h.ctx().registry().find(role, label);
    EXPECT_TRUE(n) << label;
    return n ? n->bounds : Rect{};
  }
};

// The corners of painted images: the only vertices whose texture coordinates are the
// whole texture.
Rect image_bounds(const testing::Painted& p) {
  // Starts inside out, so the first corner vertex replaces all four sides. If no corner is found
  // it stays that way: lower limits on x0 and upper limits on x1 would then pass, and only a check
  // of the width notices.
  Rect r{1e9f, 1e9f, -1e9f, -1e9f};
  for (const auto& v : p.vertices) {
    bool corner = (v.uv.x == 0 || v.uv.x == 1) && (v.uv.y == 0 || v.uv.y == 1);
    if (!corner) continue;
    r = {std::min(r.x0, v.pos.x), std::min(r.y0, v.pos.y), std::max(r.x1, v.pos.x),
         std::max(r.y1, v.pos.y)};
  }
  return r;
}

TEST(Buttons, SizesFollowTheTextWidth) {
  Fixture f;
  testing::Painted icon_pill_paint;
  auto draw = [&](Ui& ui) {
    pill_button(ui, {10, 10}, "Open", false);
    pill_button(ui, {10, 50}, "", false);
    // Overwritten each time draw runs, so the checks after settling read the last frame.
    icon_pill_paint = testing::painted_by(ui, [&] {
      icon_pill(ui, {10, 90}, "folder-open", "Browse", false);
    });
    ghost_button_sized(ui, {10, 130}, "settings", "Settings", 32);
    mode_tab(ui, {10, 170}, "Edit", false);
    mode_tab(ui, {100, 170}, "Documents", true);
  };
  testing::settle(f.h, 0, draw);
  const float open = f.width(theme::medium(12.5f), "Open");
  // A label that measured as nothing would let the size checks below pass on the padding alone.
  ASSERT_GT(open, 10);
  EXPECT_EQ(f.bounds("Open"), (Rect{10, 10, 10 + open + 26, 38}));
  // An empty label can't be told apart by name, so this pill is taken by its place: it is drawn
  // second, index 1. A widget added before it in draw moves that index.
  auto empty = f.h.ctx().registry().last_frame()[1];
  EXPECT_EQ(empty.bounds, (Rect{10, 50, 36, 78}));
  const float browse = f.width(theme::medium(12.5f), "Browse");
  EXPECT_EQ(f.bounds("Browse"), (Rect{10, 90, 10 + browse + 46, 120}));
  // Drawn at 15 inside the 16-point square from (+12, +7).
  Rect icon = image_bounds(icon_pill_paint);
  // The pill starts at (10, 90), so the square runs from (22, 97) to (38, 113). The icon is one
  // point smaller and may sit anywhere within it.
  EXPECT_GE(icon.x0, 22);
  EXPECT_GE(icon.y0, 97);
  EXPECT_LE(icon.x1, 38);
  EXPECT_LE(icon.y1, 113);
  EXPECT_FLOAT_EQ(icon.width(), 15);
  const float settings = f.width(theme::medium(13), "Settings");
  EXPECT_EQ(f.bounds("Settings"), (Rect{10, 130, 10 + settings + 38, 162}));
  EXPECT_EQ(f.bounds("Edit"),
            (Rect{10, 170, 10 + f.width(theme::medium(13.5f), "Edit") + 22, 218}));
  // A selected tab is measured in the heavier weight. The check that follows proves the two
  // weights differ for this word, without which the bounds couldn't show which one was used.
  const float bold = f.width(theme::semibold(13.5f), "Documents");
  EXPECT_GT(bold, f.width(theme::medium(13.5f), "Documents"));
  EXPECT_EQ(f.bounds("Documents"), (Rect{100, 170, 100 + bold + 22, 218}));
  EXPECT_TRUE(f.h.ctx().registry().find(Role::Button, "Documents")->flags.selected);
}

TEST(Buttons, PrimaryPillColoursAtRestHoveredAndPressedWithWhiteText) {
  Fixture f;
  const Tokens t = Tokens::get(f.h.ctx());
  testing::Painted p;
  auto draw = [&](Ui& ui) {
    p = testing::painted_by(ui, [&] { pill_button(ui, {10, 10}, "Save", true); });
  };
  testing::settle(f.h, 0, draw);
  // Comparing the whole set, where has() would accept extra colours, also rules out a border on
  // the primary pill.
  EXPECT_EQ(p.colours(), (std::set<ImU32>{loom_ui::gui::to_straight(t.accent),
                                          loom_ui::gui::to_straight(theme::kWhite)}));
  f.h.move({20, 20});
  testing::frame(f.h, 0.1, draw);
  EXPECT_TRUE(p.has(t.accent_text));
  // Taken with the pointer over the pill and the button still up, so the shift checked below comes
  // from the press alone.
  float text_rest = p.bounds_of(theme::kWhite).y0;
  f.h.press();
  testing::frame(f.h, 0.2, draw);
  EXPECT_TRUE(p.has(theme::darken22(t.accent)));
  // One point lower at full press.
  EXPECT_FLOAT_EQ(p.bounds_of(theme::kWhite).y0, text_rest + 1);
  // Pins the actual colour: the paint check above would hold for whatever darken22 returned.
  EXPECT_EQ(theme::darken22(t.accent), (Color{21, 77, 175, 255}));
}

TEST(Buttons, SecondaryPillHasTheRaisedFillAndAStrongBorder) {
  for (bool dark : {false, true}) {
    Fixture f(dark);
    const Tokens t = Tokens::get(f.h.ctx());
    testing::Painted p;
    testing::settle(f.h, 0, [&](Ui& ui) {
      p = testing::painted_by(ui, [&] { pill_button(ui, {10, 10}, "Cancel", false); });
    });
    EXPECT_TRUE(p.has(t.raised));
    EXPECT_TRUE(p.has(t.border_strong));
    EXPECT_TRUE(p.has(t.text));
    // The last two arguments are the hover and press amounts. Asking the function directly covers
    // both states in both themes without moving a pointer.
    EXPECT_EQ(pill_fill(t, false, 1, 0), t.hover);
    EXPECT_EQ(pill_fill(t, false, 0, 1), t.pressed);
  }
}

TEST(Buttons, RestingGhostAndUnselectedTabPaintNoBackground) {
  Fixture f;
  const Tokens t = Tokens::get(f.h.ctx());
  testing::Painted ghost, tab, selected;
  testing::settle(f.h, 0, [&](Ui& ui) {
    ghost = testing::painted_by(ui, [&] {
      ghost_button_sized(ui, {10, 10}, "search", "Find", 30);
    });
    tab = testing::painted_by(ui, [&] { mode_tab(ui, {10, 60}, "View", false); });
    selected = testing::painted_by(ui, [&] { mode_tab(ui, {100, 60}, "Edit", true); });
  });
  // Exactly the icon and text colours: a background fill, however faint, would add a third entry
  // to the set.
  EXPECT_EQ(ghost.colours(), (std::set<ImU32>{loom_ui::gui::to_straight(t.icon),
                                              loom_ui::gui::to_straight(t.text)}));
  EXPECT_EQ(tab.colours(), std::set<ImU32>{loom_ui::gui::to_straight(t.text_muted)});
  // The selected tab: its text and the underline bar, no wash at rest.
  EXPECT_EQ(selected.colours(), (std::set<ImU32>{loom_ui::gui::to_straight(t.text),
                                                 loom_ui::gui::to_straight(t.accent)}));
  Rect tab_rect = f.bounds("Edit");
  // Anti-aliasing puts the opaque vertices half a point inside the shape's edge.
  Rect bar = selected.bounds_of(t.accent);
  // The bar is inset 10 points at each side and is 2 points high on the tab's lower edge. For this
  // tab at (100, 60), 48 points high, it starts at x 110 and covers y 106 to 108.
  EXPECT_NEAR(bar.x0, tab_rect.x0 + 10, 0.51);
  EXPECT_NEAR(bar.y0, tab_rect.y1 - 2, 0.51);
  EXPECT_NEAR(bar.x1, tab_rect.x1 - 10, 0.51);
  EXPECT_NEAR(bar.y1, tab_rect.y1, 0.51);
  EXPECT_EQ(mode_tab_fill(t, true, 1, 0).a, 0);  // never a hover wash when selected
  EXPECT_EQ(mode_tab_fill(t, true, 0, 1), t.pressed);
  // Half hover gives an alpha of 128 out of 255, so the wash fades in over whatever lies behind
  // the button.
  EXPECT_EQ(ghost_fill(t, 0.5f, 0), (Color{120, 120, 122, 128}));
}

TEST(Buttons, ADisabledUiReportsEnabledFalseAndNoClicks) {
  Fixture f;
  int clicks = 0;
  auto draw = [&](Ui& ui) {
    // Has to come before the widgets, which take the enabled state of the Ui they are drawn in.
    ui.set_enabled(false);
    if (pill_button(ui, {10, 10}, "Apply", true).clicked) ++clicks;
    if (mode_tab(ui, {10, 60}, "Tab", false).clicked) ++clicks;
  };
  testing::settle(f.h, 0, draw);
  auto apply = f.h.ctx().registry().find(Role::Button, "Apply");
  ASSERT_TRUE(apply);
  EXPECT_TRUE(apply->flags.disabled);
  // The click arrives by both routes, as an action queued for the node's id and as a pointer click
  // inside the pill. Blocking only one of them would still raise the count.
  f.h.ctx().registry().queue({apply->id, loom_ui::gui::ActionKind::Click});
  f.h.click({20, 20});
  for (int i = 0; i < 3; ++i) testing::frame(f.h, 0.1 + i * 0.01, draw);
  EXPECT_EQ(clicks, 0);
}

TEST(MenuItem, TextShortcutAndRole) {
  Fixture f;
  testing::Painted p;
  const Rect row{10, 10, 210, 34};
  testing::settle(f.h, 0, [&](Ui& ui) {
    p = testing::painted_by(ui, [&] { menu_item(ui, row, "Open…", "Ctrl+O"); });
  });
  EXPECT_TRUE(f.h.ctx().registry().find(Role::MenuItem, "Open…"));
  const theme::Visuals& v = theme::style(f.h.ctx()).visuals;
  // The shortcut is painted halfway between the text and the window fill, which lets bounds_of
  // find it apart from the label. The dereference relies on the theme having set override_text.
  Color weak = theme::mix(*v.override_text, v.window_fill, 0.5f);
  Rect shortcut = p.bounds_of(weak);
  // The row ends at x 210, so the shortcut must end by 200, with half a point for anti-aliasing,
  // and must start beyond x 110, in the right half.
  EXPECT_LE(shortcut.x1, row.x1 - 10 + 0.5f);
  EXPECT_GT(shortcut.x0, row.x0 + 100);
}

TEST(Toggle, RestylesTheLightFieldMissingStrokesAndTheRadius) {
  const Tokens light = Tokens::light_set();
  Fixture lf;
  const theme::Visuals lv = theme::style(lf.h.ctx()).visuals;
  // The radius is optional: 3 reaches all five widget states, while std::nullopt further down
  // leaves the inactive one at 6.
  theme::Visuals v = toggle_visuals(lv, light, std::uint8_t{3});
  EXPECT_EQ(v.inactive.bg_fill, light.hover);
  EXPECT_EQ(v.inactive.bg_stroke, (theme::Stroke{1, light.border_strong}));
  EXPECT_EQ(v.hovered.bg_stroke, (theme::Stroke{1, light.text_muted}));
  for (const theme::WidgetVisuals* w :
       {&v.noninteractive, &v.inactive, &v.hovered, &v.active, &v.open}) {
    EXPECT_EQ(w->rounding, 3);
  }
  EXPECT_EQ(toggle_visuals(lv, light, std::nullopt).inactive.rounding, 6);

  const Tokens dark = Tokens::dark_set();
  Fixture df(true);
  theme::Visuals d = toggle_visuals(theme::style(df.h.ctx()).visuals, dark, std::nullopt);
  EXPECT_EQ(d.inactive.bg_fill, dark.field);  // the dark theme keeps its field
  EXPECT_EQ(d.inactive.bg_stroke, (theme::Stroke{1, dark.border_strong}));
}

TEST(Toggle, CheckBoxFlipsWhenEnabledAndNotWhenDisabledAndTheStyleDoesNotLeak) {
  Fixture f;
  bool on = false, locked = false;
  // Copied before the first draw, so a restyle that toggle failed to undo in any later frame shows
  // as a difference at the end.
  const theme::Visuals before = theme::style(f.h.ctx()).visuals;
  auto draw = [&](Ui& ui) {
    toggle(ui, {10, 10}, true, CheckBox{&on, "Wrap"}, std::uint8_t{3});
    toggle(ui, {10, 50}, false, CheckBox{&locked, "Locked"});
  };
  testing::settle(f.h, 0, draw);
  // Both clicks land 8 points below the origin of their row, at y 10 and y 50, and are handled in
  // the frames that follow.
  f.h.click({15, 18});
  f.h.click({15, 58});
  for (int i = 0; i < 3; ++i) testing::frame(f.h, 0.1 + i * 0.01, draw);
  EXPECT_TRUE(on);
  EXPECT_FALSE(locked);
  auto node = f.h.ctx().registry().find(Role::CheckBox, "Locked");
  ASSERT_TRUE(node);
  EXPECT_TRUE(node->flags.disabled);
  EXPECT_EQ(f.h.ctx().registry().find(Role::CheckBox, "Wrap")->value, "true");
  EXPECT_EQ(theme::style(f.h.ctx()).visuals, before);
}

TEST(RadioValue, AClickOnTheCheckedRowChangesNothingAnotherRowStoresItsValue) {
  Fixture f;
  enum class Fit { Width, Page };
  Fit fit = Fit::Width;
  bool width_changed = false, page_changed = false;
  auto draw = [&](Ui& ui) {
    // Once a flag is true, || skips the call and that row is no longer drawn. The width flag has
    // to stay false, so its row is there in every frame; the page row disappears after the frame
    // that changes it, so look up its node before then.
    width_changed =
        width_changed || radio_value(ui, {10, 10}, fit, Fit::Width, "Fit width").changed;
    page_changed = page_changed || radio_value(ui, {10, 50}, fit, Fit::Page, "Fit page").changed;
  };
  testing::settle(f.h, 0, draw);
  // Radio rows are published with the CheckBox role, so a search for any other role would miss
  // them.
  auto width = f.h.ctx().registry().find(Role::CheckBox, "Fit width");
  ASSERT_TRUE(width);
  f.h.ctx().registry().queue({width->id, loom_ui::gui::ActionKind::Click});
  testing::frame(f.h, 0.1, draw);
  EXPECT_EQ(fit, Fit::Width);
  EXPECT_FALSE(width_changed);
  auto page = f.h.ctx().registry().find(Role::CheckBox, "Fit page");
  f.h.ctx().registry().queue({page->id, loom_ui::gui::ActionKind::Click});
  testing::frame(f.h, 0.2, draw);
  EXPECT_EQ(fit, Fit::Page);
  EXPECT_TRUE(page_changed);

  // The value need not be an enum. Drawing a row without a click must leave the variable alone.
  std::uint8_t level = 2;
  testing::frame(f.h, 0.3, [&](Ui& ui) {
    radio_value(ui, {10, 90}, level, std::uint8_t{2}, "Two");
  });
  EXPECT_EQ(level, 2);
}

TEST(RowText, EmptyPaintsNothingLongEndsInAnEllipsisOnOneRow) {
  Fixture f;
  const theme::FontId font{"proportional", 13};
  const Color ink{10, 20, 30, 255};
  testing::Painted empty, shortp, longp;
  const std::string long_text = "A rather long file name that will never fit in the column.pdf";
  testing::settle(f.h, 0, [&](Ui& ui) {
    empty = testing::painted_by(ui, [&] { row_text(ui, 10, 20, "", font, ink, 100); });
    shortp = testing::painted_by(ui, [&] { row_text(ui, 10, 60, "Short", font, ink, 100); });
    longp = testing::painted_by(ui, [&] { row_text(ui, 10, 100, long_text, font, ink, 100); });
  });
  EXPECT_TRUE(empty.vertices.empty());
  EXPECT_TRUE(shortp.has(ink));
  // Asks for the same cut as a string, with the font and width given to the row, because painted
  // vertices can't be read back as text.
  std::string shown = elide(f.h.ctx(), long_text, font, 100);
  EXPECT_TRUE(shown.ends_with("…"));
  EXPECT_LE(f.width(font, shown), 100);
  EXPECT_GT(f.width(font, shown + "x"), 90);  // nearly all of the width is used
  EXPECT_EQ(elide(f.h.ctx(), "Short", font, 100), "Short");
  // With no room at all elide still returns the ellipsis, never an empty string.
  EXPECT_EQ(elide(f.h.ctx(), "Short", font, -5), "…");
  Rect painted = longp.bounds_of(ink);
  EXPECT_LE(painted.height(), 14);  // one row
  EXPECT_LE(painted.x1, 110.5f);
  // The second number given to row_text is the vertical centre of the row, not its top.
  EXPECT_NEAR((painted.y0 + painted.y1) / 2, 100, 4);
  // A cut never splits a character.
  std::string accented = elide(f.h.ctx(), "ééééééééééééééééééééééééééééé", font, 40);
  EXPECT_TRUE(accented.ends_with("…"));
  // Five whole letters give 5 × 2 + 3 = 13, an odd size; half a letter left behind would make it
  // 14.
  EXPECT_EQ(accented.size() % 2, 1u);  // n × 2 bytes + 3 bytes
}

}  // namespace
}  // namespace folium_ui::widgets
