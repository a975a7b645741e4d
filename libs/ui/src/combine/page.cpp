// The combine tab's page: derived data, keys, the header with the Combine button, the
// toolbar, the hint, the content frame with the empty state or the list, the footer, the
// unlock and skip prompts, and the frame's action applied once everything is drawn.

#include "folium/ui/combine/page.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include <set>
#include "folium/engine/session.hpp"
#include "folium/ui/combine/columns.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/combine/grid.hpp"
#include "folium/ui/shared/file_texts.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/popup_state.hpp"
#include "folium/ui/look/presses.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "list_view.hpp"
#include "look/gui_names.hpp"
#include "look/modifiers.hpp"

namespace folium_ui::combine_ui {

// Named, not anonymous: the files of this folder are compiled together in batches.
namespace page_detail {

// What the page's parts reach: the workspace and the services it was built from.
struct Reach {
  // The members are references and own nothing. page() builds the value on its stack for one call,
  // so no part of the page may keep it for a later frame.
  CombineWorkspace& combine;
  services::Documents& documents;
  services::Dialogs& dialogs;
  services::Workspace& workspace;
};

using i18n::fmt;
using i18n::t;
namespace act = action;

// The side of a tool button, and also the height of the pills and of a toolbar row. The fixed
// widths passed to separator() in the toolbar are sums that include it.
constexpr float kTool = 30;

// A file with a problem but no lock can't be helped and is left out. A locked file still counts,
// so it blocks combining until it is unlocked or removed.
bool takes_part(const CombineFile& f) { return !(f.problem && f.lock == Lock::None); }

std::string n_text(std::uint64_t n) { return std::to_string(n); }

// A label the registry lists, painted at `at`; gives its size.
Vec2 label(Ui& ui, const char* salt, Vec2 at, const theme::FontId& font, theme::Color colour,
           std::string_view text) {
  // The size is measured first because the painted text and the registered rectangle share it, and
  // because callers such as footer() place the next text after it.
  const Vec2 size = theme::text_size(ui.ctx(), font, text);
  theme::paint_text(ui, at, font, colour, text);
  (void)ui.interact(salt, Rect{at.x, at.y, at.x + size.x, at.y + size.y}, Role::Label,
                    std::string(text), loom_ui::gui::Sense{false, false, false});
  return size;
}

// One toolbar tool: an icon button that acts only when enabled and explains itself when
// not.
bool tool(Ui& ui, Vec2 at, bool enabled, std::string_view icon, std::string_view tip,
          std::string_view disabled_reason) {
  // The button gets its own child Ui so that disabling it leaves the rest of the toolbar enabled.
  // The icon name goes into the salts, so two tools in one Ui need different icons.
  Ui scope = ui.child(widgets::Salt("tool", icon).c_str(), Rect{at.x, at.y, at.x + kTool, at.y + kTool});
  scope.set_enabled(enabled);
  const Response r = icons::button(scope, at, icon, kTool, false, tip);
  if (!enabled) {
    // The disabled button senses no hover: a plain area over it shows the reason.
    const Response hover = ui.interact(widgets::Salt("tool-why", icon).c_str(), r.rect, Role::Label,
                                       {}, loom_ui::gui::Sense{false, false, false});
    widgets::hover_text(ui, hover, disabled_reason);
  }
  // `enabled` is tested again here, so a click can't get through from a disabled tool.
  return enabled && r.clicked;
}

float pixels_per_point() {
  return loom_ui::gui::window_pixels_per_point();
}

// A small menu kept open across frames below its control; a press outside closes it.
using OpenPopup = widgets::PopupState<Vec2>;

// An empty icon or tip is simply not drawn, and the label keeps its indent either way.
struct PopupEntry {
  std::string icon;
  std::string label;
  std::string tip;
  bool enabled = true;
};

// Draws the menu while its remembered state is open and gives the index of the entry clicked in
// this frame. The callers map that index back to their own entries.
std::optional<std::size_t> popup(Context& ctx, const char* name, Id key,
                                 const std::vector<PopupEntry>& entries, float min_width) {
  auto& menu = ctx.memory<OpenPopup>(key);
  if (!menu.open) return std::nullopt;
  const theme::FontId font = theme::proportional(13);
  float width = min_width;
  // The label starts 36 from the frame's left edge (4 for the row, 32 within it), so 48 more than
  // the widest label leaves 12 on the right.
  for (const auto& e : entries) width = std::max(width, theme::text_size(ctx, font, e.label).x + 48);
  constexpr float kRow = 28;
  const Rect screen = ctx.content_rect();
  // The right edge is respected first and the left edge last, so on a screen narrower than the
  // menu the left side stays visible.
  const float x = std::max(0.0f, std::min(menu.at.x, screen.x1 - width - 4));
  const float height = kRow * static_cast<float>(entries.size()) + 8;
  float y = menu.at.y;
  // Without room below, the menu flips above its control. The split pill passes a point 4 below
  // its 30-high button, so 36 further up leaves a gap of 2 above it.
  if (y + height > screen.y1) y = std::max(0.0f, menu.at.y - height - 36);
  const Rect frame{x, y, x + width, y + height};
  const auto tk = theme::Tokens::get(ctx);
  Ui layer = widgets::popup_layer(ctx, tk, name, frame);
  std::optional<std::size_t> chosen;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const float top = frame.y0 + 4 + kRow * static_cast<float>(i);
    Ui row = layer.child(static_cast<std::uint64_t>(i + 1), {frame.x0 + 4, top, frame.x1 - 4, top + kRow});
    row.set_enabled(entries[i].enabled);
    loom_ui::gui::WidgetFlags flags;
    flags.clickable = true;
    const Response r = row.interact("entry", row.rect(), Role::MenuItem, entries[i].label, {}, flags);
    if (r.hovered) row.painter().rect_filled(row.rect(), tk.hover, 6);
    const theme::Color ink = entries[i].enabled ? tk.text : tk.text_faint;
    if (!entries[i].icon.empty())
      icons::paint(row, Rect{row.rect().x0 + 8, top + 6, row.rect().x0 + 24, top + 22}, entries[i].icon, 15, ink);
    theme::paint_text(row, {row.rect().x0 + 32, top + 6}, font, ink, entries[i].label);
    if (!entries[i].tip.empty()) widgets::hover_text(row, r, entries[i].tip);
    if (r.clicked && entries[i].enabled) chosen = i;
  }
  // A choice closes the menu at once, and the press test below handles a press outside the frame.
  if (chosen) menu.open = false;
  menu.close_on_press_outside(ctx, frame);
  return chosen;
}

void toggle_popup(Context& ctx, Id key, Vec2 at) { ctx.memory<OpenPopup>(key).toggle_at(ctx, at); }

// The menu keys derive from a fixed 0 and not from a Ui's id, so the toolbar that toggles a menu,
// the code that draws it and any_popup_open all reach the same state.
Id add_menu_key() { return loom_ui::gui::derive_id(0, "combine-add-menu"); }
Id docs_menu_key() { return loom_ui::gui::derive_id(0, "combine-docs-menu"); }
Id reset_menu_key() { return loom_ui::gui::derive_id(0, "combine-reset-menu"); }

// draw_page holds its keyboard shortcuts back while this is true.
bool any_popup_open(Context& ctx) {
  return ctx.memory<OpenPopup>(add_menu_key()).open ||
         ctx.memory<OpenPopup>(docs_menu_key()).open ||
         ctx.memory<OpenPopup>(reset_menu_key()).open || widgets::combo_popup_open(ctx);
}

// The add menu's body.
void add_menu(Reach& reach, Context& ctx) {
  // The index tests below follow the order of these entries, so reordering the list means changing
  // them as well.
  const std::vector<PopupEntry> entries{
      {"file-plus", std::string(t("Add files…")), {}},
      {"folder", std::string(t("Add folder…")),
       std::string(t("Every PDF, image and text file in the folder"))},
      {"folder-open", std::string(t("Add folder and subfolders…")),
       std::string(t("Every PDF, image and text file in the folder and the folders inside it"))}};
  const auto chosen = popup(ctx, "combine-add-menu", add_menu_key(), entries, 220);
  if (!chosen) return;
  if (*chosen == 0) reach.dialogs.pick_files(pickers::PickPurpose::Combine, true);
  if (*chosen == 1) reach.combine.add_folder(false);
  if (*chosen == 2) reach.combine.add_folder(true);
}

// The documents open in tabs: (tab position, display name).
std::vector<std::pair<std::size_t, std::string>> open_documents(const Reach& reach) {
  // The tab position is stored with the name because a tab without a document is skipped: if tab 1
  // has none, the list holds positions 0 and 2.
  std::vector<std::pair<std::size_t, std::string>> out;
  const std::vector<folium_engine::DocId> open = reach.documents.tab_documents();
  for (std::size_t i = 0; i < open.size(); ++i)
    if (const auto* doc = reach.documents.document(open[i])) out.emplace_back(i, doc->display_name());
  return out;
}

void docs_menu(Reach& reach, Context& ctx) {
  const auto docs = open_documents(reach);
  std::vector<PopupEntry> entries;
  // With several documents an "all" entry comes first and shifts the others by one, which the
  // lookup below undoes.
  if (docs.size() > 1) entries.push_back({{}, std::string(t("All open documents")), {}});
  for (const auto& [at, name] : docs) entries.push_back({{}, std::string(bidi::visual(name).view()), {}});
  const auto chosen = popup(ctx, "combine-docs-menu", docs_menu_key(), entries, 220);
  if (!chosen) return;
  std::vector<std::size_t> tabs;
  if (docs.size() > 1 && *chosen == 0) {
    for (const auto& d : docs) tabs.push_back(d.first);
  } else {
    // With three documents, choice 2 is docs[1]. With a single one there is no "all" entry and
    // choice 0 is docs[0].
    tabs.push_back(docs[*chosen - (docs.size() > 1 ? 1 : 0)].first);
  }
  reach.combine.add_open_documents(tabs);
}

// The split pill: "Add files…" and its menu segment.
float split_pill(Reach& reach, Ui& ui, Vec2 at, const theme::Tokens& tk) {
  const std::string label_text(t("Add files…"));
  const theme::FontId font = theme::medium(12.5f);
  // The text starts 34 into the pill, so 46 leaves 12 after it, and the last 28 belong to the menu
  // segment.
  const float w = theme::text_size(ui.ctx(), font, label_text).x + 46 + 28;
  const Rect pill{at.x, at.y, at.x + w, at.y + kTool};
  const Rect main{pill.x0, pill.y0, pill.x1 - 28, pill.y1};
  const Rect more{pill.x1 - 28, pill.y0, pill.x1, pill.y1};
  loom_ui::gui::WidgetFlags flags;
  flags.clickable = true;
  // The pill is drawn as one shape but answers as two buttons, so each half has its own area, name
  // and press state.
  const Response a = ui.interact(widgets::Salt("split-pill", label_text).c_str(), main, Role::Button,
                                 label_text, {}, flags);
  const std::string more_text(t("More ways to add files"));
  const Response b = ui.interact(widgets::Salt("split-pill-more", label_text).c_str(), more,
                                 Role::Button, more_text, {}, flags);
  auto p = ui.painter();
  p.rect_filled(pill, tk.surface, 15);
  p.rect_stroke(pill, tk.border, 1, 15);
  const auto [ha, pa] = theme::Press::track(ui.ctx(), a);
  const auto [hb, pb] = theme::Press::track(ui.ctx(), b);
  // Draws the hover and press tint of one half. It is inset by 1.2 so that the pill's border shows
  // around it, and nothing is painted while the mixed colour is fully transparent.
  const auto overlay = [&](Rect r, float h, float pr) {
    theme::Color c = theme::mix(theme::mix(theme::Color{0, 0, 0, 0}, tk.hover, h), tk.pressed, pr);
    if (c.a != 0) p.rect_filled(Rect{r.x0 + 1.2f, r.y0 + 1.2f, r.x1 - 1.2f, r.y1 - 1.2f}, c, 14);
  };
  overlay(main, ha, pa);
  overlay(more, hb, pb);
  p.line({more.x0, pill.y0 + 7}, {more.x0, pill.y1 - 7}, tk.text_muted, 1);
  // The press value is added to the vertical position, so icon and text move together while their
  // half is pressed.
  icons::paint(ui, Rect{pill.x0 + 12, pill.y0 + 7 + pa, pill.x0 + 28, pill.y0 + 23 + pa}, "plus", 15, tk.text);
  const Vec2 ls = theme::text_size(ui.ctx(), font, label_text);
  theme::paint_text(ui, {pill.x0 + 34, pill.y0 + (kTool - ls.y) / 2 + pa}, font, tk.text, label_text);
  icons::paint(ui, Rect{more.x0 + 7, more.y0 + 8 + pb, more.x0 + 21, more.y0 + 22 + pb}, "chevron-down", 13, tk.text);
  if (a.hovered || b.hovered) ui.ctx().set_cursor(loom_ui::gui::Cursor::PointingHand);
  widgets::hover_text(ui, a, label_text);
  widgets::hover_text(ui, b, more_text);
  if (a.clicked) reach.dialogs.pick_files(pickers::PickPurpose::Combine, true);
  // The menu opens under the left edge of the whole pill, not under the small segment that was
  // clicked.
  if (b.clicked) toggle_popup(ui.ctx(), add_menu_key(), {pill.x0, pill.y1 + 4});
  // The width goes back to the toolbar, which places the next control after it.
  return w;
}

// The state of a single draw, made fresh by draw_page: first the derived data, then what the
// controls asked for, which is carried out after the drawing.
struct Frame {
  // `checks` and `selected` run parallel to the workspace's files by index, so the files must not
  // change while they are still being read.
  std::vector<RangeCheck> checks;
  std::vector<bool> selected;
  std::size_t selected_count = 0;
  std::optional<std::string> blocker;
  // There is room for one action per frame, so a control drawn later replaces the choice of an
  // earlier one or of the keyboard. Applying it at the end keeps the files steady while rows are
  // drawn.
  std::optional<CombineAction> action;
  bool gesture_began = false;
  bool gesture_changed = false;
  bool combine_clicked = false;
};

// The toolbar's row of controls, wrapping when the width runs out; gives its bottom.
float toolbar(Reach& reach, Ui& ui, float y, const theme::Tokens& tk, Frame& f) {
  constexpr float kGap = 6;
  const float x0 = ui.rect().x0, right = ui.rect().x1;
  float x = x0;
  float row_top = y;
  // Moves to a new row if `need` doesn't fit. A control that already starts a row stays there even
  // if it is too wide, since wrapping again wouldn't help.
  const auto fits = [&](float need) {
    if (x > x0 && right - x < need) {
      x = x0;
      row_top += kTool + kGap;
      return false;
    }
    return true;
  };
  // Starts a group and keeps it in one row. `need` covers the line's 4 + 6 and the group itself:
  // two tools take 10 + 2 * 30 + 6 = 76, and four take 10 + 4 * 30 + 3 * 6 = 148. A group that
  // wraps gets no line, as nothing stands to its left.
  const auto separator = [&](float need) {
    if (right - x < need) {
      x = x0;
      row_top += kTool + kGap;
      return;
    }
    x += 4;
    ui.painter().line({x, row_top + 4}, {x, row_top + 26}, tk.border, 1);
    x += 6;
  };
  // 1, 2: the split pill.
  x += split_pill(reach, ui, {x, row_top}, tk) + kGap;
  // 3: the open documents.
  {
    const std::string text(t("Add open documents"));
    const float w = widgets::icon_pill_size(theme::text_size(ui.ctx(), theme::medium(12.5f), text).x).x;
    (void)fits(w);
    // Without an open document the pill is disabled, and a plain area over it carries the reason,
    // just as tool() does.
    const bool any = !open_documents(reach).empty();
    Ui scope = ui.child("open-docs", Rect{x, row_top, x + w, row_top + kTool});
    scope.set_enabled(any);
    const Response r = widgets::icon_pill(scope, {x, row_top}, "file-plus", text, false);
    if (!any) {
      const Response hover = ui.interact("open-docs-why", r.rect, Role::Label, {},
                                         loom_ui::gui::Sense{false, false, false});
      widgets::hover_text(ui, hover, t("No documents are open"));
    }
    if (any && r.clicked) toggle_popup(ui.ctx(), docs_menu_key(), {r.rect.x0, r.rect.y1 + 4});
    x += w + kGap;
  }
  // 5 to 8: the list tools.
  separator(148);
  const auto& files = reach.combine.files;
  bool up = false, down = false;
  {
    // Moving up is possible if some selected file has an unselected one above it. With files
    // selected as [yes, yes, no] nothing can go up, and with [yes, no, yes] the third can.
    bool seen_unselected = false;
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (!f.selected[i]) seen_unselected = true;
      else if (seen_unselected) up = true;
    }
    // Moving down mirrors this: a selected file must stand above the last unselected one. If every
    // file is selected there is no such file, and both tools stay disabled.
    std::optional<std::size_t> last_unselected;
    for (std::size_t i = 0; i < files.size(); ++i)
      if (!f.selected[i]) last_unselected = i;
    for (std::size_t i = 0; last_unselected && i < *last_unselected; ++i)
      if (f.selected[i]) down = true;
  }
  const std::string select_first(t("Select a file first"));
  if (tool(ui, {x, row_top}, up, "chevron-up", t("Move up"), select_first)) f.action = act::MoveUp{};
  x += kTool + kGap;
  if (tool(ui, {x, row_top}, down, "chevron-down", t("Move down"), select_first))
    f.action = act::MoveDown{};
  x += kTool + kGap;
  std::string remove_label;
  // Selected pages come before selected files in the label, so with both present the tool speaks
  // of pages.
  const std::size_t pages = reach.combine.tab.selected_pages.size();
  if (pages == 1) {
    remove_label = t("Remove page");
  } else if (pages > 1) {
    remove_label = fmt(t("Remove {n} pages"), {{"n", n_text(pages)}});
  } else if (f.selected_count == 0) {
    remove_label = t("Remove");
  } else if (f.selected_count == 1) {
    // The count of 1 guarantees that the search finds an entry, so the index is valid.
    const auto first = std::find(f.selected.begin(), f.selected.end(), true) - f.selected.begin();
    remove_label = fmt(t("Remove {name}"), {{"name", files[static_cast<std::size_t>(first)].name}});
  } else {
    remove_label = fmt(t("Remove {n} files"), {{"n", n_text(f.selected_count)}});
  }
  if (tool(ui, {x, row_top}, f.selected_count > 0 || pages > 0, "trash-2", remove_label, select_first))
    f.action = act::RemoveSelected{};
  x += kTool + kGap;
  // One locked file in the selection is enough to enable the tool. Its action carries a point just
  // below the button as the place for the prompt.
  bool locked_selected = false;
  for (std::size_t i = 0; i < files.size(); ++i)
    locked_selected = locked_selected || (f.selected[i] && files[i].lock != Lock::None);
  if (tool(ui, {x, row_top}, locked_selected, "lock-open", t("Unlock…"),
           t("Select a password-protected file first")))
    f.action = act::Unlock{std::nullopt, {x, row_top + kTool + 6}};
  x += kTool + kGap;
  // 10, 11: the workspace's history through the commands.
  separator(76);
  // Undo and redo go through the workspace's commands and run at once, unlike the tools that leave
  // an action for the end of the frame.
  if (tool(ui, {x, row_top}, !reach.combine.tab.undo.empty(), "undo-2", t("Undo"), t("Nothing to undo")))
    reach.workspace.run_command("edit.undo");
  x += kTool + kGap;
  if (tool(ui, {x, row_top}, !reach.combine.tab.redo.empty(), "redo-2", t("Redo"), t("Nothing to redo")))
    reach.workspace.run_command("edit.redo");
  x += kTool + kGap;
  // 13, 14: the view.
  separator(76);
  // `view` is false for the grid and true for the list, so the grid button is shown as active when
  // it is false.
  if (icons::button(ui, {x, row_top}, "layout-grid", kTool, !reach.combine.view, t("Grid view")).clicked)
    reach.combine.view = false;
  x += kTool + kGap;
  if (icons::button(ui, {x, row_top}, "list", kTool, reach.combine.view, t("List view")).clicked)
    reach.combine.view = true;
  x += kTool + kGap;
  // 15: the selection count.
  if (f.selected_count > 1) {
    const std::string text = fmt(t("{n} selected"), {{"n", n_text(f.selected_count)}});
    const Vec2 s = theme::text_size(ui.ctx(), theme::proportional(13), text);
    (void)label(ui, "selected-count", {x + 6, row_top + (kTool - s.y) / 2}, theme::proportional(13),
                tk.text_muted, text);
  }
  // 16 to 19: in grid view with files, expanding and the page size.
  if (!reach.combine.view && !files.empty()) {
    separator(76);
    // Looks for one file that expanding would change: not expanded yet, usable, and taking between
    // 2 pages and the limit that pages_shown also applies. A file of one page has nothing to
    // unfold.
    bool expandable = false;
    for (std::size_t i = 0; i < files.size() && !expandable; ++i) {
      if (reach.combine.tab.expanded.contains(files[i].id) || !files[i].usable()) continue;
      const auto& check = f.checks[i];
      expandable = check && check->first >= 2 && check->first <= kMostShownPages;
    }
    {
      Ui scope = ui.child("expand-all", Rect{x, row_top, x + kTool, row_top + kTool});
      scope.set_enabled(expandable);
      if (icons::button(scope, {x, row_top}, "maximize-2", kTool, false, t("Expand all")).clicked && expandable)
        f.action = act::ExpandAll{true};
    }
    x += kTool + kGap;
    {
      const bool any = !reach.combine.tab.expanded.empty();
      Ui scope = ui.child("collapse-all", Rect{x, row_top, x + kTool, row_top + kTool});
      scope.set_enabled(any);
      if (icons::button(scope, {x, row_top}, "minimize-2", kTool, false, t("Collapse all")).clicked && any)
        f.action = act::ExpandAll{false};
    }
    x += kTool + kGap;
    // The zoom controls need 4 * 6 + 200 + 8 = 232 of free width, otherwise they start a new row.
    // They are then given all that is left of the row.
    if (right - x < 4 * kGap + 200 + 8) {
      x = x0;
      row_top += kTool + kGap;
    }
    Ui zoom = ui.child("combine-zoom", Rect{x, row_top, right, row_top + kTool});
    zoom_controls(zoom, reach.combine.zoom, reach.combine.tab.pending_zoom, reach.combine.tab.zoom_field, tk);
  }
  // The bottom of the last row, which depends on how often the tools wrapped. draw_page places the
  // content frame below it.
  return row_top + kTool;
}

