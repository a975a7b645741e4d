/*
 * Draws menu rows from the command table and keeps the state of the submenus nested in them.
 * Chrome::registry_menu walks the table for one menu, asks can_run whether a row is live or
 * greyed, and hands the recent files' entry to recent_submenu. Rows come from MenuArea, whose
 * offset grows with each request, so the order of calls is the layout. Whether a submenu is open
 * is kept in the context's memory under its entry's id, so it lasts between frames, and
 * nested_open settles which one stays open.
 */
#include "folium/ui/chrome/menus.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "folium/engine/session.hpp"
#include "folium/ui/recent_file.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/i18n/command_labels.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/menu_parts.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::commands {

namespace {

using folium_ui::commands::CommandSpec;
using Kind = folium_engine::commands::Enablement::Kind;

constexpr float kSubmenuWidth = 320;

// A row that only shows: disabled entries are recorded as such and take no clicks.
void disabled_row(loom_ui::gui::Ui& ui, const char* salt, Rect rect, const std::string& label,
                  const std::string& shortcut) {
  loom_ui::gui::Ui row = ui.child(salt, rect);
  // Set before interact, so the entry is registered as disabled, and on the child, so `ui` itself
  // is not touched.
  row.set_enabled(false);
  (void)row.interact("menu-item", rect, Role::MenuItem, label);
  auto& ctx = ui.ctx();
  const theme::Style& style = theme::style(ctx);
  const theme::FontId font = style.text_styles.at(theme::TextStyle::Button);
  const auto faint = theme::Tokens::get(ctx).text_faint;
  const float pad = style.button_padding.x;
  const float mid = (rect.y0 + rect.y1) / 2;
  widgets::row_text(row, rect.x0 + pad, mid, label, font, faint, rect.width() - 2 * pad);
  if (!shortcut.empty()) {
    // The shortcut is measured first because it is placed by its left edge: its right end then
    // falls one padding short of the row's end.
    const float w = theme::text_size(ctx, font, shortcut).x;
    widgets::row_text(row, rect.x1 - pad - w, mid, shortcut, font, faint, w);
  }
}

// The recent files' submenu (or popup); returns the path chosen and whether the list is
// to be cleared.
void recent_submenu(chrome::Chrome& chrome, MenuArea& area, const std::string& label) {
  auto& ui = area.ui();
  const std::vector<RecentFile>& recent = chrome.host().recent_files();
  const Rect row = area.next_row();
  // An empty list gives a greyed row and returns before any open state or submenu entry is
  // touched.
  if (recent.empty()) {
    disabled_row(ui, "open-recent", row, label, {});
    return;
  }
  auto response = widgets::menu_item(ui, row, label, {});
  // In a menu the entry carries the submenu marker at its right, like the main menu's titles.
  if (area.inside_menu()) menu_parts::paint_submenu_marker(ui, row);
  // In a menu the submenu follows the pointer; elsewhere the button toggles its popup.
  bool& open = ui.ctx().memory<bool>(response.id);
  // `open` refers to the same memory slot that nested_open updates, so later writes to it here are
  // what the next frame reads.
  open = nested_open(ui.ctx(), response, area.inside_menu());
  auto& nested = submenu_entries(ui.ctx());
  // An index is kept rather than a reference, because a push_back on the shared vector may move
  // its elements. The entry is recorded even while the submenu is closed, with the range 0 to 0.
  const std::size_t nested_at = nested.size();
  nested.push_back({response.id, open, 0, 0});
  if (!open) return;
  nested[nested_at].rows_from = ui.ctx().registry().building().size();

  // The choice is acted on after the drawing, since the loop reads the host's list by reference
  // and opening or clearing could change that list under it.
  std::optional<std::string> chosen;
  bool clear = false;
  // Framed like the menu it opens from, its rows inset by 4 and the frame clear of the
  // menu's own frame.
  constexpr float kInset = 4;
  // The 9 is the separator's band and must match the `y += 9` below: the line lies 4 under the
  // last file and the clear row starts 9 under it.
  const float height = MenuArea::kRowHeight * static_cast<float>(recent.size()) + 9 +
                       MenuArea::kRowHeight + 2 * kInset;
  const float left = row.x1 + 2 * kInset;
  // Starting kInset above the row puts the first file level with it: box.y0 is row.y0 - 4 and the
  // files start at box.y0 + 4. Outside a menu the box hangs from the button's lower left corner.
  const Rect box = area.inside_menu()
                       ? Rect{left, row.y0 - kInset, left + kSubmenuWidth, row.y0 - kInset + height}
                       : Rect{row.x0, row.y1, row.x0 + kSubmenuWidth, row.y1 + height};
  auto popup = ui.ctx().layer_ui("menu-open-recent", box);
  const auto tokens = theme::Tokens::get(ui.ctx());
  widgets::paint_popup_frame(popup, tokens, box);
  float y = box.y0 + kInset;
  for (std::size_t i = 0; i < recent.size(); ++i) {
    const RecentFile& file = recent[i];
    const Rect r{box.x0 + kInset, y, box.x1 - kInset, y + MenuArea::kRowHeight};
    y += MenuArea::kRowHeight;
    // The index tells the rows apart, as they share one salt and two files in different folders
    // can have the same name.
    auto item = popup.child(static_cast<std::uint64_t>(i), r);
    auto click = item.interact("recent-file", r, Role::MenuItem, file.name, {}, {}, file.path);
    const theme::Style& style = theme::style(ui.ctx());
    if (click.hovered)
      item.painter().rect_filled(r, style.visuals.hovered.weak_bg_fill,
                                 style.visuals.hovered.rounding);
    const float pad = style.button_padding.x;
    widgets::row_text(item, r.x0 + pad, (r.y0 + r.y1) / 2, file.name,
                      style.text_styles.at(theme::TextStyle::Button), tokens.text,
                      r.width() - 2 * pad);
    widgets::hover_text(item, click, file.path);
    if (click.clicked) {
      chosen = file.path;
      open = false;
    }
  }
  popup.painter().line({box.x0 + 2 * kInset, y + 4}, {box.x1 - 2 * kInset, y + 4}, tokens.border);
  y += 9;
  auto clear_row =
      widgets::menu_item(popup, {box.x0 + kInset, y, box.x1 - kInset, y + MenuArea::kRowHeight},
                         std::string(i18n::t("Clear Recent Files")), {});
  if (clear_row.clicked) {
    clear = true;
    open = false;
  }
  // Together with rows_from this marks what the popup registered, from the first index up to but
  // not including rows_to.
  nested[nested_at].rows_to = ui.ctx().registry().building().size();

  if (chosen) {
    // The tab that shows the file comes in front, else the file opens.
    chrome.documents().open_file(*chosen, services::Documents::When::Now);
    area.close();
  }
  if (clear) {
    (void)chrome.host().execute("file.clear_recent");
    area.close();
  }
}

}  // namespace


}  // namespace folium_ui::commands

