#pragma once
// What the field properties dialog's two source files share: the grid of a label column
// and a value column, drop-downs bound to a choice, and the row heights.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::prepare::dialog_parts {

using loom_ui::gui::Rect;
using loom_ui::gui::Ui;
using loom_ui::gui::Vec2;

inline constexpr float kRow = 30;

// The body font of the dialogs.
theme::FontId font(loom_ui::gui::Context& ctx);
// The widest of these (translated) labels.
float label_width(loom_ui::gui::Context& ctx, std::initializer_list<std::string_view> labels);
// A label at `at`, centred on a row `row` high; returns its right edge.
float label(Ui& ui, Vec2 at, std::string_view text, theme::Color color, float row = kRow);
// A wrapping text from `at`; returns the y below it.
float text(Ui& ui, Vec2 at, std::string_view text, theme::Color color);
// A drop-down `width` wide of `entries` (already translated, or shown as they are)
// showing `closed`, the entry `current` marked; `choose` gets the index picked (never
// while `ui` is disabled). Its own scope, named by `label`. Returns its rectangle.
Rect drop_down(Ui& ui, Vec2 at, float width, std::string_view label, std::string_view closed,
               const std::vector<std::string>& entries, std::size_t current,
               const std::function<void(std::size_t)>& choose);
// The width of a drop-down that fits the widest entry.
float drop_width(loom_ui::gui::Context& ctx, const std::vector<std::string>& entries);

}  // namespace folium_ui::prepare::dialog_parts
