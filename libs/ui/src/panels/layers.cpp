// The Layers tab: one row per optional-content group with its eye and name. A click only
// records the toggle; after the frame the inspector hands the new choices to the renderer
// and the pages are drawn again. Nothing is written to the document.

#include <algorithm>

#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/panels/panels.hpp"

namespace folium_ui::panels {
namespace gui = loom_ui::gui;
using gui::Role;

namespace {
constexpr float kLayerRowHeight = 32;
}  // namespace

theme::Color layer_row_fill(const Tokens& tokens, float hover, float press) {
  return theme::mix(theme::scale(tokens.hover, std::clamp(hover, 0.0f, 1.0f)),
                    tokens.pressed, std::clamp(press, 0.0f, 1.0f));
}

std::string_view layer_tooltip(bool visible) {
  return visible ? i18n::t("Hide layer") : i18n::t("Show layer");
}

void layers_body(Column& col, const Tokens& tokens, const folium_render::inspect::DocInfo& info,
                 std::optional<LayerToggle>& toggle) {
  if (info.layers.empty()) {
    empty(col, tokens, "layers", i18n::en("This document has no layers."));
    return;
  }
  auto& ctx = col.ui.ctx();
  const theme::FontId font{"proportional", 13};
  for (std::size_t i = 0; i < info.layers.size(); ++i) {
    const auto& layer = info.layers[i];
    const Rect rect{col.x0(), col.y, col.x0() + col.width(), col.y + kLayerRowHeight};
    col.y = rect.y1;
    // Two layers may share a name: each row is told apart by its place.
    Ui row = col.ui.child(static_cast<std::uint64_t>(i) + 1, rect);
    gui::WidgetFlags flags;
    flags.toggled = layer.visible;
    flags.focusable = true;
    const auto resp =
        row.interact("layer-row", rect, Role::CheckBox, layer.name, gui::Sense{true, false, true},
                     flags);
    const auto [h, p] = theme::Press::track(ctx, resp);
    const theme::Color fill = layer_row_fill(tokens, h, p);
    if (fill.a != 0) row.painter().rect_filled(rect, fill, 6);
    icons::paint(row, {rect.x0 + 4, rect.y0 + 7 + p, rect.x0 + 22, rect.y0 + 25 + p},
                 layer.visible ? "eye" : "eye-off", 16, tokens.icon);
    // The name as the document writes it, shortened to stay inside the row.
    widgets::row_text(row, rect.x0 + 32, (rect.y0 + rect.y1) / 2 + p, layer.name, font,
                      layer.visible ? tokens.text : tokens.text_muted,
                      std::max(rect.width() - 40, 0.0f));
    if (resp.hovered) ctx.set_cursor(gui::Cursor::PointingHand);
    widgets::hover_text(row, resp, layer_tooltip(layer.visible));
    if (resp.clicked) toggle = LayerToggle{i, !layer.visible};
  }
}

}  // namespace folium_ui::panels
