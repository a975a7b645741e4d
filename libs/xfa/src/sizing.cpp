// Sizes of template nodes for an available width, table columns and cells, instance counts
// of repeating subforms from the data, and packing of instances into rows. Sizing only
// measures; containers are cached by node, width, depth and inherited style.

#include <algorithm>
#include <bit>
#include <cmath>

#include "folium/xfa/image.hpp"
#include "folium/xfa/layout.hpp"
#include "layout_internal.hpp"
#include "src/text_util.hpp"

namespace folium_xfa::layout {
namespace {

double margins_x(const model::Common& c) { return c.margin.left + c.margin.right; }

// Null means the node has no child nodes to list: fields, draws and exclusion groups all give
// null. An exclusion group holds plain fields, so size_of wraps those in nodes itself.
const std::vector<model::Node>* children_of(const model::Node& node) {
  if (const auto* s = node.subform()) return &s->children;
  if (const auto* a = node.area()) return &a->children;
  return nullptr;
}

}  // namespace

// The width is settled first, because text height and row packing depend on it; the height is then
// measured at that width. Past the depth or work limit the node gets its declared width or all of
// `avail`, and its declared height or 0. That answer is returned before the cache is touched, so
// it is never stored.
Size Layouter::size_of(const model::Node& node, double avail, const Ctx& ctx, std::size_t depth) {
  // Cache hits count as work too. The counter stops at its largest value, since wrapping to 0
  // would reopen the work budget.
  if (work < std::numeric_limits<std::uint64_t>::max()) ++work;
  const auto& c = node.common();
  if (depth > kMaxDepth || work > kMaxWork) return Size{c.w.value_or(avail), c.h.value_or(0)};
  const bool cached = node.subform() != nullptr || node.area() != nullptr;
  // The node's address is part of the key, so entries hold only while the nodes stay where they
  // are. The width is compared bit for bit. Temporary nodes built for exclusion group fields are
  // not containers and are never stored, so a reused address cannot find a stale entry.
  const auto key = std::tuple{static_cast<const void*>(&node), std::bit_cast<std::uint64_t>(avail), depth};
  if (cached) {
    // The style is not in the key but checked here: an entry measured under another inherited
    // style is passed over and later overwritten with the new result.
    if (const auto it = measured.find(key); it != measured.end() && it->second.style == ctx)
      return Size{it->second.w, it->second.h};
  }
  const Ctx own = Ctx::with_som(ctx, c, 0);
  double w = 0;
  if (c.w) {
    w = *c.w;
  } else if (node.field() != nullptr || node.draw() != nullptr) {
    w = avail;
  } else {
    // `u` is the width inside the margins, at least 1 even when the margins use up everything
    // available.
    double u = std::max(1.0, avail - margins_x(c));
    model::Layout lay = model::Layout::Position;
    if (const auto* s = node.subform()) lay = s->layout;
    if (const auto* g = node.excl_group()) lay = g->layout;
    // `u` is captured by reference, so the branches below change it only after their loop;
    // changing it earlier would offer later children a narrower width.
    const auto sized = [&](const model::Node& child) { return size_of(child, u, own, depth + 1); };
    std::vector<const model::Node*> kids;
    if (const auto* list = children_of(node)) {
      for (const auto& k : *list) if (shown(k.common().presence)) kids.push_back(&k);
    }
    // The vector is filled completely before any address is taken from it, because growing it
    // would move the nodes and leave the pointers in `kids` dangling.
    std::vector<model::Node> group_fields;
    if (const auto* g = node.excl_group()) {
      for (const auto& f : g->fields) if (shown(f.common.presence)) group_fields.emplace_back(f);
      for (const auto& f : group_fields) kids.push_back(&f);
    }
    const auto* sub = node.subform();
    // Declared columns settle the width without measuring a child: columns of 100 and 150 in 300
    // give 250, and in 200 give 200.
    if (lay == model::Layout::Table && sub != nullptr && !sub->column_widths.empty()) {
      double sum = 0;
      for (double cw : sub->column_widths) sum += cw;
      u = std::min(u, sum);
    } else if (lay == model::Layout::LrTb || lay == model::Layout::RlTb || lay == model::Layout::Row) {
      // Side by side, the block shrinks to its children only if they all fit on one line. In 200,
      // widths 80 and 90 give 170, while three of 90 sum to 270, so the block keeps the full 200
      // and wraps. The 0.05 absorbs rounding in the sum.
      double sum = 0;
      for (const auto* k : kids) sum += sized(*k).w;
      if (kids.empty()) u = 0;
      else if (sum <= u + 0.05) u = sum;
    } else if (lay == model::Layout::Tb || lay == model::Layout::Table) {
      double widest = 0;
      for (const auto* k : kids) widest = std::max(widest, sized(*k).w);
      u = std::min(u, widest);
    } else {
      // Positioned content reaches as far as its furthest right edge: a child at x 50 that is 60
      // wide needs 110.
      double right = 0;
      for (const auto* k : kids) right = std::max(right, k->common().x.value_or(0) + sized(*k).w);
      u = std::min(u, right);
    }
    w = std::min(avail, u + margins_x(c));
  }
  // The maximum is applied after the minimum and so wins when they conflict: a minimum of 200 with
  // a maximum of 150 gives 150. A maximum of 0 or less sets no limit.
  if (c.min_w) w = std::max(w, *c.min_w);
  if (c.max_w && *c.max_w > 0 && w >= *c.max_w) w = *c.max_w;
  w = std::max(w, 0.0);

  double h = 0;
  if (c.h) {
    h = *c.h;
  } else {
    // The inner width is worked out again from the final `w`, which a declared width or the limits
    // may have moved away from `u`.
    const double inner = std::max(1.0, w - margins_x(c));
    h = content_height(node, inner, own, depth) + c.margin.top + c.margin.bottom;
  }
  const auto* sub = node.subform();
  // A subform that flows its content and has no declared height reports the height its content
  // needs, without being raised to its minimum. The maximum still cuts it.
  const bool grows = sub != nullptr && !c.h && sub->layout != model::Layout::Position;
  if (c.min_h && !grows) h = std::max(h, *c.min_h);
  if (c.max_h && *c.max_h > 0 && h >= *c.max_h) h = *c.max_h;
  h = std::max(h, 0.0);
  if (cached) measured[key] = Measured{ctx, w, h};
  return Size{w, h};
}

// Gives the height inside the node's own top and bottom margins, which size_of adds. `depth` is
// the node's own level, and its children are measured one deeper. Hidden children take no space.
double Layouter::content_height(const model::Node& node, double inner, const Ctx& own,
                                std::size_t depth) {
  if (const auto* s = node.subform()) {
    switch (s->layout) {
      case model::Layout::Position: return positioned_height(s->children, inner, own, depth);
      case model::Layout::Tb: {
        double sum = 0;
        for (const auto& k : s->children) {
          if (!shown(k.common().presence)) continue;
          // Each child is measured once and multiplied by its number of instances: three instances
          // of height 40 add 120.
          sum += instances(k.subform() == nullptr, k, own.som) * size_of(k, inner, own, depth + 1).h;
        }
        return sum;
      }
      case model::Layout::LrTb:
      case model::Layout::RlTb: return pack_instances(s->children, inner, own, depth, own.som).height;
      case model::Layout::Table: {
        // The columns are worked out once and shared by all rows, so cells line up from row to
        // row. Children that are not rows are sized as blocks over the full width.
        const auto cols = columns(*s, inner);
        double sum = 0;
        for (const auto& k : s->children) {
          if (!shown(k.common().presence)) continue;
          const auto* row = k.subform();
          sum += row != nullptr && row->layout == model::Layout::Row
                     ? row_height(*row, cols, inner, own, depth + 1)
                     : size_of(k, inner, own, depth + 1).h;
        }
        return sum;
      }
      case model::Layout::Row: return row_height(*s, columns(*s, inner), inner, own, depth + 1);
    }
    return 0;
  }
  if (const auto* a = node.area()) {
    double low = 0;
    for (const auto& k : a->children) {
      if (!shown(k.common().presence)) continue;
      // A child is offered only what lies to the right of its x, and never less than 1: at x 50 in
      // 200 it gets 150.
      const double kx = k.common().x.value_or(0);
      low = std::max(low, k.common().y.value_or(0) + size_of(k, std::max(inner - kx, 1.0), own, depth + 1).h);
    }
    return low;
  }
  if (const auto* g = node.excl_group()) {
    // The fields are wrapped in nodes because the helpers below take node lists. Hidden ones can
    // stay in, as each branch skips them while measuring.
    std::vector<model::Node> fields;
    for (const auto& f : g->fields) fields.emplace_back(f);
    double out = 0;
    if (g->layout == model::Layout::Position) {
      out = positioned_height(fields, inner, own, depth);
    } else if (g->layout == model::Layout::Tb) {
      for (const auto& f : fields)
        if (shown(f.common().presence)) out += size_of(f, inner, own, depth + 1).h;
    } else {
      out = pack(fields, inner, own, depth).height;
    }
    return out;
  }
  if (const auto* d = node.draw()) {
    if (std::holds_alternative<std::string>(d->value) || std::holds_alternative<model::RichText>(d->value)) {
      const auto* rich = std::get_if<model::RichText>(&d->value);
      const auto paragraphs = rich ? rich->paragraphs : text::plain(std::get<std::string>(d->value));
      return text::measure_height(paragraphs, inner, own.para(), own.text_style(), resolver());
    }
    if (const auto* img = std::get_if<model::ImageValue>(&d->value)) {
      // The image is scaled to the full inner width with its proportions kept: 400 by 200 pixels
      // in a width of 100 gives 50. If the header can't be read, a side or the pixel count is too
      // large, or the width is zero, a square is reserved. The zero check also guards the
      // division.
      const auto size = image::header_size(img->data);
      if (size && size->first < 65536 && size->second < 65536 &&
          std::uint64_t{size->first} * size->second <= image::kMaxPixels && size->first != 0)
        return inner * size->second / size->first;
      return inner;
    }
    return 0;
  }
  if (const auto* f = node.field()) return field_height(*f, inner, own);
  return 0;
}

// The height starts from one line of 1.15 times the font size, or three for a multi-line field. At
// size 10 with no widget margins or caption, that is 11.5 + 4 = 15.5 for one line and 34.5 + 4 =
// 38.5 for three. Longer text can only raise it.
double Layouter::field_height(const model::Field& f, double inner, const Ctx& own) {
  const double m = f.common.font.size.value_or(own.size);
  double c = 0;
  if (f.ui == model::UiKind::CheckButton) {
    c = std::max(f.check_size.value_or(10), 1.15 * m);
  } else {
    const double base = 1.15 * m * (f.multi_line ? 3 : 1);
    double measuredh = 0;
    // The text is measured only where it can change the result: in a named, multi-line text field
    // with no fixed height.
    if (f.ui == model::UiKind::TextEdit && f.multi_line && !f.common.h && f.common.name) {
      std::string v;
      // The value from the data comes before the template's own. Data that is absent or blank
      // falls back to the template's value.
      if (data != nullptr) {
        if (auto dv = data->value_at(data::data_path(template_.root, own.som)); dv && !text::trim(*dv).empty())
          v = *dv;
      }
      if (v.empty()) v = value_text(f.value);
      if (!text::trim(v).empty()) {
        // Only a caption at the side narrows the text; one above or below adds to the height
        // further down.
        double cap = 0;
        if (auto r = caption_reserve(f, inner, own);
            r && (r->first == model::Placement::Left || r->first == model::Placement::Right))
          cap = r->second;
        const double width = std::max(inner - cap - f.widget_margin.left - f.widget_margin.right - 4, 1.0);
        // Plain text has no embedded runs, so the resolver passed here has nothing to supply.
        measuredh = text::measure_height(text::plain(text::trim_ascii_end(v)), width, own.para(),
                                         own.text_style(),
                                         [](std::string_view) { return std::string(); });
      }
    }
    c = std::max(measuredh, base) + 4 + f.widget_margin.top + f.widget_margin.bottom;
  }
  if (auto r = caption_reserve(f, inner, own)) {
    // A caption above or below stacks on the field, so its reserve is added. One at the side
    // shares the same band, so the taller of the two decides.
    if (r->first == model::Placement::Top || r->first == model::Placement::Bottom) {
      c += r->second;
    } else {
      const auto& cap = *f.caption;
      const auto* rich = std::get_if<model::RichText>(&cap.value);
      const auto paragraphs = rich ? rich->paragraphs : text::plain(value_text(cap.value));
      c = std::max(c, text::measure_height(paragraphs, std::max(inner - r->second, 1.0),
                                           caption_para(cap, own), style_of(caption_font(cap, own)),
                                           resolver()));
    }
  }
  return c;
}

// The result is the lowest bottom edge, not a sum, so overlapping nodes don't add up: y 30 with
// height 20 gives 50, whatever lies above it.
double Layouter::positioned_height(const std::vector<model::Node>& nodes, double width,
                                   const Ctx& ctx, std::size_t depth) {
  double low = 0;
  for (const auto& n : nodes) {
    if (!shown(n.common().presence)) continue;
    const double nx = n.common().x.value_or(0);
    low = std::max(low, n.common().y.value_or(0) + size_of(n, std::max(width - nx, 1.0), ctx, depth + 1).h);
  }
  return low;
}

// Declared widths are returned as they are, even if their sum differs from `width`. Otherwise the
// row with the most children sets the number of equal columns: three children in 300 give 100
// each. With no rows there is one column, which also keeps the division from zero.
std::vector<double> Layouter::columns(const model::Subform& subform, double width) const {
  if (!subform.column_widths.empty()) return subform.column_widths;
  std::size_t n = 0;
  for (const auto& k : subform.children)
    if (const auto* row = k.subform()) n = std::max(n, row->children.size());
  if (n == 0) n = 1;
  return std::vector<double>(n, width / static_cast<double>(n));
}

// Cells are laid from left to right, with `k` as the next free column. With columns 50, 60, 70 and
// spans 2 and 1, the cells are 110 wide at x 0 and 70 wide at x 110. A hidden child takes no
// column, so each cell carries its index in `row.children` rather than its place in the result.
// Cells keep their own heights; only the returned height covers the tallest.
std::pair<std::vector<Cell>, double> Layouter::cells(const model::Subform& row,
                                                     const std::vector<double>& cols, double width,
                                                     const Ctx& ctx, std::size_t depth) {
  const Ctx rc = Ctx::child(ctx, row.common);
  std::vector<Cell> out;
  std::size_t k = 0;
  double x = 0, content = 0;
  for (std::size_t i = 0; i < row.children.size(); ++i) {
    const auto& child = row.children[i];
    if (!shown(child.common().presence)) continue;
    const std::size_t span = std::max<std::uint32_t>(child.common().col_span, 1);
    double cw = 0;
    if (k < cols.size()) {
      // A span that runs past the last column is cut off there.
      for (std::size_t j = k; j < std::min(cols.size(), k + span); ++j) cw += cols[j];
    } else {
      // With the columns used up, a cell takes its declared width or whatever is left of the row.
      cw = child.common().w.value_or(std::max(width - x, 1.0));
    }
    const double ch = size_of(child, cw, rc, depth + 1).h;
    out.push_back(Cell{i, x, 0, cw, std::max(ch, 0.0)});
    k += span;
    x += cw;
    content = std::max(content, ch);
  }
  const auto& c = row.common;
  double h = c.h ? *c.h : content + c.margin.top + c.margin.bottom;
  if (c.min_h) h = std::max(h, *c.min_h);
  if (c.max_h && *c.max_h > 0 && h >= *c.max_h) h = *c.max_h;
  return {std::move(out), std::max(h, 0.0)};
}

double Layouter::row_height(const model::Subform& row, const std::vector<double>& cols, double width,
                            const Ctx& ctx, std::size_t depth) {
  return cells(row, cols, width, ctx, depth).second;
}

// Zero covers three cases: no data, a subform with no name, and no match. The caller reads them
// all as having nothing to count.
std::uint64_t Layouter::data_count(const model::Subform& subform, std::string_view som) const {
  if (data == nullptr || !subform.common.name) return 0;
  return data->count(data::data_path(template_.root, som), *subform.common.name);
}

// Records found in the data replace the initial count, up to the subform's maximum: initial 1,
// maximum 5 and 8 records give 5. A maximum of exactly 1 skips the data, while an empty maximum
// means no limit. The result is at least 1, so an initial count of 0 with no records still takes
// the space of one instance.
std::uint32_t Layouter::instances(bool not_subform, const model::Node& node, std::string_view som) {
  const auto* s = node.subform();
  if (not_subform || s == nullptr) return 1;
  std::uint64_t count = s->occur_initial;
  if (data != nullptr && s->common.name && s->occur_max != std::optional<std::uint32_t>(1)) {
    const std::uint64_t found = data_count(*s, som);
    if (found > 0) count = found;
    if (s->occur_max && *s->occur_max < count) count = *s->occur_max;
  }
  if (count == 0) return 1;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, kMaxInstances));
}

