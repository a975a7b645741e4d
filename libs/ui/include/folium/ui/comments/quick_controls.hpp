#pragma once
// The comment tool's controls in the quick bar: keep the tool selected, its colour, its
// fill (closed shapes), its opacity and its line thickness (line tools), each but the pin
// with a popup beside it. They change the tool's stored style at once.

#include <cstddef>
#include <optional>
#include <string_view>

#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/look/slider.hpp"
#include "folium/ui/quick_tool.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::comments {

using canvas::CommentTool;

// Tools whose style has a fill, and tools that draw lines of a width.
bool fill_tool(CommentTool tool);
bool line_tool(CommentTool tool);
// The number of controls the tool shows (3 to 5).
std::size_t control_count(CommentTool tool);

inline constexpr float kControlSide = 32;
inline constexpr float kControlGap = 2;

// The controls in a column from `at`, one under the other. `keep_tool_selected` is the
// window's pin. Gives the stroke colour picked in this frame, for the selected comment.
std::optional<Rgb> quick_bar_controls(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at,
                                      CommentTool tool, CommentPrefs& prefs,
                                      bool& keep_tool_selected);

// Whether one of the controls' popups is open (its keys are then its own).
bool quick_popup_open(loom_ui::gui::Context& ctx);

// The stored values the sliders keep to: 0.1..1 and 0.5..12 points, 1.0 and 1.0 for a
// value that is not a number.
double clamp_opacity(double v);
double clamp_width(double v);

// The sliders of the controls (look/slider.hpp).
using widgets::slider;

}  // namespace folium_ui::comments
