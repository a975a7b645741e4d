// The tab strip along the window's top, which is also its title bar: the drag area under
// everything, Home, the tab row (squeezed, then scrolled between two arrows), Open and the
// tool group at the right edge; and the small menus its tabs and theme button open.

#include <algorithm>
#include <cmath>

#include "folium/engine/session.hpp"
#include "folium/ui/shared/file_reading.hpp"
#include "folium/ui/look/bar.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/chrome/chrome.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/chrome/hooks.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/popup_state.hpp"
#include "folium/ui/look/widgets.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::chrome {

using loom_ui::gui::derive_id;

namespace {

// Each frame measures the tabs, settles how far the row is scrolled and then draws from left to
// right. The room left between the buttons decides whether tabs are squeezed or scrolled, and the
// widths worked out in that step place the tabs later on. What must outlast the frame sits in the
// context's memory under ids derived from the strip's own: the scroll offset, an arrow's pending
// request and a snapshot of the tabs. An arrow's click takes effect one frame later, through that
// request. Close, reopen and reveal requests from the tabs are gathered as one TabAction and
// applied after everything is drawn, so the list of documents does not change under a row already
// measured.
constexpr float kIcon = 28;
constexpr float kButtonHeight = 30;
constexpr float kArrow = 24;
constexpr float kStripGap = 4;

// A small menu opened by a secondary click, kept open across frames at its place; a press
// outside it closes it.
using OpenMenu = widgets::PopupState<Vec2>;

// Draws the entries of an open menu; returns the index of the chosen enabled entry.
struct MenuEntry {
  std::string label;
  // A disabled entry still takes up its row, so the positions that callers test do not shift.
  bool enabled = true;
};
// Callers run this every frame, and it returns at once while the menu is closed. The index counts
// disabled entries too, so the caller reads it by the entry's place in the list it passed.
std::optional<std::size_t> draw_menu(loom_ui::gui::Context& ctx, Id key,
                                     const std::vector<MenuEntry>& entries) {
  auto& menu = ctx.memory<OpenMenu>(key);
  if (!menu.open) return std::nullopt;
  const theme::FontId font{"proportional", 13};
  // The widest label plus 24 sets the width, but never below 160: a label of 150 gives 174, one of
  // 90 still gives 160.
  float width = 160;
  for (const auto& e : entries)
    width = std::max(width, theme::text_size(ctx, font, e.label).x + 24);
  const float row = 24;
  const Rect screen = ctx.content_rect();
  // A menu opened near the right or bottom edge is pulled back inside. Three entries make a frame
  // 3 * 24 + 8 = 80 high, so with the content ending at 600 its top is at most 520.
  float x = std::min(menu.at.x, screen.x1 - width - 4);
  float y = std::min(menu.at.y, screen.y1 - row * static_cast<float>(entries.size()) - 8);
  const Rect frame{x, y, x + width, y + row * static_cast<float>(entries.size()) + 8};
  Ui layer = widgets::popup_layer(ctx, theme::Tokens::get(ctx), "chrome-menu", frame);
  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const float top = frame.y0 + 4 + row * static_cast<float>(i);
    Ui entry = layer.child(static_cast<std::uint64_t>(i + 1),
                           {frame.x0 + 4, top, frame.x1 - 4, top + row});
    entry.set_enabled(entries[i].enabled);
    if (widgets::menu_item(entry, entry.rect(), entries[i].label, "").clicked) chosen = i;
  }
  // A chosen entry lies inside the frame, where the outside test would leave the menu open, so the
  // choice has to close it.
  if (chosen) menu.open = false;
  menu.close_on_press_outside(ctx, frame);
  return chosen;
}

// Callers do this before draw_menu, so the menu can appear in the same frame as the secondary
// click.
void open_menu_at(loom_ui::gui::Context& ctx, Id key) {
  ctx.memory<OpenMenu>(key).open_at(ctx, ctx.mouse());
}

