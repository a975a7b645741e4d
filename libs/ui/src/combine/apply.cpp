// The combine workspace's action handler: one gesture a frame changes the selection, the
// order, the expanded files, the preview or the sort, and the parts of one source that
// became neighbours are joined again afterwards.

#include <algorithm>
#include <unordered_map>

#include <set>
#include "folium/ui/combine/workspace.hpp"

namespace folium_ui {

namespace combine_ui {

// Turns one user action into changes of the combine list and its tab state.
// CombineWorkspace::apply prepares the selections, lets Applier handle the action, and then joins
// parts of one source that have become neighbours. Selections, anchors and focus are held as ids,
// or as an id with a page position, so they survive reordering and are turned into indices when
// needed. Handlers that change the list call record() before they do so, and page edits go through
// rows that are rebuilt into parts.
std::optional<std::size_t> step_cell(std::size_t cells, std::size_t p, unsigned stride,
                                     bool forward) {
  if (cells == 0) return std::nullopt;
  const std::size_t last = cells - 1;
  const std::size_t s = std::max(stride, 1u);
  p = std::min(p, last);
  if (forward) {
    // From the last row nothing moves; from the row above, the step is cut to the last cell. With
    // ten cells and stride 4, cell 6 goes to 9, while 8 and 9 stay.
    if (p < last - (last % s)) p = std::min(p + s, last);
  } else if (p >= s) {
    p -= s;
  }
  return p;
}

}  // namespace combine_ui

// Named, not anonymous: the files of this folder are compiled together in batches.
namespace apply_detail {

using namespace combine_ui;
namespace act = combine_ui::action;

// Holds references to the workspace's own list and tab, so record, sort and move_to_gap act on the
// very state the handlers read.
struct Applier {
  CombineWorkspace& workspace;
  std::vector<CombineFile>& files;
  combine_ui::CombineTab& tab;

  // An id may outlive its file, so callers must handle an empty result.
  std::optional<std::size_t> index_of(std::uint64_t id) const {
    for (std::size_t i = 0; i < files.size(); ++i)
      if (files[i].id == id) return i;
    return std::nullopt;
  }
  std::uint64_t fresh() { return tab.next_id++; }

  bool expandable(CombineFile& file) const {
    if (!file.usable()) return false;
    const auto check = file.checked_range();
    return check && check->first >= 2 && check->first <= combine_ui::kMostShownPages;
  }

  void select_only(std::uint64_t id) {
    tab.selected = {id};
    tab.anchor = tab.focus = id;
  }

  void operator()(const act::ClickFile& a) {
    if (a.index >= files.size()) return;
    const std::uint64_t f = files[a.index].id;
    if (a.modifiers.shift) {
      // The range starts at the anchor, or at the clicked file when the anchor is unset or no
      // longer listed. The anchor is left alone: with it at 2, clicking 5 selects 2 to 5, and then
      // clicking 1 selects 1 to 2.
      std::size_t from = a.index;
      if (tab.anchor)
        if (auto at = index_of(*tab.anchor)) from = *at;
      // With the command modifier the range is added to what was selected before.
      if (!a.modifiers.command) tab.selected.clear();
      for (std::size_t i = std::min(from, a.index); i <= std::max(from, a.index); ++i)
        tab.selected.insert(files[i].id);
      tab.focus = f;
    } else if (a.modifiers.command) {
      // erase returns 0 when the file was not selected, which makes this a toggle.
      if (!tab.selected.erase(f)) tab.selected.insert(f);
      tab.anchor = tab.focus = f;
    } else {
      select_only(f);
    }
  }

  void operator()(const act::SelectAll&) {
    for (const CombineFile& file : files) tab.selected.insert(file.id);
  }

