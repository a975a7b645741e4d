// The Menu popup: five titled submenus, each opening its body beside its title. File, Edit,
// Pages and Help are the command table's menus of those names; View has a body of its own.
// Every body is rebuilt each frame, so labels and enabled states follow the application
// while the menu stays open; a choice closes the whole tree.

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "folium/ui/command_table.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/chrome/chrome.hpp"
#include "folium/ui/i18n/command_labels.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/chrome/hooks.hpp"
#include "folium/ui/chrome/menus.hpp"
#include "folium/ui/chrome/view.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/menu_parts.hpp"
#include "folium/ui/look/widgets.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::chrome {


namespace {

constexpr std::array<std::string_view, 5> kTitles{
    i18n::en("File"), i18n::en("Edit"), i18n::en("Pages"), i18n::en("View"), i18n::en("Help")};
// The room of the submenu marker at the right of a title.
constexpr float kMarkerWidth = 8;
constexpr float kRow = commands::MenuArea::kRowHeight;
// The frame's inset around the rows, and the gap between a menu and the submenu beside it.
constexpr float kInset = 4;
constexpr float kGap = 2;
// The gap between an entry's label and its shortcut, and the rows' side padding together.
constexpr float kLabelGap = 32;
constexpr float kViewWidth = 330;

struct MenuMemory {
  // The title whose body is shown.
  std::optional<std::size_t> open;
  // The title whose body Escape closed: pointing at it opens it again only once the
  // pointer has left it (a click opens it at once).
  std::optional<std::size_t> dismissed;
  // The frame the menu was last drawn in; a gap means it was closed in between.
  std::uint64_t frame = 0;
  // The View body's height as last drawn (its rows are its own), and the height it would
  // take at full size: a window lower than that gets the compact body.
  float view_height = 0;
  float view_full_height = 0;
  // A choice was made: the owner closes the popup.
  bool chosen = false;
  // What the menu covers this frame: its frames and every widget its bodies drew.
  std::vector<Rect> covered;
  // The arrow keys: whether they walk the open body's entries (else the titles), the
  // entry they stand on, and the entries the body drew last frame that a key can press.
  bool keys_in_body = false;
  std::size_t key_row = 0;
  std::vector<loom_ui::gui::WidgetNode> body_rows;
  // The body's nested submenus as last drawn with the entries of each open one, and
  // whether the keys walk one of them (Right on its entry went in), which, and the entry
  // they stand on there.
  std::vector<commands::SubmenuEntry> nested;
  std::vector<std::vector<loom_ui::gui::WidgetNode>> nested_rows;
  bool keys_in_nested = false;
  loom_ui::gui::Id nested_entry = 0;
  std::size_t nested_row = 0;
};

MenuMemory& memory(Context& ctx) {
  return ctx.memory<MenuMemory>(loom_ui::gui::derive_id(0, "main-menu-body"));
}

theme::FontId row_font(Context& ctx) {
  return theme::style(ctx).text_styles.at(theme::TextStyle::Button);
}

// A command-table menu's width: its widest label and shortcut, never under the minimum.
float group_width(Context& ctx, const Chrome& chrome, std::string_view menu) {
  const theme::FontId font = row_font(ctx);
  const std::optional<folium_engine::DocId> doc = chrome.active_doc();
  const folium_engine::Session& session = chrome.documents().session();
  float widest = 0;
  for (const auto& spec : folium_ui::commands::table()) {
    if (!spec.menu || *spec.menu != menu) continue;
    const std::string label =
        i18n::menu_label(spec.id, folium_ui::commands::current_label(spec, session, doc));
    float w = theme::text_size(ctx, font, label).x;
    if (spec.shortcut)
      w += kLabelGap + theme::text_size(ctx, font, commands::shortcut_label(ctx, *spec.shortcut)).x;
    widest = std::max(widest, w);
  }
  return std::max(kMainMenuMinWidth, widest + kLabelGap);
}

std::size_t group_rows(std::string_view menu) {
  std::size_t n = 0;
  for (const auto& spec : folium_ui::commands::table())
    if (spec.menu && *spec.menu == menu) ++n;
  return n;
}

struct ViewBody {
  bool closed = false;
  float height = 0;
  float full_height = 0;
};

// The View submenu's body, compact when the window is too short for it: whether a choice
// in it closes the menu, its height, and the height it would take at full size.
ViewBody view_body(Chrome& chrome, theme::Color heading, Ui& region, bool compact) {
  commands::MenuArea area(region, true, compact);
  chrome.view_menu(heading, area);
  return {area.closed(), area.height(), area.full_height()};
}

bool pressable(const loom_ui::gui::WidgetNode& n) {
  const bool kind = n.role == Role::MenuItem || n.role == Role::CheckBox ||
                    (n.role == Role::Button && n.flags.clickable);
  return kind && !n.flags.disabled && !n.label.empty();
}

void focus_ring(Ui& layer, Rect r) {
  const auto t = theme::Tokens::get(layer.ctx());
  layer.painter().rect_stroke({r.x0 + 0.5f, r.y0 + 0.5f, r.x1 - 0.5f, r.y1 - 0.5f}, t.focus, 1.5f,
                              4);
}

// The index of the nested submenu whose entry is `entry`, as last drawn.
std::optional<std::size_t> nested_index(const MenuMemory& mem, loom_ui::gui::Id entry) {
  for (std::size_t k = 0; k < mem.nested.size(); ++k)
    if (mem.nested[k].entry == entry) return k;
  return std::nullopt;
}

// The entries the body drew from `from` on that a key may press, kept for the next frame's
// keys: the body's own, and apart from them those of each open nested submenu. The one
// the keys stand on gets the focus ring.
void keyboard_rows(Ui& layer, MenuMemory& mem, std::size_t from) {
  const auto& nodes = layer.ctx().registry().building();
  mem.nested = commands::submenu_entries(layer.ctx());
  mem.body_rows.clear();
  mem.nested_rows.assign(mem.nested.size(), {});
  for (std::size_t i = from; i < nodes.size(); ++i) {
    if (!pressable(nodes[i])) continue;
    std::optional<std::size_t> in;
    for (std::size_t k = 0; k < mem.nested.size() && !in; ++k)
      if (mem.nested[k].open && i >= mem.nested[k].rows_from && i < mem.nested[k].rows_to) in = k;
    (in ? mem.nested_rows[*in] : mem.body_rows).push_back(nodes[i]);
  }
  if (mem.keys_in_nested) {
    const auto k = nested_index(mem, mem.nested_entry);
    if (k && !mem.nested_rows[*k].empty()) {
      mem.nested_row = std::min(mem.nested_row, mem.nested_rows[*k].size() - 1);
      // The nested submenu has a layer of its own above this one: the ring goes on top.
      const Rect r = mem.nested_rows[*k][mem.nested_row].bounds;
      Ui ring = layer.ctx().layer_ui("main-menu-key-ring", r);
      layer.ctx().raise_layer(ring.id());
      focus_ring(ring, r);
    }
    return;
  }
  if (!mem.keys_in_body || mem.body_rows.empty()) return;
  mem.key_row = std::min(mem.key_row, mem.body_rows.size() - 1);
  focus_ring(layer, mem.body_rows[mem.key_row].bounds);
}

void click(Context& ctx, loom_ui::gui::Id id) {
  // Pressed as the pointer would press it, in the next frame.
  ctx.registry().queue({id, loom_ui::gui::ActionKind::Click, {}});
}

// The keys leave the nested submenu they walk, closing it.
void leave_nested(Context& ctx, MenuMemory& mem) {
  const auto k = nested_index(mem, mem.nested_entry);
  if (k && mem.nested[*k].open) click(ctx, mem.nested_entry);
  mem.keys_in_nested = false;
}

// Escape closes the topmost first: a nested submenu, then the open body, then the menu.
// Whether it closed a nested submenu.
bool escape_nested(Context& ctx, MenuMemory& mem) {
  if (mem.keys_in_nested) {
    leave_nested(ctx, mem);
    return true;
  }
  for (const auto& n : mem.nested)
    if (n.open) {
      click(ctx, n.entry);
      return true;
    }
  return false;
}

// The arrows, Enter and Left and Right while the popup is open: Up and Down walk the
// titles (showing each one's body) or, once Right or Enter went into a body, its
// entries; Enter presses the entry; Left goes back to the titles. On an entry that opens
// a nested submenu, Right or Enter opens it and goes into it, where Up, Down and Enter
// work its entries and Left comes back out, closing it.
void menu_keys(Context& ctx, MenuMemory& mem) {
  const bool down = ctx.consume_key(loom_ui::gui::Key::Down);
  const bool up = ctx.consume_key(loom_ui::gui::Key::Up);
  const bool right = ctx.consume_key(loom_ui::gui::Key::Right);
  const bool left = ctx.consume_key(loom_ui::gui::Key::Left);
  const bool enter = ctx.consume_key(loom_ui::gui::Key::Enter) || ctx.consume_key(loom_ui::gui::Key::KeypadEnter);
  const std::size_t titles = kTitles.size();
  if (!mem.open) mem.keys_in_body = false;
  if (!mem.keys_in_body) mem.keys_in_nested = false;
  if (!mem.keys_in_body) {
    if (down || up) {
      const std::size_t at = mem.open.value_or(down ? titles - 1 : 0);
      mem.open = down ? (at + 1) % titles : (at + titles - 1) % titles;
      mem.dismissed.reset();
      mem.body_rows.clear();
    } else if ((right || enter) && mem.open) {
      mem.keys_in_body = true;
      mem.key_row = 0;
    } else if (right || enter) {
      mem.open = 0;
    }
    return;
  }
  if (mem.keys_in_nested) {
    if (left) {
      leave_nested(ctx, mem);
      return;
    }
    const auto k = nested_index(mem, mem.nested_entry);
    if (!k || mem.nested_rows[*k].empty()) return;
    const std::size_t rows = mem.nested_rows[*k].size();
    mem.nested_row = std::min(mem.nested_row, rows - 1);
    if (down) mem.nested_row = (mem.nested_row + 1) % rows;
    if (up) mem.nested_row = (mem.nested_row + rows - 1) % rows;
    if (enter) click(ctx, mem.nested_rows[*k][mem.nested_row].id);
    return;
  }
  const std::size_t rows = mem.body_rows.size();
  if (left) {
    mem.keys_in_body = false;
    return;
  }
  if (rows == 0) return;
  if (down) mem.key_row = (std::min(mem.key_row, rows - 1) + 1) % rows;
  if (up) mem.key_row = (std::min(mem.key_row, rows - 1) + rows - 1) % rows;
  const auto& row = mem.body_rows[std::min(mem.key_row, rows - 1)];
  if (const auto k = nested_index(mem, row.id); k && (right || enter)) {
    if (!mem.nested[*k].open) click(ctx, row.id);
    mem.keys_in_nested = true;
    mem.nested_entry = row.id;
    mem.nested_row = 0;
    return;
  }
  if (enter) click(ctx, row.id);
}

}  // namespace

