// The combine list: the table frame with its column widths and order, the heading cells,
// and the rows with their five cells. Only the rows in sight are laid out, so a list of a
// thousand files costs what the visible dozens cost.

#include "list_view.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/combine/columns.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/combine/workspace.hpp"
#include "folium/ui/combine/page.hpp"
#include "folium/ui/shared/file_texts.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/i18n/describe.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fields.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/widgets.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::combine_ui {

// Named, not anonymous: the files of this folder are compiled together in batches.
namespace list_detail {

using i18n::fmt;
using i18n::t;
namespace act = action;

constexpr theme::Color kWarningAmber = theme::rgb(0xE68619);
// Sizes in points: the drag handle's width, the header's height, a row's height and the side bar's
// height. Rows share one fixed height, so list_view can turn a scroll offset into a row index by
// division.
constexpr float kLead = 18, kHeader = 26, kRow = 32, kSideBar = 10;

// Indexed by at(key), so the titles must stay in the order of the SortKey values.
constexpr std::string_view kTitles[] = {i18n::en("File name"), i18n::en("Pages"), i18n::en("Size"),
                                        i18n::en("Modified"), i18n::en("Warnings")};

// The index of a key in kTitles, kMinWidths and the width arrays. It is not the column's place on
// screen, which comes from the column order.
std::size_t at(SortKey key) { return static_cast<std::size_t>(key); }

// The drag payloads of the list, kept in the context from the drag's start to a release.
struct RowPayload {
  // The dragged row's index in the list, set by the row's handle, taken by the row it is dropped
  // on, and cleared by list_view on a release elsewhere.
  std::optional<std::size_t> index;
};
struct HeadingPayload {
  // Set by the heading where the drag starts and taken by the heading under the release.
  std::optional<HeadingDrag> drag;
};
// Derived from 0 and not from a widget's id, so each row and list_view itself reach the same
// payload.
Id row_payload_key() { return loom_ui::gui::derive_id(0, "combine-row-drag"); }
Id heading_payload_key() { return loom_ui::gui::derive_id(0, "combine-heading-drag"); }

// True when a button of either kind goes up in this frame, not just the primary one.
bool released(Context& ctx) {
  for (auto [button, down] : ctx.frame_input().button_changes)
    if (!down) return true;
  return false;
}

// The live widths of one table identity.
struct LiveWidths {
  // False until list_view has filled the widths once. From then on resizing changes them here, and
  // the saved or default widths are read again only under a new table identity.
  bool set = false;
  std::array<float, 5> widths{};
};

// Serves both the row menu and the heading menu, which are kept under different keys; the heading
// menu leaves row unused.
struct OpenRowMenu {
  bool open = false;
  std::size_t row = 0;
  Vec2 at;
  std::uint64_t opened_frame = 0;
};
Id row_menu_key() { return loom_ui::gui::derive_id(0, "combine-row-menu"); }

// A one-entry menu open at `menu.at`, `pad` wider than its text and at least 160 wide: its
// layer raised and painted, and the rectangle of its entry.
struct MenuPopup {
  Ui layer;
  Rect frame;
  Rect entry;
};
MenuPopup menu_popup(Context& ctx, const theme::Tokens& tk, const OpenRowMenu& menu,
                     const char* salt, const std::string& text, float pad) {
  // With text 100 wide and a pad of 24 the sum is 124, so the minimum of 160 applies; text 200
  // wide gives 224.
  const float w = std::max(160.0f, theme::text_size(ctx, theme::proportional(13), text).x + pad);
  const Rect frame{menu.at.x, menu.at.y, menu.at.x + w, menu.at.y + 36};
  Ui layer = widgets::popup_layer(ctx, tk, salt, frame);
  return {layer, frame, Rect{frame.x0 + 4, frame.y0 + 4, frame.x1 - 4, frame.y1 - 4}};
}

// A press outside the menu's frame closes it, unless it is the press that opened it.
void close_on_press_outside(Context& ctx, OpenRowMenu& menu, Rect frame) {
  // Both callers run later in the same frame as the click that opens the menu, so that frame's
  // button changes must not count.
  if (ctx.frame_number() == menu.opened_frame) return;
  for (auto [button, down] : ctx.frame_input().button_changes)
    if (down && !frame.contains(ctx.mouse())) menu.open = false;
}

// "2024-03-05 09:07 UTC" for a file time; before 1970 reads as its first minute.
std::string utc_text(FileTime time) {
  // File times count 100 ns ticks, ten million to the second, and the constant is the tick at
  // which 1970 begins. 116444736600000000 leaves 600000000 ticks, which is 60 seconds and reads
  // "1970-01-01 00:01 UTC". Smaller values become 0 so that no negative time reaches the calendar
  // code.
  const std::int64_t seconds =
      time < 116444736000000000 ? 0 : (time - 116444736000000000) / 10000000;
  const auto tp = std::chrono::sys_seconds{std::chrono::seconds{seconds}};
  // Splits the time into whole days for the date and the rest of the day for the clock.
  const auto day = std::chrono::floor<std::chrono::days>(tp);
  const std::chrono::year_month_day date{day};
  const std::chrono::hh_mm_ss hms{tp - day};
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d UTC", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()));
  return text;
}

// Centres one line on cy and returns the size of the text as shown, after shortening, so a caller
// can place something right behind it. A negative width counts as zero, as happens in a column
// narrower than its margins.
Vec2 paint_label(Ui& ui, float x, float cy, const theme::FontId& font, theme::Color colour,
                 std::string_view text, float max_width) {
  const std::string shown = widgets::elide(ui.ctx(), text, font, std::max(max_width, 0.0f));
  const Vec2 s = theme::text_size(ui.ctx(), font, shown);
  theme::paint_text(ui, {x, cy - s.y / 2}, font, colour, shown);
  return s;
}

// One heading cell; reports what the user did with it.
std::optional<HeadingAction> heading(Ui& ui, const theme::Tokens& tk, SortKey key, const Sort& sort) {
  Context& ctx = ui.ctx();
  const Rect r = ui.rect();
  const std::string title(t(kTitles[at(key)]));
  const bool sorted = sort && sort->first == key;
  // The sort direction goes into the accessible name, as the chevron alone tells it only to the
  // eye.
  std::string name = title;
  if (sorted) name += ", " + std::string(sort->second ? t("sorted ascending") : t("sorted descending"));
  loom_ui::gui::WidgetFlags flags;
  flags.clickable = true;
  const Response resp = ui.interact("heading", r, Role::Button, name, loom_ui::gui::Sense{true, true, true}, flags);
  auto& payload = ctx.memory<HeadingPayload>(heading_payload_key());
  const bool dragging_me = payload.drag && payload.drag->key == key;
  if (dragging_me || resp.pointer_down)
    ui.painter().rect_filled(r, tk.pressed, 4);
  else if (resp.hovered)
    ui.painter().rect_filled(r, tk.hover, 4);
  const theme::FontId font = theme::medium(12.5f);
  // The 24 points held back cover the left margin of 4, a gap of 4 and the chevron's 12, with 4 to
  // spare.
  const Vec2 s = paint_label(ui, r.x0 + 4, (r.y0 + r.y1) / 2, font, sorted ? tk.text : tk.text_muted,
                             title, r.width() - 24);
  if (sorted) {
    const float x = r.x0 + 4 + s.x + 4, cy = (r.y0 + r.y1) / 2;
    icons::paint(ui, Rect{x, cy - 6, x + 12, cy + 6}, sort->second ? "chevron-up" : "chevron-down", 12, tk.text);
  }
  const Vec2 m = ctx.mouse();
  const bool over = r.contains(m);
  if (over) ctx.set_cursor(dragging_me ? loom_ui::gui::Cursor::Move : loom_ui::gui::Cursor::PointingHand);
  if (resp.drag_started) payload.drag = HeadingDrag{key};
  std::optional<HeadingAction> result;
  // While another heading is dragged over this one, a line marks the edge it would land at: right
  // of the middle means after this column, otherwise before it.
  if (over && payload.drag && payload.drag->key != key) {
    const float x = m.x > (r.x0 + r.x1) / 2 ? r.x1 - 1.25f : r.x0 + 1.25f;
    ui.painter().line({x, r.y0}, {x, r.y1}, tk.accent, 2.5f);
  }
  if (over && released(ctx)) {
    // The payload is emptied even when the heading is dropped on itself; that drop just gives no
    // move.
    const auto taken = std::exchange(payload.drag, std::nullopt);
    if (taken && taken->key != key)
      result = HeadingMove{taken->key, key, ctx.frame_input().mouse_known && m.x > (r.x0 + r.x1) / 2};
  }
  widgets::hover_text(ui, resp, t("Click to sort, drag to move the column. Drag its edge to resize it."));
  if (resp.secondary_clicked) {
    // One menu serves all headings. This key must match the one in reset_menu, which draws the
    // menu later in the frame.
    auto& menu = ctx.memory<OpenRowMenu>(loom_ui::gui::derive_id(row_menu_key(), 77));
    menu.open = true;
    menu.at = m;
    menu.opened_frame = ctx.frame_number();
  }
  // Checked last, so a click replaces a move found above.
  if (resp.clicked) result = HeadingSort{key};
  return result;
}

// The "Reset columns" menu of the headings; true when chosen.
bool reset_menu(Context& ctx, const theme::Tokens& tk) {
  auto& menu = ctx.memory<OpenRowMenu>(loom_ui::gui::derive_id(row_menu_key(), 77));
  if (!menu.open) return false;
  const std::string text(t("Reset columns"));
  const MenuPopup popup = menu_popup(ctx, tk, menu, "combine-heading-menu", text, 24);
  Ui entry = popup.layer.child("reset", popup.entry);
  // The menu closes on its own choice here; other presses are left to close_on_press_outside.
  const bool chosen = widgets::menu_item(entry, entry.rect(), text, "").clicked;
  if (chosen) menu.open = false;
  close_on_press_outside(ctx, menu, popup.frame);
  return chosen;
}

// What the rows of one frame share. The references point to locals of list_view and to its live
// widths, so it must not outlive that call. order lists keys by screen position, while widths is
// indexed by at(key).
struct RowContext {
  CombineWorkspace& combine;
  const theme::Tokens& tk;
  ListInput& in;
  const std::array<SortKey, 5>& order;
  const std::array<float, 5>& widths;
  bool row_dragging;
};

// The name goes through bidi::visual before it is shortened and painted. shown has to stay alive
// while its view is in use.
void name_cell(Ui& cell, const CombineFile& file, const theme::Tokens& tk) {
  const Rect r = cell.rect();
  const float cy = (r.y0 + r.y1) / 2;
  icons::paint(cell, Rect{r.x0 + 4, cy - 8, r.x0 + 20, cy + 8}, "file-text", 16, tk.icon);
  const bidi::Shown shown = bidi::visual(file.name);
  paint_label(cell, r.x0 + 26, cy, theme::proportional(13), tk.text, shown.view(), r.x1 - r.x0 - 30);
}

// The text field edits file.range directly, while check was handed in from outside, so the frame
// of an edit still shows the earlier result. range_changed tells the caller about the edit.
void pages_cell(Ui& cell, std::size_t index, CombineFile& file, const RangeCheck& check,
                RowContext& rc) {
  const Rect r = cell.rect();
  const float cy = (r.y0 + r.y1) / 2;
  const Rect field{r.x0 + 2, cy - 15, r.x0 + 90, cy + 15};
  Ui scope = cell.child("range", field);
  // A file with a problem cannot be combined, so its range is not open to editing.
  scope.set_enabled(!file.problem);
  const std::string tip = check ? fmt(t("Pages of {name} to combine, e.g. 1-3, 6"), {{"name", file.name}})
                                : i18n::describe(check.error());
  const std::string label = fmt(t("Pages of {name} to combine, e.g. 1-3, 6"), {{"name", file.name}});
  const Response resp = widgets::text_field(scope, field, label, file.range, 200);
  // An empty range takes all pages. The hint says so only while the field lacks focus, so it does
  // not lie under the caret.
  if (file.range.empty() && !resp.has_focus)
    theme::paint_text(cell, {field.x0 + 10, cy - 8}, theme::proportional(13), rc.tk.text_faint, t("All pages"));
  if (check)
    cell.painter().rect_stroke(field, rc.tk.border, 1, 4);
  else
    cell.painter().rect_stroke(field, kProblemRed, 1.5f, 4);
  widgets::hover_text(cell, resp, tip);
  // Entering the field also acts as a plain click on the row, without Shift or Control, so the row
  // being edited becomes the one acted on.
  if (resp.gained_focus) {
    rc.in.range_focused = true;
    rc.in.action = act::ClickFile{index, {}};
  }
  if (resp.changed) rc.in.range_changed = true;
  const theme::FontId small = theme::proportional(11.5f);
  std::string count;
  theme::Color colour = rc.tk.text_faint;
  // A file with a problem gets a dash, since its counts say nothing useful. Otherwise a good check
  // with first = 4 on a file of 10 pages reads "4 of 10", and a failed one "? of 10" in red.
  if (file.problem) {
    count = "\u2014";
    if (!check) colour = kProblemRed;
  } else if (check) {
    count = fmt(t("{k} of {n}"), {{"k", std::to_string(check->first)}, {"n", std::to_string(file.page_count)}});
  } else {
    count = fmt(t("? of {n}"), {{"n", std::to_string(file.page_count)}});
    colour = kProblemRed;
  }
  paint_label(cell, field.x1 + 8, cy, small, colour, count, r.x1 - field.x1 - 8);
}

// Gathers errors and notes separately, shows the first line of the more serious kind and puts all
// of them in the hover text. One error is enough to turn icon and text red, whatever notes there
// are.
void warnings_cell(Ui& cell, std::size_t index, const CombineFile& file, const RangeCheck& check,
                   RowContext& rc) {
  const Rect r = cell.rect();
  const float cy = (r.y0 + r.y1) / 2;
  std::vector<std::string> errors, notes;
  if (file.problem) errors.push_back(*file.problem);
  if (!check) errors.push_back(i18n::describe(check.error()));
  notes = file.warnings;
  // The lists in ListInput and the conflicts can be shorter than the file list, so each index is
  // checked before use.
  if (index < rc.in.repeated.size() && rc.in.repeated[index]) notes.emplace_back(t("Added more than once"));
  const auto& conflicts = rc.combine.conflicts.lists;
  if (index < conflicts.size() && !conflicts[index].empty()) {
    const auto& renames = conflicts[index];
    std::string list;
    // At most three renames are spelled out, but the number in the message counts them all: with 5
    // renames it says 5 and lists 3.
    for (std::size_t i = 0; i < std::min<std::size_t>(renames.size(), 3); ++i) {
      if (i) list += ", ";
      list += renames[i].first + " \u2192 " + renames[i].second;
    }
    notes.push_back(fmt(i18n::trn(i18n::current(), renames.size(),
                                  "{n} field name collides with earlier files and will be renamed: {list}",
                                  "{n} field names collide with earlier files and will be renamed: {list}"),
                        {{"n", std::to_string(renames.size())}, {"list", list}}));
  }
  if (errors.empty() && notes.empty()) return;
  float x = r.x0 + 2;
  icons::paint(cell, Rect{x, cy - 7.5f, x + 15, cy + 7.5f}, errors.empty() ? "triangle-alert" : "circle-x", 15,
               errors.empty() ? kWarningAmber : kProblemRed);
  x += 21;
  if (file.lock != Lock::None) {
    const std::string link(t("Unlock…"));
    const Vec2 s = theme::text_size(cell.ctx(), theme::proportional(13), link);
    const Rect lr{x, cy - s.y / 2, x + s.x, cy + s.y / 2};
    loom_ui::gui::WidgetFlags flags;
    flags.clickable = true;
    const Response lk = cell.interact("unlock-link", lr, Role::Link, link, {}, flags);
    theme::paint_text(cell, {lr.x0, lr.y0}, theme::proportional(13), rc.tk.accent, link);
    if (lk.hovered) cell.ctx().set_cursor(loom_ui::gui::Cursor::PointingHand);
    widgets::hover_text(cell, lk, file.lock == Lock::NeedsPassword
                                      ? t("Enter the password that opens it")
                                      : t("Enter the permissions password to allow combining"));
    // The second value is the place for the unlock prompt, 6 points below the link's left end.
    if (lk.clicked) rc.in.action = act::Unlock{index, {lr.x0, lr.y1 + 6}};
    // Moves the start of the message behind the link, so the two do not overlap.
    x += s.x + 8;
  }
  const std::string& first = errors.empty() ? notes.front() : errors.front();
  std::string all;
  // Errors come before notes, one per line, so the hover text opens with the line that is painted.
  for (const auto* list : {&errors, &notes})
    for (const auto& line : *list) all += (all.empty() ? "" : "\n") + line;
  paint_label(cell, x, cy, theme::proportional(13), errors.empty() ? rc.tk.text : kProblemRed, first, r.x1 - x - 2);
  // Senses no click or drag; it exists to name the text and to carry the hover text.
  const Response tip = cell.interact("warning-text", Rect{x, r.y0, r.x1, r.y1}, Role::Label, first,
                                     loom_ui::gui::Sense{false, false, false});
  widgets::hover_text(cell, tip, all);
}

// Draws one row and reports what was done to it through rc.in. There is a single action slot, so a
// later write in the frame replaces an earlier one.
void row(Ui& list, Rect rect, std::size_t index, RowContext& rc) {
  auto& file = rc.combine.files[index];
  Context& ctx = list.ctx();
  // The id comes from the file and not from the index, so a range field keeps its state when
  // sorting or moving puts the file in another row.
  Ui ui = list.child(file.id + 1, rect);
  const bool selected = index < rc.in.selected.size() && rc.in.selected[index];
  // Without a check for this row it counts as good with all its pages, so a file of 8 pages reads
  // "8 of 8".
  const RangeCheck check = index < rc.in.checks.size() ? rc.in.checks[index]
                                                       : RangeCheck{std::pair<std::uint64_t, std::uint64_t>{file.page_count, 0}};
  loom_ui::gui::WidgetFlags flags;
  flags.clickable = true;
  flags.selected = selected;
  // Registered before the handle and the cells, so that those lie over it and get the presses
  // meant for them.
  const Response resp = ui.interact("row", rect, Role::Button, file.name, {}, flags);
  // Selection wins over hover, and hover over the stripe of every second row.
  if (selected)
    ui.painter().rect_filled(rect, rc.tk.accent_tint);
  else if (resp.hovered)
    ui.painter().rect_filled(rect, rc.tk.hover);
  else if (index % 2 == 0)
    ui.painter().rect_filled(rect, rc.tk.sunken);
  // The lead cell: the drag handle.
  const Rect lead{rect.x0, rect.y0, rect.x0 + kLead, rect.y1};
  const Response grip = ui.interact("combine-drag", lead, Role::Label, std::string(t("Drag to reorder")),
                                    loom_ui::gui::Sense{true, true, false});
  auto& payload = ctx.memory<RowPayload>(row_payload_key());
  if (grip.drag_started) payload.index = index;
  const theme::Color dots = grip.hovered || rc.row_dragging ? rc.tk.text_muted : rc.tk.text_faint;
  const float gx = (lead.x0 + lead.x1) / 2, gy = (lead.y0 + lead.y1) / 2;
  for (float dx : {-2.5f, 2.5f})
    for (float dy : {-5.0f, 0.0f, 5.0f})
      ui.painter().with_clip(ui.ctx().content_rect()).circle_filled({gx + dx, gy + dy}, 1.4f, dots);
  if (grip.hovered) ctx.set_cursor(loom_ui::gui::Cursor::Move);
  widgets::hover_text(ui, grip, t("Drag to reorder"));
  // The five cells in the column order.
  float x = lead.x1;
  for (const SortKey key : rc.order) {
    const float w = rc.widths[at(key)];
    const Rect cr{x + 4, rect.y0, x + w - 4, rect.y1};
    // Named by its key and not by its position, so a cell stays the same widget when the columns
    // are reordered.
    Ui cell = ui.child(static_cast<std::uint64_t>(at(key)) + 100, cr);
    switch (key) {
      case SortKey::Name: name_cell(cell, file, rc.tk); break;
      case SortKey::Pages: pages_cell(cell, index, file, check, rc); break;
      case SortKey::Size:
        paint_label(cell, cr.x0, (cr.y0 + cr.y1) / 2, theme::proportional(13), rc.tk.text_muted,
                    folders_ui::size_text(file.bytes ? file.bytes->size() : 0), cr.width());
        break;
      case SortKey::Modified:
        if (!file.modified) {
          paint_label(cell, cr.x0, (cr.y0 + cr.y1) / 2, theme::proportional(13), rc.tk.text_faint, "\u2014", cr.width());
        } else {
          const std::string when = ago(*file.modified);
          paint_label(cell, cr.x0, (cr.y0 + cr.y1) / 2, theme::proportional(13), rc.tk.text_muted, when, cr.width());
          // The cell shows the age of the file; the exact time is in the hover text.
          const Response tip = cell.interact("modified", cr, Role::Label, when, loom_ui::gui::Sense{false, false, false});
          widgets::hover_text(cell, tip, utc_text(*file.modified));
        }
        break;
      case SortKey::Warnings: warnings_cell(cell, index, file, check, rc); break;
    }
    x += w;
  }
  // The context menu of a locked row.
  if (resp.secondary_clicked && file.lock != Lock::None) {
    auto& menu = ctx.memory<OpenRowMenu>(row_menu_key());
    menu = OpenRowMenu{true, index, {rect.x0, rect.y1}, ctx.frame_number()};
  }
  if (resp.clicked) {
    const unsigned mods = ctx.frame_input().mods;
    rc.in.action = act::ClickFile{
        index, Modifiers{(mods & static_cast<unsigned>(loom_ui::gui::Modifier::Shift)) != 0,
                         (mods & static_cast<unsigned>(loom_ui::gui::Modifier::Control)) != 0}};
  }
  // Drops of a row drag.
  if (rect.contains(ctx.mouse())) {
    if (payload.index && *payload.index != index) {
      // Dragging down marks the lower edge and dragging up the upper one: row 1 held over row 3
      // shows the line below row 3, and row 3 over row 1 shows it above row 1.
      const float ly = *payload.index < index ? rect.y1 - 1 : rect.y0 + 1;
      // Across the part of the row in sight, also while the table is scrolled sideways.
      const float x0 = std::max(rect.x0, list.rect().x0), x1 = std::min(rect.x1, list.rect().x1);
      Ui line = ctx.layer_ui("combine-drop-line", Rect{x0, ly - 2, x1, ly + 2});
      line.painter().line({x0, ly}, {x1, ly}, rc.tk.accent, 2);
    }
    if (released(ctx)) {
      // Taking the payload here keeps the drop from being handled twice. A row dropped on itself
      // still reports, with both indices equal.
      if (const auto from = std::exchange(payload.index, std::nullopt))
        rc.in.action = act::DropOnFile{*from, index};
    }
  }
}

// Drawn after the rows, so a choice here replaces what a row reported in the same frame.
void row_menu(CombineWorkspace& combine, Context& ctx, const theme::Tokens& tk, ListInput& in) {
  auto& menu = ctx.memory<OpenRowMenu>(row_menu_key());
  if (!menu.open) return;
  const std::string text(t("Unlock…"));
  MenuPopup popup = menu_popup(ctx, tk, menu, "combine-row-menu", text, 48);
  Ui& layer = popup.layer;
  const Rect entry = popup.entry;
  loom_ui::gui::WidgetFlags flags;
  flags.clickable = true;
  const Response r = layer.interact("unlock", entry, Role::MenuItem, text, {}, flags);
  if (r.hovered) layer.painter().rect_filled(entry, tk.hover, 6);
  icons::paint(layer, Rect{entry.x0 + 6, entry.y0 + 6, entry.x0 + 21, entry.y0 + 21}, "lock-open", 15, tk.text);
  theme::paint_text(layer, {entry.x0 + 30, entry.y0 + 6}, theme::proportional(13), tk.text, text);
  if (r.clicked) {
    // The menu stays open across frames and holds an index, so the list may have become shorter
    // since it was opened.
    if (menu.row < combine.files.size()) in.action = act::Unlock{menu.row, {menu.at.x, menu.at.y}};
    menu.open = false;
  } else {
    close_on_press_outside(ctx, menu, popup.frame);
  }
}

// How far the rows are scrolled down and the whole table to the left, in points.
struct ListScroll {
  // Stored under the table's identity like the live widths, so a new generation starts at the top
  // left again.
  float offset = 0;
  float across = 0;
};

// The bar under a table wider than its frame: dragging its thumb scrolls the table sideways
// (as do a sideways wheel and Shift with the wheel).
void side_bar(Ui& ui, const theme::Tokens& tk, Rect track, float full, float& across) {
  // full must be greater than the track's width, or overflow would be zero and the divisions below
  // would fail; list_view calls this only for a wide table. With a view of 400 and a table of 800,
  // overflow is 400, the thumb 200 and room 200, so dragging the thumb by 10 scrolls the table by
  // 20.
  const float view = track.width();
  const float overflow = full - view;
  const float thumb_w = std::max(24.0f, view * view / full);
  const float room = std::max(1.0f, view - thumb_w);
  const float tx = track.x0 + room * across / overflow;
  const Rect thumb{tx, track.y0 + 2, tx + thumb_w, track.y1 - 2};
  const Response grip = ui.interact("combine-files-side", thumb, Role::Slider, std::string(t("Scroll sideways")),
                                    loom_ui::gui::Sense{true, true, false}, {},
                                    std::to_string(static_cast<int>(across)));
  if (grip.dragged) across += grip.drag_delta.x * overflow / room;
  across = std::clamp(across, 0.0f, overflow);
  ui.painter().rect_filled(track, tk.sunken, 4);
  // Worked out again after the drag, so the thumb is painted where it has just been moved to.
  const float nx = track.x0 + room * across / overflow;
  ui.painter().rect_filled(Rect{nx, track.y0 + 2, nx + thumb_w, track.y1 - 2},
                           grip.hovered || grip.dragged ? tk.text_muted : tk.text_faint, 3);
}

}  // namespace list_detail
using namespace list_detail;