  void operator()(const act::Step& a) {
    if (files.empty()) return;
    std::optional<std::size_t> target;
    const std::optional<std::size_t> at = tab.focus ? index_of(*tab.focus) : std::nullopt;
    if (!at) {
      // Without a listed focus, a step forward begins at the first file and a step back at the
      // last.
      target = a.forward ? 0 : files.size() - 1;
    } else if (a.stride > 1 && tab.cell_files.size() > files.size()) {
      const auto& cells = tab.cell_files;
      std::optional<std::size_t> start;
      for (std::size_t c = 0; c < cells.size(); ++c)
        if (cells[c] == *at) {
          // Forward starts from the file's last cell, backward from its first. With cells 0 1 1 1
          // 2, stride 2 and file 1 focused, forward goes from cell 3 to cell 4 and reaches file 2.
          if (!start || a.forward) start = c;
          if (!a.forward) break;
        }
      if (!start) return;
      const auto cell = combine_ui::step_cell(cells.size(), *start, a.stride, a.forward);
      // The cell map may name an index the list no longer has; then the step does nothing.
      if (cell && cells[*cell] < files.size()) target = cells[*cell];
    } else {
      target = combine_ui::step_cell(files.size(), *at, a.stride, a.forward);
    }
    if (!target) return;
    const std::uint64_t t = files[*target].id;
    if (a.extend) {
      std::size_t from = *target;
      if (tab.anchor)
        if (auto anchor_at = index_of(*tab.anchor)) from = *anchor_at;
      // The range is built anew from the unmoved anchor, so stepping back shrinks it again.
      tab.selected.clear();
      for (std::size_t i = std::min(from, *target); i <= std::max(from, *target); ++i)
        tab.selected.insert(files[i].id);
      tab.focus = tab.scroll_to = t;
    } else {
      select_only(t);
      tab.scroll_to = t;
    }
  }

  void operator()(const act::MoveUp&) {
    const std::size_t n = files.size();
    bool movable = false;
    // Looks for a possible swap first, so that a selection already at the top leaves no record.
    for (std::size_t i = 1; i < n && !movable; ++i)
      movable = tab.selected.contains(files[i].id) && !tab.selected.contains(files[i - 1].id);
    if (!movable) return;
    workspace.record();
    // Top to bottom, so a selected run moves as a block: A B C D with B and C selected becomes B A
    // C D, then B C A D. A selected run at the very top stays put.
    for (std::size_t i = 1; i < n; ++i)
      if (tab.selected.contains(files[i].id) && !tab.selected.contains(files[i - 1].id))
        std::swap(files[i - 1], files[i]);
    // The order is now the user's own. A sort left set would be applied again by stage_with and
    // undo it.
    tab.sort.reset();
  }

  void operator()(const act::MoveDown&) {
    const std::size_t n = files.size();
    bool movable = false;
    for (std::size_t i = 0; i + 1 < n && !movable; ++i)
      movable = tab.selected.contains(files[i].id) && !tab.selected.contains(files[i + 1].id);
    if (!movable) return;
    workspace.record();
    // Bottom to top, the mirror of MoveUp. Going down the list instead would carry a single
    // selected file along to the end.
    for (std::size_t i = n - 1; i-- > 0;)
      if (tab.selected.contains(files[i].id) && !tab.selected.contains(files[i + 1].id))
        std::swap(files[i], files[i + 1]);
    tab.sort.reset();
  }

  void operator()(const act::RemoveSelected&) {
    std::optional<std::size_t> p;
    for (std::size_t i = 0; i < files.size() && !p; ++i)
      if (tab.selected.contains(files[i].id)) p = i;
    if (!p) return;
    workspace.record();
    // Takes the ids out and empties the selection in one step, so no removed id stays selected.
    const auto gone = std::exchange(tab.selected, {});
    std::erase_if(files, [&](const CombineFile& f) { return gone.contains(f.id); });
    if (files.empty()) {
      tab.anchor.reset();
      tab.focus.reset();
      return;
    }
    // Selects the file that moved into the first gap, or the last one. Removing 1 and 3 of five
    // files selects the former file 2; removing the last of five selects index 3.
    select_only(files[std::min(*p, files.size() - 1)].id);
  }