float main_menu_width(Context& ctx) {
  const theme::FontId font = row_font(ctx);
  const float marker = kMarkerWidth;
  float widest = 0;
  for (auto title : kTitles)
    widest = std::max(widest, theme::text_size(ctx, font, i18n::t(title)).x);
  return std::max(kMainMenuMinWidth, widest + marker + kLabelGap + 2 * kInset);
}

float main_menu_height() { return kRow * static_cast<float>(kTitles.size()) + 2 * kInset; }

void Chrome::main_menu(Ui& region, theme::Color heading) {
  Context& ctx = region.ctx();
  auto& mem = memory(ctx);
  const std::size_t first_node = ctx.registry().building().size();
  const Rect content = ctx.content_rect();
  const Rect titles = region.rect();

  std::optional<Rect> open_row;
  for (std::size_t i = 0; i < kTitles.size(); ++i) {
    const float top = titles.y0 + kRow * static_cast<float>(i);
    const Rect r{titles.x0, top, titles.x1, top + kRow};
    Ui row = region.child(static_cast<std::uint64_t>(i + 1), r);
    if (mem.open == i) {
      const auto& v = theme::style(ctx).visuals;
      row.painter().rect_filled(r, v.hovered.weak_bg_fill, v.hovered.rounding);
    }
    const auto response = widgets::menu_item(row, r, i18n::t(kTitles[i]), {});
    menu_parts::paint_submenu_marker(row, r);
    if (mem.dismissed == i && !response.hovered) mem.dismissed.reset();
    if ((response.hovered && mem.dismissed != i) || response.clicked) {
      // The pointer on another title takes the body from the keys.
      if (mem.open != i) mem.keys_in_body = false;
      mem.open = i;
      mem.dismissed.reset();
    }
    if (mem.open == i) open_row = r;
  }
  if (!open_row || !mem.open) {
    mem.nested.clear();
    mem.keys_in_nested = false;
    return;
  }

  const std::string_view title = kTitles[*mem.open];
  const bool view = title == "View";
  // The View body lays out rows of its own, some with long labels and shortcuts.
  const float width =
      view ? std::max(kViewWidth, group_width(ctx, *this, title)) : group_width(ctx, *this, title);
  const float rows_height =
      view ? (mem.view_height > 0 ? mem.view_height : 9 * kRow)
           : kRow * static_cast<float>(std::max<std::size_t>(group_rows(title), 1));
  const float height = rows_height + 2 * kInset;
  float x0 = titles.x1 + kInset + kGap;
  if (x0 + width > content.x1) x0 = std::max(content.x0, titles.x0 - kInset - kGap - width);
  const float y0 = std::max(content.y0, std::min(open_row->y0 - kInset, content.y1 - height));
  const Rect frame{x0, y0, x0 + width, y0 + height};

  Ui layer = widgets::popup_layer(ctx, theme::Tokens::get(ctx), "main-menu-submenu", frame);
  const Rect inner{frame.x0 + kInset, frame.y0 + kInset, frame.x1 - kInset, frame.y1 - kInset};
  Ui body = layer.child(title.data(), inner);
  bool chosen = false;
  commands::submenu_entries(ctx).clear();
  const std::size_t body_from = ctx.registry().building().size();
  if (view) {
    // The body lays out its own rows: measured now, it fits from the next frame on.
    Ui tall = layer.child("view-rows", {inner.x0, inner.y0, inner.x1, content.y1});
    const bool compact = mem.view_full_height + 2 * kInset > content.height();
    const ViewBody drawn = view_body(*this, heading, tall, compact);
    chosen = drawn.closed;
    mem.view_height = std::max(drawn.height, kRow);
    mem.view_full_height = drawn.full_height;
  } else {
    commands::MenuArea area(body);
    registry_menu(area, title);
    chosen = area.closed();
  }
  // The recent files open beside their entry, above this body.
  ctx.raise_layer(loom_ui::gui::derive_id(0, "menu-open-recent"));
  keyboard_rows(layer, mem, body_from);
  mem.covered.push_back(frame);
  const auto& nodes = ctx.registry().building();
  for (std::size_t i = first_node; i < nodes.size(); ++i) mem.covered.push_back(nodes[i].bounds);
  if (chosen) mem.chosen = true;
}

