// The Bookmarks tab: the filter's reveal set, the indented tree of rows with chevrons,
// page labels, the rename editor and the row menu. Every gesture leaves a request in a
// slot; nothing here edits the document.

#include <algorithm>
#include <cmath>

#include "folium/render/text/search.hpp"
#include "look/ascii_text.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "folium/ui/panels/panels.hpp"

namespace folium_ui::panels {
namespace gui = loom_ui::gui;
using folium_render::inspect::OutlineItem;
using gui::Role;

namespace {

// A row's salt from its path, so equal titles stay apart.
std::string path_salt(std::string_view kind, const Path& path) {
  // A path of {2, 0} with kind "rename" gives "rename:2:0". The colons matter: without them {1,
  // 12} and {11, 2} would give the same salt.
  std::string s(kind);
  for (std::size_t i : path) s += ":" + std::to_string(i);
  return s;
}

// Adds the path and its ancestors: {2, 0, 1} puts in {2, 0, 1}, {2, 0} and {2}. An empty path adds
// nothing, and the set absorbs prefixes shared by several matches.
void add_prefixes(std::set<Path>& out, const Path& path) {
  for (std::size_t n = path.size(); n > 0; --n) out.emplace(path.begin(), path.begin() + n);
}

// Takes the place of the row whose path is being renamed, for as long as cx.renaming is set. Enter
// or a loss of focus commits, Escape drops the edit, and either way the result is at most a Rename
// request in cx.action. The caller must have checked that cx.renaming holds a value, since it is
// dereferenced at once.
void rename_editor(Column& col, const Tokens& tokens, const OutlineItem& item, const Path& path,
                   OutlineCx& cx) {
  // Lines the field up with the row's title: 20 for the chevron column and 16 for each level below
  // the first, so a path of two indices starts at 36. The path must not be empty, because size() -
  // 1 would wrap. The result is rounded to 1/32.
  const float indent = std::round((20 + 16.0f * static_cast<float>(path.size() - 1)) * 32) / 32;
  const Rect field{col.x0() + indent, col.y,
                   std::max(col.x0() + indent, col.x0() + col.width() - 8), col.y + 30};
  auto& ctx = col.ui.ctx();
  // A reference into cx.renaming, so the typed text survives from frame to frame. It dangles once
  // cx.renaming is reset.
  std::string& text = cx.renaming->text;
  // No click sense: Enter and Space belong to the text, not to a button press.
  auto resp = col.ui.interact(path_salt("rename", path).c_str(), field, Role::TextField, item.title,
                              gui::Sense{false, false, true}, {}, text);
  // A value set through the widget replaces the text first; characters typed in the same frame are
  // then appended to it.
  if (resp.value_set) text = *resp.value_set;
  bool lost = false;
  if (resp.has_focus) {
    for (char32_t c : ctx.frame_input().text) {
      // The editor takes what is typed as UTF-8.
      if (c < 0x80) {
        text.push_back(static_cast<char>(c));
      } else if (c < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (c >> 6)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      } else {
        text.push_back(static_cast<char>(0xE0 | (c >> 12)));
        text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      }
    }
    if (ctx.consume_key(gui::Key::Backspace) && !text.empty()) {
      do text.pop_back();
      while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80);
    }
    lost = ctx.consume_key(gui::Key::Enter);
  } else {
    // Focused as soon as it is shown; a click elsewhere ends it.
    if (cx.renaming->shown)
      lost = true;
    else
      ctx.request_focus(resp.id);
    // Set on the first frame without focus, which is also the frame that asks for it. A later
    // frame that still finds no focus therefore reads as the user having left the field, and
    // commits.
    cx.renaming->shown = true;
  }
  // Escape is tested before the commit, so when Enter arrives in the same frame the edit is still
  // dropped.
  const bool cancel = ctx.count_and_consume(gui::Key::Escape) > 0;
  col.ui.painter().rect_filled(field, tokens.field, 4);
  col.ui.painter().rect_stroke(field, tokens.accent, 1.5f, 4);
  theme::paint_text(col.ui, {field.x0 + 10, field.y0 + 6}, theme::FontId{"proportional", 13},
                    tokens.text, text);
  col.y = field.y1;
  if (cancel) {
    cx.renaming.reset();
    return;
  }
  if (!lost) return;
  // Copy the trimmed text out before the reset, which destroys the string that text refers to.
  std::string result(ascii::trim(text));
  cx.renaming.reset();
  // A blank or unchanged name closes the editor without a request, so no needless edit reaches the
  // document.
  if (!result.empty() && result != item.title)
    cx.action = BmAction{BmAction::Kind::Rename, path, std::move(result)};
  if (resp.has_focus) ctx.surrender_focus();
}

}  // namespace

