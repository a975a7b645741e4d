// The pieces every side panel is drawn with: the empty state, wrapped labels, byte counts
// and a row's menu.

#include "folium/ui/shared/panel_parts.hpp"

#include <algorithm>
#include <string>

#include "folium/ui/i18n/counts.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/presses.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::panels {

namespace {

using theme::proportional;
using theme::Tokens;

// A label's record in the accessibility tree, which takes no input.
loom_ui::gui::Sense passive_sense() { return loom_ui::gui::Sense{false, false, false}; }

}  // namespace

// An unknown name falls back to "square", so the empty state still has a picture.
std::string_view empty_icon(std::string_view icon) {
  return icons::white_icons::MAP().canonical_name(icon) ? icon : std::string_view("square");
}

// Paints the wrapped lines from col.y down, leaves col.y below the last one and returns the height
// used. The width is held to at least 1 for a column squeezed to nothing.
float label(Column& col, std::string_view text, const theme::FontId& font, theme::Color color,
            std::optional<float> wrap) {
  const float width = std::max(wrap.value_or(col.width()), 1.0f);
  const auto lines = widgets::word_lines(col.ui.ctx(), text, font, width);
  const float line_h = theme::text_size(col.ui.ctx(), font, "Ag").y;
  const float top = col.y;
  for (const auto& l : lines) {
    theme::paint_text(col.ui, {col.x0(), col.y}, font, color, l);
    col.y += line_h;
  }
  // The salt comes from the text and not the position, so it stays the same when the label moves
  // on the panel.
  const std::string salt = "label:" + std::string(text);
  col.ui.interact(salt.c_str(), {col.x0(), top, col.x0() + width, col.y}, Role::Label,
                  std::string(text), passive_sense());
  return col.y - top;
}

void empty(Column& col, const Tokens& tokens, std::string_view icon, std::string_view text) {
  col.space(40);
  const float cx = col.x0() + col.width() / 2;
  icons::paint(col.ui, {cx - 18, col.y, cx + 18, col.y + 36}, empty_icon(icon), 36,
               tokens.text_muted);
  col.space(36 + 8);
  const std::string sentence(i18n::t(text));
  const theme::FontId font = proportional(13);
  const float line_h = theme::text_size(col.ui.ctx(), font, "Ag").y;
  const float top = col.y;
  for (const auto& line :
       widgets::word_lines(col.ui.ctx(), sentence, font, std::max(col.width(), 1.0f))) {
    // Each line is measured and centred by itself: one 100 wide around a centre of 150 starts at
    // 100.
    const float w = theme::text_size(col.ui.ctx(), font, line).x;
    theme::paint_text(col.ui, {cx - w / 2, col.y}, font, tokens.text_muted, line);
    col.y += line_h;
  }
  // One record spans all the lines, so the sentence is exposed whole and not in wrapped pieces.
  col.ui.interact("empty-state", {col.x0(), top, col.x0() + col.width(), col.y}, Role::Label,
                  sentence, passive_sense());
}

std::string byte_count(std::uint64_t n) { return i18n::byte_count(n); }

namespace {

// One rectangle for each context, kept in its memory under a fixed id that the claim and the check
// share.
Rect& claimed_area(loom_ui::gui::Context& ctx) {
  return ctx.memory<Rect>(loom_ui::gui::derive_id(0, "panel-wheel-claim"));
}

}  // namespace

void claim_wheel(loom_ui::gui::Context& ctx, Rect area) { claimed_area(ctx) = area; }

bool wheel_claimed(loom_ui::gui::Context& ctx) {
  // Reading uses the claim up: it is swapped for an empty rectangle, so an area that wants the
  // wheel must claim it again before the next check.
  const Rect area = std::exchange(claimed_area(ctx), Rect{});
  return area.width() > 0 && area.height() > 0 && area.contains(ctx.mouse());
}

std::optional<std::size_t> row_menu(loom_ui::gui::Context& ctx, const Tokens& tokens,
                                    const std::string& layer, loom_ui::gui::Vec2 at,
                                    std::span<const RowMenuEntry> entries, bool& open,
                                    bool opening) {
  // 4 of padding above and below, 28 for an item and 9 for a separator, which is an entry with an
  // empty label. Two items and a separator make 8 + 56 + 9 = 73. The steps of y in the loop below
  // must use the same numbers.
  float height = 8;
  for (const auto& e : entries) height += e.label.empty() ? 9 : 28;
  // Opened near the window's bottom or right edge, the menu moves up or left to stay whole.
  const Rect window = ctx.content_rect();
  // The outer max wins when the window is narrower than the menu: in a window from 0 to 150 the
  // min gives -54 and the menu starts at 0, keeping its left edge in view.
  const float left = std::max(window.x0, std::min(at.x, window.x1 - 200 - 4));
  const float top = std::max(window.y0, std::min(at.y, window.y1 - height - 4));
  const Rect menu{left, top, left + 200, top + height};
  Ui popup = ctx.layer_ui(layer.c_str(), menu);
  popup.painter().rect_filled(menu, tokens.raised, 6);
  popup.painter().rect_stroke(menu, tokens.border, 1, 6);
  std::optional<std::size_t> chosen;
  float y = menu.y0 + 4;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const RowMenuEntry& e = entries[i];
    if (e.label.empty()) {
      popup.painter().line({menu.x0 + 8, y + 4}, {menu.x1 - 8, y + 4}, tokens.border, 1);
      y += 9;
      continue;
    }
    // A copy, so that disabling one item does not carry over to the next.
    Ui item = popup;
    item.set_enabled(e.enabled);
    auto r = widgets::menu_item(item, {menu.x0 + 4, y, menu.x1 - 4, y + 28}, e.label, {});
    if (r.clicked && e.enabled) {
      // Separators are counted too, so the result indexes entries directly.
      chosen = i;
      open = false;
    }
    y += 28;
  }
  // The press that opens the menu can lie outside it, so the opening frame skips this test;
  // otherwise the menu could close as it appears.
  if (!opening && widgets::pressed_outside(ctx, menu)) open = false;
  return chosen;
}

}  // namespace folium_ui::panels
