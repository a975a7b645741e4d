// The two cards under the home screen's header: the fiscal XML viewer's card and the
// recommended tools, a wrapping row of tiles that lift with a soft shadow while hovered.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cards.hpp"
#include "folium/engine/catalog.hpp"
#include "folium/ui/home/home.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "loom/ui/gui/shadow.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::home {

namespace {

using i18n::t;
using theme::proportional;

// The tool groups the card offers, in this order.
constexpr std::string_view kRecommended[] = {"organize", "comment", "form", "edit", "protect"};
// Sizes are in points. The height and the gap are fixed inside tile_places, while the two widths
// are handed to it by tools_card.
constexpr float kTileH = 104;
constexpr float kToolW = 190;
constexpr float kOpenW = 170;
constexpr float kGap = 14;

// The card's frame: its fill, its 1-point border and corner radius 12.
void frame(Ui& ui, Rect r, const theme::Tokens& tk) {
  ui.painter().rect_filled(r, tk.raised, 12);
  ui.painter().rect_stroke(r, tk.border_strong, 1, 12);
}

// The tile's fill: `base` washed towards hover by h, then towards pressed by p.
theme::Color tile_fill(theme::Color base, const theme::Tokens& tk, float h, float p) {
  // The press is mixed last, so it washes over whatever colour the hover has already given.
  return theme::mix(theme::mix(base, tk.hover, h), tk.pressed, p);
}

loom_ui::gui::WidgetFlags tile_flags() {
  loom_ui::gui::WidgetFlags flags;
  flags.clickable = true;
  flags.focusable = true;
  return flags;
}

// The description of a group's tile: the first three tools of its first section.
std::string description(const folium_engine::catalog::ToolGroup& group) {
  // Labels are translated one by one and joined with a middle dot, as in "A · B · C". A group
  // without sections gives an empty text, for which tool_tile draws no description lines.
  std::string out;
  if (group.sections.empty()) return out;
  const auto& tools = group.sections.front().tools;
  for (std::size_t i = 0; i < tools.size() && i < 3; ++i) {
    if (i > 0) out += " \u00b7 ";
    out += t(tools[i].label);
  }
  return out;
}

// At most two lines of `text` no wider than `width`, the second ending in "…" when more
// was left; whether anything was cut.
std::pair<std::vector<std::string>, bool> two_lines(loom_ui::gui::Context& ctx, const std::string& text,
                                                    const theme::FontId& font, float width) {
  std::vector<std::string> lines = widgets::word_lines(ctx, text, font, width);
  if (lines.size() <= 2) return {lines, false};
  // Everything after the first line is joined again before eliding, so the second line is filled
  // from the whole remainder and not just from the words that wrapped onto it.
  std::string rest = lines[1];
  for (std::size_t i = 2; i < lines.size(); ++i) rest += " " + lines[i];
  lines.resize(2);
  lines[1] = widgets::elide(ctx, rest, font, width);
  // The joined remainder can come back from elide unchanged. The mark is then added by hand, so
  // that a cut text shows it in either case.
  if (lines[1] == rest) lines[1] += "\u2026";
  return {lines, true};
}

// The interaction comes first because its response drives the hover and press amounts used by the
// painting. The painting then goes from back to front: shadow, fill, border, icon and texts.
void tool_tile(Ui& ui, Rect r, const folium_engine::catalog::ToolGroup& group,
               services::Workspace& workspace,
               const theme::Tokens& tk) {
  auto& ctx = ui.ctx();
  const std::string title(t(group.title));
  const Response resp = ui.interact(widgets::Salt("tile", group.id).c_str(), r, Role::Button, title,
                                    {}, tile_flags());
  const auto [h, p] = theme::Press::track(ctx, resp);
  card_lift(ui, tk, r, h, p);
  ui.painter().rect_filled(r, tile_fill(tk.raised, tk, h, p), 10);
  ui.painter().rect_stroke(r, tk.border, 1, 10);
  // The press amount is also an offset: the icon and texts sink by p points while the tile's
  // rectangle stays where it is. With p at 1, the icon starts 15 points below the top edge instead
  // of 14.
  const float x = r.x0, y = r.y0 + p;
  icons::paint(ui, Rect{x + 14, y + 14, x + 36, y + 36}, group.icon, 21,
               theme::group_colour(group.colour));
  const theme::FontId title_font = theme::semibold(13.5f);
  // 58 is the title's 44 points on the left, which clear the icon, plus a margin of 14 on the
  // right.
  const float title_w = r.width() - 58;
  // Eliding here only tells whether the title gets cut, which decides below if the hover text is
  // needed.
  const bool title_cut = widgets::elide(ctx, title, title_font, title_w) != title;
  widgets::row_text(ui, x + 44, y + 25, title, title_font, tk.text, title_w);
  const std::string desc = description(group);
  const theme::FontId desc_font = proportional(11.5f);
  const auto [lines, desc_cut] = two_lines(ctx, desc, desc_font, r.width() - 28);
  // The line height is measured on a fixed sample, so it does not depend on what the description
  // says.
  const float line_h = theme::text_size(ctx, desc_font, "Ag").y;
  if (!desc.empty())
    for (std::size_t i = 0; i < lines.size(); ++i)
      theme::paint_text(ui, {x + 14, y + 46 + static_cast<float>(i) * line_h}, desc_font,
                        tk.text_muted, lines[i]);
  const theme::FontId use_font = theme::medium(12);
  const std::string use(t("Use now"));
  widgets::row_text(ui, x + 14, r.y1 + p - 14, use, use_font, tk.accent_text, r.width() - 28);
  // The full title and description appear on hover only when one of them was shortened in the
  // tile.
  if (title_cut || desc_cut) widgets::hover_text(ui, resp, title + "\n" + desc);
  if (resp.hovered) ctx.set_cursor(loom_ui::gui::Cursor::PointingHand);
  if (resp.clicked) workspace.select_tool(group.id);
}

// Built like tool_tile, but on the sunken colour and with its icon and label centred. It runs the
// same command id as a command elsewhere would, so opening a file has no logic of its own here.
void open_tile(Ui& ui, Rect r, services::Workspace& workspace, const theme::Tokens& tk) {
  auto& ctx = ui.ctx();
  const std::string label(t("Open file"));
  const Response resp = ui.interact("open-file-tile", r, Role::Button, label, {}, tile_flags());
  const auto [h, p] = theme::Press::track(ctx, resp);
  card_lift(ui, tk, r, h, p);
  ui.painter().rect_filled(r, tile_fill(tk.sunken, tk, h, p), 10);
  ui.painter().rect_stroke(r, tk.border, 1, 10);
  // The icon is centred 16 points above the middle and the label 22 below it. In a tile 104 high
  // starting at 0 and not pressed, cy is 52, the icon spans 22 to 50 and the label is centred on
  // 74.
  const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2 + p;
  icons::paint(ui, Rect{cx - 14, cy - 16 - 14, cx + 14, cy - 16 + 14}, "folder-open", 26, tk.icon);
  const theme::FontId font = theme::semibold(13);
  const Vec2 size = theme::text_size(ctx, font, label);
  theme::paint_text(ui, {cx - size.x / 2, cy + 22 - size.y / 2}, font, tk.text, label);
  if (resp.hovered) ctx.set_cursor(loom_ui::gui::Cursor::PointingHand);
  if (resp.clicked) workspace.run_command("file.open");
}

}  // namespace