  void operator()(const act::Remove& a) {
    if (!index_of(a.id)) return;
    workspace.record();
    std::erase_if(files, [&](const CombineFile& f) { return f.id == a.id; });
    tab.selected.erase(a.id);
    // The rest of the selection stays; just an anchor or focus on the removed file is dropped.
    if (tab.anchor == a.id) tab.anchor.reset();
    if (tab.focus == a.id) tab.focus.reset();
  }

  void open_preview(std::uint64_t id, std::uint64_t position) {
    // A file that has left the list leaves the current preview unchanged.
    if (!index_of(id)) return;
    tab.preview = combine_ui::Preview{id, position};
  }
  void operator()(const act::PreviewFile& a) { open_preview(a.id, 0); }
  void operator()(const act::PreviewPage& a) { open_preview(a.id, a.position); }

  void operator()(const act::PreviewSelection&) {
    // The first selected page by its file's place in the list, a page of an unlisted
    // file first.
    std::optional<PageKey> candidate;
    if (tab.focused_page && tab.selected_pages.contains(*tab.focused_page)) {
      candidate = tab.focused_page;
    } else {
      std::optional<std::pair<std::optional<std::size_t>, std::uint64_t>> best;
      for (const PageKey& key : tab.selected_pages) {
        const std::pair<std::optional<std::size_t>, std::uint64_t> rank{index_of(key.first),
                                                                         key.second};
        // An empty optional orders before any index, which puts pages of unlisted files first;
        // within a file the lower position wins.
        if (!best || rank < *best) {
          best = rank;
          candidate = key;
        }
      }
    }
    std::optional<std::uint64_t> id;
    // The focused file comes first if it is selected, then the first selected one in the list, and
    // a selected page's file last.
    if (tab.focus && tab.selected.contains(*tab.focus)) {
      id = tab.focus;
    } else {
      for (const CombineFile& f : files)
        if (tab.selected.contains(f.id)) {
          id = f.id;
          break;
        }
      if (!id && candidate) id = candidate->first;
    }
    if (!id) return;
    const auto at = index_of(*id);
    if (!at || !files[*at].usable() || !files[*at].sizes || files[*at].sizes->empty()) return;
    std::uint64_t position = 0;
    // A focused page decides the position when it belongs to the chosen file; one in another file
    // means the first page. Without a focused page, the candidate found above is used.
    if (tab.focused_page)
      position = tab.focused_page->first == *id ? tab.focused_page->second : 0;
    else if (candidate && candidate->first == *id)
      position = candidate->second;
    open_preview(*id, position);
  }

  void operator()(const act::Expand& a) {
    if (a.open) {
      const auto at = index_of(a.id);
      // Opening is checked against the list and the page limits; closing needs no check, since
      // erasing an absent id does nothing.
      if (at && expandable(files[*at])) tab.expanded.insert(a.id);
    } else {
      tab.expanded.erase(a.id);
      tab.scroll_to = a.id;
    }
  }

  void operator()(const act::ExpandAll& a) {
    if (a.open) {
      tab.expanded.clear();
      for (CombineFile& f : files)
        if (expandable(f)) tab.expanded.insert(f.id);
    } else {
      tab.expanded.clear();
      tab.scroll_to = tab.focus;
    }
  }

