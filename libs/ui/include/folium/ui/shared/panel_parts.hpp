#pragma once
// The pieces every side panel is drawn with, whichever family's panel it is: the column its
// content fills from the top, the empty state, wrapped labels, byte counts and a row's menu.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "folium/ui/look/theme.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::panels {

// A region filled from the top: the next free line is at `y`.
struct Column {
  loom_ui::gui::Ui ui;
  float y = 0;
  explicit Column(loom_ui::gui::Ui region) : ui(std::move(region)), y(ui.rect().y0) {}
  float x0() const { return ui.rect().x0; }
  float width() const { return ui.rect().width(); }
  void space(float h) { y += h; }
};

// The icon the empty state shows for `icon`: the name itself, or "square" when the icon
// set lacks it.
std::string_view empty_icon(std::string_view icon);
// The placeholder of a tab with nothing to list: a 36-point icon and the translated
// sentence, centred.
void empty(Column& col, const theme::Tokens& tokens, std::string_view icon, std::string_view text);
// A label laid out from the column's left edge, wrapped at `wrap` points (none: the
// column's width); recorded for the accessibility tree. Returns its height.
float label(Column& col, std::string_view text, const theme::FontId& font, theme::Color color,
            std::optional<float> wrap = std::nullopt);
// A scroll area inside a panel that scrolls as a whole: `claim_wheel` says, each frame it
// is drawn, that the wheel over `area` is the area's; `wheel_claimed` tells the panel, in
// the next frame, whether the pointer is over such an area (and forgets the claim, which
// its area renews while it is drawn).
void claim_wheel(loom_ui::gui::Context& ctx, loom_ui::gui::Rect area);
bool wheel_claimed(loom_ui::gui::Context& ctx);
// "{n} byte" / "{n} bytes", translated.
std::string byte_count(std::uint64_t n);

// One entry of a row's menu: its shown label (empty for a separator) and whether it can be
// chosen.
struct RowMenuEntry {
  std::string_view label;
  bool enabled = true;
};
// A row's menu of `entries`, 200 points wide with its top left corner at `at` (moved up or
// left as far as it takes to stay inside the window), on the
// layer named `layer`, while `open`: answers the entry chosen this frame, which closes
// it. A press elsewhere closes it too, except the secondary click that opened it this
// frame (`opening`).
std::optional<std::size_t> row_menu(loom_ui::gui::Context& ctx, const theme::Tokens& tokens,
                                    const std::string& layer, loom_ui::gui::Vec2 at,
                                    std::span<const RowMenuEntry> entries, bool& open,
                                    bool opening);

}  // namespace folium_ui::panels
