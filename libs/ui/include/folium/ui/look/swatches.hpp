#pragma once
// The colour chooser of every colour choice: ten named swatches, "Other colour…" with the
// toolkit's picker and the window's recent custom colours; the fill chooser that puts
// "No fill" above it; and the colour arithmetic they share (8-bit colours, closeness).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "loom/ui/gui/context.hpp"

namespace folium_ui::swatches {

// A colour as the documents write it: red, green and blue from 0 to 1.
using Rgb = std::array<double, 3>;

struct NamedColour {
  std::string_view name;  // untranslated
  Rgb rgb;
};

// The swatches in grid order.
inline constexpr std::array<NamedColour, 10> PALETTE{{
    {"Yellow", {1.0, 0.94, 0.0}},
    {"Orange", {1.0, 0.54, 0.0}},
    {"Red", {0.89, 0.13, 0.13}},
    {"Pink", {1.0, 0.37, 0.64}},
    {"Purple", {0.54, 0.25, 0.82}},
    {"Blue", {0.0, 0.47, 0.84}},
    {"Light blue", {0.36, 0.75, 0.98}},
    {"Green", {0.18, 0.62, 0.36}},
    {"Gray", {0.5, 0.5, 0.5}},
    {"Black", {0.0, 0.0, 0.0}},
}};

// Two colours count as one when every channel differs by less than this.
inline constexpr double kCloseColour = 0.02;
bool close_colours(const Rgb& a, const Rgb& b);
// The palette entry close to `c`, if any.
const NamedColour* palette_colour(const Rgb& c);

// Each channel clamped to 0..1, times 255, rounded half away from zero (NaN reads as 0).
std::array<std::uint8_t, 3> to_rgb8(const Rgb& c);
Rgb from_rgb8(const std::array<std::uint8_t, 3>& c);
// The opaque drawing colour.
loom_ui::gui::Color to_color(const Rgb& c);
// "#336699".
std::string hex_name(const Rgb& c);

// Drawing constants (points).
inline constexpr float kSwatchCell = 22;
inline constexpr float kSwatchGap = 6;
inline constexpr loom_ui::gui::Color kMarkRing{20, 115, 230, 255};

// One swatch: a 22 × 22 button at `at` named `name`, a disc in `colour`, the marking ring
// while `selected` or hovered. `salt` tells swatches of one region apart.
loom_ui::gui::Response swatch(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at, const Rgb& colour,
                              bool selected, std::string_view name, std::uint64_t salt);

// What a grid drew and what was chosen in it this frame.
struct SwatchPick {
  std::optional<Rgb> chosen;
  loom_ui::gui::Vec2 size;
};

// The grid with its top left at `at` inside `ui`: two rows of swatches with "Other
// colour…", the recent colours and, while open, the picker with "Apply". `current` marks
// the swatches close to it and seeds the picker. The grid's own state lives under `ui`'s
// id, so two grids on one screen each need a child Ui of their own.
SwatchPick swatch_grid(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at, std::optional<Rgb> current);

// A fill choice: nothing changed, no fill, or a colour.
struct NoFill {
  friend bool operator==(const NoFill&, const NoFill&) = default;
};
using FillChoice = std::variant<std::monostate, NoFill, Rgb>;
struct FillPick {
  FillChoice choice;
  loom_ui::gui::Vec2 size;
};
// "No fill" above a swatch grid of its own, centred on the grid.
FillPick fill_picker(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at, std::optional<Rgb> current);

// The window's recent custom colours, most recent first (at most 5).
std::vector<Rgb> recent_custom_colours(loom_ui::gui::Context& ctx);
// Records a colour made with the picker: not a non-finite one, not one close to the
// palette; clamped; near duplicates give way to it at the front.
void remember_custom_colour(loom_ui::gui::Context& ctx, const Rgb& colour);

}  // namespace folium_ui::swatches