// The empty state: icon, title, hint and the two buttons.
void empty_state(Reach& reach, Ui& ui, const theme::Tokens& tk) {
  const Rect r = ui.rect();
  // The top sits 70 above the middle but at least 16 from the upper edge, rounded to a 32nd: a
  // height of 400 gives 130, while one of 108 would give -16 and so takes 16.
  float y = r.y0 + std::round(std::max(0.5f * r.height() - 70, 16.0f) * 32) / 32;
  const float cx = (r.x0 + r.x1) / 2;
  icons::paint(ui, Rect{cx - 20, y, cx + 20, y + 40}, "files", 40, tk.text_faint);
  y += 50;
  const std::string title(t("Add the files to combine"));
  const Vec2 ts = theme::text_size(ui.ctx(), theme::medium(15), title);
  (void)label(ui, "empty-title", {cx - ts.x / 2, y}, theme::medium(15), tk.text, title);
  y += ts.y + 4;
  const std::string hint(t("Drop PDFs, images, text files or folders here, or choose them."));
  // The hint is the longest line, and its start is held at the left edge so that a narrow window
  // cuts its end and not its beginning.
  const Vec2 hs = theme::text_size(ui.ctx(), theme::proportional(13), hint);
  (void)label(ui, "empty-hint", {std::max(r.x0, cx - hs.x / 2), y}, theme::proportional(13),
              tk.text_faint, hint);
  y += hs.y + 12;
  const std::string files_text(t("Add files…")), folder_text(t("Add folder…"));
  const float wf = widgets::pill_size(theme::text_size(ui.ctx(), theme::medium(12.5f), files_text).x).x;
  const float wd = widgets::icon_pill_size(theme::text_size(ui.ctx(), theme::medium(12.5f), folder_text).x).x;
  // The two pills and their gap of 8 are centred as one: widths of 100 and 130 in 600 start at
  // (600 - 238) / 2 = 181. If they don't fit they start at the left edge.
  float x = r.x0 + std::round(std::max((r.width() - (wf + 8 + wd)) * 0.5f, 0.0f) * 32) / 32;
  Ui row = ui.child("empty-buttons", Rect{r.x0, y, r.x1, y + kTool});
  if (widgets::pill_button(row, {x, y}, files_text, true).clicked)
    reach.dialogs.pick_files(pickers::PickPurpose::Combine, true);
  x += wf + 8;
  if (widgets::icon_pill(row, {x, y}, "folder", folder_text, false).clicked)
    reach.combine.add_folder(false);
}

