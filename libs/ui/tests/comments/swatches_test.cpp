// The colour swatches without a window: which swatch is marked, what a click gives, the
// picker with Apply, the window's recent colours and the fill chooser.

#include <gtest/gtest.h>

#include "folium/ui/comments/review.hpp"
#include "folium/ui/comments/swatches.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "ui_harness.hpp"

namespace {

using folium_ui::comments::Rgb;
using loom_ui::gui::Vec2;
namespace comments = folium_ui::comments;

// Draws one or two swatch grids side by side and records what each gives back. Actions are queued
// on widgets of the last frame and take effect in the next run(), so a test needs one run() before
// its first click. Widgets of the two grids share roles and labels; they are told apart by x
// alone, the second grid being everything from 400 on.
struct Grids {
  folium_ui::testing::Harness h{{800, 600}};
  double now = 0;
  std::optional<Rgb> current;
  std::optional<Rgb> second_current;
  bool two = false;
  std::optional<Rgb> chosen, second_chosen;
  void run() {
    now += 0.016;
    // A choice lasts one frame. Without the reset, second_chosen would keep an old value whenever
    // the second grid is not drawn.
    chosen.reset();
    second_chosen.reset();
    folium_ui::testing::frame(h, now, [&](folium_ui::Ui& ui) {
      folium_ui::Ui a = ui.child("first", {0, 0, 400, 600});
      chosen = comments::swatch_grid(a, {20, 20}, current).chosen;
      if (two) {
        // The second child covers x from 400 to 800 and its grid starts at 420, which is what
        // node() and marked() rely on.
        folium_ui::Ui b = ui.child("second", {400, 0, 800, 600});
        second_chosen = comments::swatch_grid(b, {420, 20}, second_current).chosen;
      }
    });
  }
  // Returns copies, so a node found before a click can still be read after later frames replace
  // the registry's.
  std::vector<folium_ui::WidgetNode> nodes(folium_ui::Role role, std::string_view label) const {
    std::vector<folium_ui::WidgetNode> out;
    for (const auto& n : const_cast<Grids*>(this)->h.ctx().registry().last_frame())
      if (n.role == role && n.label == label) out.push_back(n);
    return out;
  }
  // The widget of the first (or second, by its place) grid.
  std::optional<folium_ui::WidgetNode> node(folium_ui::Role role, std::string_view label,
                                            bool second = false) const {
    for (const auto& n : nodes(role, label))
      if ((n.bounds.x0 >= 400) == second) return n;
    return std::nullopt;
  }
  void click(folium_ui::Role role, std::string_view label, bool second = false) {
    const auto n = node(role, label, second);
    ASSERT_TRUE(n) << label;
    // Queued by the id from the last frame; the run() below delivers it, and that is the frame in
    // which the grid returns its choice.
    h.ctx().registry().queue({n->id, folium_ui::ActionKind::Click, {}});
    run();
    // What the click chose, and the registry of the frame after it.
    const auto kept = chosen;
    const auto kept_second = second_chosen;
    // This frame clears both choices again, which is why they were put aside and are restored
    // after it.
    run();
    chosen = kept;
    second_chosen = kept_second;
  }
  void set_picker(std::string_view hex, bool second = false) {
    // The picker is the Group of this label and the swatch that opens it is the Button, so the
    // role decides which one is found. The picker must already be open.
    const auto n = node(folium_ui::Role::Group, "Other colour…", second);
    ASSERT_TRUE(n);
    h.ctx().registry().queue({n->id, folium_ui::ActionKind::SetValue, std::string(hex)});
    run();
  }
  // Looks at the first grid alone, in the registry's order.
  std::vector<std::string> marked() const {
    std::vector<std::string> out;
    for (const auto& n : const_cast<Grids*>(this)->h.ctx().registry().last_frame())
      if (n.role == folium_ui::Role::Button && n.flags.selected && n.bounds.x0 < 400)
        out.push_back(n.label);
    return out;
  }
};

TEST(Swatches, ColourArithmetic) {
  // Channels are scaled by 255 and rounded: 0.89 gives 226.95, so 227, and 0.13 gives 33.15, so
  // 33.
  EXPECT_EQ(comments::to_rgb8({0.89, 0.13, 0.13}), (std::array<std::uint8_t, 3>{227, 33, 33}));
  // Out of range values go to the nearest end, and a NaN becomes 0.
  EXPECT_EQ(comments::to_rgb8({-1, 2, std::nan("")}), (std::array<std::uint8_t, 3>{0, 255, 0}));
  EXPECT_EQ(comments::hex_name({0.2, 0.4, 0.6}), "#336699");
  ASSERT_NE(comments::palette_colour({1.0, 0.95, 0.01}), nullptr);
  EXPECT_EQ(comments::palette_colour({1.0, 0.95, 0.01})->name, "Yellow");
  // Lowering green from 0.95 to 0.91 takes the colour out of Yellow's reach.
  EXPECT_EQ(comments::palette_colour({1.0, 0.91, 0.0}), nullptr);
  // Exactly 0.02 apart is no longer the same colour.
  EXPECT_FALSE(comments::close_colours({0.5, 0.5, 0.5}, {0.52, 0.5, 0.5}));
  EXPECT_EQ(comments::status_name(comments::ReviewState::Rejected), "Rejected");
  std::vector<std::string_view> order;
  for (auto s : comments::kStatusMenuOrder) order.push_back(comments::status_name(s));
  EXPECT_EQ(order, (std::vector<std::string_view>{"None", "Accepted", "Cancelled", "Completed",
                                                  "Rejected"}));
}

TEST(Swatches, CurrentColourMarksTheCloseSwatchOnly) {
  struct Case {
    std::optional<Rgb> current;
    std::vector<std::string> marked;
  };
  const Case cases[] = {{Rgb{1.0, 0.95, 0.01}, {"Yellow"}},
                        {Rgb{1.0, 0.91, 0.0}, {}},
                        {std::nullopt, {}},
                        {Rgb{0.18, 0.62, 0.36}, {"Green"}}};
  for (const auto& c : cases) {
    // A new harness for each case, so no picker or recent colour is carried over.
    Grids g;
    g.current = c.current;
    g.run();
    g.run();
    EXPECT_EQ(g.marked(), c.marked);
  }
}

TEST(Swatches, GridOrderAndAClickGivesTheExactColour) {
  Grids g;
  g.run();
  std::vector<std::pair<float, float>> places;
  for (std::string_view name : {"Yellow", "Purple", "Other colour…", "Blue", "Black"}) {
    const auto n = g.node(folium_ui::Role::Button, name);
    ASSERT_TRUE(n) << name;
    places.emplace_back(n->bounds.x0, n->bounds.y0);
    EXPECT_FLOAT_EQ(n->bounds.width(), 22);
  }
  // Swatches 22 wide stand 28 apart, five to a row, with the other colour as a sixth place in the
  // first: Purple is at 20 + 4 * 28 = 132, the other colour at 160, and the second row begins at
  // 20 + 28 = 48.
  EXPECT_EQ(places, (std::vector<std::pair<float, float>>{
                        {20, 20}, {132, 20}, {160, 20}, {20, 48}, {132, 48}}));
  g.click(folium_ui::Role::Button, "Green");
  ASSERT_TRUE(g.chosen);
  // Compared exactly: the palette's own values come back, not ones rounded through 8 bits, where
  // 0.18 would turn into 46 / 255, about 0.1804.
  EXPECT_EQ(*g.chosen, (Rgb{0.18, 0.62, 0.36}));
  EXPECT_TRUE(comments::recent_custom_colours(g.h.ctx()).empty());
}

TEST(Swatches, PickerOpensAtTheCurrentColourAndApplyRemembers) {
  Grids g;
  g.run();
  g.click(folium_ui::Role::Button, "Other colour…");
  ASSERT_TRUE(g.node(folium_ui::Role::Group, "Other colour…"));
  // With no current colour the picker starts at black.
  EXPECT_EQ(g.node(folium_ui::Role::Group, "Other colour…")->value, "#000000");
  EXPECT_TRUE(g.node(folium_ui::Role::Button, "Other colour…")->flags.selected);
  // The heading is left out while there are no recent colours.
  EXPECT_FALSE(g.node(folium_ui::Role::Label, "Recent colours"));
  g.set_picker("#336699");
  g.click(folium_ui::Role::Button, "Apply");
  ASSERT_TRUE(g.chosen);
  // Compared as bytes, since the picker's colour comes from hex digits and its fractions need not
  // be round.
  EXPECT_EQ(comments::to_rgb8(*g.chosen), (std::array<std::uint8_t, 3>{0x33, 0x66, 0x99}));
  EXPECT_EQ(comments::recent_custom_colours(g.h.ctx()).size(), 1u);
  // Closed after the choice; the recent row shows the colour by its code.
  EXPECT_FALSE(g.node(folium_ui::Role::Group, "Other colour…"));
  g.run();
  ASSERT_TRUE(g.node(folium_ui::Role::Button, "#336699"));
  // A recent colour is chosen by one click, without the picker.
  g.click(folium_ui::Role::Button, "#336699");
  ASSERT_TRUE(g.chosen);
  EXPECT_EQ(comments::hex_name(*g.chosen), "#336699");
}

TEST(Swatches, PaletteColourMadeWithThePickerIsReturnedButNotRemembered) {
  Grids g;
  g.current = Rgb{0.2, 0.4, 0.6};
  g.run();
  g.click(folium_ui::Role::Button, "Other colour…");
  EXPECT_EQ(g.node(folium_ui::Role::Group, "Other colour…")->value, "#336699");
  g.set_picker("#808080");
  g.click(folium_ui::Role::Button, "Apply");
  ASSERT_TRUE(g.chosen);
  // 128 / 255 is about 0.502, within 0.02 of the palette's Gray at 0.5, so it is not added to the
  // recent list. The caller still gets the picked value and not Gray's 0.5.
  EXPECT_NEAR((*g.chosen)[0], 128 / 255.0, 1e-12);
  EXPECT_TRUE(comments::recent_custom_colours(g.h.ctx()).empty());
}

TEST(Swatches, ASwatchClickClosesThePickerAndASecondOtherClickResetsIt) {
  Grids g;
  g.current = Rgb{0.2, 0.4, 0.6};
  g.run();
  g.click(folium_ui::Role::Button, "Other colour…");
  g.set_picker("#112233");
  // The picker holds an unapplied #112233 here; choosing a swatch drops it.
  g.click(folium_ui::Role::Button, "Red");
  EXPECT_TRUE(g.chosen);
  // Not drawn in the frame of the choice, and closed after it.
  EXPECT_FALSE(g.node(folium_ui::Role::Group, "Other colour…"));
  g.run();
  EXPECT_FALSE(g.node(folium_ui::Role::Group, "Other colour…"));
  g.click(folium_ui::Role::Button, "Other colour…");
  g.set_picker("#112233");
  g.click(folium_ui::Role::Button, "Other colour…");
  EXPECT_FALSE(g.node(folium_ui::Role::Group, "Other colour…"));
  g.click(folium_ui::Role::Button, "Other colour…");
  // Opened again, the picker starts from the current colour, so the #112233 typed before it was
  // closed is gone.
  EXPECT_EQ(g.node(folium_ui::Role::Group, "Other colour…")->value, "#336699");
}

TEST(Swatches, RecentListKeepsFiveWithoutNearDuplicates) {
  folium_ui::testing::Harness h;
  auto& ctx = h.ctx();
  comments::remember_custom_colour(ctx, {0.5, 0.5, 0.5});  // Gray
  // A colour that is not a number is ignored, not stored as black.
  comments::remember_custom_colour(ctx, {std::nan(""), 0, 0});
  EXPECT_TRUE(comments::recent_custom_colours(ctx).empty());
  // Leaves 0.5, 0.4, 0.3, 0.2, 0.1 as the red channels, newest first.
  for (int i = 1; i <= 5; ++i) comments::remember_custom_colour(ctx, {0.1 * i, 0.3, 0.7});
  comments::remember_custom_colour(ctx, {0.205, 0.3, 0.7});  // close to the second
  auto list = comments::recent_custom_colours(ctx);
  // 0.205 is 0.005 from 0.2, so it replaces that entry and moves to the front: 0.205, 0.5, 0.4,
  // 0.3, 0.1. Nothing is pushed out, and 0.1 is still last.
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0], (Rgb{0.205, 0.3, 0.7}));
  EXPECT_EQ(list[4][0], 0.1);
  comments::remember_custom_colour(ctx, {0.9, 0.05, 0.7});
  list = comments::recent_custom_colours(ctx);
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0], (Rgb{0.9, 0.05, 0.7}));
  EXPECT_NE(list[4][0], 0.1);  // the oldest dropped
  comments::remember_custom_colour(ctx, {1.5, -0.3, 0.25});
  // Stored after clamping, so 1.5 and -0.3 come back as 1 and 0.
  EXPECT_EQ(comments::recent_custom_colours(ctx)[0], (Rgb{1.0, 0.0, 0.25}));
}