void draw_default_main_menu(Context& ctx, Chrome& chrome, Rect button, theme::Color heading,
                            bool& open) {
  auto& mem = memory(ctx);
  // Opened anew: no submenu shows until a title is pointed at.
  if (mem.frame + 1 != ctx.frame_number()) {
    mem.open.reset();
    mem.dismissed.reset();
    mem.keys_in_body = false;
    mem.keys_in_nested = false;
    mem.nested.clear();
  }
  mem.frame = ctx.frame_number();
  // Escape closes the topmost first: a nested submenu, the open submenu, then the menu.
  if (ctx.consume_key(loom_ui::gui::Key::Escape)) {
    if (escape_nested(ctx, mem)) {
      // The body stays open, its keys where they were.
    } else if (mem.open) {
      mem.keys_in_body = false;
      mem.dismissed = mem.open;
      mem.open.reset();
    } else {
      open = false;
      return;
    }
  } else {
    menu_keys(ctx, mem);
  }
  mem.chosen = false;
  mem.covered.clear();
  const Rect content = ctx.content_rect();
  const float width = main_menu_width(ctx);
  const float x0 = std::max(content.x0, std::min(button.x0, content.x1 - width));
  const Rect frame{x0, button.y1 + 4, x0 + width, button.y1 + 4 + main_menu_height()};
  Ui layer = widgets::popup_layer(ctx, theme::Tokens::get(ctx), "main-menu", frame);
  mem.covered.push_back(frame);
  Ui region = layer.child(
      "titles", {frame.x0 + kInset, frame.y0 + kInset, frame.x1 - kInset, frame.y1 - kInset});
  chrome.main_menu(region, heading);
  if (mem.chosen) {
    open = false;
    mem.open.reset();
  }
}

bool default_main_menu_contains(Context& ctx, loom_ui::gui::Vec2 p) {
  const auto& mem = memory(ctx);
  return std::any_of(mem.covered.begin(), mem.covered.end(),
                     [p](const Rect& r) { return r.contains(p); });
}

}  // namespace folium_ui::chrome