// The footer: files, pages and size of the distinct sources, and what needs attention.
void footer(Reach& reach, Ui& ui, float y, const Frame& f, const theme::Tokens& tk) {
  std::set<std::uint64_t> sources, attention;
  std::uint64_t pages = 0, bytes = 0;
  const auto& files = reach.combine.files;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Pages are summed over every row, but size and file count go by distinct source. A ten-page
    // file listed twice with blank ranges adds 20 pages, one file and its bytes once.
    if (i < f.checks.size() && f.checks[i]) pages += f.checks[i]->first;
    if (sources.insert(files[i].source).second && files[i].bytes) bytes += files[i].bytes->size();
    // Attention is counted by source too, so a locked file listed three times is one file that
    // needs attention.
    if (files[i].problem || (i < f.checks.size() && !f.checks[i])) attention.insert(files[i].source);
  }
  const std::size_t n = sources.size();
  const std::string text =
      (n == 1 ? std::string(t("1 file")) : fmt(t("{n} files"), {{"n", n_text(n)}})) + " \u00b7 " +
      (pages == 1 ? std::string(t("1 page")) : fmt(t("{n} pages"), {{"n", n_text(pages)}})) +
      " \u00b7 " + folders_ui::size_text(bytes);
  const theme::FontId font = theme::proportional(13);
  const Vec2 s = label(ui, "combine-summary", {ui.rect().x0, y}, font, tk.text_muted, text);
  if (!attention.empty()) {
    const std::string note = attention.size() == 1
                                 ? std::string(t("1 file needs attention"))
                                 : fmt(t("{n} files need attention"), {{"n", n_text(attention.size())}});
    (void)label(ui, "combine-attention", {ui.rect().x0 + s.x + 16, y}, font, kProblemRed, note);
  }
}