// Trims and folds the filter text once; reveal_set folds the titles the same way and expects its
// query to have come through here.
std::string fold_query(std::string_view text) {
  return folium_render::text::fold_case(ascii::trim(text));
}

// Collects the paths that stay visible under a filter: matching items and their ancestors, without
// which a deep match would have no row to hang from. Children of a match are left out unless they
// match too. With an empty query the set holds just the renamed row's path and its ancestors, if
// there is one.
std::set<Path> reveal_set(const std::vector<OutlineItem>& outline, std::string_view folded_query,
                          const std::optional<Renaming>& renaming) {
  std::set<Path> out;
  if (!folded_query.empty()) {
    std::vector<std::pair<Path, const OutlineItem*>> work;
    // An explicit stack replaces recursion, so deep outlines don't use up the call stack. Pushing
    // from the last index down makes items come off in document order.
    for (std::size_t i = outline.size(); i-- > 0;) work.push_back({{i}, &outline[i]});
    while (!work.empty()) {
      auto [path, item] = std::move(work.back());
      work.pop_back();
      if (folium_render::text::fold_case(item->title).find(folded_query) != std::string::npos)
        add_prefixes(out, path);
      for (std::size_t i = item->children.size(); i-- > 0;) {
        Path child = path;
        child.push_back(i);
        work.push_back({std::move(child), &item->children[i]});
      }
    }
  }
  // The row being renamed stays in the set even when its title doesn't match; otherwise
  // outline_item would skip it and the editor would vanish in mid-edit.
  if (renaming) add_prefixes(out, renaming->path);
  return out;
}

// Shortens a page label to the given width, measured in the 11-point font that outline_item paints
// it with. An ellipsis alone is the last resort, returned even if it is wider than the width.
std::string fit_label(gui::Context& ctx, std::string_view label, float width) {
  const theme::FontId font{"proportional", 11};
  auto fits = [&](std::string_view s) { return theme::text_size(ctx, font, s).x <= width; };
  // The first 64 characters (code points).
  std::size_t end = 0, count = 0;
  // Steps over continuation bytes so that a two-byte character counts once. The cap bounds the
  // number of measurements made below for a very long label.
  while (end < label.size() && count < 64) {
    ++end;
    while (end < label.size() && (static_cast<unsigned char>(label[end]) & 0xC0) == 0x80) ++end;
    ++count;
  }
  std::string head(label.substr(0, end));
  // Both tests are needed: a label of 70 characters stops at 64, so it gets an ellipsis even when
  // those 64 would fit.
  if (end == label.size() && fits(head)) return head;
  while (!head.empty()) {
    do head.pop_back();
    while (!head.empty() && (static_cast<unsigned char>(head.back()) & 0xC0) == 0x80);
    if (head.empty()) break;
    if (fits(head + "\u2026")) return head + "\u2026";
  }
  return "\u2026";
}

// The width left for the title after the indent, the chevron column, the page label and a gap.
// With 300 available, depth 2 and a label of 30 it is 300 - 32 - 20 - 30 - 12 = 206. The floor of
// 60 keeps wrapping workable in a narrow panel or a deep tree.
float title_wrap(float available, std::size_t depth, float label_width) {
  return std::max(available - 16.0f * static_cast<float>(depth) - 20 - label_width - 12, 60.0f);
}

