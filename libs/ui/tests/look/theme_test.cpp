/*
 * Pins down the look of the interface: the colour tables, the style that `apply` writes to both
 * the context and ImGui, the choice of light or dark, the colour arithmetic and the wash behind
 * pressed widgets. `apply` is run light, dark and light again on one context to show that nothing
 * of the dark style is left and that the font atlas follows the text gamma. The press tests feed
 * pointer input to a harness and read the hover and press amounts, from which the wash colour is
 * mixed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <imgui.h>

#include <nlohmann/json.hpp>

#include "folium/ui/look/theme.hpp"
#include "ui_harness.hpp"

namespace folium_ui::theme {
namespace {

TEST(Tokens, BeforeApplyTheLightSetAndBothTablesExact) {
  Harness h;
  // Read before any `apply`, so this is the default a context answers with.
  Tokens t = Tokens::get(h.ctx());
  EXPECT_FALSE(t.dark);
  EXPECT_EQ(t.radius, 6);
  EXPECT_EQ(t, Tokens::light_set());

  struct Row {
    // A pointer to member lets one loop check the same field in both sets.
    Color Tokens::*field;
    std::uint32_t light, dark;
  };
  const Row rows[] = {
      {&Tokens::canvas, 0xE9E9EB, 0x1B1B1E},     {&Tokens::panel, 0xFFFFFF, 0x26262A},
      {&Tokens::surface, 0xFFFFFF, 0x26262A},    {&Tokens::sunken, 0xF1F1F3, 0x19191C},
      {&Tokens::raised, 0xFFFFFF, 0x2E2E33},     {&Tokens::border_strong, 0xDADADE, 0x3C3C43},
      {&Tokens::border, 0xE8E8EB, 0x333339},     {&Tokens::text, 0x222226, 0xECECEF},
      {&Tokens::text_muted, 0x5E5E66, 0xAEAEB6}, {&Tokens::text_faint, 0x6B6B73, 0x97979E},
      {&Tokens::icon, 0x44444B, 0xD4D4DA},       {&Tokens::hover, 0xF0F0F3, 0x34343A},
      {&Tokens::pressed, 0xE4E4E9, 0x3E3E45},    {&Tokens::accent_tint, 0xE6EEFD, 0x233A63},
      {&Tokens::accent, 0x1B63E0, 0x4B8BF5},     {&Tokens::accent_text, 0x1755C4, 0x8CB6FA},
      {&Tokens::selection, 0xE3ECFD, 0x243657},  {&Tokens::field, 0xFFFFFF, 0x1E1E22},
      {&Tokens::focus, 0x1B63E0, 0x3D7DEE},
  };
  const Tokens light = Tokens::light_set(), dark = Tokens::dark_set();
  for (const Row& r : rows) {
    EXPECT_EQ(light.*(r.field), rgb(r.light));
    EXPECT_EQ(dark.*(r.field), rgb(r.dark));
  }
  // Kept out of the table because its alpha is not full, which a six-digit value cannot express.
  EXPECT_EQ(light.shadow, (Color{0, 0, 0, 34}));
  EXPECT_EQ(dark.shadow, (Color{0, 0, 0, 120}));
  EXPECT_TRUE(dark.dark);
  EXPECT_EQ(dark.radius, 6);
}

TEST(Apply, SetsTheStyleAndDarkThenLightRestoresEveryValueAndTheGamma) {
  Harness h;
  auto& ctx = h.ctx();
  // `ImGui::GetStyle` reads whichever context is current, so the harness's own must be made
  // current first.
  ImGui::SetCurrentContext(ctx.imgui());
  apply(ctx, false);
  const Style light = style(ctx);
  // Copied by value, as the later `apply` calls overwrite the style this is compared with.
  const ImGuiStyle light_imgui = ImGui::GetStyle();

  EXPECT_EQ(light.visuals.window_rounding, 10);
  EXPECT_EQ(light.visuals.menu_rounding, 8);
  for (const WidgetVisuals* w :
       {&light.visuals.noninteractive, &light.visuals.inactive, &light.visuals.hovered,
        &light.visuals.active, &light.visuals.open}) {
    EXPECT_EQ(w->rounding, 6);
    EXPECT_EQ(w->fg_stroke.color, Tokens::light_set().text);
  }
  EXPECT_EQ(light.item_spacing, (loom_ui::gui::Vec2{8, 6}));
  EXPECT_EQ(light.button_padding, (loom_ui::gui::Vec2{10, 5}));
  EXPECT_EQ(light.scroll_bar_width, 8);
  EXPECT_EQ(light.floating_scroll_idle_width, 3);
  // The delay must be in both themes' styles, not just in the one now in force.
  EXPECT_FLOAT_EQ(ctx.style(loom_ui::gui::Theme::Light).tooltip_delay, 0.35f);
  EXPECT_FLOAT_EQ(ctx.style(loom_ui::gui::Theme::Dark).tooltip_delay, 0.35f);
  EXPECT_EQ(light.text_styles.at(TextStyle::Small), (FontId{"proportional", 11}));
  EXPECT_EQ(light.text_styles.at(TextStyle::Body), (FontId{"proportional", 13}));
  EXPECT_EQ(light.text_styles.at(TextStyle::Button), (FontId{"proportional", 13}));
  EXPECT_EQ(light.text_styles.at(TextStyle::Heading), (FontId{"semibold", 17}));
  EXPECT_EQ(light.visuals.text_gamma, 0.75f);
  EXPECT_EQ(light.visuals.inactive.bg_fill, Tokens::light_set().field);
  EXPECT_EQ(light.visuals.window_shadow, (Shadow{{0, 8}, 28, 0, Color{0, 0, 0, 38}}));
  EXPECT_EQ(light.visuals.popup_shadow, (Shadow{{0, 4}, 16, 0, Color{0, 0, 0, 30}}));
  EXPECT_EQ(ImGui::GetStyle().WindowRounding, 10);
  EXPECT_EQ(ImGui::GetStyle().PopupRounding, 8);
  EXPECT_EQ(ImGui::GetStyle().FrameRounding, 6);

  apply(ctx, true);
  const Style dark = style(ctx);
  EXPECT_TRUE(Tokens::get(ctx).dark);
  EXPECT_EQ(dark.visuals.text_gamma, 1.0f);
  EXPECT_EQ(dark.visuals.window_shadow.color, (Color{0, 0, 0, 110}));
  EXPECT_EQ(dark.visuals.window_fill, Tokens::dark_set().raised);

  apply(ctx, false);
  EXPECT_EQ(Tokens::get(ctx), Tokens::light_set());
  EXPECT_EQ(style(ctx).visuals, light.visuals);
  EXPECT_EQ(style(ctx).text_styles, light.text_styles);
  // Compares the whole structure, so any ImGui value that dark changes and light does not put back
  // shows up, even one not named above.
  EXPECT_EQ(std::memcmp(&ImGui::GetStyle(), &light_imgui, sizeof(ImGuiStyle)), 0);
  // The atlas follows the gamma: built light, rebuilt for dark and again for light.
  apply(ctx, false);
  // The first call's result is not checked; it only brings the atlas up to date, so that the next
  // call, with the same gamma and scale, has nothing to rebuild and returns false.
  prepare_fonts(ctx, 1.0f);
  EXPECT_FALSE(prepare_fonts(ctx, 1.0f));
  apply(ctx, true);
  EXPECT_TRUE(prepare_fonts(ctx, 1.0f));
  apply(ctx, false);
  EXPECT_TRUE(prepare_fonts(ctx, 1.0f));
}

TEST(Preference, SystemWithoutAReportedThemeIsLightAndTheJsonForm) {
  // Only `System` looks at the reported theme; the two explicit choices win over it, whether or
  // not one is reported.
  EXPECT_EQ(resolve(ThemePreference::System, std::nullopt), ThemeKind::Light);
  EXPECT_EQ(resolve(ThemePreference::System, ThemeKind::Dark), ThemeKind::Dark);
  EXPECT_EQ(resolve(ThemePreference::Light, ThemeKind::Dark), ThemeKind::Light);
  EXPECT_EQ(resolve(ThemePreference::Dark, std::nullopt), ThemeKind::Dark);
  EXPECT_EQ(debug_name(ThemeKind::Dark), "Dark");
  Harness h;
  EXPECT_EQ(resolve(h.ctx(), ThemePreference::System), ThemeKind::Light);
  h.ctx().set_system_theme(loom_ui::gui::Theme::Dark);
  EXPECT_EQ(resolve(h.ctx(), ThemePreference::System), ThemeKind::Dark);
  EXPECT_EQ(resolve(h.ctx(), ThemePreference::Light), ThemeKind::Light);

  using nlohmann::json;
  EXPECT_EQ(to_json(ThemePreference::System), json("System"));
  EXPECT_EQ(theme_preference_from_json(json("Dark")), ThemePreference::Dark);
  EXPECT_EQ(theme_preference_from_json(json::parse(R"({"Dark":null})")), ThemePreference::Dark);
  // `rfind` with position 0 matches only at the front, so 0 means the message begins with "invalid
  // type". The object form is taken with a null value, as for Dark above, but not with an object
  // inside.
  EXPECT_EQ(
      theme_preference_from_json(json::parse(R"({"Light":{}})")).error().rfind("invalid type", 0),
      0u);
  // Names are case-sensitive, and the error must quote both the rejected name and the accepted
  // ones.
  auto lower = theme_preference_from_json(json("dark"));
  ASSERT_FALSE(lower);
  EXPECT_NE(lower.error().find("`dark`"), std::string::npos);
  EXPECT_NE(lower.error().find("`System`, `Light`, `Dark`"), std::string::npos);
  EXPECT_FALSE(theme_preference_from_json(json(3)));
}

TEST(Colour, MixDarkenAndScaleRoundAsTheWidgetsPaint) {
  // Colour channels shrink along with alpha: half of 240 is 120, half of 243 is 121.5 and rounds
  // to 122, and half of 255 rounds to 128.
  EXPECT_EQ(mix(kTransparent, rgb(0xF0F0F3), 0.5f), (Color{120, 120, 122, 128}));
  // Each channel is multiplied by 0.78 and alpha is kept: 27 gives 21.06, 99 gives 77.22 and 224
  // gives 174.72, rounded to 21, 77 and 175.
  EXPECT_EQ(darken22(rgb(0x1B63E0)), (Color{21, 77, 175, 255}));
  // Here alpha is scaled too: 255 times 0.45 is 114.75, rounded to 115.
  EXPECT_EQ(scale(rgb(0x1B63E0), 0.45f), (Color{12, 45, 101, 115}));
  EXPECT_EQ(mix(rgb(0x123456), rgb(0xABCDEF), 1.0f), rgb(0xABCDEF));
}

TEST(Press, WashColoursAtTheEnds) {
  const Tokens t = Tokens::light_set();
  EXPECT_EQ(Press::wash_color(t, 0, 0, false).a, 0);
  EXPECT_EQ(Press::wash_color(t, 0, 0, true), t.selection);
  EXPECT_EQ(Press::wash_color(t, 1, 0, false), t.hover);
  // A full press hides the hover amount altogether, so the colour must be the same at each of the
  // three.
  for (float hover : {0.0f, 0.3f, 1.0f}) {
    EXPECT_EQ(Press::wash_color(t, hover, 1, false), t.pressed);
    EXPECT_EQ(Press::wash_color(t, hover, 1, true), t.accent_tint);
  }
  // Fully hovered and selected: the selection deepened 16 % towards the accent.
  EXPECT_EQ(Press::wash_color(t, 1, 0, true), mix(t.selection, t.accent, 0.16f));
}

TEST(Press, WashPaintsNothingWhenTransparentAndTheSelectionWhenSelected) {
  Harness h;
  testing::frame(h, 0, [](loom_ui::gui::Ui& ui) {
    auto none = testing::painted_by(ui, [&] { Press::wash(0, 0, ui, {10, 10, 50, 30}, 6, false); });
    EXPECT_TRUE(none.vertices.empty());
    auto sel = testing::painted_by(ui, [&] { Press::wash(0, 0, ui, {10, 10, 50, 30}, 6, true); });
    EXPECT_TRUE(sel.has(Tokens::light_set().selection));
  });
}

TEST(Press, TrackWithReducedMotionIsExactlyZeroOrOneAndEasesOtherwise) {
  Harness h;
  // An animation time of zero stands for reduced motion; it is set in both styles so that the
  // theme in force does not matter.
  h.ctx().with_styles([](loom_ui::gui::UiStyle& a, loom_ui::gui::UiStyle& b) {
    a.animation_time = b.animation_time = 0;
  });
  // Hover first, press second. It is written inside the frame and checked after it.
  std::pair<float, float> amounts;
  auto draw = [&](loom_ui::gui::Ui& ui) {
    auto r = ui.interact("b", {10, 10, 60, 40}, loom_ui::gui::Role::Button, "B");
    amounts = Press::track(ui.ctx(), r);
  };
  testing::frame(h, 0, draw);
  EXPECT_EQ(amounts, std::make_pair(0.0f, 0.0f));
  h.move({20, 20});
  testing::frame(h, 0.01, draw);
  EXPECT_EQ(amounts, std::make_pair(1.0f, 0.0f));
  h.press();
  testing::frame(h, 0.02, draw);
  EXPECT_EQ(amounts, std::make_pair(1.0f, 1.0f));

  // A new harness has the default animation time and no pointer state from the steps above.
  Harness eased;
  // The copy still captures `amounts` by reference, so both harnesses write to the same pair.
  auto draw2 = draw;
  testing::frame(eased, 0, draw2);
  eased.move({20, 20});
  // Move and press reach the same frame, so both amounts start to rise together. At 0.04, 0.03 s
  // later, a quarter of the hover's time has passed but half of the press's, so the press must be
  // ahead.
  eased.press();
  testing::frame(eased, 0.01, draw2);
  testing::frame(eased, 0.04, draw2);
  EXPECT_GT(amounts.first, 0.0f);
  EXPECT_LT(amounts.first, 1.0f);            // 0.12 s for the hover
  EXPECT_GT(amounts.second, amounts.first);  // 0.06 s for the press
  // Well past both durations, so each amount must have arrived at exactly one.
  testing::frame(eased, 0.3, draw2);
  EXPECT_EQ(amounts, std::make_pair(1.0f, 1.0f));
}

}  // namespace
}  // namespace folium_ui::theme