namespace folium_ui::chrome {

using folium_ui::commands::CommandSpec;
using Kind = folium_engine::commands::Enablement::Kind;

// While the combine view shows, undo and redo follow its own history and other commands are judged
// as if no document were open, without asking view_allows. Otherwise is_enabled must agree first,
// and a command with view_allows also needs a document that has a view.
bool Chrome::can_run(const CommandSpec& spec) const {
  const Kind kind = spec.enablement.kind;
  const folium_engine::Session& session = documents_.session();
  if (host_.combine_showing()) {
    if (kind == Kind::Undo) return host_.combine_can_undo();
    if (kind == Kind::Redo) return host_.combine_can_redo();
    return folium_ui::commands::is_enabled(spec, session, std::nullopt);
  }
  const auto doc = active_doc();
  if (!folium_ui::commands::is_enabled(spec, session, doc)) return false;
  if (spec.view_allows != nullptr) {
    const canvas::DocView* view = doc ? documents_.view(*doc) : nullptr;
    return view != nullptr && spec.view_allows(*view);
  }
  return true;
}

void Chrome::registry_menu(commands::MenuArea& area, std::string_view menu) {
  const auto doc = active_doc();
  for (const CommandSpec& spec : folium_ui::commands::table()) {
    if (!spec.menu || *spec.menu != menu) continue;
    const std::string label = i18n::menu_label(
        spec.id, folium_ui::commands::current_label(spec, documents_.session(), doc));
    // Handled before can_run, so this row is greyed by an empty list and not by the spec's
    // enablement.
    if (spec.id == "file.open_recent") {
      commands::recent_submenu(*this, area, label);
      continue;
    }
    const std::string shortcut =
        spec.shortcut ? commands::shortcut_label(area.ui().ctx(), *spec.shortcut) : std::string();
    const Rect row = area.next_row();
    if (!can_run(spec)) {
      commands::disabled_row(area.ui(), std::string(spec.id).c_str(), row, label, shortcut);
      continue;
    }
    auto response = widgets::menu_item(area.ui(), row, label, shortcut);
    if (response.clicked) {
      (void)host_.execute(spec.id);
      area.close();
    }
  }
}

}  // namespace folium_ui::chrome

namespace folium_ui::commands {

std::vector<SubmenuEntry>& submenu_entries(loom_ui::gui::Context& ctx) {
  return ctx.memory<std::vector<SubmenuEntry>>(loom_ui::gui::derive_id(0, "menu-submenu-entries"));
}

// Inside a menu, suppose A is open and the pointer moves to B: B opens and becomes `latest`, and
// when A is next asked it is neither hovered nor latest, so it closes. With the pointer on no
// entry, the latest stays open, which lets the pointer travel into the submenu.
bool nested_open(loom_ui::gui::Context& ctx, const loom_ui::gui::Response& entry,
                 bool inside_menu) {
  bool& open = ctx.memory<bool>(entry.id);
  // The entry of the nested submenu opened last, whichever body drew it.
  auto& latest = ctx.memory<loom_ui::gui::Id>(loom_ui::gui::derive_id(0, "menu-nested-latest"));
  const bool was = open;
  if (entry.clicked) open = !open;
  // Runs after the toggle, so a click inside a menu cannot close a submenu whose entry is still
  // hovered.
  if (inside_menu && entry.hovered) open = true;
  if (open && (!was || entry.hovered || entry.clicked))
    latest = entry.id;
  else if (open && inside_menu && latest != entry.id)
    open = false;
  return open;
}

// used_ grows by the height handed out, full_ by a full row whatever was asked. Three compact rows
// thus add 3 * kRowHeight to full_, which tells how tall the same content would be uncompacted.
Rect MenuArea::take(float height) {
  const Rect r = ui_.rect();
  const Rect row{r.x0, r.y0 + used_, r.x1, r.y0 + used_ + height};
  used_ += height;
  full_ += kRowHeight;
  return row;
}

Rect MenuArea::next_row() { return take(compact_ ? kCompactRowHeight : kRowHeight); }

Rect MenuArea::next_heading() { return take(compact_ ? kCompactHeadingHeight : kRowHeight); }

Rect MenuArea::next_gap() { return take(compact_ ? kCompactGapHeight : kRowHeight); }

}  // namespace folium_ui::commands