// The icon's name also serves as the child's salt through data(), which carries no length, so it
// must be a null-terminated string such as a literal.
bool arrow(Ui& ui, Vec2 at, std::string_view icon, bool enabled, std::string_view tooltip) {
  Ui area = ui.child(icon.data(), {at.x, at.y, at.x + kArrow, at.y + kArrow});
  area.set_enabled(enabled);
  // Taken before the button is drawn, so that the fade reaches the button's own vertices and not
  // what the strip painted earlier.
  const int start = area.painter().vertex_count();
  const bool clicked = icons::button(area, at, icon, kArrow, false, tooltip).clicked;
  if (!enabled) fade_since(area.painter(), start);
  return clicked;
}

// The right end: theme, keyboard shortcuts and the XML toggle, from the right edge leftwards;
// returns the left edge the group took.
float tool_group(Ui& ui, Chrome& chrome, float right, float cy) {
  Host& host = chrome.host();
  const auto step = theme_step(chrome.preferences().theme);
  float x = right - kIcon;
  const std::string theme_tip =
      std::string(i18n::t("Display theme")) + ": " + std::string(i18n::t(step.label));
  Response theme_button =
      icons::button(ui, {x, cy - kIcon / 2}, step.icon, kIcon, false, theme_tip);
  // The theme command waits until the whole group is drawn, so a click does not switch the theme
  // between two of its buttons.
  std::optional<std::string> run;
  if (theme_button.clicked) run = std::string(step.command);
  const Id menu_key = derive_id(ui.id(), "theme-menu");
  if (theme_button.secondary_clicked) open_menu_at(ui.ctx(), menu_key);
  if (draw_menu(ui.ctx(), menu_key, {{std::string(i18n::t("Appearance settings…")), true}}))
    chrome.dialogs().show(Dialog{"Preferences"});

  // From here `x` steps left by a gap and the next width before each widget is drawn: with `right`
  // at 1000 the theme button starts at 972 and this one at 940.
  x -= kStripGap + kIcon;
  if (icons::button(ui, {x, cy - kIcon / 2}, "circle-help", kIcon, false,
                    i18n::t("Keyboard shortcuts"))
          .clicked)
    chrome.dialogs().show(Dialog{"Shortcuts"});

  const std::string_view xml = host.xml_viewer_open() ? kXmlClose : kXmlShow;
  // The label changes with the viewer's state and the button is placed by its left edge, so its
  // width has to be known before it is drawn.
  const float w =
      widgets::ghost_size(theme::text_size(ui.ctx(), theme::medium(13), xml).x, kButtonHeight).x;
  x -= kStripGap + w;
  Response toggle =
      widgets::ghost_button_sized(ui, {x, cy - kButtonHeight / 2}, "code-xml", xml, kButtonHeight);
  widgets::hover_text(ui, toggle, kXmlTip);
  if (toggle.clicked) host.toggle_xml_viewer();
  if (run) host.execute(*run);
  return x;
}

// One document's tab in the strip: its names, whether it is modified, its natural width.
struct StripItem {
  // The place in the list of tab documents, not in TabRow::items. Documents without a record are
  // skipped, so with the second of three missing, items[1] has index 2.
  std::size_t index;
  std::string name;
  // Set only where the document's own name differs from its display name, both compared as valid
  // UTF-8.
  std::optional<std::string> second;
  bool modified;
  float width;
};

// The row of tabs in one frame: the documents' tabs, then Combine's when it is open.
struct TabRow {
  // Combine's tab has no item here but does have a last entry in `widths` and `drawn`, so there an
  // index equal to items.size() means Combine.
  std::vector<StripItem> items;
  // Every tab's natural width, then as drawn.
  std::vector<float> widths;
  std::vector<float> drawn;
  std::string combine_name;
  TabFit fit;
  // The drawn widths with the gaps between them; `visible` is the part of it that the strip has
  // room for. Their difference is the furthest the row can scroll.
  float content = 0;
  float visible = 0;
};