// The unlock prompt at its place; gives true while it stays open.
bool unlock_prompt(Reach& reach, Context& ctx) {
  // Works on a copy of the prompt, which is written back at the end if the prompt stays open. The
  // caller must have checked that tab.unlock is set, and resets it when this gives false.
  UnlockPrompt prompt = *reach.combine.tab.unlock;
  // These pointers lead into the workspace's files, so they are read only before unlock() is
  // called below.
  std::vector<const CombineFile*> targets;
  for (const auto& f : reach.combine.files)
    if (std::find(prompt.ids.begin(), prompt.ids.end(), f.id) != prompt.ids.end()) targets.push_back(&f);
  const std::string title = targets.size() == 1
                                ? fmt(t("Unlock {name}"), {{"name", targets[0]->name}})
                                : fmt(t("Unlock {n} files"), {{"n", n_text(targets.size())}});
  // One file that needs its opening password is enough for the general hint. The permissions text
  // appears when every target already opens.
  bool needs_open = false;
  for (const auto* f : targets) needs_open = needs_open || f->lock != Lock::NeedsPermissions;
  const std::string hint(needs_open ? t("Enter the password that opens it")
                                    : t("Enter the permissions password to allow combining"));
  const auto tk = theme::Tokens::get(ctx);
  const float width = 340 + 32;
  const bool several = targets.size() > 1;
  // The extra 20 is the height of the line about trying the same password on several files.
  const float height = several ? 236 : 216;
  const Rect screen = ctx.content_rect();
  // The inner max keeps the upper bound from going below 0 on a screen narrower than the prompt,
  // since std::clamp is undefined when its bounds are reversed.
  const float x = std::clamp(prompt.at.first, 0.0f, std::max(0.0f, screen.x1 - width));
  const float y = std::clamp(prompt.at.second, 0.0f, std::max(0.0f, screen.y1 - height));
  const Rect frame{x, y, x + width, y + height};
  Ui layer = ctx.layer_ui("combine-unlock", frame);
  ctx.raise_layer(layer.id());
  layer.painter().rect_filled(frame, tk.raised, 14);
  layer.painter().rect_stroke(frame, tk.border, 1, 14);
  float cy = frame.y0 + 16;
  const float left = frame.x0 + 16;
  icons::paint(layer, Rect{left, cy, left + 16, cy + 16}, "lock", 16, tk.icon);
  (void)label(layer, "unlock-title", {left + 24, cy}, theme::semibold(14), tk.text, title);
  cy += 22;
  (void)label(layer, "unlock-hint", {left, cy}, theme::proportional(13), tk.text_muted, hint);
  cy += 20;
  if (several) {
    (void)label(layer, "unlock-same", {left, cy}, theme::proportional(11.5f), tk.text_faint,
                t("The same password is tried on each file."));
    cy += 20;
  }
  cy += 8;
  const Rect field{left, cy, left + 290, cy + 30};
  bool submit = false, cancel = false;
  Response r;
  // Kept to notice typing: any change to the password clears the old error further down.
  const std::string before = prompt.password;
  // Always the secret field, so that the registry never holds the password; shown in
  // clear, its bullets are painted over.
  r = widgets::secret_field(layer, field, t("Password"), prompt.password, 256);
  if (prompt.show && !prompt.password.empty()) {
    layer.painter().rect_filled(Rect{field.x0 + 2, field.y0 + 2, field.x1 - 2, field.y1 - 2}, tk.field, 4);
    widgets::row_text(layer, field.x0 + 8, (field.y0 + field.y1) / 2, prompt.password,
                      theme::proportional(13), tk.text, field.width() - 16);
  }
  // Focus is requested once and not in every frame, otherwise the user couldn't move on to the
  // buttons. A wrong password clears the flag to bring the focus back.
  if (!prompt.focus_taken) {
    ctx.request_focus(r.id);
    prompt.focus_taken = true;
  }
  if (prompt.password != before) prompt.error.reset();
  if (prompt.password.empty() && !r.has_focus)
    theme::paint_text(layer, {field.x0 + 10, field.y0 + 7}, theme::proportional(13), tk.text_faint,
                      t("Password"));
  // Enter hands the field's focus back, and the prompt submits as the field loses it; after
  // a wrong password the field takes the focus again.
  if (r.has_focus && ctx.consume_key(loom_ui::gui::Key::Enter)) {
    ctx.surrender_focus();
    submit = true;
  }
  // The field has already been drawn for this frame, so a click on the eye shows its effect in the
  // next one.
  const bool shown = prompt.show;
  if (icons::button(layer, {field.x1 + 8, cy + 2}, shown ? "eye-off" : "eye", 26, false,
                    shown ? t("Hide password") : t("Show password"))
          .clicked)
    prompt.show = !prompt.show;
  cy += 36;
  if (prompt.error) {
    (void)label(layer, "unlock-error", {left, cy}, theme::proportional(13), kProblemRed, *prompt.error);
    cy += 20;
  }
  (void)label(layer, "unlock-note", {left, cy}, theme::proportional(11.5f), tk.text_faint,
              t("The password is only used to read the file; it isn't saved."));
  const std::string unlock_text(t("Unlock")), cancel_text(t("Cancel"));
  const float wu = widgets::pill_size(theme::text_size(ctx, theme::medium(12.5f), unlock_text).x).x;
  const float wc = widgets::pill_size(theme::text_size(ctx, theme::medium(12.5f), cancel_text).x).x;
  const float by = frame.y1 - 16 - kTool;
  Ui unlock_scope = layer.child("unlock-button", Rect{frame.x1 - 16 - wu, by, frame.x1 - 16, by + kTool});
  // The button is disabled for an empty password. Enter can still set `submit` then, so the
  // emptiness is tested again before unlocking.
  unlock_scope.set_enabled(!prompt.password.empty());
  if (widgets::pill_button(unlock_scope, {frame.x1 - 16 - wu, by}, unlock_text, true).clicked) submit = true;
  if (widgets::pill_button(layer, {frame.x1 - 16 - wu - 8 - wc, by}, cancel_text, false).clicked)
    cancel = true;
  // Escape, or a press outside the prompt, closes it.
  if (ctx.consume_key(loom_ui::gui::Key::Escape)) cancel = true;
  if (widgets::pressed_outside(ctx, frame)) cancel = true;
  // A prompt that closes leaves no copy of the typed password behind.
  const auto wipe = [&] {
    std::fill(prompt.password.begin(), prompt.password.end(), '\0');
    std::fill(reach.combine.tab.unlock->password.begin(), reach.combine.tab.unlock->password.end(), '\0');
  };
  // Cancelling is handled before submitting, so if both happen in one frame no unlock is tried.
  if (cancel) {
    wipe();
    return false;
  }
  if (submit && !prompt.password.empty()) {
    if (reach.combine.unlock(prompt.ids, prompt.password)) {
      wipe();
      return false;
    }
    // After a refused password the prompt stays open with the text still in the field and the
    // focus asked for again.
    prompt.error = std::string(t("Wrong password"));
    prompt.focus_taken = false;
  }
  // Writing the copy back carries the typed text, the error and the focus flag over to the next
  // frame.
  reach.combine.tab.unlock = std::move(prompt);
  return true;
}