Packed Layouter::pack_instances(const std::vector<model::Node>& nodes, double width, const Ctx& ctx,
                                std::size_t depth, std::string_view som) {
  Packed out;
  double rx = 0, ry = 0, rh = 0;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const auto& n = nodes[i];
    if (!shown(n.common().presence)) continue;
    const Size size = size_of(n, width, ctx, depth + 1);
    const std::uint32_t count = instances(n.subform() == nullptr, n, som);
    for (std::uint32_t k = 0; k < count; ++k) {
      // The check for `rx > 0` keeps an item wider than the whole row where it is, instead of
      // starting an empty row before it. The 0.05 matches size_of, so a block shrunk to the sum of
      // its children doesn't wrap through rounding. In a width of 100, three items of 40 sit at 0
      // and 40, then at 0 in the next row.
      if (rx > 0 && rx + size.w > width + 0.05) {
        ry += rh;
        rx = 0;
        rh = 0;
      }
      out.placements.push_back(Placement{i, k, rx, ry, size.w, std::max(size.h, 0.0)});
      rx += size.w;
      rh = std::max(rh, size.h);
    }
  }
  // The last row is still open when the loop ends, so its height is added here. With nothing shown
  // the total is 0.
  out.height = ry + rh;
  return out;
}

Packed Layouter::pack(const std::vector<model::Node>& nodes, double width, const Ctx& ctx,
                      std::size_t depth) {
  Packed p = pack_instances(nodes, width, ctx, depth, "");
  for (auto& pl : p.placements) pl.instance = 0;
  return p;
}

}  // namespace folium_xfa::layout
