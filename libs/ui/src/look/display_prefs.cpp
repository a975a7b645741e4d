/*
 * Turns user preferences into settings texts and back, and puts two of them, wheel speed and
 * animation, into the GUI style. Parsing and naming share one table per preference, indexed by the
 * value's number, so a table and its enum have to keep the same order. The default unit comes from
 * the locale variables and is worked out once per process. For animation, `frame` decides whether
 * things may move and `sync_style` swaps the style's timings, keeping the earlier ones in the
 * object's fields until animation returns.
 */
#include "folium/ui/look/display_prefs.hpp"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "folium/cos/ascii.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui {

namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The region of a locale value ("en_US.UTF-8", "zh-Hans-CN"): the first two-letter part
// after the language, upper-cased.
std::optional<std::string> locale_region(std::string_view value) {
  // The encoding and modifier go first: "en_US.UTF-8" becomes "en_US", "en" is passed over as the
  // language and "US" is returned. In "zh-Hans-CN" the four-letter "Hans" fails the length test
  // and the loop goes on to "CN". A bare "C" has no second part and gives none.
  value = value.substr(0, value.find_first_of(".@"));
  bool language = true;
  while (!value.empty()) {
    std::size_t cut = value.find_first_of("_-");
    std::string_view part = value.substr(0, cut);
    if (!language && part.size() == 2 && is_ascii_letter(part[0]) && is_ascii_letter(part[1])) {
      std::string region(part);
      for (char& c : region) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
      return region;
    }
    language = false;
    if (cut == std::string_view::npos) break;
    value.remove_prefix(cut + 1);
  }
  return std::nullopt;
}

}  // namespace

// Named, so that these never meet another file's in a unity build.
namespace preference_names {

// The settings texts of a preference's values, in the values' order.
template <std::size_t N>
using Names = std::array<std::string_view, N>;

constexpr Names<4> kUnitNames{"inches", "millimetres", "centimetres", "points"};
constexpr Names<3> kScrollSpeedNames{"slow", "normal", "fast"};
constexpr Names<3> kAnimationNames{"system", "on", "off"};
constexpr Names<5> kModeNames{"all", "read", "edit", "convert", "sign"};

// The value whose settings text is `text` (in any ASCII case with `any_case`), none for
// any other text.
template <class Choice, std::size_t N>
std::optional<Choice> parse_named(std::string_view text, const Names<N>& names,
                                  bool any_case = false) {
  // The position of the match becomes the value: "fast" at index 2 gives the value 2. Reordering a
  // table without its enum would change what a text means.
  for (std::size_t i = 0; i < N; ++i) {
    if (any_case ? folium_cos::ascii::ascii_iequal(names[i], text) : names[i] == text)
      return Choice(static_cast<typename Choice::Value>(i));
  }
  return std::nullopt;
}

// The settings text of `value`; that of `fallback` for a value past the table.
template <std::size_t N>
std::string_view name_in(const Names<N>& names, std::size_t value, std::size_t fallback) {
  // `fallback` is not checked against the table, so callers pass an enum value that lies inside
  // it.
  return names[value < N ? value : fallback];
}

}  // namespace preference_names

using preference_names::kAnimationNames;
using preference_names::kModeNames;
using preference_names::kScrollSpeedNames;
using preference_names::kUnitNames;
using preference_names::name_in;
using preference_names::parse_named;

namespace units {

Unit Unit::from_environment(const std::function<const char*(const char*)>& getenv) {
  // The list is in order of priority. A variable that is unset, empty or without a region, such as
  // "C", hands the question to the next, and the first one with a region decides: "en_GB" gives
  // millimetres. With no region at all the result is inches.
  for (const char* name : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
    const char* value = getenv(name);
    if (value == nullptr) continue;
    auto region = locale_region(value);
    if (!region) continue;
    // The three countries that still measure in inches.
    return *region == "US" || *region == "LR" || *region == "MM" ? Inches : Millimetres;
  }
  return Inches;
}

Unit Unit::system() {
  static std::once_flag once;
  static Unit unit;
  // The environment is read on the first call; later changes to the variables are not seen.
  // Threads that arrive during that call wait for its result.
  std::call_once(
      once, [] { unit = from_environment([](const char* name) { return std::getenv(name); }); });
  return unit;
}

std::optional<Unit> Unit::parse(std::string_view text) {
  return parse_named<Unit>(text, kUnitNames);
}

std::string_view Unit::name() const { return name_in(kUnitNames, value_, Inches); }

}  // namespace units