// The skip prompt: gives 1 to combine the rest, 2 to cancel, 0 while undecided.
int skip_prompt(Reach& reach, Context& ctx) {
  std::vector<std::pair<std::string, std::string>> left_out;
  // A source listed several times is named once, under the first name it has in the list.
  std::set<std::uint64_t> seen;
  for (const auto& f : reach.combine.files)
    if (f.problem && f.lock == Lock::None && seen.insert(f.source).second)
      left_out.emplace_back(f.name, *f.problem);
  const auto tk = theme::Tokens::get(ctx);
  const Rect screen = ctx.content_rect();
  // The backdrop is raised before the box, so the box ends up above it.
  Ui dim = ctx.layer_ui("combine-skip-backdrop", screen);
  ctx.raise_layer(dim.id());
  dim.painter().rect_filled(screen, theme::Color{0, 0, 0, 100});
  // At most eight files are named. With eleven, the box is 140 + 22 * 8 + 22 = 338 high and its
  // last line says "and 3 more".
  const std::size_t listed = std::min<std::size_t>(left_out.size(), 8);
  const float width = 460 + 40;
  const float height = 140 + 22 * static_cast<float>(listed) + (left_out.size() > 8 ? 22 : 0);
  const Rect frame{(screen.x1 - width) / 2, (screen.y1 - height) / 2, (screen.x1 + width) / 2,
                   (screen.y1 + height) / 2};
  Ui box = ctx.layer_ui("combine-skip", frame);
  ctx.raise_layer(box.id());
  box.painter().rect_filled(frame, tk.raised, 12);
  box.painter().rect_stroke(frame, tk.border, 1, 12);
  const float left = frame.x0 + 20;
  float y = frame.y0 + 20;
  icons::paint(box, Rect{left, y, left + 22, y + 22}, "triangle-alert", 22, kProblemRed);
  (void)label(box, "skip-title", {left + 30, y + 2}, theme::semibold(16), tk.text,
              t("Leave out files that can't be read?"));
  y += 34;
  (void)label(box, "skip-text", {left, y}, theme::proportional(13), tk.text_muted,
              t("These files can't be read, so they won't be in the combined PDF:"));
  y += 24;
  for (std::size_t i = 0; i < listed; ++i) {
    // Each line has its own child Ui with a number as its id, because all lines use the same salts
    // "name" and "why" for their labels.
    Ui row = box.child(static_cast<std::uint64_t>(i + 1), Rect{left, y, frame.x1 - 20, y + 22});
    const std::string name = "\u2022 " + std::string(bidi::visual(left_out[i].first).view());
    const Vec2 s = label(row, "name", {left, y}, theme::medium(13), tk.text, name);
    (void)label(row, "why", {left + s.x + 8, y}, theme::proportional(13), tk.text_muted, left_out[i].second);
    y += 22;
  }
  if (left_out.size() > 8) {
    (void)label(box, "skip-more", {left, y}, theme::proportional(13), tk.text_muted,
                fmt(t("and {n} more"), {{"n", n_text(left_out.size() - 8)}}));
  }
  const std::string rest(t("Combine the rest")), cancel_text(t("Cancel"));
  const float wr = widgets::pill_size(theme::text_size(ctx, theme::medium(12.5f), rest).x).x;
  const float wc = widgets::pill_size(theme::text_size(ctx, theme::medium(12.5f), cancel_text).x).x;
  const float by = frame.y1 - 20 - kTool;
  // The buttons are asked before Escape and the press outside, so a click on "Combine the rest"
  // wins if several happen in one frame.
  if (widgets::pill_button(box, {frame.x1 - 20 - wr, by}, rest, true).clicked) return 1;
  if (widgets::pill_button(box, {frame.x1 - 20 - wr - 8 - wc, by}, cancel_text, false).clicked) return 2;
  if (ctx.consume_key(loom_ui::gui::Key::Escape)) return 2;
  if (widgets::pressed_outside(ctx, frame)) return 2;
  return 0;
}

