/*
 * Draws the appearance part of the preferences: a mode chooser above two cards, one for the light
 * theme and one for the dark. Choosing a mode runs a command through the caller's callback;
 * nothing here changes the theme itself. Each card lays out its title, a small painted picture of
 * the window and its radio buttons from top to bottom, and remembers the height it used for the
 * frame of the next pass. The picture takes its colours from its own palette, so both themes can
 * be shown whichever is in force.
 */
#include "folium/ui/look/appearance.hpp"

#include <cmath>
#include <string>

#include "folium/ui/look/theme.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::appearance {

using i18n::t;
using theme::Color;

namespace {

// The page colours stand outside the palette: the paper and its text look the same in both
// pictures.
constexpr Color kPageWhite{255, 255, 255, 255};
constexpr Color kPageTitle{48, 48, 48, 255};
constexpr Color kPageText{96, 96, 96, 255};

// Halves away from zero.
float round_away(float v) { return std::round(v); }

// Black at `alpha`, premultiplied.
constexpr Color black(std::uint8_t alpha) { return Color{0, 0, 0, alpha}; }

}  // namespace

// Both lists are positional and must follow the order of Palette's fields; a field added or moved
// there has to be changed in both.
Palette Palette::of(theme::ThemeKind kind) {
  if (kind == theme::ThemeKind::Dark) {
    return {{38, 38, 42, 255},    {27, 27, 30, 255},   {25, 25, 28, 255},   {236, 236, 239, 255},
            {212, 212, 218, 255}, {174, 174, 182, 255}, {75, 139, 245, 255}, {36, 54, 87, 255},
            {60, 60, 67, 255},    black(120)};
  }
  return {{255, 255, 255, 255}, {233, 233, 235, 255}, {241, 241, 243, 255}, {34, 34, 38, 255},
          {68, 68, 75, 255},    {94, 94, 102, 255},   {27, 99, 224, 255},   {227, 236, 253, 255},
          {218, 218, 222, 255}, black(34)};
}

// Paints in fixed steps from back to front, so the order of the calls is the stacking order. Only
// the left, top and width of `rect` count; the height is always kPictureHeight.
void picture(Ui& ui, Rect rect, theme::ThemeKind kind) {
  const Palette p = Palette::of(kind);
  auto painter = ui.painter();
  const auto fill = [&](float l, float tp, float r, float b, Color c, float radius) {
    painter.rect_filled(Rect{l, tp, r, b}, c, radius);
  };
  const auto outline = [&](float l, float tp, float r, float b, Color c, float radius) {
    painter.rect_stroke(Rect{l, tp, r, b}, c, 0.5f, radius);
  };
  const float x0 = rect.x0, y0 = rect.y0, w = rect.width();
  const float x1 = x0 + w, y1 = y0 + kPictureHeight;
  const float top = y0 + 25;
  // The side panels take a share of the width, rounded to whole units. At a width of 200 the left
  // one is 32 wide and the right one 44, which leaves 124 for the document area.
  const float left_edge = x0 + round_away(0.16f * w);
  const float right_edge = x1 - round_away(0.22f * w);
  const float s = left_edge - x0;
  const float pw = x1 - right_edge;
  // The thumbnails fill the middle half of the left panel: in a panel 32 wide they run from 8 to
  // 24.
  const float tx0 = x0 + 0.25f * s;
  const float tx1 = tx0 + 0.5f * s;
  // 1-6: the window, its title bar with a tab and a button, the toolbar.
  fill(x0, y0, x1, y1, p.surface, 3);
  fill(x0, y0, x1, y0 + 12, p.chrome, 0);
  fill(x0 + 6, y0 + 3, x0 + 42, y0 + 12, p.surface, 2);
  fill(x0 + 9, y0 + 6, x0 + 29, y0 + 8, p.text, 1);
  painter.circle_filled({x1 - 7, y0 + 6}, 2.5f, p.text_secondary, 12);
  fill(x0, y0 + 12, x1, y0 + 24, p.surface, 0);
  // 7: eight toolbar buttons, the first in the accent.
  for (int k = 0; k < 8; ++k) {
    const float bx = x0 + 8 + 9.0f * static_cast<float>(k);
    fill(bx, y0 + 15.5f, bx + 5, y0 + 20.5f, k == 0 ? p.accent : p.text_secondary, 1);
  }
  // 8-11: the left panel with three thumbnails, the second selected.
  fill(x0, top, left_edge, y1, p.surface, 0);
  fill(tx0, top + 6, tx1, top + 26, kPageWhite, 1);
  outline(tx0, top + 6, tx1, top + 26, p.border, 1);
  // The tint reaches 2 beyond the thumbnail on every side and must be painted before it, or it
  // would cover the page.
  fill(tx0 - 2, top + 30, tx1 + 2, top + 54, p.accent_tint, 2);
  fill(tx0, top + 32, tx1, top + 52, kPageWhite, 1);
  outline(tx0, top + 32, tx1, top + 52, p.border, 1);
  fill(tx0, top + 58, tx1, top + 78, kPageWhite, 1);
  outline(tx0, top + 58, tx1, top + 78, p.border, 1);
  // 12-14: the right panel, its heading and four lines.
  fill(right_edge, top, x1, y1, p.surface, 0);
  fill(right_edge + 5, top + 5, right_edge + 5 + 0.5f * pw, top + 7.5f, p.text, 1);
  for (int k = 0; k < 4; ++k) {
    const float ly = top + 14 + 8.0f * static_cast<float>(k);
    fill(right_edge + 5, ly, right_edge + 5 + 0.7f * pw, ly + 2, p.text_muted, 1);
  }
  // 15-19: the document area with its page, the page's shadow, title and text.
  fill(left_edge, top, right_edge, y1, p.canvas, 0);
  // Leaves 5 above and below the page, whose width then follows from its height and not from the
  // space between the panels.
  const float h = y1 - top - 10;
  const float page_w = 0.77f * h;
  const float cx = (left_edge + right_edge) / 2, cy = (top + y1) / 2;
  const Rect page{cx - page_w / 2, cy - h / 2, cx + page_w / 2, cy + h / 2};
  // The shadow is the page's own shape moved by 1 right and down. The white page painted next
  // covers all but that edge.
  fill(page.x0 + 1, page.y0 + 1, page.x1 + 1, page.y1 + 1, p.shadow, 1);
  fill(page.x0, page.y0, page.x1, page.y1, kPageWhite, 1);
  const float px = page.x0 + 6, py = page.y0;
  fill(px, py + 7, px + 0.5f * page_w, py + 10, kPageTitle, 1);
  for (float dy : {15.0f, 21.0f, 27.0f, 39.0f, 45.0f, 51.0f})
    fill(px, py + dy, px + 0.8f * page_w - 6, py + dy + 1.5f, kPageText, 1);
  for (float dy : {33.0f, 57.0f})
    fill(px, py + dy, px + 0.45f * page_w - 6, py + dy + 1.5f, kPageText, 1);
}