TabRow tab_row(loom_ui::gui::Context& ctx, const Chrome& chrome,
               const std::vector<folium_engine::DocId>& docs, float space) {
  TabRow row;
  for (std::size_t i = 0; i < docs.size(); ++i) {
    const auto* doc = chrome.documents().document(docs[i]);
    if (!doc) continue;
    std::string name = files::valid_utf8(doc->display_name());
    std::optional<std::string> second;
    if (files::valid_utf8(doc->name) != name) second = files::valid_utf8(doc->name);
    const float w = tab_natural_width(ctx, name);
    row.items.push_back({i, std::move(name), std::move(second), doc->modified, w});
    row.widths.push_back(w);
  }
  row.combine_name = std::string(i18n::t("Combine files"));
  if (chrome.host().combine_open()) row.widths.push_back(tab_natural_width(ctx, row.combine_name));
  // Combine's width is already in the list, so its tab shares the room and the cap with the
  // documents.
  row.fit = fit_tabs(space, row.widths);
  // The tabs' widths as drawn.
  const TabFit& fit = row.fit;
  for (std::size_t k = 0; k < row.widths.size(); ++k) {
    float w = row.widths[k];
    // Tabs within the cap keep their natural width. A wider one is measured again with its
    // shortened label and may end below the cap: with a cap of 120 and a label that shrinks to 50,
    // it takes 50 + 64 = 114.
    if (fit.squeezed && w > fit.cap) {
      TabInput in;
      in.name = k < row.items.size() ? std::string_view(row.items[k].name)
                                     : std::string_view(row.combine_name);
      in.squeezed = true;
      in.cap = fit.cap;
      const auto label = tab_label_for(ctx, in);
      // tab() works out its width from the same label, font and 64 of extra room. The two must
      // change together, or the tabs would be painted at other widths than the row steps by.
      w = std::min(fit.cap,
                   theme::text_size(ctx, {"proportional", 13}, bidi::visual(label).view()).x + 64);
    }
    row.drawn.push_back(w);
  }
  for (std::size_t k = 0; k < row.drawn.size(); ++k)
    row.content += row.drawn[k] + (k ? kStripGap : 0);
  row.visible = std::min(row.content, fit.space);
  return row;
}

// Where the row stands this frame: as it was or as an arrow asked, moved by the wheel
// over it, and centred on the active tab after the tabs changed.
float row_offset(loom_ui::gui::Context& ctx, std::optional<std::size_t> active_tab,
                 std::size_t tab_count, const TabRow& tabs, const Rect& row_rect, float offset,
                 Id snapshot_key, bool combine_active) {
  const StripSnapshot now{active_tab, tab_count, combine_active};
  auto& snap = ctx.memory<std::optional<StripSnapshot>>(snapshot_key);
  // With no snapshot yet, the first frame counts as a change, so the active tab is brought into
  // view from the start.
  const bool changed = !snap || *snap != now;
  snap = now;
  const float max_offset = std::max(0.0f, tabs.content - tabs.visible);
  if (row_rect.contains(ctx.mouse()) && max_offset > 0) {
    const Vec2 wheel = ctx.wheel_points();
    // A sideways wheel movement wins; otherwise the ordinary vertical wheel scrolls the row.
    offset -= wheel.x != 0 ? wheel.x : wheel.y;
  }
  // Centring replaces whatever the wheel or an arrow asked for. Take three tabs of 100 with gaps
  // of 4 and 200 visible: for the third, `at` is 208 and the offset 208 + 50 - 100 = 158, which
  // the clamp below brings to 108.
  if (changed) {
    float at = 0;
    for (std::size_t k = 0; k < tabs.drawn.size(); ++k) {
      // An empty `active_tab` equals no index, so at Home no document's tab matches and the offset
      // stays where it was.
      const bool is_active =
          k < tabs.items.size() ? active_tab == tabs.items[k].index : combine_active;
      if (is_active) offset = at + tabs.drawn[k] / 2 - tabs.visible / 2;
      at += tabs.drawn[k] + kStripGap;
    }
  }
  // Also pulls the row back when tabs have closed or the window has grown since the offset was
  // stored.
  return std::clamp(offset, 0.0f, max_offset);
}