// Whether a text field holds the keyboard.
bool text_field_focused(Context& ctx) {
  // A focus of 0 is treated as no focus, and a focused id without a node in the registry doesn't
  // count as a text field.
  const auto focus = ctx.focused();
  if (!focus || *focus == 0) return false;
  const auto node = ctx.registry().node(*focus);
  return node && node->role == Role::TextField;
}

// Gives the action of the first shortcut that matches. The caller makes sure that no prompt, menu,
// dialog or text field wants the keys.
std::optional<CombineAction> keyboard_action(Reach& reach, Context& ctx) {
  const bool grid = !reach.combine.view;
  const bool selection = !reach.combine.tab.selected.empty() || !reach.combine.tab.selected_pages.empty();
  using modifiers::kControl;
  using modifiers::kShift;
  using modifiers::kAlt;
  if (ctx.consume_key(loom_ui::gui::Key::A, kControl)) return act::SelectAll{};
  const auto focus = ctx.focused();
  // Space is taken only when nothing or the focused card has the focus, so it stays available to
  // any other focused control.
  const bool free_focus = !focus || *focus == 0 || *focus == reach.combine.tab.focused_card;
  if (selection && free_focus && ctx.consume_key(loom_ui::gui::Key::Space)) return act::PreviewSelection{};
  if (selection && ctx.consume_key(loom_ui::gui::Key::Up, kAlt)) return act::MoveUp{};
  if (selection && ctx.consume_key(loom_ui::gui::Key::Down, kAlt)) return act::MoveDown{};
  if (selection && (ctx.consume_key(loom_ui::gui::Key::Delete) || ctx.consume_key(loom_ui::gui::Key::Backspace)))
    return act::RemoveSelected{};
  // In the grid, Up and Down move by a whole row: with 4 columns, Down steps 4 files on. The
  // minimum of 1 keeps a column count of 0 from giving a step that goes nowhere.
  const unsigned stride = grid ? std::max(reach.combine.tab.columns, 1u) : 1u;
  for (const auto& [key, forward] : {std::pair{loom_ui::gui::Key::Up, false}, std::pair{loom_ui::gui::Key::Down, true}}) {
    // The second value of Step is true with Shift held. The form with Shift is asked first, then
    // the plain key.
    if (ctx.consume_key(key, kShift)) return act::Step{forward, true, stride};
    if (ctx.consume_key(key)) return act::Step{forward, false, stride};
  }
  if (grid) {
    // Left and Right step by one file, and in the grid only. In list view they stay unconsumed.
    for (const auto& [key, forward] :
         {std::pair{loom_ui::gui::Key::Left, false}, std::pair{loom_ui::gui::Key::Right, true}}) {
      if (ctx.consume_key(key, kShift)) return act::Step{forward, true, 1};
      if (ctx.consume_key(key)) return act::Step{forward, false, 1};
    }
  }
  return std::nullopt;
}

