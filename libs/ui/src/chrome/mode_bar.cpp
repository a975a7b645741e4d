// The band under the tab strip: Menu, a divider, the five mode tabs, and at the right edge
// the quick actions and the field that opens the command palette.

#include <algorithm>
#include <array>
#include <cmath>

#include "folium/ui/command_table.hpp"
#include "folium/ui/look/bar.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/chrome/chrome.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/chrome/hooks.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/presses.hpp"
#include "folium/ui/look/widgets.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::chrome {

using loom_ui::gui::derive_id;

namespace {

// The label is the English text and is translated when the tab is drawn, so the table can be
// constexpr. Tabs appear from left to right in table order.
struct ModeTab {
  std::string_view label;
  Mode mode;
};
constexpr std::array<ModeTab, 5> kModes{{{i18n::en("All tools"), Mode::All},
                                         {i18n::en("Read"), Mode::Read},
                                         {i18n::en("Edit"), Mode::Edit},
                                         {i18n::en("Convert"), Mode::Convert},
                                         {i18n::en("E-Sign"), Mode::Sign}}};

// One instance in the context's memory is shared by mode_bar, which toggles it, menu_popup, which
// closes it, and main_menu_open, which reads it. All three must derive the same id.
struct MenuOpen {
  bool open = false;
  // The frame of the last click on Menu. menu_popup skips its outside-press test in that frame.
  std::uint64_t opened_frame = 0;
};

// The Menu popup below its button: every menu of the command table, its entries run
// through `execute` after the popup is drawn.
void menu_popup(loom_ui::gui::Context& ctx, Chrome& chrome, Rect button) {
  auto& state = ctx.memory<MenuOpen>(derive_id(0, "main-menu"));
  if (!state.open) return;
  const auto t = theme::Tokens::get(ctx);
  hooks().main_menu(ctx, chrome, button, t.text_muted, state.open);
  // A press outside the popup and its button closes it, as popup menus do.
  if (ctx.frame_number() != state.opened_frame &&
      widgets::pressed_outside(ctx, [&](Vec2 at) {
        // The button counts as inside: if a press on it closed the popup, the click that follows
        // would toggle it open again.
        return button.contains(at) || hooks().main_menu_contains(ctx, at);
      }))
    state.open = false;
}

// The search field's look, a button for the accessibility tree.
void search_field(Ui& ui, bool& palette_open, Rect r) {
  auto& ctx = ui.ctx();
  const auto t = theme::Tokens::get(ctx);
  const std::string placeholder(i18n::t("Find tools and commands"));
  Response resp = ui.interact("palette-field", r, loom_ui::gui::Role::Button, placeholder);
  auto [h, p] = theme::Press::track(ctx, resp);
  // Hover is blended in first and the press over it, so a full press shows the pressed colour
  // whatever the hover amount.
  const auto fill = theme::mix(theme::mix(t.field, t.hover, h), t.pressed, p);
  ui.painter().rect_filled(r, fill, 16);
  ui.painter().rect_stroke(r, theme::mix(t.border, t.text_muted, 0.35f * h), 1, 16);
  icons::paint(ui, Rect{r.x0 + 10, r.y0 + 8, r.x0 + 26, r.y0 + 24}, "search", 15, t.text_muted);
  // The template is just the key's placeholder, so this yields the shortcut alone. When it is
  // empty, no width is set aside and nothing is drawn for it.
  const std::string shortcut = command_tip("{key}", "view.palette");
  const theme::FontId small{"proportional", 11.5f};
  const float sw = shortcut.empty() ? 0 : theme::text_size(ctx, small, shortcut).x;
  if (!shortcut.empty()) {
    const float sh = theme::text_size(ctx, small, shortcut).y;
    theme::paint_text(ui, {r.x1 - 12 - sw, (r.y0 + r.y1 - sh) / 2}, small, t.text_faint, shortcut);
  }
  // The 22 is the shortcut's right margin of 12 and a gap of 10. In a field from 0 to 260 with a
  // shortcut 30 wide, the placeholder runs from 34 to 208. The clamps keep the width from going
  // negative when the field is too narrow.
  const float end = std::max(r.x1 - sw - 22, r.x0);
  const float start = std::min(r.x0 + 34, end);
  const theme::FontId font{"proportional", 13};
  const std::string shown = widgets::elide(ctx, placeholder, font, end - start);
  const float ph = theme::text_size(ctx, font, "Ag").y;
  auto placeholder_area = ui.child("placeholder-clip", {start, r.y0, std::max(start, end), r.y1});
  theme::paint_text(placeholder_area, {start, (r.y0 + r.y1 - ph) / 2}, font, t.text_faint, shown);
  if (resp.hovered) ctx.set_cursor(loom_ui::gui::Cursor::Text);
  // The full text is offered on hover just when the field had to shorten it.
  if (shown != placeholder) widgets::hover_text(ui, resp, placeholder);
  if (resp.clicked) palette_open = true;
}

}  // namespace