// The caller picks an action by index, so labels, enabled flags and actions must stay together in
// one entry. For path {1, 2} among 3 siblings, Move up, Indent and Outdent are enabled and Move
// down is not, as 2 + 1 < 3 fails. The page is zero-based and shown plus one.
std::vector<MenuEntry> bookmark_menu(const Path& path, std::size_t siblings,
                                     std::uint64_t current_page) {
  using K = BmAction::Kind;
  const std::size_t i = path.empty() ? 0 : path.back();
  auto act = [&](K k) { return BmAction{k, path, {}}; };
  return {
      {std::string(i18n::t("Rename")), true, act(K::StartRename)},
      {i18n::fmt(i18n::t("Set to current page ({n})"), {{"n", std::to_string(current_page + 1)}}),
       true, act(K::SetPage)},
      {"", false, {}},
      {std::string(i18n::t("Move up")), i > 0, act(K::MoveUp)},
      {std::string(i18n::t("Move down")), i + 1 < siblings, act(K::MoveDown)},
      {std::string(i18n::t("Indent")), i > 0, act(K::Indent)},
      {std::string(i18n::t("Outdent")), path.size() > 1, act(K::Outdent)},
      {"", false, {}},
      {std::string(i18n::t("Delete")), true, act(K::Delete)},
  };
}