// The tabs from `tx`, each with its menu, then Combine's; gives what their menus and
// close buttons asked.
TabAction draw_tabs(Ui& row, Chrome& chrome, const std::vector<folium_engine::DocId>& docs,
                    const TabRow& tabs, float tx, bool combine_active) {
  auto& ctx = row.ctx();
  Host& host = chrome.host();
  const std::optional<std::size_t> active_tab = host.active_tab();
  const TabFit& fit = tabs.fit;
  // Takes a document index from whichever tab's close mark was clicked, and becomes an action once
  // the loop is done.
  std::optional<std::size_t> close_request;
  TabAction action;
  for (std::size_t k = 0; k < tabs.items.size(); ++k) {
    const auto& item = tabs.items[k];
    TabInput in{"file-text", item.name,    item.second, item.modified, active_tab == item.index,
                item.index,  fit.squeezed, fit.cap};
    // The salt is the document's id and not its position, so a tab and its menu keep their
    // identity when a tab before it closes.
    Response r = tab(row, docs[item.index].value, tx, in, close_request);
    if (r.clicked) (void)chrome.documents().bring_forward(docs[item.index]);
    const Id menu_key = derive_id(r.id, "tab-menu");
    if (r.secondary_clicked) open_menu_at(ctx, menu_key);
    const auto* doc = chrome.documents().document(docs[item.index]);
    const std::vector<MenuEntry> entries{
        {std::string(i18n::t("Close Tab")), true},
        {std::string(i18n::t("Reopen Closed Tab")), !chrome.state().recently_closed.empty()},
        {std::string(i18n::t("Reveal in File Explorer")), doc && doc->path.has_value()}};
    if (auto chosen = draw_menu(ctx, menu_key, entries)) {
      action.doc = docs[item.index];
      // Goes by position, so the order here must follow that of `entries`.
      action.kind = *chosen == 0   ? TabAction::Close
                    : *chosen == 1 ? TabAction::Reopen
                                   : TabAction::Reveal;
    }
    tx += tabs.drawn[k] + kStripGap;
  }
  // A choice from a menu takes precedence over a close mark clicked in the same frame.
  if (close_request && *close_request < docs.size() && action.kind == TabAction::None)
    action = {TabAction::Close, docs[*close_request]};
  if (host.combine_open()) {
    // Combine reports its close in a variable of its own, since its index is a placeholder that
    // fits no document.
    std::optional<std::size_t> combine_close;
    TabInput in{"files",      tabs.combine_name, std::nullopt,
                false,        combine_active,    std::numeric_limits<std::size_t>::max(),
                fit.squeezed, fit.cap};
    Response r = tab(row, 0, tx, in, combine_close);
    if (r.clicked) host.show_combine();
    if (combine_close) host.close_combine();
  }
  return action;
}

}  // namespace

// Full screen hides the chrome only while a document is in front; at Home it stays.
bool Chrome::shown() const { return !(state_.full_screen && documents_.active()); }