void zoom_keys(Reach& reach, Context& ctx) {
  using modifiers::kControl;
  // The new zoom is left in pending_zoom and not written to the zoom itself. The steps start from
  // the current zoom, and Ctrl+0 goes straight to 1.
  const float z = combine_grid::zoom_of(reach.combine.zoom);
  if (ctx.consume_key(loom_ui::gui::Key::Num0, kControl)) {
    reach.combine.tab.pending_zoom = 1.0f;
    return;
  }
  // Minus is looked at without being consumed, so if it is pending together with plus in one
  // frame, minus wins.
  const bool minus = ctx.key_pending(loom_ui::gui::Key::Minus, kControl);
  if (!minus && (ctx.consume_key(loom_ui::gui::Key::Equal, kControl) || ctx.consume_key(loom_ui::gui::Key::KeypadAdd, kControl)))
    reach.combine.tab.pending_zoom = combine_grid::zoom_larger(z);
  else if (minus && ctx.consume_key(loom_ui::gui::Key::Minus, kControl))
    reach.combine.tab.pending_zoom = combine_grid::zoom_smaller(z);
}

}  // namespace page_detail
using namespace page_detail;

// Gives the reason why combining isn't possible, or nothing when it is. The files aren't const
// because checked_range fills their caches.
std::optional<std::string> combine_blocker(std::vector<CombineFile>& files) {
  // Two different sources are needed, so one file listed twice isn't enough.
  std::set<std::uint64_t> sources;
  for (const auto& f : files)
    if (takes_part(f)) sources.insert(f.source);
  if (sources.size() < 2) {
    // With too few files, an unreadable one is named first, since it explains the shortage better
    // than a request for more files.
    for (const auto& f : files)
      if (f.problem && f.lock == Lock::None)
        return fmt(t("{name} can't be combined: {why}"), {{"name", f.name}, {"why", *f.problem}});
    return std::string(t("Add at least two files"));
  }
  for (auto& f : files) {
    if (!takes_part(f)) continue;
    // The first obstacle in list order is reported, and for each file its lock comes before its
    // page range, so an unlocked file may next show a range error.
    if (f.lock != Lock::None)
      return fmt(t("{name} can't be combined: {why}"),
                 {{"name", f.name}, {"why", f.problem.value_or(std::string())}});
    if (auto check = f.checked_range(); !check)
      return fmt(t("Check the pages of {name}: {why}"), {{"name", f.name}, {"why", i18n::describe(check.error())}});
  }
  // Unreadable files don't block as long as two other sources remain. draw_page asks about leaving
  // them out after the click.
  return std::nullopt;
}

// Marks files that hold the same content under the same name but came from different sources.
// Listing one source several times isn't a repeat in this sense.
std::vector<bool> repeated_flags(const std::vector<CombineFile>& files) {
  std::vector<bool> flags(files.size(), false);
  // Name and length are compared first because they are cheap, and bytes are read only within
  // groups that agree on both. A file without bytes counts as length 0.
  std::map<std::pair<std::string, std::size_t>, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < files.size(); ++i)
    groups[{files[i].name, files[i].bytes ? files[i].bytes->size() : 0}].push_back(i);
  // True when the members come from more than one source. It is asked once for the candidates and
  // again for the files with equal bytes.
  const auto mixed = [&](const std::vector<std::size_t>& members) {
    for (const std::size_t m : members)
      if (files[m].source != files[members.front()].source) return true;
    return false;
  };
  for (const auto& [key, members] : groups) {
    if (members.size() < 2 || !mixed(members)) continue;
    // Same name and length from other sources: compare the bytes themselves.
    std::vector<std::vector<std::size_t>> same;
    // Comparing with the first member of each group is enough, since equal bytes make all its
    // members equal. A shared buffer is recognised by its pointer without reading it.
    for (const std::size_t m : members) {
      bool placed = false;
      for (auto& group : same) {
        const auto& a = files[group.front()].bytes;
        const auto& b = files[m].bytes;
        if (a == b || (a && b && std::equal(a->begin(), a->end(), b->begin(), b->end()))) {
          group.push_back(m);
          placed = true;
          break;
        }
      }
      if (!placed) same.push_back({m});
    }
    // If source 1 is listed twice and source 2 once with the same bytes, all three are marked. Two
    // rows of source 1 alone are not.
    for (const auto& group : same)
      if (group.size() > 1 && mixed(group))
        for (const std::size_t m : group) flags[m] = true;
  }
  return flags;
}

// Takes the dragged heading out and puts it back before or after the target: in A B C D E,
// dragging B to after D gives A C D B E.
std::array<SortKey, 5> moved_columns(const std::array<SortKey, 5>& order, const HeadingMove& move) {
  std::vector<SortKey> rest;
  for (SortKey k : order)
    if (k != move.dragged) rest.push_back(k);
  auto at = std::find(rest.begin(), rest.end(), move.target);
  if (at != rest.end() && move.after) ++at;
  rest.insert(at, move.dragged);
  // If the dragged key wasn't in the order, `rest` now holds six keys, and the old order is
  // returned instead of writing past the array.
  if (rest.size() != 5) return order;
  std::array<SortKey, 5> out;
  std::copy(rest.begin(), rest.end(), out.begin());
  return out;
}

std::array<float, 5> default_widths(float w) {
  // The three fixed columns take 170 + 84 + 110 = 364 and the outer two share the rest. A width of
  // 1000 leaves 636, split into 349.8 and 286.2. The minimums win in a narrow window, so the
  // columns can be wider than `w`: at least 143 + 364 + 120 = 627.
  const float r = std::max(w - 364, 260.0f);
  return {std::max(0.55f * r, 140.0f), 170, 84, 110, std::max(0.45f * r, 120.0f)};
}