// Pressing cancels the lift that hovering gives. Hover 1 and press 0 make l 1 and the blur 14;
// hover 0.5 and press 0.5 make l 0.25 and the blur 3, since 3.5 is rounded down.
std::optional<Lift> lift(const theme::Tokens& tk, float hover, float press) {
  const float l = (1 - press) * hover;
  // Written as a negation so that an l that is not a number also gives no shadow.
  if (!(l > 0.04f)) return std::nullopt;
  return Lift{theme::scale(tk.shadow, 0.85f * l), std::floor(14 * l)};
}

// Has to be called before the tile's own fill, which then covers the part of the shadow lying
// under it. The shadow is the tile's shape moved down by 3 points.
void card_lift(Ui& ui, const theme::Tokens& tk, Rect tile, float hover, float press) {
  const auto shadow = lift(tk, hover, press);
  if (!shadow) return;
  const Rect dropped{tile.x0, tile.y0 + 3, tile.x1, tile.y1 + 3};
  // The blur rounds down to 0 while l is below 1/14, about 0.071. From 0.04 up to there a plain
  // rounded rectangle stands in for the blurred shadow.
  if (shadow->blur < 1) {
    ui.painter().rect_filled(dropped, shadow->colour, 10);
    return;
  }
  loom_ui::gui::paint_shadow(ui.ctx(), ui.painter(), dropped, shadow->colour, shadow->blur);
}

std::vector<Rect> tile_places(float x0, float x1, float y, const std::vector<float>& widths,
                              bool rtl) {
  std::vector<Rect> out;
  float line_x = 0;  // distance from the row's leading edge
  for (const float w : widths) {
    // The first test keeps a tile wider than the whole row on the line it starts; without it, such
    // a tile would leave an empty line above itself.
    if (line_x > 0 && line_x + w > x1 - x0) {
      line_x = 0;
      y += kTileH + kGap;
    }
    const float left = rtl ? x1 - line_x - w : x0 + line_x;
    out.push_back(Rect{left, y, left + w, y + kTileH});
    line_x += w + kGap;
  }
  return out;
}

