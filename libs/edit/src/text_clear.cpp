// Clearing a paragraph for the editing preview, and revealing an invisible one.

#include "folium/content/walk.hpp"
#include "folium/edit/text_clear.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "folium/edit/text_source.hpp"
#include "folium/edit/text_splice.hpp"
#include "text_detail.hpp"

namespace folium_edit::text {

namespace {

using folium_cos::object::Array;

}  // namespace

// Works out operator edits for one paragraph of a page. clear_block finds the paragraph's show
// operators, swaps them for text moves of equal width so that later text keeps its place, and
// stores the rewritten streams after its loop has refused nothing. reveal_ops leaves the document
// alone and returns the operators that make an invisible block visible, with a painted cover under
// the text if the style has an extra colour.
std::expected<void, EditError> clear_block(Document& doc, std::size_t page, std::size_t block) {
  const auto lines = text_lines(doc, page);
  if (!lines) return std::unexpected(lines.error());
  const auto blocks = regions::group_layout(*lines, true);
  if (block >= blocks.size()) return std::unexpected(EditError::refused(EditError::Kind::ParagraphGone));
  const TextBlock& target = blocks[block];

  std::vector<Box> boxes;
  std::set<std::size_t> clear;
  for (const std::size_t l : target.lines) {
    if (l >= lines->size()) continue;
    boxes.push_back((*lines)[l].bbox);
    clear.insert((*lines)[l].ops.begin(), (*lines)[l].ops.end());
  }
  for (const std::size_t op : coincident_ops(*lines, boxes)) clear.insert(op);

  auto found = page_dict(doc, page);
  if (!found) return std::unexpected(found.error());
  const Dict resources = detail::entries(doc, found->dict.get("Resources"));
  const Dict fonts = detail::entries(doc, resources.get("Font"));
  const auto streams = content_streams(doc, found->dict);
  const auto pieces = joined_streams(streams);
  const auto parsed = pieces.parse();
  // Without ActualText merging every show operator is a run of its own.
  const std::vector<Shown> runs = shown_runs(doc, parsed.ops, fonts, false);

  MoveSplice replace;
  for (const Shown& run : runs) {
    if (!clear.contains(run.op) || run.op >= parsed.ops.size() || replace.replace.contains(run.op)) continue;
    // Modes above 3 also add the glyphs to the clipping path, so removing them would change what
    // later drawing shows.
    if (run.state.render_mode > 3)
      return std::unexpected(EditError::refused(EditError::Kind::ClippingNoPreview));
    // A TJ number n moves the text by -n / 1000 * size * scale, and this inverts it: an advance of
    // 60 at size 12 and scale 1 gives -5000. When size times scale is zero no number can move the
    // text, so a run that does advance is refused.
    const double s = run.state.size * run.state.horizontal_scale;
    const double adj = s == 0 ? 0 : run.advance * -1000.0 / s;
    if (!std::isfinite(adj) || (s == 0 && run.advance != 0))
      return std::unexpected(EditError::refused(EditError::Kind::AdvanceNoPreview));
    const Op& shown = parsed.ops[run.op];
    std::vector<Op> ops;
    // The " operator sets word and character spacing before it moves to the next line, and both
    // stay in force for later text, so they are written out again here.
    if (folium_content::walk::operator_of(shown.operator_) == folium_content::walk::Operator::spaced_next_line_show) {
      ops.push_back(Op::create("Tw", {detail::operand_or_zero(shown, 0)}));
      ops.push_back(Op::create("Tc", {detail::operand_or_zero(shown, 1)}));
    }
    if (folium_content::walk::operator_of(shown.operator_) == folium_content::walk::Operator::spaced_next_line_show || folium_content::walk::operator_of(shown.operator_) == folium_content::walk::Operator::next_line_show) ops.push_back(Op::create("T*", {}));
    ops.push_back(Op::create("TJ", {Object(Array{op_number(adj)})}));
    replace.replace.emplace(run.op, std::move(ops));
  }

  const auto rewritten = splice(pieces, parsed.ops, std::move(replace));
  Object contents = rewritten_contents(doc, streams, rewritten);
  return update_dict(doc, found->reference, {std::move(contents), std::nullopt});
}

// Gives nothing for a visible block, a lone Tr 0 without a cover colour, and otherwise the cover
// followed by Tr 0. matrix has to be the one in force where the operators go, because page
// coordinates are mapped back through it.
std::expected<std::vector<Op>, EditError> reveal_ops(const TextBlock& block, std::span<const TextLine> lines,
                                                     std::size_t count, const BlockStyle& style,
                                                     const Matrix& matrix) {
  std::vector<Op> out;
  if (!block.invisible) return out;
  const auto fill = [] { return Op::create("Tr", {Object(std::int64_t{0})}); };
  if (!style.extra) {
    out.push_back(fill());
    return out;
  }
  const Rgb cover = *style.extra;
  if (!std::ranges::all_of(cover, [](double v) { return std::isfinite(v) && v >= 0 && v <= 1; }))
    return std::unexpected(EditError::refused(EditError::Kind::CoverColour));
  const auto [a, b, c, d, e, f] = matrix;
  const double det = a * d - b * c;
  // The corners are divided by this determinant, so a matrix that flattens the plane is refused.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12)
    return std::unexpected(EditError::refused(EditError::Kind::SpaceCannotCover));

  out.push_back(Op::create("q", {}));
  out.push_back(Op::create("rg", {op_number(cover[0]), op_number(cover[1]), op_number(cover[2])}));
  for (const std::size_t l : block.lines) {
    if (l >= count || l >= lines.size()) continue;
    const auto [x0, y0, x1, y1] = lines[l].bbox;
    // A tenth of the line height, held between 0.5 and 2: height 12 pads by 1.2, height 3 by 0.5
    // and height 40 by 2.
    const double pad = std::min(std::max(0.1 * std::fabs(y1 - y0), 0.5), 2.0);
    const std::pair<double, double> corners[] = {
        {x0 - pad, y0 - pad}, {x1 + pad, y0 - pad}, {x1 + pad, y1 + pad}, {x0 - pad, y1 + pad}};
    bool first = true;
    for (const auto& [x, y] : corners) {
      // Inverse of x = a*u + c*v + e and y = b*u + d*v + f. With the matrix 2 0 0 2 10 20, the
      // page point 30, 40 becomes 10, 10.
      const double u = ((x - e) * d - (y - f) * c) / det;
      const double v = ((y - f) * a - (x - e) * b) / det;
      if (!std::isfinite(u) || !std::isfinite(v))
        return std::unexpected(EditError::refused(EditError::Kind::AreaCannotCover));
      out.push_back(Op::create(first ? "m" : "l", {op_number(u), op_number(v)}));
      first = false;
    }
    out.push_back(Op::create("h", {}));
  }
  // One nonzero-winding fill paints the outlines together. Their corners are listed in the same
  // order, so overlapping lines stay covered.
  out.push_back(Op::create("f", {}));
  out.push_back(Op::create("Q", {}));
  // Tr comes after Q so that it stays in force for the text, while the cover colour set inside the
  // pair does not.
  out.push_back(fill());
  return out;
}

}  // namespace folium_edit::text