// Draws one frame in a fixed order: derive, read keys, draw, then carry out what was asked. Most
// changes wait for the end because the lists in `f` match the files by index.
void draw_page(Reach& reach, Ui& area) {
  Context& ctx = area.ctx();
  const auto tk = theme::Tokens::get(ctx);
  auto& files = reach.combine.files;
  auto& tab = reach.combine.tab;
  Frame f;

  // 1. Derived data.
  f.checks.reserve(files.size());
  // A check is made for every file, so checks[i] belongs to files[i] in all that follows.
  for (auto& file : files) f.checks.push_back(file.checked_range());
  reach.combine.refresh_conflicts();
  // Finding repeats may compare whole files, so the flags are kept until the tab's revision
  // changes. A change to the files that leaves the revision alone would go on showing the old
  // flags.
  if (!tab.repeat_cache || tab.repeat_cache->first != tab.revision)
    tab.repeat_cache = std::pair{tab.revision, std::make_shared<const std::vector<bool>>(repeated_flags(files))};
  // Ids of removed files are dropped from the selection before it is counted, so the count matches
  // the rows on show.
  std::set<std::uint64_t> listed;
  for (const auto& file : files) listed.insert(file.id);
  std::erase_if(tab.selected, [&](std::uint64_t id) { return !listed.contains(id); });
  // pages_shown also renews a file's cached list here. An expanded file whose range has become
  // invalid or too long is folded up again.
  for (auto& file : files)
    if (tab.expanded.contains(file.id) && !combine_grid::pages_shown(tab.page_lists, file))
      tab.expanded.erase(file.id);
  std::erase_if(tab.expanded, [&](std::uint64_t id) { return !listed.contains(id); });
  // This comes after the expanded set has been cleaned, so the lists of folded and removed files
  // go as well.
  std::erase_if(tab.page_lists, [&](const auto& entry) { return !tab.expanded.contains(entry.first); });
  f.selected.reserve(files.size());
  for (const auto& file : files) {
    f.selected.push_back(tab.selected.contains(file.id));
    if (f.selected.back()) ++f.selected_count;
  }

  // 2. The Combine blocker.
  f.blocker = combine_blocker(files);

  // 3, 4. Keys, while nothing else holds them.
  const bool keys_free = !files.empty() && !tab.unlock && !tab.skip_prompt && !tab.preview &&
                         !text_field_focused(ctx) && !any_popup_open(ctx) && !reach.dialogs.any_open() &&
                         !reach.workspace.palette_open();
  // The keys are read before drawing, so an action chosen by a control later in the frame takes
  // the place of the keyboard's.
  if (keys_free) f.action = keyboard_action(reach, ctx);
  if (!reach.combine.view) {
    if (keys_free) zoom_keys(reach, ctx);
  } else {
    // The list has no use for a waiting zoom or scroll, and clearing them keeps an old request
    // from taking effect when the grid returns.
    tab.pending_zoom.reset();
    tab.scroll_to.reset();
  }

  // 5. Drawing.
  const Rect outer = area.rect();
  Ui body = area.child("combine-page", Rect{outer.x0 + 28, outer.y0 + 20, outer.x1 - 28, outer.y1 - 20});
  const Rect r = body.rect();
  float y = r.y0;
  (void)label(body, "combine-title", {r.x0, y + 2}, theme::semibold(20), tk.text, t("Combine files"));
  {
    const std::string text(t("Combine"));
    const float w = widgets::icon_pill_size(theme::text_size(ctx, theme::medium(12.5f), text).x).x;
    Ui scope = body.child("combine-button", Rect{r.x1 - w, y, r.x1, y + kTool});
    scope.set_enabled(!f.blocker);
    const Response c = widgets::icon_pill(scope, {r.x1 - w, y}, "files", text, true);
    // The disabled button shows the blocker as its hover text. A click on the enabled one is only
    // noted here and acted on after the frame's action.
    if (f.blocker) {
      const Response hover = body.interact("combine-why", c.rect, Role::Label, {},
                                           loom_ui::gui::Sense{false, false, false});
      widgets::hover_text(body, hover, *f.blocker);
    } else if (c.clicked) {
      f.combine_clicked = true;
    }
  }
  y += kTool + 6;
  {
    const std::string hint(reach.combine.view
                               ? t("Files are combined from top to bottom. Leave Pages empty to take every page.")
                               : t("Files are combined in the order shown. Drag them to change it."));
    // The hint may wrap to several lines, so the toolbar starts from its measured bottom.
    y = widgets::wrapped_text(body, {r.x0, y}, hint, theme::proportional(13), tk.text_faint, false).rect.y1;
  }
  y += 12;
  y = toolbar(reach, body, y, tk, f) + 10;
  // The 34 below the frame leave room for the footer, which starts 8 under it: with y at 150 and
  // the bottom at 800, the frame is 616 high and the footer sits at 774. A short window still gets
  // a frame of 120.
  const float h = std::max(r.y1 - y - 34, 120.0f);
  const Rect frame{r.x0, y, r.x1, y + h};
  body.painter().rect_filled(frame, tk.surface, tk.radius);
  // GLFW 3.3 reports dropped files only at the release, so no drag over the window is
  // ever known and the frame keeps its plain border.
  body.painter().rect_stroke(frame, tk.border, 1, tk.radius);
  Ui content = body.child("combine-content", Rect{frame.x0 + 8, frame.y0 + 6, frame.x1 - 8, frame.y1 - 6});
  if (files.empty()) {
    empty_state(reach, content, tk);
  } else if (reach.combine.view) {
    // The list writes its action and gesture flags straight into `f` through these references,
    // while the grid below returns its action.
    ListInput in{f.checks, f.selected, *tab.repeat_cache->second, f.action, f.gesture_began,
                 f.gesture_changed};
    list_view(reach.combine, content, tk, in);
  } else {
    combine_grid::GridInput in{files, tab, tk, f.checks, f.selected, *tab.repeat_cache->second,
                               reach.combine.thumbs, reach.combine.zoom, pixels_per_point(),
                               tab.preview.has_value() && !reach.workspace.palette_open()};
    // An action already set by the keys or the toolbar survives unless the grid gives one of its
    // own.
    if (auto a = combine_grid::grid(content, in)) f.action = std::move(a);
  }
  // The preview is called in both views and gets the whole area, not the body with its margins.
  combine_grid::preview(area, tab, files, tk, reach.combine.thumbs, reach.workspace.palette_open(), reach.workspace.max_texture_side(),
                        pixels_per_point());
  if (!files.empty()) footer(reach, body, frame.y1 + 8, f, tk);
  // The menus act as soon as an entry is chosen, without passing through f.action. They are called
  // after the footer, the last part that reads the files together with `f`.
  add_menu(reach, ctx);
  docs_menu(reach, ctx);

  // 6. Edit gestures of a Pages field.
  if (f.gesture_began) tab.pending = reach.combine.snapshot();
  // The snapshot from the start of the gesture is pushed at the first real change, and `pending`
  // is then empty, so one gesture gives one undo step however much is typed. A gesture without a
  // change gives none.
  if (f.gesture_changed && tab.pending) {
    Snapshot before = std::move(*tab.pending);
    tab.pending.reset();
    reach.combine.push_undo(std::move(before));
  }
  // 7. The unlock prompt.
  if (tab.unlock && !unlock_prompt(reach, ctx)) tab.unlock.reset();
  // 8. The frame's action.
  if (f.action) reach.combine.apply(std::move(*f.action));
  // 9. The Combine command.
  if (f.combine_clicked && !combine_blocker(files)) {
    // The blocker was worked out again just above, because the unlock prompt or the frame's action
    // may have changed the files since the button was drawn.
    bool unreadable = false;
    for (const auto& file : files) unreadable = unreadable || (file.problem && file.lock == Lock::None);
    if (unreadable)
      tab.skip_prompt = true;
    else
      reach.combine.staged();
  }
  // 10. The skip prompt.
  if (reach.combine.tab.skip_prompt) {
    // A prompt requested just above already appears in this frame. While the answer is 0 it stays
    // open, and the flag is cleared before the rest is combined.
    const int answer = skip_prompt(reach, ctx);
    if (answer != 0) reach.combine.tab.skip_prompt = false;
    if (answer == 1) reach.combine.staged();
  }
}

}  // namespace folium_ui::combine_ui

namespace folium_ui {

// The entry point for a frame: it binds the workspace and its services into a Reach that ends with
// the call.
void CombineWorkspace::page(loom_ui::gui::Ui& area) {
  combine_ui::page_detail::Reach reach{*this, documents_, dialogs_, workspace_};
  combine_ui::draw_page(reach, area);
}

}  // namespace folium_ui