// Returns the height used, which is known only after the wrapped texts are laid out. The frame has
// to be painted before them, hence the remembered height; on the first pass it is still 0 and no
// frame appears.
float card(Ui& ui, const theme::Tokens& tokens, std::string_view title, bool active,
           const std::vector<ThemeVariant>& variants) {
  Context& ctx = ui.ctx();
  const Rect outer = ui.rect();
  // The frame goes behind the content with the height the card took last frame.
  auto& last_height = ctx.memory<float>(loom_ui::gui::derive_id(ui.id(), "card-height"));
  const Rect frame{outer.x0, outer.y0, outer.x1, outer.y0 + last_height};
  if (last_height > 0) {
    // The fill uses the full rectangle, while the stroke is moved in by half its width so that it
    // stays inside the card.
    ui.painter().rect_filled(frame, tokens.raised, 6);
    ui.painter().rect_stroke(Rect{frame.x0 + 0.5f, frame.y0 + 0.5f, frame.x1 - 0.5f, frame.y1 - 0.5f},
                             active ? tokens.accent : tokens.border, 1, 6);
  }
  const float x0 = outer.x0 + 8, x1 = outer.x1 - 8;
  float y = outer.y0 + 8;
  // The title row.
  const theme::FontId title_font = theme::semibold(12.5f);
  const theme::FontId small = theme::style(ctx).text_styles.at(theme::TextStyle::Small);
  Ui title_ui = ui.child("title", Rect{x0, y, x1, y + 40});
  const Response tr = widgets::wrapped_text(title_ui, {x0, y}, title, title_font, tokens.text, true);
  float row_bottom = tr.rect.y1;
  if (active) {
    const std::string mark(t("Active"));
    // The mark follows the title but starts no further right than the content's edge.
    const float mx = std::min(tr.rect.x1 + 6, x1);
    // Half the difference in height centres the smaller text on the title; the clamp below keeps
    // it from rising above the row.
    const float dy = (tr.rect.height() - theme::text_size(ctx, small, "Ag").y) / 2;
    Ui mark_ui = ui.child("active", Rect{mx, y, x1, y + 40});
    const Response m = widgets::wrapped_text(mark_ui, {mx, y + std::max(0.0f, dy)}, mark, small,
                                             tokens.accent_text, true);
    row_bottom = std::max(row_bottom, m.rect.y1);
  }
  y = row_bottom + 4;
  // The picture.
  const theme::ThemeKind kind = variants.empty() ? theme::ThemeKind::Light : variants.front().kind;
  // A card without variants still gets a picture, the light one.
  picture(ui, Rect{x0, y, x1, y + kPictureHeight}, kind);
  y += kPictureHeight + 4;
  // One radio toggle per variant, on only in the card of the theme in force (the two
  // cards' radios read as one choice); activating one changes nothing.
  for (std::size_t i = 0; i < variants.size(); ++i) {
    // The index keeps the ids of the toggles apart; it is offset by one, so they start at 1.
    Ui cell = ui.child(static_cast<std::uint64_t>(i + 1), ui.rect());
    const Response r = widgets::toggle(
        cell, {x0, y}, true,
        widgets::RadioButton{active && variants[i].kind == kind, std::string(t(variants[i].label))},
        std::uint8_t{3});
    y = r.rect.y1;
  }
  y += 8;
  const float used = y - outer.y0;
  // A new height, from a wrapped title or another language for example, asks for one more pass so
  // that the frame catches up. Once two passes agree the requests stop.
  if (used != last_height) {
    last_height = used;
    ctx.request_repaint();
  }
  return used;
}