// Measures the texts and the button first, because the card's height depends on how the body
// wraps, and only then opens the child areas and paints. The returned bottom edge is where the
// caller can go on.
float xml_card(Ui& ui, float top, services::Dialogs& dialogs) {
  auto& ctx = ui.ctx();
  const theme::Tokens tk = theme::Tokens::get(ctx);
  const float x0 = ui.rect().x0, x1 = ui.rect().x1;
  // The viewer reads Brazilian fiscal documents: its card speaks Portuguese in every
  // language, like the viewer itself.
  const std::string_view title = "Visualizador de XML & NF-e";
  const std::string_view body =
      "Abra notas fiscais (NF-e, NFC-e, CT-e) com resumo DANFE estruturado ou arquivos XML "
      "em \u00e1rvore hier\u00e1rquica.";
  const std::string_view button = "Abrir XML\u2026";
  const theme::FontId title_font = theme::semibold(15);
  const theme::FontId body_font = proportional(13);
  const Vec2 button_size = widgets::pill_size(theme::text_size(ctx, theme::medium(13), button).x);
  const float text_x = x0 + 14 + 32 + 10;
  // In a very narrow window the button would push the right edge past the left one; the maximum
  // keeps the text's width from going negative.
  const float text_x1 = std::max(text_x, x1 - 14 - button_size.x - 12);
  const float title_h = theme::text_size(ctx, title_font, title).y;
  const float body_h = static_cast<float>(widgets::word_lines(ctx, body, body_font, text_x1 - text_x).size()) *
                       theme::text_size(ctx, body_font, "Ag").y;
  // The row is as tall as the tallest of the icon, the text block and the button. A title of 18
  // with two body lines of 16 gives 52, and a card 80 high with its margins.
  const float row_h = std::max({32.0f, title_h + 2 + body_h, button_size.y});
  const Rect card{x0, top, x1, top + 14 + row_h + 14};
  Ui cell = ui.child("xml-card", card);
  frame(cell, card, tk);
  // Icon, text block and button are each centred on this height, so the shorter ones stay in line
  // with the tallest.
  const float mid = top + 14 + row_h / 2;
  icons::paint(cell, Rect{x0 + 14, mid - 16, x0 + 46, mid + 16}, "code-xml", 32, tk.accent);
  Ui text = cell.child("xml-card-text", Rect{text_x, top, text_x1, card.y1});
  const float text_top = mid - (title_h + 2 + body_h) / 2;
  widgets::wrapped_text(text, {text_x, text_top}, title, title_font, tk.text, true);
  widgets::wrapped_text(text, {text_x, text_top + title_h + 2}, body, body_font, tk.text_muted, false);
  if (widgets::pill_button(cell, {x1 - 14 - button_size.x, mid - button_size.y / 2}, button, false).clicked)
    dialogs.ask_xml_file();
  return card.y1;
}

float tools_card(Ui& ui, float top, services::Workspace& workspace) {
  auto& ctx = ui.ctx();
  const theme::Tokens tk = theme::Tokens::get(ctx);
  const float x0 = ui.rect().x0, x1 = ui.rect().x1;
  std::vector<const folium_engine::catalog::ToolGroup*> groups;
  std::vector<float> widths;
  for (const std::string_view id : kRecommended) {
    // An id the catalog does not know is left out of both lists, which keeps groups and widths
    // matched by index.
    if (const auto* g = folium_engine::catalog::group(id)) {
      groups.push_back(g);
      widths.push_back(kToolW);
    }
  }
  // The open-file tile is placed last. As its width is added in any case, there is at least one
  // place, and places.back() below is valid and belongs to this tile.
  widths.push_back(kOpenW);
  const theme::FontId title_font = theme::semibold(15);
  const std::string title(t("Recommended tools"));
  const float title_h = theme::text_size(ctx, title_font, title).y;
  const float row_top = top + 18 + title_h + 10;
  const bool rtl = ui.direction() == loom_ui::gui::Direction::RightToLeft;
  // The places are worked out before the card is drawn, as the bottom of the last line sets the
  // card's height.
  const std::vector<Rect> places = tile_places(x0 + 18, std::max(x0 + 18, x1 - 18), row_top, widths, rtl);
  const Rect card{x0, top, x1, places.back().y1 + 18};
  Ui cell = ui.child("tools-card", card);
  frame(cell, card, tk);
  Ui head = cell.child("tools-title", Rect{x0 + 18, top + 18, x1 - 18, row_top});
  // For right-to-left text the title's left edge is found from its measured width, so that it ends
  // at the card's right margin.
  widgets::wrapped_text(head, {rtl ? x1 - 18 - widgets::text_width(ctx, title, title_font) : x0 + 18, top + 18},
                        title, title_font, tk.text, true);
  for (std::size_t i = 0; i < groups.size(); ++i) tool_tile(cell, places[i], *groups[i], workspace, tk);
  open_tile(cell, places.back(), workspace, tk);
  return card.y1;
}

}  // namespace folium_ui::home