// Runs one frame of the list: settle the widths and scrolling, draw headings and resize edges,
// then the rows in sight, then the side bar and row menu. Column changes are applied only at the
// end, so the whole frame is drawn in one column order. Sorting and file actions are not carried
// out here but left in in.action.
void list_view(CombineWorkspace& combine, Ui& ui, const theme::Tokens& tk, ListInput& in) {
  Context& ctx = ui.ctx();
  auto& tab = combine.tab;
  auto& columns = combine.columns;
  const Rect area = ui.rect();
  // Widths offered this frame: the saved ones, else the defaults for the width there is.
  std::array<float, 5> offered{};
  if (columns.widths) {
    offered = *columns.widths;
  } else {
    const float w = area.width() - kLead - 6 * theme::style(ctx).item_spacing.x;
    // Default widths depend on the room there is. A change of more than a point starts a new
    // generation, so the live widths are filled from the new defaults; smaller changes keep the
    // widths in use.
    if (std::abs(w - tab.table_width) > 1) {
      tab.table_width = w;
      ++tab.table_generation;
    }
    offered = default_widths(w);
  }
  const Id table = loom_ui::gui::derive_id(loom_ui::gui::derive_id(ui.id(), "combine-files"),
                                           tab.table_generation);
  auto& live = ctx.memory<LiveWidths>(table);
  if (!live.set) {
    live.widths = offered;
    live.set = true;
  }
  // A copy, because a heading move changes columns.order at the end of this function.
  const auto order = columns.order;
  // A table wider than its frame scrolls sideways, header and rows together.
  auto& scroll = ctx.memory<ListScroll>(table);
  float full = kLead;
  for (const float w : live.widths) full += w;
  // The half point keeps rounding in the widths from bringing up the side bar.
  const bool wide = full > area.width() + 0.5f;
  const Vec2 wheel = ctx.wheel_points();
  const bool shift = (ctx.frame_input().mods & static_cast<unsigned>(loom_ui::gui::Modifier::Shift)) != 0;
  const bool over_table = area.contains(ctx.mouse());
  // Shift turns a vertical wheel sideways, but only when the wheel reports no sideways movement of
  // its own.
  if (wide && over_table) scroll.across -= shift && wheel.x == 0 ? wheel.y : wheel.x;
  scroll.across = wide ? std::clamp(scroll.across, 0.0f, full - area.width()) : 0.0f;
  const float left = area.x0 - scroll.across;

  // The header row, with the edges that resize the columns.
  const Rect header{area.x0, area.y0, area.x1, area.y0 + kHeader};
  Ui head = ui.child("combine-files-header", header);
  std::optional<HeadingAction> heading_action;
  float x = left + kLead;
  std::array<float, 5> edges{};
  for (std::size_t i = 0; i < order.size(); ++i) {
    const SortKey key = order[i];
    const float w = live.widths[at(key)];
    Ui cell = head.child(static_cast<std::uint64_t>(at(key)) + 1, Rect{x, header.y0, x + w - 3, header.y1});
    if (auto a = heading(cell, tk, key, tab.sort)) heading_action = a;
    x += w;
    // Kept by screen position, unlike the widths, because the resize loop walks the columns in the
    // same order.
    edges[i] = x;
  }
  // The edges come after the cells, so that a press on an edge that overlaps the next
  // heading resizes instead of starting that heading's drag. A drag needs the press.
  for (std::size_t i = 0; i < order.size(); ++i) {
    const SortKey key = order[i];
    const Rect edge{edges[i] - 3, header.y0, edges[i] + 3, header.y1};
    const Response drag = head.interact(widgets::Salt("edge", kTitles[at(key)]).c_str(), edge, Role::Splitter,
                                        fmt(t("Resize {column}"), {{"column", std::string(t(kTitles[at(key)]))}}),
                                        loom_ui::gui::Sense{true, true, false});
    if (drag.hovered || drag.dragged) ctx.set_cursor(loom_ui::gui::Cursor::ResizeHorizontal);
    // The new width shows in the rows of this frame and in the headings of the next, as the
    // headings are already drawn.
    if (drag.dragged) live.widths[at(key)] = std::max(kMinWidths[at(key)], live.widths[at(key)] + drag.drag_delta.x);
  }
  // Summed again because a resize may just have changed a width; the rows take their right end
  // from it.
  x = left + kLead;
  for (const float w : live.widths) x += w;
  ui.painter().line({area.x0, header.y1}, {area.x1, header.y1}, tk.border, 1);
  // Choosing the reset replaces a sort or move found in the same frame.
  if (reset_menu(ctx, tk)) heading_action = HeadingReset{};
  // The floating label of a dragged heading.
  const auto& heading_drag = ctx.memory<HeadingPayload>(heading_payload_key()).drag;
  if (heading_drag && ctx.frame_input().mouse_known) {
    const std::string text(t(kTitles[at(heading_drag->key)]));
    const Vec2 s = theme::text_size(ctx, theme::medium(12.5f), text);
    const Vec2 m = ctx.mouse();
    // Sits right of and below the pointer, with 8 points beside the text and 4 above and below it.
    const Rect box{m.x + 10, m.y + 8, m.x + 10 + s.x + 16, m.y + 8 + s.y + 8};
    Ui layer = ctx.layer_ui("combine-heading-label", box);
    ctx.raise_layer(layer.id());
    layer.painter().rect_filled(box, tk.surface, 4);
    layer.painter().rect_stroke(box, tk.accent, 1, 4);
    theme::paint_text(layer, {box.x0 + 8, box.y0 + 4}, theme::medium(12.5f), tk.text, text);
  }

  // The rows in sight, above the side bar when there is one.
  const Rect body{area.x0, header.y1 + 1, area.x1, wide ? area.y1 - kSideBar - 2 : area.y1};
  const float content = kRow * static_cast<float>(combine.files.size());
  // Leaves the wheel alone when the sideways scrolling above has already used it.
  if (body.contains(ctx.mouse()) && !(wide && shift && wheel.x == 0)) scroll.offset -= wheel.y;
  // Scrolls only as far as needed. With a body 320 high at offset 0, row 12 spans 384 to 416, so
  // the offset becomes 96 and the row sits at the bottom. The request is dropped afterwards even
  // if no file has that id.
  if (tab.scroll_to) {
    for (std::size_t i = 0; i < combine.files.size(); ++i)
      if (combine.files[i].id == *tab.scroll_to) {
        const float top = kRow * static_cast<float>(i);
        if (top < scroll.offset) scroll.offset = top;
        if (top + kRow > scroll.offset + body.height()) scroll.offset = top + kRow - body.height();
      }
    tab.scroll_to.reset();
  }
  // Also pulls the offset back when files were removed. It cannot be negative, which the
  // conversion to a row index below relies on.
  scroll.offset = std::clamp(scroll.offset, 0.0f, std::max(0.0f, content - body.height()));
  Ui rows = ui.child("combine-files-rows", body);
  RowContext rc{combine, tk, in, order, live.widths,
                ctx.memory<RowPayload>(row_payload_key()).index.has_value()};
  // An offset of 80 gives row 2, which starts 16 points above the body, so a row partly scrolled
  // out is still drawn.
  const auto first = static_cast<std::size_t>(scroll.offset / kRow);
  for (std::size_t i = first; i < combine.files.size(); ++i) {
    const float top = body.y0 + kRow * static_cast<float>(i) - scroll.offset;
    if (top > body.y1) break;
    // A table narrower than its frame still gets rows across the full width, so clicks and stripes
    // reach the right edge.
    row(rows, Rect{left, top, std::max(area.x1, x), top + kRow}, i, rc);
  }
  // A drag of the bar moves the table from the next frame on, since left was worked out before the
  // header was drawn.
  if (wide) side_bar(ui, tk, Rect{area.x0, area.y1 - kSideBar, area.x1, area.y1}, full, scroll.across);
  row_menu(combine, ctx, tk, in);
  // A release anywhere ends both drags; a drop on a row or heading took its payload first.
  if (released(ctx)) {
    ctx.memory<RowPayload>(row_payload_key()).index.reset();
    ctx.memory<HeadingPayload>(heading_payload_key()).drag.reset();
  }

  // After the table: the widths the user dragged, then the heading's result.
  for (std::size_t k = 0; k < 5; ++k)
    if (std::abs(live.widths[k] - offered[k]) > 0.5f) {
      // All five widths are saved together once one differs by more than half a point. From then
      // on they are the ones offered, and the defaults no longer follow the width of the frame.
      columns.widths = live.widths;
      break;
    }
  if (!heading_action) return;
  if (const auto* sort = std::get_if<HeadingSort>(&*heading_action)) {
    in.action = act::SortBy{sort->key};
  } else if (const auto* move = std::get_if<HeadingMove>(&*heading_action)) {
    const auto moved = moved_columns(columns.order, *move);
    // Only a real change of order starts a new table generation; its live widths then come from
    // the saved ones, or from the defaults if none are saved.
    if (moved != columns.order) {
      columns.order = moved;
      ++tab.table_generation;
    }
  } else {
    // Must follow the saving of widths above, which would otherwise bring them back. Setting
    // table_width to 0 makes the next frame see a changed width, start a new generation and fill
    // the live widths from the defaults.
    columns.widths.reset();
    columns.order = CombineColumns{}.order;
    tab.table_width = 0;
  }
}

}  // namespace folium_ui::combine_ui