void Chrome::tab_strip(Ui& ui) {
  auto& ctx = ui.ctx();
  const auto t = theme::Tokens::get(ctx);
  const Rect area = ui.rect();
  widgets::bar_background(ui.painter(), area, t.panel, t.border);

  // Under everything: presses on the strip's empty parts move or maximise the window.
  Response drag = ui.interact("titledrag", area.intersect(ui.clip()), loom_ui::gui::Role::Group, "",
                              loom_ui::gui::Sense{true, true, true});
  if (drag.drag_started) hooks().start_window_move();
  if (drag.double_clicked) hooks().toggle_maximized();

  const float cy = (area.y0 + area.y1) / 2;
  const float left = area.x0 + 8, right = area.x1 - 10;
  const bool combine_active = host_.combine_showing();
  const std::optional<std::size_t> active_tab = host_.active_tab();
  const bool home_active = !active_tab && !combine_active;
  // One copy of the list serves the whole frame, and the tabs' indexes refer to it.
  const std::vector<folium_engine::DocId> docs = documents_.tab_documents();
  float x = left;
  if (icons::button(ui, {x, cy - kIcon / 2}, "house", kIcon, home_active, i18n::t("Home"))
          .clicked) {
    documents_.show_home();
    host_.leave_combine();
  }
  x += kIcon + kStripGap;

  // The room for tabs.
  const float w_xml = theme::text_size(ctx, theme::medium(13), "XML").x;
  const std::string_view open_label = i18n::t("Open");
  const float w_open = theme::text_size(ctx, theme::medium(13), open_label).x;
  // Space for Open and the tool group comes off before the tabs are fitted. With "XML" 24 wide and
  // "Open" 32, that is 146 + 82 = 228, so 800 leaves 572 for tabs. A window too narrow for the
  // buttons leaves 0.
  const float space =
      std::max(0.0f, (right - x) - (2 * kIcon + w_xml + 36 + 30) - (w_open + 38 + 12));
  const TabRow tabs = tab_row(ctx, *this, docs, space);
  const TabFit& fit = tabs.fit;

  // Scroll records.
  const Id scroll_key = derive_id(ui.id(), "tab-scroll");
  const Id request_key = derive_id(ui.id(), "tab-scroll-request");
  const Id snapshot_key = derive_id(ui.id(), "strip-snapshot");
  // Both arrows go by the last frame's figures, since this frame's offset is not yet known when
  // the left one is drawn. The margin of 0.5 keeps an arrow from staying enabled over a rounding
  // remainder.
  const TabScroll remembered = ctx.memory<TabScroll>(scroll_key);
  std::optional<float> requested;
  if (fit.scrolling) {
    if (arrow(ui, {x, cy - kArrow / 2}, "chevron-left", remembered.offset > 0.5f,
              i18n::t("Scroll tabs left")))
      requested = scroll_left_target(remembered);
    x += kArrow + kStripGap;
  }
  const Rect row_rect{x, area.y0, x + tabs.visible, area.y1};

  auto& stored_request = ctx.memory<std::optional<float>>(request_key);
  float offset = remembered.offset;
  // The exchange empties the record, so one click moves the row once.
  if (stored_request) offset = *std::exchange(stored_request, std::nullopt);
  offset = row_offset(ctx, active_tab, docs.size(), tabs, row_rect, offset, snapshot_key,
                      combine_active);
  const float max_offset = std::max(0.0f, tabs.content - tabs.visible);

  Ui row = ui.child("tab-row", row_rect);
  const TabAction action = draw_tabs(row, *this, docs, tabs, row_rect.x0 - offset, combine_active);
  ctx.memory<TabScroll>(scroll_key) = TabScroll{offset, max_offset};
  x = row_rect.x1;

  if (fit.scrolling) {
    x += kStripGap;
    if (arrow(ui, {x, cy - kArrow / 2}, "chevron-right",
              remembered.offset < remembered.max_offset - 0.5f, i18n::t("Scroll tabs right")))
      requested = scroll_right_target(remembered);
    x += kArrow;
  }
  // The row is already drawn by now, so the target waits for the next frame, and the repaint makes
  // sure that one comes.
  if (requested) {
    stored_request = *requested;
    ctx.request_repaint();
  }

  x += kStripGap;
  Response open = widgets::ghost_button_sized(ui, {x, cy - kButtonHeight / 2}, "plus", open_label,
                                              kButtonHeight);
  widgets::hover_text(ui, open, command_tip(i18n::t("Open a PDF ({key})"), "file.open"));
  if (open.clicked) host_.open_dialog();

  tool_group(ui, *this, right, cy);
  // The action names its document by id, and apply_tab_action looks up the index afresh, so a list
  // changed by a click earlier in the frame does not send it to another tab.
  apply_tab_action(action);
}

}  // namespace folium_ui::chrome