// Draws one row or its editor, moves col.y below it, then recurses into the children if the row is
// open. The path must hold at least one index, and siblings is the size of the list that its last
// index points into.
void outline_item(Column& col, const Tokens& tokens, const folium_render::inspect::DocInfo& info,
                  const OutlineItem& item, const Path& path, std::size_t siblings, OutlineCx& cx) {
  if (cx.filtering && !cx.matches.contains(path)) return;
  auto& ctx = col.ui.ctx();
  const gui::Id row_id = gui::derive_id(col.ui.id(), path_salt("bookmark", path).c_str());
  const std::size_t depth = path.size() - 1;
  struct OpenState {
    bool set = false;
    bool open = false;
  };
  // The state hangs on the path and not on the title, so renaming a bookmark doesn't fold or
  // unfold it.
  OpenState& stored = ctx.memory<OpenState>(gui::derive_id(row_id, "open"));
  // An expand_to of 2 opens depths 0 and 1 and closes depth 2. Rows below a closed one aren't
  // visited, so they keep the state they had.
  if (cx.expand_to) stored = {true, depth < *cx.expand_to};
  // A filter forces rows open without touching the stored state, so the user's folding returns
  // when the filter is cleared. Before the first toggle, top-level rows start open and deeper ones
  // follow the document's own flag.
  bool open = cx.filtering ? true : (stored.set ? stored.open : (depth == 0 || item.open));

  if (cx.renaming && cx.renaming->path == path) {
    rename_editor(col, tokens, item, path, cx);
  } else {
    const float indent = 16.0f * static_cast<float>(depth);
    std::string page_label;
    float label_w = 0;
    // The page index comes from the outline and may lie past the last page; such an item simply
    // gets no label.
    if (item.page && *item.page < info.pages.size()) {
      page_label = fit_label(ctx, info.pages[*item.page].label, 72);
      label_w = theme::text_size(ctx, theme::FontId{"proportional", 11}, page_label).x;
    }
    const theme::FontId font = depth == 0 ? theme::medium(13) : theme::FontId{"proportional", 13};
    const float wrap = title_wrap(col.width(), depth, label_w);
    const auto lines = widgets::word_lines(ctx, item.title, font, wrap);
    const float line_h = theme::text_size(ctx, font, "Ag").y;
    const float title_h = line_h * static_cast<float>(lines.size());
    const Rect row{col.x0(), col.y, col.x0() + col.width(), col.y + std::max(title_h + 12, 28.0f)};
    // The chevron first, so that its click is not the row's.
    bool chevron_clicked = false;
    const Rect chevron{row.x0 + indent, row.y0 + 6, row.x0 + indent + 16, row.y0 + 22};
    // No chevron button while filtering, since rows are forced open then and a click could not
    // close them.
    if (!item.children.empty() && !cx.filtering) {
      auto c =
          col.ui.interact(path_salt("chevron", path).c_str(), chevron, Role::Button,
                          std::string(i18n::t(open ? i18n::en("Collapse") : i18n::en("Expand"))),
                          gui::Sense{true, false, false});
      if (c.clicked) {
        open = !open;
        // Marks the state as set, so from now on the user's choice outranks the default.
        stored = {true, open};
        chevron_clicked = true;
      }
    }
    auto resp = col.ui.interact(path_salt("bookmark", path).c_str(), row, Role::Button, item.title);
    auto [h, p] = theme::Press::track(ctx, resp);
    theme::Press::wash(h, p, col.ui, row, 6, false);
    if (!item.children.empty())
      icons::paint(col.ui, chevron, open ? "chevron-down" : "chevron-right", 14, tokens.text_muted);
    float ty = row.y0 + 6;
    for (const auto& l : lines) {
      theme::paint_text(col.ui, {row.x0 + indent + 20, ty}, font, tokens.text, l);
      ty += line_h;
    }
    if (!page_label.empty()) {
      const float lh = theme::text_size(ctx, theme::FontId{"proportional", 11}, page_label).y;
      theme::paint_text(col.ui, {row.x1 - 6 - label_w, row.y0 + 14 - lh / 2},
                        theme::FontId{"proportional", 11}, tokens.text_muted, page_label);
    }
    if (resp.hovered) ctx.set_cursor(gui::Cursor::PointingHand);
    if (resp.clicked && !chevron_clicked && item.page)
      cx.go_to = NavAction{NavAction::Dest{item.view, *item.page}};
    if (cx.editable && resp.double_clicked)
      cx.action = BmAction{BmAction::Kind::StartRename, path, {}};
    // The row menu, opened by a secondary click.
    bool& menu_open = ctx.memory<bool>(gui::derive_id(row_id, "menu"));
    Rect& menu_at = ctx.memory<Rect>(gui::derive_id(row_id, "menu-at"));
    if (cx.editable && resp.secondary_clicked) {
      menu_open = true;
      const gui::Vec2 m = ctx.mouse();
      menu_at = {m.x, m.y, m.x + 200, m.y};
    }
    // Closes a menu left open from when the document could still be edited.
    if (!cx.editable) menu_open = false;
    if (menu_open) {
      const auto entries = bookmark_menu(path, siblings, cx.current_page);
      std::vector<RowMenuEntry> shown;
      // Same order and length as entries, separators included, so the chosen index is valid for
      // both.
      for (const auto& e : entries) shown.push_back({e.label, e.enabled});
      if (const auto chosen =
              row_menu(ctx, tokens, path_salt("bookmark-menu", path), {menu_at.x0, menu_at.y0},
                       shown, menu_open, resp.secondary_clicked))
        cx.action = entries[*chosen].action;
    }
    col.y = row.y1;
  }
  // Runs for a row under rename as well, so its children stay in place below the editor. Under a
  // filter each child checks itself against cx.matches.
  if (open)
    for (std::size_t i = 0; i < item.children.size(); ++i) {
      Path child = path;
      child.push_back(i);
      outline_item(col, tokens, info, item.children[i], child, item.children.size(), cx);
    }
}

// Lays out the whole tab from the top-level items; requests raised by the rows come back to the
// caller through cx.
void bookmarks_body(Column& col, const Tokens& tokens, const folium_render::inspect::DocInfo& info,
                    OutlineCx& cx, bool truncated) {
  if (info.outline.empty()) {
    empty(col, tokens, "bookmark", "This document has no bookmarks.");
    return;
  }
  if (cx.filtering && cx.matches.empty())
    label(col, i18n::t("No matches."), theme::FontId{"proportional", 13}, tokens.text_muted);
  for (std::size_t i = 0; i < info.outline.size(); ++i)
    outline_item(col, tokens, info, info.outline[i], {i}, info.outline.size(), cx);
  if (truncated)
    label(col,
          i18n::t("Some bookmarks are not shown here: the panel lists a limited number, nested a "
                  "limited depth."),
          theme::FontId{"proportional", 12}, tokens.text_muted);
}

}  // namespace folium_ui::panels
