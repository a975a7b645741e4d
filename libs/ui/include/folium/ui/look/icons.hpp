#pragma once
// The interface's icons: the built-in white set, the painter that tints a named icon
// into a rectangle, and the icon-only button of the whole interface.

#include <optional>
#include <span>
#include <string_view>

#include "folium/ui/look/theme.hpp"
#include "loom/ui/buttons/icon_button_style.hpp"
#include "loom/ui/gui/context.hpp"
#include "loom/ui/icons/svg_icon_set.hpp"

namespace folium_ui::icons {

// The 186 built-in drawings (generated from the icon package at build time).
std::span<const loom_ui::icons::IconEntry> builtin_icons();

namespace white_icons {
// Tint "#ffffff", stroke width "1.75", prefix "bytes://icons/", fallback "square";
// built once on first use and kept for the process.
const loom_ui::icons::SvgIconSet& MAP();
}  // namespace white_icons

// Rasterises an SVG document to `width` × `height` straight-alpha RGBA; none when it
// cannot be read or the size is not within 1..4096.
std::optional<loom_ui::gui::Image> rasterize_svg(std::string_view svg, int width, int height);
// Installs the white set's decoder for the "bytes://icons/" addresses in the context.
void install_decoder(loom_ui::gui::Context& ctx);

// The square an icon of side `size` takes, centred in `rect`, with both corners on the
// physical pixel grid of `pixels_per_point`.
loom_ui::gui::Rect icon_square(loom_ui::gui::Rect rect, float size, float pixels_per_point);
// Paints the named icon ("square" when unknown) tinted into the centre of `rect`.
void paint(loom_ui::gui::Ui& ui, loom_ui::gui::Rect rect, std::string_view name, float size,
           theme::Color tint);
// The same into the current Dear ImGui window, for screens drawn in one.
void paint_in_window(loom_ui::gui::Context& ctx, loom_ui::gui::Rect rect, std::string_view name,
                     float size, theme::Color tint);

// The looks of the icon button, from the tokens.
loom_ui::buttons::IconButtonStyle button_style(const theme::Tokens& tokens);
// The icon button's background (may be transparent) and its active outline colour.
theme::Color button_fill(const theme::Tokens& tokens, bool active, float hover, float press);
theme::Color button_outline(const theme::Tokens& tokens);

// The icon-only button: a `size` × `size` square at `at`. A size that is not a positive
// finite number of at most 4096 takes no space, paints nothing and cannot be clicked.
loom_ui::gui::Response button(loom_ui::gui::Ui& ui, loom_ui::gui::Vec2 at, std::string_view name,
                              float size, bool active, std::string_view tooltip);

}  // namespace folium_ui::icons
