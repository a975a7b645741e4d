/*
 * Checks how display preferences are read and how they reach the interface's styles. The first
 * tests are plain input and output: locale variables to a unit, words to settings, JSON to a
 * colour. The later ones use a fixture with its own interface context and look at the light and
 * dark styles after scroll speed or reduced motion is applied. Those calls keep state between
 * frames, so the order of the steps within each test is part of what is checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "folium/ui/look/display_prefs.hpp"
#include "loom/ui/gui/harness.hpp"

namespace folium_ui {
namespace {

using units::Unit;

TEST(Units, TheLocaleEnvironmentGivesTheSystemUnit) {
  struct Row {
    std::map<std::string, std::string> env;
    Unit want;
  };
  // The region decides, whatever its case or the parts around it: "zh-Hans-CN" passes over the
  // script to CN and gives millimetres, while "en_lr" gives inches. With no region anywhere the
  // answer is inches, which is why plain "de" differs from "de_DE.UTF-8".
  const Row rows[] = {
      {{{"LANG", "en_US.UTF-8"}}, Unit::Inches},
      {{{"LANG", "pt_BR"}}, Unit::Millimetres},
      {{{"LANG", "zh-Hans-CN"}}, Unit::Millimetres},
      {{{"LANG", "C"}}, Unit::Inches},
      {{}, Unit::Inches},
      {{{"LANG", "my_MM.UTF-8@calendar"}}, Unit::Inches},
      {{{"LANG", "en_lr"}}, Unit::Inches},
      // LC_ALL comes first; a value without a region is skipped.
      {{{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "en_US.UTF-8"}}, Unit::Millimetres},
      {{{"LC_ALL", "C.UTF-8"}, {"LC_MEASUREMENT", "en_US"}, {"LANG", "fr_FR"}}, Unit::Inches},
      // The language itself is never the region, even when it has two letters.
      {{{"LANG", "us"}}, Unit::Inches},
      {{{"LANG", "de"}}, Unit::Inches},
  };
  for (const auto& row : rows) {
    // Stands in for getenv, with null for an unset variable, so the rows don't depend on the
    // machine's own locale.
    Unit got = Unit::from_environment([&](const char* name) -> const char* {
      auto it = row.env.find(name);
      return it == row.env.end() ? nullptr : it->second.c_str();
    });
    EXPECT_EQ(got, row.want) << (row.env.empty() ? "(empty)" : row.env.begin()->second);
  }
  // The result depends on the machine running the test, so only its being the same on each call
  // can be checked.
  EXPECT_EQ(Unit::system(), Unit::system());
}

TEST(Parsers, ModeIsCaseSensitiveAnimationEffectsIsNot) {
  EXPECT_FALSE(Mode::parse("Read"));
  EXPECT_EQ(Mode::parse("read"), Mode::Read);
  EXPECT_EQ(Mode::parse("sign"), Mode::Sign);
  EXPECT_FALSE(Mode::parse(""));
  EXPECT_EQ(motion::AnimationEffects::parse("OFF"), motion::AnimationEffects::Off);
  EXPECT_EQ(motion::AnimationEffects::parse("System"), motion::AnimationEffects::System);
  // A prefix of a valid word is refused, not completed to "off".
  EXPECT_FALSE(motion::AnimationEffects::parse("of"));
  EXPECT_EQ(Unit::parse("millimetres"), Unit::Millimetres);
  EXPECT_FALSE(Unit::parse("mm"));
  EXPECT_EQ(scroll_speed::ScrollSpeed::parse("fast"), scroll_speed::ScrollSpeed::Fast);
  EXPECT_FALSE(scroll_speed::ScrollSpeed::parse("Fast"));
}

TEST(RgbTriple, TakesThreeFiniteNumbersClamped) {
  using nlohmann::json;
  // Out-of-range numbers are clamped, not refused: 1.5 becomes 1, -2 becomes 0 and 0.25 stays.
  auto t = rgb_triple(json::parse("[1.5, -2, 0.25]"));
  ASSERT_TRUE(t);
  EXPECT_EQ(*t, (std::array<double, 3>{1, 0, 0.25}));
  EXPECT_EQ(*rgb_triple(json::parse("[0, 1, 0]")), (std::array<double, 3>{0, 1, 0}));
  for (const char* bad :
       {"[1, 2]", "[1, \"2\", 3]", "[1, 2, 3, 4]", "{}", "0.5", "[true, 0, 0]", "null"}) {
    EXPECT_FALSE(rgb_triple(json::parse(bad))) << bad;
  }
  // JSON text has no way to write infinity, so the value is built directly. It must be refused,
  // not clamped to 1.
  json inf = json::array({1.0, std::numeric_limits<double>::infinity(), 0.0});
  EXPECT_FALSE(rgb_triple(inf));
}

class Counting : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture for each test, so style changes in one don't reach the next.
  loom_ui::gui::Harness h;
};

TEST_F(Counting, SetLineSpeedWritesOnlyOnChange) {
  using loom_ui::gui::Theme;
  using scroll_speed::ScrollSpeed;
  auto& ctx = h.ctx();
  // A marker in the dark style (the light one is current) shows whether a write
  // happened: a write sets both styles.
  auto mark = [&] {
    // Works on a copy of the dark style and puts it back, leaving the light style, which the speed
    // is compared with, untouched.
    auto dark = ctx.style(Theme::Dark);
    dark.wheel_line_points = 1;
    ctx.set_style(Theme::Dark, dark);
  };
  mark();
  ScrollSpeed(ScrollSpeed::Normal).set_line_speed(ctx);  // the current style already has 100
  EXPECT_EQ(ctx.style(Theme::Dark).wheel_line_points, 1.0f);
  // Fast differs from the current 100, so both styles get 200 and the marker is overwritten.
  // Repeating it after a new mark leaves the dark style at 1, as the light one already has 200.
  ScrollSpeed(ScrollSpeed::Fast).set_line_speed(ctx);
  EXPECT_EQ(ctx.style(Theme::Light).wheel_line_points, 200.0f);
  EXPECT_EQ(ctx.style(Theme::Dark).wheel_line_points, 200.0f);
  mark();
  ScrollSpeed(ScrollSpeed::Fast).set_line_speed(ctx);
  EXPECT_EQ(ctx.style(Theme::Dark).wheel_line_points, 1.0f);
  EXPECT_EQ(ScrollSpeed(ScrollSpeed::Slow).points_per_line(), 50.0f);
}

TEST_F(Counting, ReducingTwiceThenRestoringGivesTheSavedValuesExactly) {
  auto& ctx = h.ctx();
  // Uses values unlike round defaults, so that a restore which put back defaults instead of the
  // saved style would show.
  loom_ui::gui::UiStyle own = ctx.current_style();
  own.animation_time = 0.123f;
  own.scroll_duration_min = 0.07f;
  own.scroll_duration_max = 0.31f;
  own.scroll_speed = 777.5f;
  ctx.set_style(loom_ui::gui::Theme::Light, own);
  motion::Motion m;
  m.sync_style(ctx, true);  // nothing saved, animating: nothing to do
  EXPECT_FALSE(m.saved);
  m.sync_style(ctx, false);
  // The second call must not save again: it would store the zeroed times and infinite speed as the
  // user's own, and the restore below would bring those back.
  m.sync_style(ctx, false);
  for (auto theme : {loom_ui::gui::Theme::Light, loom_ui::gui::Theme::Dark}) {
    auto s = ctx.style(theme);
    EXPECT_EQ(s.animation_time, 0.0f);
    EXPECT_EQ(s.scroll_duration_max, 0.0f);
    EXPECT_TRUE(std::isinf(s.scroll_speed));
  }
  m.sync_style(ctx, true);
  auto back = ctx.current_style();
  EXPECT_EQ(back.animation_time, 0.123f);
  EXPECT_EQ(back.scroll_duration_min, 0.07f);
  EXPECT_EQ(back.scroll_duration_max, 0.31f);
  EXPECT_EQ(back.scroll_speed, 777.5f);
  // The saved style is dropped once restored, so a later reduction saves the style current at that
  // time.
  EXPECT_FALSE(m.saved);
}

TEST_F(Counting, TheSystemIsAskedEveryTwoSecondsAndAnUnknownAnswerKeepsTheLast) {
  auto& ctx = h.ctx();
  int asked = 0;
  // True means the system asks for reduced motion; an empty optional means it gave no answer.
  std::optional<bool> answer = true;
  motion::Motion m;
  m.source = [&] {
    ++asked;
    return answer;
  };
  m.frame(ctx, motion::AnimationEffects::System, 0.0);
  EXPECT_TRUE(m.os_reduced);
  EXPECT_EQ(ctx.current_style().animation_time, 0.0f);
  // One second after the first question is too early, so the count stays at 1. At 2.0 the full
  // interval has passed and it is asked again.
  m.frame(ctx, motion::AnimationEffects::System, 1.0);
  EXPECT_EQ(asked, 1);
  answer.reset();
  m.frame(ctx, motion::AnimationEffects::System, 2.0);
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(m.os_reduced);
  // The user's On wins over the system's last known wish, so the animation time comes back
  // although os_reduced was still true.
  m.frame(ctx, motion::AnimationEffects::On, 2.5);
  EXPECT_GT(ctx.current_style().animation_time, 0.0f);
}

}  // namespace
}  // namespace folium_ui
