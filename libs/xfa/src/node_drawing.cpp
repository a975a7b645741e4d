// Drawing a placed template node into items of the current page: areas and positioned
// subforms place their children at their offsets, flowed subforms stack or pack them,
// tables draw rows over their columns, draws become lines, rectangles, pictures or text,
// and an exclusion group becomes one set of radio buttons.

#include <algorithm>

#include "folium/xfa/layout.hpp"
#include "layout_internal.hpp"
#include "src/text_util.hpp"

namespace folium_xfa::layout {
namespace {

// Clamps a negative width or height to zero and leaves the corner where it was. Margins of 10 on
// both sides of a box 15 wide give a width of -5, which becomes 0.
model::Rect positive(double x, double y, double w, double h) {
  return model::Rect{x, y, std::max(w, 0.0), std::max(h, 0.0)};
}

}  // namespace

// Dispatches on the node kind. A node nested beyond kMaxDepth or with presence Invisible draws
// nothing and still counts as success, so its siblings go on. The rectangle is already final here:
// callers measure with size_of and pass the placed result in.
Done Layouter::draw_node(const model::Node& node, const model::Rect& r, const Ctx& ctx,
                         std::size_t depth, std::size_t index) {
  if (depth > kMaxDepth || node.common().presence == model::Presence::Invisible) return {};
  if (const auto* a = node.area()) {
    const Ctx cc = Ctx::with_som(ctx, a->common, index);
    // Indices are taken over the full child list, including children that are not shown, so hiding
    // one does not renumber its later namesakes.
    const auto names_of = same_name_indices(a->children);
    for (std::size_t i = 0; i < a->children.size(); ++i) {
      const auto& k = a->children[i];
      if (!shown(k.common().presence)) continue;
      const double kx = k.common().x.value_or(0), ky = k.common().y.value_or(0);
      // A child whose offset reaches past the area's right edge is still measured against a width
      // of 1. The depth passed to size_of and draw_node must stay the same, so that both stop at
      // the same nesting level.
      const Size s = size_of(k, std::max(r.w - kx, 1.0), cc, depth + 2);
      if (auto d = draw_node(k, positive(r.x + kx, r.y + ky, s.w, s.h), cc, depth + 2,
                             names_of[i]);
          !d)
        return d;
    }
    return {};
  }
  if (const auto* f = node.field()) {
    // Taken before drawing, so that keep_whole can tell this field's items from those already on
    // the page.
    const std::size_t first = page_items();
    if (auto d = draw_field(*f, r, ctx, nullptr, index); !d) return d;
    keep_whole(first, r.y, r.h);
    return {};
  }
  if (const auto* d = node.draw()) return draw_draw(*d, r, ctx);
  if (const auto* g = node.excl_group()) return draw_group(*g, r, ctx, depth, index);
  if (const auto* s = node.subform()) return draw_subform(*s, r, ctx, depth, index);
  return {};
}

// The draw's own border uses the full rectangle, while its value is drawn inside the margins.
// keep_whole is applied for pictures and text, but not for lines, rectangles or empty values.
Done Layouter::draw_draw(const model::Draw& draw, const model::Rect& r, const Ctx& ctx) {
  const std::size_t first = page_items();
  if (draw.common.border) {
    if (auto d = draw_border(*draw.common.border, r); !d) return d;
  }
  const Ctx cc = Ctx::child(ctx, draw.common);
  const auto& m = draw.common.margin;
  const model::Rect in = positive(r.x + m.left, r.y + m.top, r.w - m.left - m.right, r.h - m.top - m.bottom);
  bool keep = false;
  if (const auto* img = std::get_if<model::ImageValue>(&draw.value)) {
    if (auto d = draw_image(img->data, img->content_type, in); !d) return d;
    keep = true;
  } else if (const auto* line = std::get_if<model::LineValue>(&draw.value)) {
    const auto& e = line->edge;
    if (e.presence == model::Presence::Visible && e.thickness > 0) {
      // Since y grows downwards, a rising line runs from the bottom left corner to the top right
      // one, and any other from the top left to the bottom right.
      items::Line l = line->rising ? items::Line{in.x, in.y + in.h, in.x + in.w, in.y}
                                   : items::Line{in.x, in.y, in.x + in.w, in.y + in.h};
      l.width = std::clamp(e.thickness, 0.1, 20.0);
      l.color = e.color;
      l.dashed = e.stroke == model::Stroke::Dashed;
      if (auto d = push(l); !d) return d;
    }
  } else if (const auto* rect = std::get_if<model::Border>(&draw.value)) {
    if (auto d = draw_border(*rect, in); !d) return d;
  } else if (!std::holds_alternative<model::NoValue>(draw.value)) {
    if (auto d = draw_value_text(draw.value, in, cc, cc.para()); !d) return d;
    keep = true;
  }
  if (keep) keep_whole(first, r.y, r.h);
  return {};
}

// Children are placed inside the margins, by a strategy chosen from the layout. The first failure
// from a child ends the drawing and is handed to the caller.
Done Layouter::draw_subform(const model::Subform& s, const model::Rect& r, const Ctx& ctx,
                            std::size_t depth, std::size_t index) {
  if (s.common.border) {
    if (auto d = draw_border(*s.common.border, r); !d) return d;
  }
  // Children are measured and drawn under this context, which carries the subform's SOM path with
  // its index. Data lookups and instance counts below depend on it.
  const Ctx cc = Ctx::with_som(ctx, s.common, index);
  const auto& m = s.common.margin;
  const double ix = r.x + m.left, iy = r.y + m.top, iw = std::max(r.w - m.left - m.right, 0.0);
  const auto& kids = s.children;
  const auto names_of = same_name_indices(kids);
  switch (s.layout) {
    case model::Layout::Position:
      for (std::size_t i = 0; i < kids.size(); ++i) {
        const auto& k = kids[i];
        if (!shown(k.common().presence)) continue;
        const double kx = k.common().x.value_or(0), ky = k.common().y.value_or(0);
        const Size sz = size_of(k, std::max(iw - kx, 1.0), cc, depth + 2);
        if (auto d = draw_node(k, positive(ix + kx, iy + ky, sz.w, sz.h), cc, depth + 2,
                               names_of[i]);
            !d)
          return d;
      }
      return {};
    case model::Layout::Tb: {
      double y = iy;
      for (std::size_t i = 0; i < kids.size(); ++i) {
        const auto& k = kids[i];
        if (!shown(k.common().presence)) continue;
        const Size sz = size_of(k, iw, cc, depth + 1);
        // One template child can stand for several instances. They share the size measured once
        // above and are stacked downwards, with consecutive SOM indices: a base of 1 and a count
        // of 3 give 1, 2 and 3.
        const std::uint32_t count = instances(k.subform() == nullptr, k, cc.som);
        const std::size_t base = names_of[i];
        for (std::uint32_t n = 0; n < count; ++n) {
          if (auto d = draw_node(k, positive(ix, y, sz.w, sz.h), cc, depth + 1, base + n); !d) return d;
          y += sz.h;
        }
      }
      return {};
    }
    case model::Layout::LrTb:
    case model::Layout::RlTb: {
      // Packing yields positions relative to the inner corner, with instances already expanded, so
      // one child may appear in several placements.
      const Packed p = pack_instances(kids, iw, cc, depth, cc.som);
      for (const auto& pl : p.placements) {
        if (pl.node >= kids.size()) continue;
        // Right-to-left mirrors the packed position within the inner width: with iw 200, a piece
        // at x 0 and 50 wide lands at ix + 150.
        const double x = s.layout == model::Layout::LrTb ? ix + pl.x : ix + iw - pl.x - pl.w;
        if (auto d = draw_node(kids[pl.node], positive(x, iy + pl.y, pl.w, pl.h), cc, depth + 1,
                               names_of[pl.node] + pl.instance);
            !d)
          return d;
      }
      return {};
    }
    case model::Layout::Table: {
      // The columns are computed once for the table and handed to its rows, which is what lines
      // their cells up.
      const auto cols = columns(s, iw);
      double y = iy;
      for (std::size_t i = 0; i < kids.size(); ++i) {
        const auto& k = kids[i];
        if (!shown(k.common().presence)) continue;
        const auto* row = k.subform();
        if (row != nullptr && row->layout == model::Layout::Row) {
          // The height is needed before drawing, both for the row's rectangle and for the start of
          // the next child.
          const double h = row_height(*row, cols, iw, cc, depth + 1);
          // Rows go straight to draw_row, not through draw_node, because they need the table's
          // columns.
          if (auto d = draw_row(*row, cols, positive(ix, y, iw, h), cc, depth + 1, names_of[i]); !d)
            return d;
          y += h;
        } else {
          // A child that is not a row takes no part in the columns and is laid out as a block
          // against the full inner width.
          const Size sz = size_of(k, iw, cc, depth + 1);
          if (auto d = draw_node(k, positive(ix, y, sz.w, sz.h), cc, depth + 1, names_of[i]); !d)
            return d;
          y += sz.h;
        }
      }
      return {};
    }
    case model::Layout::Row:
      // A row drawn outside a table computes columns of its own. It gets the outer rectangle and
      // the parent's context, since draw_row takes off the margins and adds the SOM step itself;
      // passing cc would add that step twice.
      return draw_row(s, columns(s, iw), r, ctx, depth, index);
  }
  return {};
}

// Turns the group's fields into radio buttons that share one group name. Placements are worked out
// first, then each placed field is drawn with a GroupMember that links it to the group.
Done Layouter::draw_group(const model::ExclGroup& g, const model::Rect& r, const Ctx& ctx,
                          std::size_t depth, std::size_t index) {
  if (g.common.border) {
    if (auto d = draw_border(*g.common.border, r); !d) return d;
  }
  const Ctx gc = Ctx::with_som(ctx, g.common, index);
  // Stays empty without data or without a value at the group's path, and then no button is
  // selected.
  std::optional<std::string> current;
  if (data != nullptr) {
    if (auto v = data->text_at(data::data_path(template_.root, gc.som))) current = std::string(text::trim(*v));
  }
  const std::string group = unique_name(g.common.name.value_or("group"));
  // The fields are wrapped as nodes because the measuring and packing helpers work on node lists.
  // Placements refer to them by position in this list.
  std::vector<model::Node> fields;
  fields.reserve(g.fields.size());
  for (const auto& f : g.fields) fields.emplace_back(f);
  const auto names_of = same_name_indices(fields);
  const auto& m = g.common.margin;
  const double ix = r.x + m.left, iy = r.y + m.top, iw = std::max(r.w - m.left - m.right, 0.0);
  std::vector<Placement> placements;
  if (g.layout == model::Layout::Position || g.layout == model::Layout::Tb) {
    double y = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      const auto& c = fields[i].common();
      if (!shown(c.presence)) continue;
      if (g.layout == model::Layout::Position) {
        const double fx = c.x.value_or(0);
        const Size sz = size_of(fields[i], std::max(iw - fx, 1.0), gc, depth + 1);
        placements.push_back(Placement{i, 0, fx, c.y.value_or(0), sz.w, std::max(sz.h, 0.0)});
      } else {
        const Size sz = size_of(fields[i], iw, gc, depth + 1);
        placements.push_back(Placement{i, 0, 0, y, sz.w, std::max(sz.h, 0.0)});
        y += sz.h;
      }
    }
  } else {
    placements = pack(fields, iw, gc, depth).placements;
  }
  for (const auto& pl : placements) {
    if (pl.node >= fields.size()) continue;
    const auto& f = *fields[pl.node].field();
    GroupMember member;
    // The button's value is its first item, or its 1-based position in the group when that item is
    // missing or blank. The position counts hidden fields too: if the first of three is hidden,
    // the others still get "2" and "3".
    member.on_value = !f.items.empty() && !text::trim(f.items.front()).empty()
                          ? f.items.front()
                          : std::to_string(pl.node + 1);
    member.tool_tip = f.tool_tip ? f.tool_tip : g.tool_tip;
    member.group = group;
    member.selected = current && *current == member.on_value;
    if (auto d = draw_field(f, positive(ix + pl.x, iy + pl.y, pl.w, pl.h), gc, &member,
                            names_of[pl.node]);
        !d)
      return d;
  }
  return {};
}

Done Layouter::draw_row(const model::Subform& row, const std::vector<double>& cols,
                        const model::Rect& r, const Ctx& ctx, std::size_t depth, std::size_t index) {
  // Tables call this directly, so the depth check in draw_node does not cover it.
  if (depth > kMaxDepth) return {};
  if (row.common.border) {
    if (auto d = draw_border(*row.common.border, r); !d) return d;
  }
  const Ctx rc = Ctx::with_som(ctx, row.common, index);
  const auto& m = row.common.margin;
  const auto names_of = same_name_indices(row.children);
  const auto [cs, height] = cells(row, cols, std::max(r.w - m.left - m.right, 0.0), rc, depth);
  for (const auto& c : cs) {
    if (c.child >= row.children.size()) continue;
    // Cells take the row's inner height, not their own, so that they end on the same line. Their x
    // already comes from the columns, relative to the inner left edge.
    if (auto d = draw_node(row.children[c.child],
                           positive(r.x + m.left + c.x, r.y + m.top, c.w, r.h - m.top - m.bottom), rc,
                           depth + 1, names_of[c.child]);
        !d)
      return d;
  }
  return {};
}

}  // namespace folium_xfa::layout