TEST(Swatches, TwoGridsKeepTheirPickersApartAndShareTheRecentList) {
  Grids g;
  g.two = true;
  g.run();
  // Opens the picker of the right-hand grid; the open state belongs to one grid, so the left one
  // must stay closed.
  g.click(folium_ui::Role::Button, "Other colour…", true);
  EXPECT_TRUE(g.node(folium_ui::Role::Group, "Other colour…", true));
  EXPECT_FALSE(g.node(folium_ui::Role::Group, "Other colour…", false));
  g.set_picker("#123456", true);
  g.click(folium_ui::Role::Button, "Apply", true);
  EXPECT_TRUE(g.second_chosen);
  EXPECT_FALSE(g.chosen);
  g.run();
  // Applied in the second grid, yet listed in both: the recent colours are kept with the context
  // they share.
  EXPECT_TRUE(g.node(folium_ui::Role::Button, "#123456", false));
  EXPECT_TRUE(g.node(folium_ui::Role::Button, "#123456", true));
}

TEST(Swatches, FillPickerOffersNoFill) {
  folium_ui::testing::Harness h{{800, 600}};
  double now = 0;
  std::optional<Rgb> current;
  comments::FillChoice choice;
  const auto run = [&] {
    now += 0.016;
    folium_ui::testing::frame(h, now, [&](folium_ui::Ui& ui) {
      choice = comments::fill_picker(ui, {10, 10}, current).choice;
    });
  };
  run();
  const auto none = h.ctx().registry().find(folium_ui::Role::Button, "No fill");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->flags.selected);
  // With no current fill, "No fill" is the one marked widget, so no colour may be marked beside
  // it.
  for (const auto& n : h.ctx().registry().last_frame()) {
    if (n.label != "No fill") {
      EXPECT_FALSE(n.flags.selected) << n.label;
    }
  }
  h.ctx().registry().queue({none->id, folium_ui::ActionKind::Click, {}});
  run();
  // A choice of its own in the variant, so a caller can tell "remove the fill" from a colour.
  EXPECT_TRUE(std::holds_alternative<comments::NoFill>(choice));
  // The picker reports a choice without changing what the caller holds, so the test sets the new
  // current colour itself.
  current = Rgb{0.0, 0.47, 0.84};
  run();
  EXPECT_FALSE(h.ctx().registry().find(folium_ui::Role::Button, "No fill")->flags.selected);
  EXPECT_TRUE(h.ctx().registry().find(folium_ui::Role::Button, "Blue")->flags.selected);
  h.ctx().registry().queue(
      {h.ctx().registry().find(folium_ui::Role::Button, "Pink")->id, folium_ui::ActionKind::Click, {}});
  run();
  // Must hold before std::get below, which throws when the variant holds something else.
  ASSERT_TRUE(std::holds_alternative<Rgb>(choice));
  EXPECT_EQ(std::get<Rgb>(choice), (Rgb{1.0, 0.37, 0.64}));
}

}  // namespace
