// The flow of a dynamic form into pages: page areas and their content areas, subforms
// stacked top to bottom with their repeated instances, explicit and implicit breaks, blocks
// cut between their keep-together units, table rows with their header repeated, the page
// count filled in at the end, and the caps that bound one run.

#include <algorithm>
#include <cmath>
#include <limits>

#include "folium/xfa/layout.hpp"
#include "folium/xfa/warning.hpp"
#include "layout_internal.hpp"

namespace folium_xfa::layout {
namespace {

// Moves one cursor down the current content area and draws as it goes. flow_subform recurses into
// flowed subforms, those with a stacking or table layout and no height of their own, leaves table
// rows to flow_table and sends the rest to flow_block. flow_block draws before it checks the fit,
// so a block too tall is already on the page when cut_block takes it off again. They share pages,
// content, cursor and page_state, reset by new_page and move_on; new_page must run before the
// first flow.
bool flowed(const model::Subform& s) {
  return (s.layout == model::Layout::Tb || s.layout == model::Layout::Table) && !s.common.h;
}

}  // namespace

// Fields are entered by bare name, and a later one overwrites an earlier one of the same name.
// Levels below kMaxDepth are left out without an error.
void collect_values(const std::vector<model::Node>& nodes,
                    std::unordered_map<std::string, std::string>& table, std::size_t depth) {
  if (depth > kMaxDepth) return;
  for (const auto& n : nodes) {
    if (const auto* s = n.subform()) {
      collect_values(s->children, table, depth + 1);
      if (s->page_set)
        for (const auto& a : s->page_set->page_areas) collect_values(a.nodes, table, depth + 1);
    } else if (const auto* a = n.area()) {
      collect_values(a->children, table, depth + 1);
    } else if (const auto* f = n.field(); f != nullptr && f->common.name) {
      table[*f->common.name] = value_text(f->value);
    }
  }
}

Done Layouter::new_page() {
  if (watch != nullptr && !(*watch)(pages.size()))
    return std::unexpected(XfaError::refused(XfaReason::of(XfaReasonKind::LayoutStopped)));
  if (pages.size() >= kMaxPages)
    return std::unexpected(XfaError::refused(XfaReason::with(
        XfaReasonKind::LayoutTooManyPages, {{"limit", std::to_string(kMaxPages)}})));
  if (page_areas.empty()) return std::unexpected(XfaError::bad_template(XfaReason::of(XfaReasonKind::NoPageArea)));
  // The first page area with uses left is taken; once all are spent, the last repeats. With A
  // allowed once and B twice, the pages run A, B, B, B and so on.
  std::size_t chosen = page_areas.size() - 1;
  for (std::size_t i = 0; i < page_areas.size(); ++i) {
    if (!page_areas[i].occur_max || area_uses[i] < *page_areas[i].occur_max) {
      chosen = i;
      break;
    }
  }
  const auto& pa = page_areas[chosen];
  ++area_uses[chosen];
  area = chosen;
  // The page must exist before its own nodes are drawn: push appends to the last page, and embed
  // takes the page number from pages.size().
  pages.push_back(Page{{}, pa.width, pa.height});
  content_area = 0;
  content = pa.content_areas.empty() ? model::Rect{0, 0, pa.width, std::max(pa.height, 0.0)}
                                     : pa.content_areas.front();
  cursor = content.y;
  // flow_block and flow_table move on only from a Used area, so something too tall for a fresh one
  // cannot ask for new pages without end.
  page_state = PageState::Empty;
  Ctx root;
  root.som = pa.name ? *pa.name + "[0]" : std::string();
  const auto names_of = same_name_indices(pa.nodes);
  for (std::size_t i = 0; i < pa.nodes.size(); ++i) {
    const auto& n = pa.nodes[i];
    const auto p = n.common().presence;
    if (p == model::Presence::Hidden || p == model::Presence::Inactive) continue;
    const double x = n.common().x.value_or(0), y = n.common().y.value_or(0);
    const Size s = size_of(n, std::max(pa.width - x, 1.0), root, 2);
    if (auto d = draw_node(n, model::Rect{x, y, s.w, std::max(s.h, 0.0)}, root, 2, names_of[i]); !d)
      return d;
  }
  return {};
}

// A further content area of the same page comes before a new page. Callers must read content and
// cursor again afterwards, as both change.
Done Layouter::move_on() {
  const auto& pa = page_areas[area];
  if (content_area + 1 < pa.content_areas.size()) {
    ++content_area;
    content = pa.content_areas[content_area];
    cursor = content.y;
    page_state = PageState::Empty;
    return {};
  }
  return new_page();
}

void Layouter::warn_truncated(bool not_subform, const model::Node& node, std::string_view som,
                              std::uint32_t laid_out) {
  const auto* s = node.subform();
  if (not_subform || s == nullptr || !s->common.name || data == nullptr ||
      s->occur_max == std::optional<std::uint32_t>(1))
    return;
  const std::uint64_t count = data_count(*s, som);
  if (count > laid_out)
    warn_once(warning_text(LayoutWarningKind::RowsCut, {{"name", *s->common.name},
                                                        {"count", std::to_string(count)},
                                                        {"limit", std::to_string(laid_out)}}));
}

Done Layouter::flow_subform(const model::Node& node, std::optional<Across> across, const Ctx& ctx,
                            std::size_t depth, std::size_t index_base) {
  const auto* s = node.subform();
  if (depth > kMaxDepth || s == nullptr) return {};
  if (work > kMaxWork) return std::unexpected(refusal(XfaReasonKind::LayoutTooDeep));
  // The break is skipped while the page is still fresh, so a break_before that follows another
  // subform's break_after adds no empty page between them.
  if (s->break_before && !pages.empty() && (page_state == PageState::Used || content_area != 0)) {
    if (auto d = new_page(); !d) return d;
  }
  const std::uint32_t count = instances(false, node, ctx.som);
  warn_truncated(false, node, ctx.som, count);
  const auto& c = s->common;
  for (std::uint32_t k = 0; k < count; ++k) {
    const Ctx ic = Ctx::with_som(ctx, c, index_base + k);
    double x = 0, avail = 612;
    if (across) {
      x = across->x;
      avail = across->w;
    } else if (!pages.empty()) {
      // Read again for each instance, since an earlier one may have moved on to an area of another
      // place or width.
      x = content.x;
      avail = content.w;
    }
    // The upper bound comes after the lower one and the available room last, and the later wins:
    // with 540 available, a min_w of 600 still gives 540.
    double w = c.w.value_or(avail);
    if (c.min_w) w = std::max(w, *c.min_w);
    if (c.max_w && *c.max_w > 0) w = std::min(w, *c.max_w);
    w = std::min(std::max(w, 0.0), std::max(avail, 1.0));
    if (!flowed(*s)) {
      const double h = size_of(node, w, ctx, depth).h;
      if (auto d = flow_block(node, x, w, h, ctx, depth, index_base + k); !d) return d;
      continue;
    }
    if (!pages.empty()) cursor += std::max(c.margin.top, 0.0);
    const double ix = x + c.margin.left;
    const double iw = std::max(w - c.margin.left - c.margin.right, 1.0);
    if (s->layout == model::Layout::Table) {
      if (auto d = flow_table(*s, ix, iw, ic, depth); !d) return d;
    } else {
      const auto names_of = same_name_indices(s->children);
      for (std::size_t i = 0; i < s->children.size(); ++i) {
        const auto& child = s->children[i];
        if (!shown(child.common().presence)) continue;
        const std::size_t same = names_of[i];
        if (const auto* cs = child.subform(); cs != nullptr && flowed(*cs)) {
          if (auto d = flow_subform(child, Across{ix, iw}, ic, depth + 1, same); !d) return d;
        } else {
          const Size sz = size_of(child, iw, ic, depth + 1);
          if (auto d = flow_block(child, ix, sz.w, sz.h, ic, depth + 1, same); !d) return d;
        }
      }
    }
    if (!pages.empty()) cursor += std::max(c.margin.bottom, 0.0);
  }
  if (s->break_after) return new_page();
  return {};
}

// Rows are not cut: one that does not fit moves on whole, and one taller than a fresh area is
// drawn there as it is.
Done Layouter::flow_table(const model::Subform& s, double ix, double iw, const Ctx& ic,
                          std::size_t depth) {
  const auto cols = columns(s, iw);
  const auto names_of = same_name_indices(s.children);
  const model::Subform* header = nullptr;
  std::size_t header_index = 0;
  if (s.overflow_leader) {
    for (std::size_t i = 0; i < s.children.size(); ++i) {
      const auto* r = s.children[i].subform();
      // The first match among the direct children is the header. The loop below does not skip it,
      // so it is drawn at its own place too.
      if (r != nullptr && r->layout == model::Layout::Row && r->common.name == s.overflow_leader) {
        header = r;
        header_index = names_of[i];
        break;
      }
    }
  }
  for (std::size_t i = 0; i < s.children.size(); ++i) {
    const auto& child = s.children[i];
    if (!shown(child.common().presence)) continue;
    const std::size_t same = names_of[i];
    const auto* row = child.subform();
    if (row == nullptr || row->layout != model::Layout::Row) {
      if (row != nullptr && flowed(*row)) {
        if (auto d = flow_subform(child, Across{ix, iw}, ic, depth + 1, same); !d) return d;
      } else {
        const Size sz = size_of(child, iw, ic, depth + 1);
        if (auto d = flow_block(child, ix, sz.w, sz.h, ic, depth + 1, same); !d) return d;
      }
      continue;
    }
    const std::uint32_t count = instances(false, child, ic.som);
    warn_truncated(false, child, ic.som, count);
    for (std::uint32_t f = 0; f < count; ++f) {
      const double rh = row_height(*row, cols, iw, ic, depth + 1);
      // In an area from 36 to 756, a row of 20 at cursor 740 would end at 760 and moves on; the
      // 0.01 keeps rounding from pushing out an exact fit.
      if (!pages.empty() && page_state == PageState::Used && cursor + rh > content.y + content.h + 0.01) {
        if (auto d = move_on(); !d) return d;
        if (header != nullptr && header != row) {
          const double hh = row_height(*header, cols, iw, ic, depth + 1);
          if (auto d = draw_row(*header, cols, model::Rect{ix, cursor, iw, std::max(hh, 0.0)}, ic, depth + 1,
                                header_index);
              !d)
            return d;
          cursor += hh;
          page_state = PageState::Used;
        }
      }
      if (auto d = draw_row(*row, cols, model::Rect{ix, pages.empty() ? 0 : cursor, iw, std::max(rh, 0.0)}, ic,
                            depth + 1, same + f);
          !d)
        return d;
      if (!pages.empty()) {
        cursor += std::max(rh, 0.0);
        page_state = PageState::Used;
      }
    }
  }
  return {};
}

Done Layouter::flow_block(const model::Node& node, double x, double w, double h, const Ctx& ctx,
                          std::size_t depth, std::size_t index) {
  double limit = pages.empty() ? 792.01 : content.y + content.h + 0.01;
  double top = pages.empty() ? 0 : cursor;
  // A block moves on whole only if the area's full height could hold it. In an area of 720 ending
  // at 756, a block of 100 at cursor 700 moves, while one of 900 starts here and is cut.
  if (!pages.empty() && limit < cursor + h && h <= content.h + 0.01 && page_state == PageState::Used) {
    if (auto d = move_on(); !d) return d;
    limit = content.y + content.h + 0.01;
    top = cursor;
  }
  // Taken after any move, because it indexes the list of the page being drawn on. The keep ranges
  // index the same list, so those of earlier blocks are dropped before drawing.
  const std::size_t first = page_items();
  keep_ranges.clear();
  if (auto d = draw_node(node, model::Rect{x, top, w, std::max(h, 0.0)}, ctx, depth, index); !d) return d;
  if (pages.empty()) return {};
  double bottom = top + h;
  const auto& list = pages.back().items;
  // Fills and lines are left out since they can be sliced; text, pictures and widgets count with
  // their real extent, even below the given height.
  for (std::size_t i = first; i < list.size(); ++i) {
    if (std::holds_alternative<items::Rect>(list[i]) || std::holds_alternative<items::Line>(list[i])) continue;
    bottom = std::max(bottom, extent(list[i]).second);
  }
  // The given height must fit the content area, but what was drawn need only stay on the page:
  // with an area ending at 756 on a page of 792, text reaching 770 is left alone. The cursor then
  // advances by h, not to 770.
  if (top + h <= limit && bottom <= pages.back().height + 0.01) {
    keep_ranges.clear();
    cursor += std::max(h, 0.0);
    page_state = PageState::Used;
    return {};
  }
  // keep_ranges is left filled here, as cut_block reads it to find the units it must not slice.
  return cut_block(first, top, bottom);
}

}  // namespace folium_xfa::layout
