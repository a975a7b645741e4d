// The Menu popup until the menus of the command table are drawn by their own module: the
// five titles, and beside the one pointed at its entries in table order, each enabled by
// the command rules and run through `execute` after the popup is drawn.

#include <algorithm>
#include <array>

#include "folium/engine/commands.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/chrome.hpp"
#include "folium/ui/chrome_hooks.hpp"
#include "folium/ui/fonts.hpp"
#include "folium/ui/widgets.hpp"

namespace folium_ui::chrome {

using loom_ui::gui::Rect;
using loom_ui::gui::Ui;

namespace {

constexpr std::array<std::string_view, 5> kTitles{"File", "Edit", "View", "Pages", "Help"};
constexpr float kRow = 26;
constexpr float kWidth = 230;

// State kept between frames: `title` is the title whose entries are shown, and `drawn` holds the
// two panels as last drawn, for the hit test in `default_main_menu_contains`.
struct MenuMemory {
  std::size_t title = 0;
  Rect drawn[2];
};

// The id is derived from a fixed parent, not from the calling widget, so drawing and hit testing
// reach the same record.
MenuMemory& memory(loom_ui::gui::Context& ctx) {
  return ctx.memory<MenuMemory>(loom_ui::gui::derive_id(0, "main-menu-body"));
}

void frame(Ui& layer, Rect r) {
  const auto t = theme::Tokens::get(layer.ctx());
  layer.painter().rect_filled(r, t.raised, 8);
  layer.painter().rect_stroke(r, t.border, 1, 8);
}

}  // namespace

// Draws the titles under the button and the entries to their right in one raised layer. The title
// panel is 8 + 26 * 5 = 138 high, with 4 of padding above and below the rows.
void draw_default_main_menu(loom_ui::gui::Context& ctx, FoliumApp& app, Rect button, theme::Color,
                            bool& open) {
  auto& mem = memory(ctx);
  const Rect titles{button.x0, button.y1 + 4, button.x0 + kWidth,
                    button.y1 + 4 + 8 + kRow * kTitles.size()};
  Ui layer = ctx.layer_ui("main-menu", ctx.content_rect());
  ctx.raise_layer(layer.id());
  frame(layer, titles);
  for (std::size_t i = 0; i < kTitles.size(); ++i) {
    const float top = titles.y0 + 4 + kRow * static_cast<float>(i);
    Ui row = layer.child(static_cast<std::uint64_t>(i + 1),
                         {titles.x0 + 4, top, titles.x1 - 4, top + kRow});
    const std::string label = std::string(i18n::t(kTitles[i])) + " ⏵";
    auto r = widgets::menu_item(row, row.rect(), label, "");
    // The choice changes only when another title is hovered or clicked. It therefore survives the
    // pointer leaving the titles, which lets the user cross to the entries without losing them.
    if (r.hovered || r.clicked) mem.title = i;
  }
  std::vector<const folium_engine::commands::CommandSpec*> entries;
  // The match is against the untranslated title, so `kTitles` must hold the same spelling as the
  // table's `menu` values; translation happens only for the label.
  for (const auto& spec : folium_engine::commands::COMMANDS)
    if (spec.menu && *spec.menu == kTitles[mem.title]) entries.push_back(&spec);
  const std::optional<folium_engine::DocId> active =
      app.active_document() ? std::optional(app.doc_views[*app.active_document()].doc)
                            : std::nullopt;
  // The first entry lines up with its title, as both panels have the same padding. A panel that
  // would run off the bottom moves up, but never above 0: with a content bottom of 600 and 20
  // entries the height is 528, so it starts at 72 or higher.
  const float top0 = titles.y0 + kRow * static_cast<float>(mem.title);
  const float height = 8 + kRow * static_cast<float>(entries.size());
  const float y0 = std::max(0.0f, std::min(top0, ctx.content_rect().y1 - height));
  const Rect body{titles.x1 + 2, y0, titles.x1 + 2 + 280, y0 + height};
  frame(layer, body);
  std::optional<std::string_view> run;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& spec = *entries[i];
    const float top = body.y0 + 4 + kRow * static_cast<float>(i);
    // Entry ids start at 100 to stay clear of the title rows, which use 1 to 5 in the same layer.
    Ui row = layer.child(static_cast<std::uint64_t>(100 + i),
                         {body.x0 + 4, top, body.x1 - 4, top + kRow});
    row.set_enabled(folium_engine::commands::is_enabled(spec, app.session, active));
    const std::string label = i18n::menu_label(
        spec.id, folium_engine::commands::current_label(spec, app.session, active));
    const std::string shortcut =
        spec.id == "file.open_recent" ? std::string{} : command_tip("{key}", spec.id);
    if (widgets::menu_item(row, row.rect(), label, shortcut).clicked) run = spec.id;
  }
  mem.drawn[0] = titles;
  mem.drawn[1] = body;
  // The popup is marked closed before the command runs, so the command already sees it shut.
  if (run) {
    open = false;
    app.execute(*run);
  }
}

// Tests the rectangles of the last draw, so it follows the panels only as of that frame. The gaps
// of 4 under the button and 2 between the panels belong to neither rectangle.
bool default_main_menu_contains(loom_ui::gui::Context& ctx, loom_ui::gui::Vec2 p) {
  const auto& mem = memory(ctx);
  return mem.drawn[0].contains(p) || mem.drawn[1].contains(p);
}

}  // namespace folium_ui::chrome