namespace scroll_speed {

std::optional<ScrollSpeed> ScrollSpeed::parse(std::string_view text) {
  return parse_named<ScrollSpeed>(text, kScrollSpeedNames);
}

std::string_view ScrollSpeed::name() const { return name_in(kScrollSpeedNames, value_, Normal); }

float ScrollSpeed::points_per_line() const {
  switch (value_) {
    case Slow:
      return 50;
    case Normal:
      return 100;
    case Fast:
      return 200;
  }
  return 100;
}

void ScrollSpeed::set_line_speed(loom_ui::gui::Context& ctx) const {
  float wanted = points_per_line();
  // Both styles are written below, so switching between light and dark keeps the speed; the test
  // spares the write on calls where the style in use already has it.
  if (ctx.current_style().wheel_line_points == wanted) return;
  ctx.with_styles([&](loom_ui::gui::UiStyle& light, loom_ui::gui::UiStyle& dark) {
    light.wheel_line_points = wanted;
    dark.wheel_line_points = wanted;
  });
}

}  // namespace scroll_speed

namespace motion {

std::optional<AnimationEffects> AnimationEffects::parse(std::string_view text) {
  return parse_named<AnimationEffects>(text, kAnimationNames, /*any_case=*/true);
}

std::string_view AnimationEffects::name() const {
  return name_in(kAnimationNames, value_, System);
}

void Motion::sync_style(loom_ui::gui::Context& ctx, bool animate) {
  // `saved` means that the fields hold the moving style's timings and the style holds the still
  // ones. Animating with nothing saved therefore needs no work.
  if (animate && !saved) return;
  loom_ui::gui::UiStyle current = ctx.current_style();
  // Saved on the first still call alone. A second save would store the zeros written by the first,
  // and animation could not be restored.
  if (!saved) {
    animation_time = current.animation_time;
    scroll_duration = {current.scroll_duration_min, current.scroll_duration_max};
    scroll_speed = current.scroll_speed;
    saved = true;
  }
  float want_time = animate ? animation_time : 0.0f;
  std::array<float, 2> want_duration = animate ? scroll_duration : std::array<float, 2>{0, 0};
  // An infinite scroll speed goes with the zero durations, so that a scroll has no travel time
  // left.
  float want_speed = animate ? scroll_speed : std::numeric_limits<float>::infinity();
  // != is true for a NaN, which therefore counts as different.
  bool differs =
      current.animation_time != want_time || current.scroll_duration_min != want_duration[0] ||
      current.scroll_duration_max != want_duration[1] || current.scroll_speed != want_speed;
  if (differs) {
    ctx.with_styles([&](loom_ui::gui::UiStyle& light, loom_ui::gui::UiStyle& dark) {
      for (auto* s : {&light, &dark}) {
        s->animation_time = want_time;
        s->scroll_duration_min = want_duration[0];
        s->scroll_duration_max = want_duration[1];
        s->scroll_speed = want_speed;
      }
    });
  }
  // Cleared after the old timings are back, so that the next switch to still saves the style as it
  // is then.
  if (animate) saved = false;
}

void Motion::frame(loom_ui::gui::Context& ctx, AnimationEffects effects, double now) {
  // The source is asked at most once per 2.0 of `now`, whatever `effects` says. An empty answer
  // leaves the last known `os_reduced` in force and also waits for the next turn, as `checked_at`
  // is set first.
  if (source && now - checked_at >= 2.0) {
    checked_at = now;
    if (auto answer = source()) os_reduced = *answer;
  }
  bool animate = effects == AnimationEffects::On    ? true
                 : effects == AnimationEffects::Off ? false
                                                    : !os_reduced;
  sync_style(ctx, animate);
}

}  // namespace motion

std::optional<Mode> Mode::parse(std::string_view text) {
  return parse_named<Mode>(text, kModeNames);
}

std::string_view Mode::name() const { return name_in(kModeNames, value_, All); }

std::optional<std::array<double, 3>> rgb_triple(const nlohmann::json& value) {
  // The array test comes before the size, since a JSON object can have three members too. One bad
  // element rejects the whole triple.
  if (!value.is_array() || value.size() != 3) return std::nullopt;
  std::array<double, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& v = value[i];
    if (!v.is_number()) return std::nullopt;
    double d = v.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    // Finite numbers out of range are clamped, not rejected: [1.5, -0.2, 0.5] gives 1, 0, 0.5.
    out[i] = d < 0 ? 0 : d > 1 ? 1 : d;
  }
  return out;
}

}  // namespace folium_ui