  void operator()(const act::ClickPage& a) {
    // Files and pages are not selected together; apply clears the pages in the opposite case.
    tab.selected.clear();
    tab.focus = a.id;
    const PageKey clicked{a.id, a.position};
    if (a.modifiers.shift && tab.page_anchor) {
      // The page range runs over the pages of expanded files in list order, so it can span several
      // files.
      std::vector<PageKey> keys;
      for (const CombineFile& f : files) {
        if (!tab.expanded.contains(f.id)) continue;
        const auto pages = f.pages_taken();
        const std::uint64_t k = pages ? pages->size() : 0;
        for (std::uint64_t p = 0; p < k; ++p) keys.emplace_back(f.id, p);
      }
      const auto from = std::find(keys.begin(), keys.end(), *tab.page_anchor);
      const auto to = std::find(keys.begin(), keys.end(), clicked);
      // If either end is missing, for instance because the anchor's file was collapsed, the click
      // is treated as one without Shift.
      if (from != keys.end() && to != keys.end()) {
        if (!a.modifiers.command) tab.selected_pages.clear();
        for (auto it = std::min(from, to); it <= std::max(from, to); ++it)
          tab.selected_pages.insert(*it);
        // Leaves page_anchor in place, so the next Shift click measures from the same page.
        return;
      }
    }
    if (a.modifiers.command) {
      if (!tab.selected_pages.erase(clicked)) tab.selected_pages.insert(clicked);
    } else {
      tab.selected_pages = {clicked};
    }
    tab.page_anchor = clicked;
  }

  // Parts rebuilt from page rows; records and puts them when they differ.
  void put_if_changed(std::vector<Part> rebuilt, const std::vector<Part>& parts) {
    // Rows that come back to the same parts, such as a page dropped where it was, leave no record
    // and keep the page selection.
    if (rebuilt == parts) return;
    workspace.record();
    workspace.put_parts(std::move(rebuilt));
    // Page keys name a part and a position, and both may mean another page once the parts are
    // rebuilt.
    tab.selected_pages.clear();
    tab.page_anchor.reset();
    tab.sort.reset();
  }

  void operator()(const act::RemovePages& a) {
    std::set<PageKey> keys;
    // A key in the action removes that one page, even when others are selected.
    if (a.key)
      keys = {*a.key};
    else
      keys = tab.selected_pages;
    if (keys.empty()) return;
    const auto parts = combine_ui::combine_parts(files);
    auto rows = combine_ui::items_of(parts);
    std::erase_if(rows, [&](const combine_ui::Item& item) {
      const auto* page = std::get_if<combine_ui::PageRow>(&item);
      // Rows that are not pages stay and are passed on to parts_of.
      return page != nullptr && keys.contains({page->part, page->position});
    });
    put_if_changed(combine_ui::parts_of(rows, parts, [this] { return fresh(); }), parts);
  }

  void operator()(const act::MovePages& a) {
    // The gap was counted against an earlier list, so a drop from another revision is ignored.
    if (a.revision != tab.revision) return;
    std::set<PageKey> keys{PageKey{a.id, a.position}};
    // Dragging a selected page takes the whole page selection along; dragging any other page moves
    // it alone.
    if (tab.selected_pages.contains({a.id, a.position})) keys = tab.selected_pages;
    const auto parts = combine_ui::combine_parts(files);
    const auto rows = combine_ui::items_of(parts);
    const std::size_t g = std::min(a.gap, rows.size());
    std::vector<combine_ui::Item> moved, rest;
    std::size_t before = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto* page = std::get_if<combine_ui::PageRow>(&rows[i]);
      const bool in = page != nullptr && keys.contains({page->part, page->position});
      if (in && i < g) ++before;
      (in ? moved : rest).push_back(rows[i]);
    }
    if (moved.empty()) return;
    // Pages taken from above the gap shift it up. For A B C D E with B and D moved to gap 4,
    // `before` is 2 and `rest` is A C E, so they go in at 2: A C B D E.
    const std::size_t at = std::min(g - before, rest.size());
    rest.insert(rest.begin() + static_cast<std::ptrdiff_t>(at), moved.begin(), moved.end());
    put_if_changed(combine_ui::parts_of(rest, parts, [this] { return fresh(); }), parts);
  }

  std::set<std::uint64_t> moved_set(std::uint64_t id) const {
    // The same rule as for pages: a selected file brings the selection with it.
    if (tab.selected.contains(id)) return tab.selected;
    return {id};
  }