// Returns the y where the section ends, not a height as card does, so the caller can go on from
// there.
float preferences_section(Ui& ui, float y, theme::ThemePreference chosen, bool dark_in_use,
                          const theme::Tokens& tokens,
                          const std::function<void(std::string_view command)>& run) {
  using Theme = theme::ThemePreference;
  Context& ctx = ui.ctx();
  const float x0 = ui.rect().x0, x1 = ui.rect().x1;
  // The mode row.
  const std::string label(t("Appearance mode"));
  const theme::FontId font = theme::style(ctx).text_styles.at(theme::TextStyle::Body);
  const float line = theme::text_size(ctx, font, "Ag").y;
  Ui label_ui = ui.child("mode-label", Rect{x0, y, x1, y + 30});
  // Centres one line of text in a row 30 high: a line of 16 starts 7 below the top.
  const Response l = widgets::wrapped_text(label_ui, {x0, y + (30 - line) / 2}, label, font,
                                           tokens.text, true);
  // This list and kCommands are matched by index, so their entries must stay in the same order.
  const std::pair<Theme, std::string_view> modes[] = {{Theme::System, t("Use system setting")},
                                                      {Theme::Light, t("Light")},
                                                      {Theme::Dark, t("Dark")}};
  static constexpr std::string_view kCommands[] = {"view.theme.system", "view.theme.light",
                                                   "view.theme.dark"};
  std::vector<widgets::ComboItem> items;
  std::string closed;
  float width = 0;
  for (const auto& [pref, text] : modes) {
    items.push_back({std::string(text), chosen == pref});
    if (chosen == pref) closed = text;
    // The widest entry sets the width, so the box keeps its size whichever mode is chosen.
    width = std::max(width, widgets::combo_width(ctx, text));
  }
  Ui combo_ui = ui.child("mode", ui.rect());
  // Also the current one runs its command again.
  widgets::combo(combo_ui, {l.rect.x1 + 10, y}, width, label, closed, items, [&](std::size_t i) {
    run(kCommands[i]);
    return true;
  });
  y += 30 + 4;
  // Two columns of equal width.
  const float gap = 10;
  // For example, a section 410 wide gives two columns of 200 with the gap of 10 between them.
  const float col_w = (x1 - x0 - gap) / 2;
  Ui light = ui.child("light-card", Rect{x0, y, x0 + col_w, ui.rect().y1});
  Ui dark = ui.child("dark-card", Rect{x0 + col_w + gap, y, x1, ui.rect().y1});
  // The title is passed translated but the variant's label in English, because card translates the
  // labels itself. The active card follows the theme in use, so one is marked even when the system
  // setting is chosen.
  const float hl = card(light, tokens, t("Light theme"), !dark_in_use,
                        {{theme::ThemeKind::Light, i18n::en("Light gray")}});
  const float hd = card(dark, tokens, t("Dark theme"), dark_in_use,
                        {{theme::ThemeKind::Dark, i18n::en("Dark gray")}});
  return y + std::max(hl, hd);
}

}  // namespace folium_ui::appearance