bool main_menu_open(loom_ui::gui::Context& ctx) {
  return ctx.memory<MenuOpen>(derive_id(0, "main-menu")).open;
}

void Chrome::mode_bar(Ui& ui) {
  auto& ctx = ui.ctx();
  const auto t = theme::Tokens::get(ctx);
  const Rect area = ui.rect();
  widgets::bar_background(ui.painter(), area, t.surface, t.border);
  const Rect inner{area.x0 + 10, area.y0, area.x1 - 10, area.y1};
  const float cy = (inner.y0 + inner.y1) / 2;

  float x = inner.x0;
  Response menu = widgets::ghost_button_sized(ui, {x, cy - 15}, "panel-left", i18n::t("Menu"), 30);
  auto& state = ctx.memory<MenuOpen>(derive_id(0, "main-menu"));
  if (menu.clicked) {
    state.open = !state.open;
    state.opened_frame = ctx.frame_number();
  }
  // Positions follow from the rectangle the button returns, because its width depends on the
  // translated label. The same holds for the tabs below.
  x = menu.rect.x1 + 2 + 6;
  ui.painter().line({x + 0.5f, inner.y0 + 12}, {x + 0.5f, inner.y1 - 12}, t.border, 1);
  x += 1 + 10;
  for (const auto& row : kModes) {
    Response r = widgets::mode_tab(ui, {x, cy - 24}, i18n::t(row.label), host_.mode() == row.mode);
    if (r.clicked) host_.switch_mode(row.mode);
    x = r.rect.x1 + 2;
  }

  // From the right edge leftwards.
  struct Quick {
    std::string_view icon, tip, id;
  };
  constexpr std::array<Quick, 3> quick{
      {{"printer", i18n::en("Print ({key})"), "print.dialog"},
       {"save", i18n::en("Save ({key})"), "file.save"},
       {"info", i18n::en("Document properties ({key})"), "file.properties"}}};
  // A child of its own, so that having no document disables the quick actions but leaves Menu, the
  // tabs and the search field usable.
  Ui actions = ui.child("quick-actions", area);
  actions.set_enabled(documents_.active().has_value());
  float rx = inner.x1;
  // Marks where the buttons' vertices begin, so the fade leaves what was painted before them
  // alone.
  const int faded_from = actions.painter().vertex_count();
  // The click is kept until the bar and popup are drawn. The id views a string literal, so it
  // stays valid after the loop.
  std::optional<std::string_view> run;
  bool properties = false;
  for (const auto& q : quick) {
    // The first entry ends up rightmost. The buttons start 32, 68 and 104 left of inner.x1, and
    // the search field then ends 116 left of it, 12 clear of the last button.
    rx -= 32;
    if (icons::button(actions, {rx, cy - 16}, q.icon, 32, false, command_tip(i18n::t(q.tip), q.id))
            .clicked) {
      if (q.id == "file.properties")
        properties = true;
      else
        run = q.id;
    }
    rx -= 4;
  }
  if (!actions.enabled()) fade_since(actions.painter(), faded_from);
  rx -= 8 + 260;
  search_field(ui, state_.palette_open, Rect{rx, cy - 16, rx + 260, cy + 16});
  // Drawn after the toggle above, so a click on Menu shows or hides the popup in the same frame.
  menu_popup(ctx, *this, menu.rect);
  if (properties) dialogs_.show(Dialog::on_page("Properties", "Description"));
  if (run) workspace_.run_command(*run);
}

}  // namespace folium_ui::chrome