  void operator()(const act::DropOnFile& a) {
    if (a.from >= files.size() || a.onto >= files.size()) return;
    const auto moved = moved_set(files[a.from].id);
    if (moved.contains(files[a.onto].id)) return;
    // Dropping downwards lands after the target, upwards before it: from 1 onto 3 is gap 4, from 3
    // onto 1 is gap 1.
    workspace.move_to_gap(moved, a.from < a.onto ? a.onto + 1 : a.onto);
  }

  void operator()(const act::DropAtGap& a) {
    if (a.revision != tab.revision || !index_of(a.id)) return;
    workspace.move_to_gap(moved_set(a.id), a.gap);
  }

  void operator()(const act::SortBy& a) {
    // Turns descending just when this key is already sorted ascending, so repeated sorting by one
    // key alternates and a new key starts ascending.
    const bool ascending = !(tab.sort && tab.sort->first == a.key && tab.sort->second);
    workspace.record();
    workspace.sort(a.key, ascending);
  }

  void operator()(const act::Unlock& a) {
    std::vector<std::uint64_t> targets;
    std::optional<std::size_t> row = a.row;
    if (row && *row >= files.size()) row.reset();
    // A row outside the selection becomes the selection and the one target. Otherwise the locked
    // files among the selected ones are asked for.
    if (row && !tab.selected.contains(files[*row].id)) {
      select_only(files[*row].id);
      targets.push_back(files[*row].id);
    } else {
      for (const CombineFile& f : files)
        if (tab.selected.contains(f.id) && f.lock != combine_ui::Lock::None)
          targets.push_back(f.id);
    }
    // `targets` may be empty when nothing selected is locked; ask_password then opens no prompt.
    workspace.ask_password(std::move(targets), a.at);
  }
};

}  // namespace apply_detail
using namespace apply_detail;

void CombineWorkspace::apply(combine_ui::CombineAction action) {
  // Page gestures as sent leave the parts as they made them; a removal of the selection
  // that turns into a removal of pages is still normalised.
  const bool as_sent_pages = std::holds_alternative<act::ClickPage>(action) ||
                             std::holds_alternative<act::MovePages>(action) ||
                             std::holds_alternative<act::RemovePages>(action);
  if (std::holds_alternative<act::RemoveSelected>(action) && tab.selected.empty() &&
      !tab.selected_pages.empty())
    action = act::RemovePages{};
  // These gestures are about files, so the page selection goes even if the handler ends up
  // selecting nothing, as with a step in an empty list.
  if (std::holds_alternative<act::ClickFile>(action) ||
      std::holds_alternative<act::SelectAll>(action) || std::holds_alternative<act::Step>(action))
    tab.selected_pages.clear();
  // The handler refers to the list and tab through `this`, so that the operations it
  // calls (which record, sort and move) see the same state.
  std::visit(Applier{*this, files, tab}, action);
  // Keeps the two selections apart after handlers that select files in other ways, such as Unlock
  // on an unselected row.
  if (!tab.selected.empty()) {
    tab.selected_pages.clear();
    tab.page_anchor.reset();
  }
  if (as_sent_pages) return;
  // Normalise: parts of one source that now stand together become one again.
  auto parts = combine_ui::combine_parts(files);
  std::set<std::uint64_t> sources;
  bool shared = false;
  // insert stands first in the expression so that it runs for each part, even once a shared source
  // was found.
  for (const Part& part : parts) shared = !sources.insert(part.source).second || shared;
  // With no source appearing twice there is nothing to join, and the rebuild is skipped.
  if (!shared) return;
  auto rebuilt = combine_ui::parts_of(combine_ui::items_of(parts), parts,
                                      [this] { return tab.next_id++; });
  // Parts of one source that are still apart come back unchanged and are not put. The join makes
  // no record of its own.
  if (rebuilt != parts) put_parts(std::move(rebuilt));
}

}  // namespace folium_ui
