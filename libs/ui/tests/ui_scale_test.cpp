// The interface-size setting, its hand-over to the toolkit and the number reader the
// options share.

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <limits>

#include "folium/ui/app.hpp"
#include "folium/ui/fonts.hpp"
#include "folium/ui/number_text.hpp"
#include "folium/ui/ui_scale.hpp"
#include "folium/ui/ui_scale_fonts.hpp"
#include "loom/ui/gui/harness.hpp"

namespace folium_ui {
namespace {

using ui_scale::Setting;

// The text is trimmed and matched without regard to case, then read as a percentage and divided by
// 100, so "125 %" becomes 1.25. Two trailing percent signs pass as one does. "NaN" and "inf" read
// as numbers, so they fail with the range message and not the format one. The bounds 50 and 300
// themselves are accepted.
TEST(UiScale, Parse) {
  const std::string range = "ui-scale must be between 50% and 300%";
  const std::pair<std::string_view, std::expected<Setting, std::string>> rows[] = {
      {"AUTO", Setting{}},
      {" auto ", Setting{}},
      {"aUtO", Setting{}},
      {"auto%", std::unexpected("ui-scale must be auto or a percentage, not auto%")},
      {" 50 ", Setting{0.5f}},
      {"300%", Setting{3.0f}},
      {"125 %", Setting{1.25f}},
      {"125%%", Setting{1.25f}},
      {"+125", Setting{1.25f}},
      {"49", std::unexpected(range)},
      {"301%", std::unexpected(range)},
      {"%", std::unexpected("ui-scale must be auto or a percentage, not %")},
      {"", std::unexpected("ui-scale must be auto or a percentage, not ")},
      {"1e2", Setting{1.0f}},
      {"NaN", std::unexpected(range)},
      {"inf", std::unexpected(range)},
      {"12 5", std::unexpected("ui-scale must be auto or a percentage, not 12 5")},
  };
  for (const auto& [text, want] : rows) EXPECT_EQ(ui_scale::parse(text), want) << text;
}

TEST(UiScale, WantedFactor) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // With no setting the second argument is the factor as it stands, not divided by the pixels per
  // point. A value such as 3.5 or NaN falls back to 1.0.
  EXPECT_EQ(ui_scale::wanted_factor({}, 2.0f, 2.0f), 2.0f);
  EXPECT_EQ(ui_scale::wanted_factor({}, 3.5f, 1.0f), 1.0f);
  EXPECT_EQ(ui_scale::wanted_factor({}, nan, 1.0f), 1.0f);
  // A setting is divided by the pixels per point: 1.5 / 2.0 = 0.75. Where that divisor is absent,
  // zero or NaN, the setting is used undivided.
  EXPECT_EQ(ui_scale::wanted_factor({1.5f}, 1.0f, 2.0f), 0.75f);
  for (auto ppp : {std::optional<float>{}, std::optional(0.0f), std::optional(nan)})
    EXPECT_EQ(ui_scale::wanted_factor({1.5f}, 1.0f, ppp), 1.5f);
}

// `state` remembers the last factor handed over, `zoom.next` holds one still waiting, and
// `begin_frame` moves it into `zoom.factor`, returning true only when there was one to move.
TEST(UiScale, SyncHandsOverOncePerChange) {
  loom_ui::gui::Harness h;
  ui_scale::SyncState state;
  auto& zoom = ui_scale::toolkit_zoom(h.ctx());
  ASSERT_TRUE(zoom.keyboard_zoom);
  // Already at 1.0: recorded, keyboard zoom off, nothing to apply.
  ui_scale::sync(h.ctx(), 1.0f, state);
  EXPECT_EQ(state, 1.0f);
  EXPECT_FALSE(zoom.keyboard_zoom);
  EXPECT_FALSE(zoom.next);
  ui_scale::sync(h.ctx(), 1.5f, state);
  EXPECT_EQ(zoom.next, 1.5f);
  EXPECT_EQ(zoom.factor, 1.0f);
  EXPECT_EQ(h.ctx().repaint_deadline(), 0.0);
  EXPECT_TRUE(ui_scale::begin_frame(h.ctx()));
  EXPECT_EQ(zoom.factor, 1.5f);
  // `state` already holds 1.5, so the same factor again leaves `next` empty and the following
  // frame has nothing to apply.
  ui_scale::sync(h.ctx(), 1.5f, state);
  EXPECT_FALSE(zoom.next);
  EXPECT_FALSE(ui_scale::begin_frame(h.ctx()));
}

// Without the option the step follows `interface_zoom`. Once "ui-scale" is set it wins, although
// the zoom is still 2.0.
TEST(UiScale, FrameStepTakesTheSettingOrTheInterfaceZoom) {
  loom_ui::gui::Harness h;
  auto app = FoliumApp::create();
  app->interface_zoom = 2.0f;
  h.frame(1, [&](loom_ui::gui::Ui&) { ui_scale::frame_step(*app, h.ctx()); });
  EXPECT_EQ(app->ui_scale_sync, 2.0f);
  ASSERT_TRUE(app->set_option("ui-scale", "150%"));
  h.frame(2, [&](loom_ui::gui::Ui&) { ui_scale::frame_step(*app, h.ctx()); });
  EXPECT_EQ(app->ui_scale_sync, 1.5f);  // the harness draws at 1 pixel per point
  EXPECT_EQ(ui_scale::toolkit_zoom(h.ctx()).next, 1.5f);
}

// A new interface size builds the fonts again at that size and scales the toolkit's
// style from its saved base, so going back restores it exactly.
TEST(UiScale, ANewSizeRebuildsTheFontsAndScalesTheStyle) {
  loom_ui::gui::Harness h;
  auto app = FoliumApp::create();
  // `ImGui::GetStyle` reads the current context, so the harness's must be current before the style
  // is read.
  ImGui::SetCurrentContext(h.ctx().imgui());
  // A copy, not a reference: the style itself changes in the loop below.
  const ImGuiStyle base = ImGui::GetStyle();
  ASSERT_GT(base.FramePadding.x, 0);
  app->prepare_frame(h.ctx(), 1.0f);
  EXPECT_FALSE(app->prepare_frame(h.ctx(), 1.0f));  // nothing changed: no build
  // Starts at the factor already in use, so that 1.5 counts as a change.
  ui_scale::SyncState state = 1.0f;
  // The sizes go down in steps to catch scaling from the previous, already floored style. A
  // padding of 5 becomes 7 at 1.5 and must become 6 at 1.25, but scaling that 7 by 1.25 / 1.5
  // would give 5.
  for (const float factor : {1.5f, 1.25f, 1.0f}) {
    ui_scale::sync(h.ctx(), factor, state);
    EXPECT_TRUE(app->prepare_frame(h.ctx(), 2.0f)) << factor;
    // The fonts' density is the window's pixels per point times the factor, 3.0 at 1.5.
    EXPECT_FLOAT_EQ(theme::interface_fonts(h.ctx()).pixels_per_point(), 2.0f * factor);
    const ImGuiStyle& now = ImGui::GetStyle();
    EXPECT_FLOAT_EQ(now.FramePadding.x, std::floor(base.FramePadding.x * factor));
    EXPECT_FLOAT_EQ(now.ItemSpacing.y, std::floor(base.ItemSpacing.y * factor));
    EXPECT_FLOAT_EQ(now.ScrollbarSize, std::floor(base.ScrollbarSize * factor));
  }
  EXPECT_EQ(ImGui::GetStyle().WindowPadding.x, base.WindowPadding.x);
  EXPECT_EQ(ImGui::GetStyle().GrabMinSize, base.GrabMinSize);
}

// One leading plus is allowed, but no minus sign or space. The largest value passes and the one
// above it gets a message of its own, as does empty text.
TEST(NumberText, WholeNumbers) {
  const std::pair<std::string_view, std::expected<std::uint64_t, std::string>> rows[] = {
      {"0", 0},
      {"+7", 7},
      {"18446744073709551615", UINT64_MAX},
      {"", std::unexpected("cannot parse integer from empty string")},
      {"two", std::unexpected("invalid digit found in string")},
      {"+", std::unexpected("invalid digit found in string")},
      {"-1", std::unexpected("invalid digit found in string")},
      {" 1", std::unexpected("invalid digit found in string")},
      {"18446744073709551616", std::unexpected("number too large to fit in target type")},
  };
  for (const auto& [text, want] : rows) EXPECT_EQ(number_text::parse_u64(text), want) << text;
}

// Numbers beyond the range of a float are not errors: "1e400" reads as infinity and "1e-400" as
// zero.
TEST(NumberText, DecimalNumbers) {
  const std::pair<std::string_view, float> good[] = {
      {"150", 150.0f},
      {"+1.5", 1.5f},
      {"-.5", -0.5f},
      {"2.", 2.0f},
      {"1e2", 100.0f},
      {"1E-1", 0.1f},
      {"1e400", std::numeric_limits<float>::infinity()},
      {"1e-400", 0.0f},
      {"-inf", -std::numeric_limits<float>::infinity()},
      {"Infinity", std::numeric_limits<float>::infinity()},
  };
  for (const auto& [text, want] : good) EXPECT_EQ(number_text::parse_f32(text), want) << text;
  // Checked apart from the table because NaN never equals itself.
  EXPECT_TRUE(std::isnan(*number_text::parse_f32("NaN")));
  EXPECT_EQ(number_text::parse_f32(""), std::unexpected("cannot parse float from empty string"));
  // Spaces are refused here, though `ui_scale::parse` accepts them around its text.
  for (std::string_view bad : {".", "+", "1e", "1.2.3", "0x10", " 1", "1 ", "abc", "1,5"})
    EXPECT_EQ(number_text::parse_f32(bad), std::unexpected("invalid float literal")) << bad;
}

}  // namespace
}  // namespace folium_ui
