// The Pages tab: one centred column of page thumbnails with their labels, selection by
// click, Shift and Ctrl, Escape and Delete keys, dragging pages to a new place and the
// cell menu. Deletions and moves are queued as one edit, other commands as a request.

#include <algorithm>
#include <cmath>
#include <optional>

#include "folium/engine/edit.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/panels/panels.hpp"
#include "look/modifiers.hpp"

namespace folium_ui::panels {
namespace gui = loom_ui::gui;
using folium_engine::Edit;
using gui::Role;

namespace {

using modifiers::kAlt;
using modifiers::kControl;
using modifiers::kShift;
using modifiers::kSuper;

// A key pressed this frame without Ctrl or Command, taken so no one else sees it.
bool take_key(gui::Context& ctx, gui::Key key) {
  // The first mask under which the key is taken ends the search, so one call takes it at most
  // once.
  for (unsigned mods : {0u, kShift, kShift | kAlt, kAlt})
    if (ctx.consume_key(key, mods)) return true;
  return false;
}

// Makes the page the only target unless it already is one.
void target_page(PagesState& pages, std::uint64_t p) {
  // A page already among the targets leaves a multiple selection whole: with pages 2 and 3
  // selected, page 3 keeps both, while page 7 replaces them. With nothing selected, the current
  // page counts as a target and the selection stays empty.
  const auto targets = target_pages(pages);
  if (std::ranges::find(targets, p) == targets.end() && p < pages.page_count) {
    pages.selection = {p};
    pages.anchor = p;
  }
}

}  // namespace

// A column 120 wide gives 80; from 190 upwards the width stays at 150.
float thumbnail_width(float available) { return std::min(available - 40, 150.0f); }

// The 16 added to both sides is a margin of 8 all round, which pages_body takes off again for the
// picture. A 612 by 792 page at width 150 gives a cell of 166 by about 210. The floor of 1 keeps a
// page of zero width from dividing by zero.
gui::Vec2 cell_size(float width, float page_width, float page_height) {
  return {width + 16, width * page_height / std::max(page_width, 1.0f) + 16};
}

// The list is never empty: without a selection the current page stands in for it.
std::vector<std::uint64_t> target_pages(const PagesState& pages) {
  if (!pages.selection.empty()) return {pages.selection.begin(), pages.selection.end()};
  return {pages.current_page};
}

// Queues the deletion and at once renumbers the panel's state as if it had been carried out, so
// current_page is an index into the shortened document afterwards.
void delete_pages(PagesState& pages, std::uint64_t page_count) {
  std::vector<std::uint64_t> list = target_pages(pages);
  std::ranges::sort(list);
  // std::unique drops neighbouring repeats only, hence the sort before it. Repeats would also
  // spoil the count compared with page_count.
  list.erase(std::unique(list.begin(), list.end()), list.end());
  const std::uint64_t n = list.size();
  // At least one page has to remain, so a request covering the whole document does nothing and
  // leaves the selection alone.
  if (list.empty() || n >= page_count) return;
  const auto before = static_cast<std::uint64_t>(
      std::ranges::count_if(list, [&](std::uint64_t p) { return p < pages.current_page; }));
  // With 10 pages, current page 6 and pages 2, 3 and 6 deleted, two lie before it, so the new
  // index is 4, where old page 7 now stands. When the tail is deleted, the limit below falls back
  // on the last page left: deleting page 9 while it is current gives 8.
  const std::uint64_t moved = pages.current_page > before ? pages.current_page - before : 0;
  const std::uint64_t last = page_count > n + 1 ? page_count - (n + 1) : 0;
  pages.current_page = std::min(moved, last);
  // These hold indices from before the deletion, which would name other pages after it.
  pages.selection.clear();
  pages.anchor.reset();
  pages.queued_edit = Edit{Edit::DeletePages{{list.begin(), list.end()}}};
}

// Returns a gap between cells, from 0 (before the first) to cells.size() (after the last). With
// centres at 100 and 300, y = 80 gives 0, while 120 and 250 both give 1: just below the first
// centre and just above the second are the same gap.
std::size_t insertion_index(const std::vector<Rect>& cells, float y) {
  std::size_t best = 0;
  float best_d = INFINITY;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const float d = std::abs((cells[i].y0 + cells[i].y1) / 2 - y);
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  if (cells.empty()) return 0;
  const float centre = (cells[best].y0 + cells[best].y1) / 2;
  return centre <= y ? best + 1 : best;
}

// The insertion gap is counted with the dragged pages still in place; the move needs a position
// counted without them, and most of the work here is that conversion.
void drop_pages(PagesState& pages, std::size_t insertion) {
  if (!pages.dragged) return;
  // The list is taken and the drag ended first, so the early returns below cannot leave a drag
  // running.
  const std::vector<std::uint64_t> dragged = std::move(*pages.dragged);
  pages.dragged.reset();
  if (dragged.empty()) return;
  const auto below = [&](std::uint64_t x) {
    return static_cast<std::uint64_t>(
        std::ranges::count_if(dragged, [&](std::uint64_t d) { return d < x; }));
  };
  const std::uint64_t b = below(insertion);
  // Pages 1 and 2 dropped at gap 5 of six pages: both lie before the gap, so t is 3 and the order
  // becomes 0, 3, 4, 1, 2, 5.
  const std::uint64_t t = insertion > b ? insertion - b : 0;
  const bool consecutive =
      std::adjacent_find(dragged.begin(), dragged.end(), [](std::uint64_t a, std::uint64_t c) {
        return c != a + 1;
      }) == dragged.end();
  // An unbroken run put back where it was changes nothing: pages 3 and 4 dropped at gap 3, 4 or 5
  // give t = 3 each time. A broken set such as 1 and 3 goes on, because the move would join its
  // pages.
  if (consecutive && t == dragged.front()) return;
  const std::uint64_t n = dragged.size();
  if (auto k = std::ranges::find(dragged, pages.current_page); k != dragged.end()) {
    pages.current_page = t + static_cast<std::uint64_t>(k - dragged.begin());
  } else {
    // The current page was not dragged: it first loses the dragged pages before it, then steps
    // over the block if it stands at or after t. In the example above, page 5 becomes 3 and then 5
    // again, and page 4 becomes 2.
    const std::uint64_t db = below(pages.current_page);
    std::uint64_t c = pages.current_page > db ? pages.current_page - db : 0;
    if (c >= t) c += n;
    pages.current_page = c;
  }
  pages.selection.clear();
  // The selection follows the moved pages to their new, now consecutive indices.
  for (std::uint64_t i = 0; i < n; ++i) pages.selection.insert(t + i);
  pages.queued_edit = Edit{Edit::MovePages{{dragged.begin(), dragged.end()}, t}};
}

namespace {

// A page cell's menu, opened by a secondary click on it: the page commands for the pages
// it targets.
void page_menu(gui::Context& ctx, const Tokens& tokens, PagesState& pages,
               const gui::Response& resp, std::uint64_t p, bool editable,
               std::uint64_t page_count) {
  // Both values live in the context's memory under ids derived from the cell's, so each page has
  // its own menu state and it lasts from frame to frame.
  bool& menu_open = ctx.memory<bool>(gui::derive_id(resp.id, "menu"));
  gui::Vec2& menu_at = ctx.memory<gui::Vec2>(gui::derive_id(resp.id, "menu-at"));
  if (resp.secondary_clicked) {
    menu_open = true;
    menu_at = ctx.mouse();
  }
  if (menu_open) {
    // Runs on each frame the menu is open, before the targets are counted, so the commands act on
    // a set that holds this page.
    target_page(pages, p);
    // The same limit as in delete_pages, so the entry is disabled where the deletion would be
    // refused.
    const bool can_delete = editable && target_pages(pages).size() < page_count;
    // Each entry carries the request it makes; Delete (none) is carried out here.
    using K = PageRequest::Kind;
    struct Entry {
      std::string_view label;
      bool enabled;
      std::optional<PageRequest> request;
    };
    const Entry entries[] = {{i18n::en("Extract pages"), true, PageRequest{K::Extract, false}},
                             {i18n::en("Replace pages…"), editable, PageRequest{K::Replace, false}},
                             {"", false, std::nullopt},
                             {i18n::en("Cut"), editable, PageRequest{K::Copy, true}},
                             {i18n::en("Copy"), true, PageRequest{K::Copy, false}},
                             {i18n::en("Paste after"), editable, PageRequest{K::PasteAfter, false}},
                             {"", false, std::nullopt},
                             {i18n::en("Delete pages"), can_delete, std::nullopt}};
    // Built one for one from entries, in the same order, because the chosen index is looked up in
    // entries below. An entry without a request leads to delete_pages, so a new command needs a
    // request of its own.
    std::vector<RowMenuEntry> shown;
    for (const auto& e : entries)
      shown.push_back({e.label.empty() ? std::string_view() : i18n::t(e.label), e.enabled});
    const auto chosen = row_menu(ctx, tokens, "page-menu:" + std::to_string(p), menu_at, shown,
                                 menu_open, resp.secondary_clicked);
    if (chosen) {
      if (const auto& request = entries[*chosen].request)
        pages.request = *request;
      else
        delete_pages(pages, page_count);
    }
  }
}

// While pages are dragged: the insertion line and the count by the pointer, the
// scrolling near an edge, and on release the move.
void drag_feedback(Column& col, const Tokens& tokens, PagesState& pages,
                   const std::vector<Rect>& cells, bool released) {
  auto& ctx = col.ui.ctx();
  const Rect clip = col.ui.clip();
  if (!pages.dragged) return;
  const auto& input = ctx.frame_input();
  // On the frame of a release the buttons may already be up, so released is tested too. Buttons up
  // with no release reported means the drag was lost, and it ends without moving anything.
  const bool held = std::ranges::any_of(input.buttons, [](bool b) { return b; });
  if (!released && !held) {
    pages.dragged.reset();
    return;
  }
  const std::size_t n = pages.dragged->size();
  if (input.mouse_known && !cells.empty()) {
    const std::size_t at = insertion_index(cells, input.mouse.y);
    // The line goes just above the cell that follows the gap; after the last cell there is none,
    // so it goes 20 below, leaving room for the label.
    const float y = at < cells.size() ? cells[at].y0 - 3 : cells.back().y1 + 20;
    col.ui.painter().line({cells.front().x0, y}, {cells.front().x1, y}, tokens.accent, 3);
    const std::string drag_text = n == 1
                                      ? std::string(i18n::t("1 page"))
                                      : i18n::fmt(i18n::t("{n} pages"), {{"n", std::to_string(n)}});
    theme::paint_text(col.ui, {input.mouse.x + 14, input.mouse.y + 14}, theme::medium(12),
                      tokens.accent_text, drag_text);
  }
  // Near the top or bottom edge the list scrolls towards it.
  if (input.mouse_known) {
    if (input.mouse.y < clip.y0 + 40)
      pages.autoscroll = -10;
    else if (input.mouse.y > clip.y1 - 40)
      pages.autoscroll = 10;
  }
  // Keeps frames coming while the pointer rests, so that scrolling near an edge goes on.
  ctx.request_repaint();
  if (released) {
    if (input.mouse_known && !cells.empty())
      drop_pages(pages, insertion_index(cells, input.mouse.y));
    else
      pages.dragged.reset();
  }
}

}  // namespace

void pages_body(Column& col, const Tokens& tokens, const folium_render::inspect::DocInfo& info,
                PagesState& pages, const PanelsView& view, bool editable, bool overlay_open,
                std::optional<NavAction>& nav) {
  auto& ctx = col.ui.ctx();
  const std::uint64_t page_count = info.pages.size();
  // Keys, while the pointer is over the panel and no text field or overlay takes them.
  if (!overlay_open && col.ui.clip().contains(ctx.mouse())) {
    // The key is taken before the selection is looked at, so Escape over the panel is used up even
    // with nothing selected. Delete and Backspace below are likewise taken when editing is not
    // allowed.
    if (take_key(ctx, gui::Key::Escape) && !pages.selection.empty()) {
      pages.selection.clear();
      pages.anchor =
          pages.current_page < pages.page_count ? std::optional(pages.current_page) : std::nullopt;
    }
    if ((take_key(ctx, gui::Key::Delete) || take_key(ctx, gui::Key::Backspace)) && editable)
      delete_pages(pages, page_count);
  }
  const float w = thumbnail_width(col.width());
  // Holds a rectangle for each page, seen or not, so that an index here is a page index for the
  // drop and for the scrolling below.
  std::vector<Rect> cells;
  cells.reserve(info.pages.size());
  bool released = false;
  const Rect clip = col.ui.clip();
  const Rect near{clip.x0 - 200, clip.y0 - 200, clip.x1 + 200, clip.y1 + 200};
  const unsigned mods = ctx.frame_input().mods;
  for (std::uint64_t p = 0; p < info.pages.size(); ++p) {
    const auto& page = info.pages[p];
    const gui::Vec2 size = cell_size(w, page.size[0], page.size[1]);
    const float x0 = col.x0() + (col.width() - size.x) / 2;
    const Rect cell{x0, col.y, x0 + size.x, col.y + size.y};
    cells.push_back(cell);
    auto overlaps = [&](const Rect& r) {
      return cell.x1 > r.x0 && cell.x0 < r.x1 && cell.y1 > r.y0 && cell.y0 < r.y1;
    };
    // Thumbnails are asked for up to 200 outside the visible area, before they scroll in; the
    // second argument tells those in sight from those merely near.
    if (overlaps(near) && view.need_thumbnail) view.need_thumbnail(p, overlaps(clip));
    const std::string text = i18n::fmt(i18n::t("Page {label}"), {{"label", page.label}});
    const bool selected = pages.selection.contains(p);
    const bool current = p == pages.current_page;
    gui::WidgetFlags flags;
    flags.selected = selected;
    flags.focusable = true;
    const std::string salt = "page-cell:" + std::to_string(p);
    auto resp = col.ui.interact(salt.c_str(), cell, Role::Button, text,
                                gui::Sense{true, editable, true}, flags);
    // Dragging an unselected page first makes it the sole target; dragging a selected one takes
    // the whole selection along.
    if (resp.drag_started) {
      target_page(pages, p);
      pages.dragged = target_pages(pages);
    }
    // Only noted here: the drop needs the rectangles of the later cells too.
    if (resp.drag_stopped) released = true;
    auto [h, pr] = theme::Press::track(ctx, resp);
    theme::Press::wash(h, pr, col.ui, cell, 8, current || selected);
    if (selected)
      col.ui.painter().rect_stroke(
          {cell.x0 + 0.75f, cell.y0 + 0.75f, cell.x1 - 0.75f, cell.y1 - 0.75f}, tokens.accent, 1.5f,
          8);
    const Rect inner{cell.x0 + 8, cell.y0 + 8, cell.x1 - 8, cell.y1 - 8};
    col.ui.painter().rect_filled(inner, theme::kWhite);
    if (view.thumbnail)
      if (void* tex = view.thumbnail(p)) col.ui.painter().image(tex, inner);
    if (current)
      col.ui.painter().rect_stroke({inner.x0 - 1, inner.y0 - 1, inner.x1 + 1, inner.y1 + 1},
                                   tokens.accent, 2);
    else
      col.ui.painter().rect_stroke(
          {inner.x0 - 0.5f, inner.y0 - 0.5f, inner.x1 + 0.5f, inner.y1 + 0.5f}, tokens.border, 1);
    col.y = cell.y1;
    const theme::FontId font = theme::medium(12);
    const auto ts = theme::text_size(ctx, font, text);
    theme::paint_text(col.ui, {col.x0() + (col.width() - ts.x) / 2, col.y}, font,
                      current || selected ? tokens.accent_text : tokens.text_muted, text);
    col.y += ts.y;
    if (resp.hovered) ctx.set_cursor(gui::Cursor::PointingHand);
    if (resp.clicked) {
      const bool shift = (mods & kShift) != 0;
      const bool ctrl = (mods & (kControl | kSuper)) != 0;
      // Without a click_page callback, a click with Shift or Ctrl is handled as a plain one. A
      // plain click drops the selection, sets the anchor for later and leaves the page change to
      // the caller through nav.
      if ((shift || ctrl) && view.click_page) {
        view.click_page(pages, p, shift, ctrl);
      } else {
        pages.selection.clear();
        pages.anchor = p < pages.page_count ? std::optional(p) : std::nullopt;
        nav = NavAction{NavAction::Page{p}};
      }
    }
    page_menu(ctx, tokens, pages, resp, p, editable, page_count);
    col.space(4);
  }

  // A new current page comes into sight once; the user may scroll the list away from it.
  if (pages.followed != pages.current_page && pages.current_page < cells.size() && !pages.dragged) {
    // Scrolls just enough to show the cell and its label, but never so far that its top leaves the
    // panel. In a panel from 0 to 500, a cell from 450 to 660 needs 192; one from 100 to 700 is
    // too tall and gets 92, which puts its top 8 below the edge.
    const Rect& cell = cells[pages.current_page];
    const float label = 24;  // the page's name under its picture
    if (cell.y0 < clip.y0)
      pages.autoscroll += cell.y0 - clip.y0 - 8;
    else if (cell.y1 + label > clip.y1)
      pages.autoscroll += std::min(cell.y1 + label - clip.y1 + 8, cell.y0 - clip.y0 - 8);
    // Recorded even when no scrolling was needed, or the list would jump back once the user
    // scrolled the page out of sight.
    pages.followed = pages.current_page;
    ctx.request_repaint();
  }
  drag_feedback(col, tokens, pages, cells, released);
}

}  // namespace folium_ui::panels
