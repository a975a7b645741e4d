#pragma once
// The display preferences that change how the whole window looks and moves: the
// measurement unit, the wheel scroll speed, the animation setting and the workspace
// mode, with their parsers, the system's measurement unit and the operations that push
// a preference into the toolkit's context.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "folium/ui/forward.hpp"

namespace folium_ui {

namespace units {

class Unit {
 public:
  enum Value : std::uint8_t { Inches = 0, Millimetres = 1, Centimetres = 2, Points = 3 };
  constexpr Unit(Value value = Inches) : value_(value) {}
  constexpr operator Value() const { return value_; }

  // The system's unit, from the locale environment (LC_ALL, LC_MEASUREMENT, LANG),
  // detected once per process.
  static Unit system();
  // The unit an environment gives; `getenv` answers a variable's value or null.
  static Unit from_environment(const std::function<const char*(const char*)>& getenv);
  // The settings text: "inches", "millimetres", "centimetres", "points".
  static std::optional<Unit> parse(std::string_view text);
  std::string_view name() const;

 private:
  Value value_;
};

}  // namespace units

namespace scroll_speed {

class ScrollSpeed {
 public:
  enum Value : std::uint8_t { Slow = 0, Normal = 1, Fast = 2 };
  constexpr ScrollSpeed(Value value = Normal) : value_(value) {}
  constexpr operator Value() const { return value_; }

  // "slow", "normal", "fast".
  static std::optional<ScrollSpeed> parse(std::string_view text);
  std::string_view name() const;
  // Points one wheel line scrolls: 50, 100, 200.
  float points_per_line() const;
  // Writes the speed into both styles of the context, only when it differs from the
  // current style's value (the write lock is taken only for a change).
  void set_line_speed(loom_ui::gui::Context& ctx) const;

 private:
  Value value_;
};

}  // namespace scroll_speed

namespace motion {

class AnimationEffects {
 public:
  enum Value : std::uint8_t { System = 0, On = 1, Off = 2 };
  constexpr AnimationEffects(Value value = System) : value_(value) {}
  constexpr operator Value() const { return value_; }

  // "system", "on", "off" in any ASCII case.
  static std::optional<AnimationEffects> parse(std::string_view text);
  std::string_view name() const;

 private:
  Value value_;
};

// The reduced-motion state: the system's query, when it was last asked and its last
// known answer, and the style's own values saved while motion is reduced.
struct Motion {
  std::function<std::optional<bool>()> source;
  double checked_at = -std::numeric_limits<double>::infinity();
  bool os_reduced = false;
  bool saved = false;
  float animation_time = 0;
  std::array<float, 2> scroll_duration{0, 0};
  float scroll_speed = 0;

  // Makes the context's styles animate (`animate`) or jump, keeping the style's own
  // values while motion is reduced and restoring them exactly afterwards.
  void sync_style(loom_ui::gui::Context& ctx, bool animate);
  // Asks `source` again when 2 s of input time passed, then syncs with the setting.
  void frame(loom_ui::gui::Context& ctx, AnimationEffects effects, double now);
};

}  // namespace motion

class Mode {
 public:
  enum Value : std::uint8_t { All = 0, Read = 1, Edit = 2, Convert = 3, Sign = 4 };
  constexpr Mode(Value value = All) : value_(value) {}
  constexpr operator Value() const { return value_; }

  // Exactly "all", "read", "edit", "convert" or "sign".
  static std::optional<Mode> parse(std::string_view text);
  std::string_view name() const;

 private:
  Value value_;
};

// A colour as three numbers 0..1 from a JSON array of exactly three finite numbers
// (each clamped); none for any other value.
std::optional<std::array<double, 3>> rgb_triple(const nlohmann::json& value);

}  // namespace folium_ui
