// Moving paragraphs by an offset without touching their text matrices: each show operator is
// wrapped in a text rise for the vertical part and a pair of position adjustments for the
// horizontal part, so the text drawn before and after it in the same text object stays put.

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "folium/content/walk.hpp"
#include "folium/edit/text.hpp"
#include "folium/edit/text_edit.hpp"
#include "folium/edit/text_splice.hpp"
#include "text_detail.hpp"
#include "page_resources.hpp"

namespace folium_edit::text {

namespace {

using folium_cos::object::Array;
using Kind = folium_cos::object::Object::Kind;

// Encoding streams are small; one past this is not decoded.
constexpr std::size_t ENCODING_LIMIT = 8u << 20;
// One step visits one encoding, whether a name or a CMap stream, so a chain that reaches a ninth
// is refused as too deep.
constexpr std::size_t ENCODING_CHAIN = 8;

using detail::entries;

bool is_number(const Object& o) { return o.kind() == Kind::Integer || o.kind() == Kind::Real; }

// 0 or 1 from a WMode value; none when it is neither.
std::optional<bool> mode_value(const Object& o) {
  if (!is_number(o)) return std::nullopt;
  const double v = *o.as_f64();
  if (v == 0) return false;
  if (v == 1) return true;
  return std::nullopt;
}

// Whether the Type0 font's encoding chain makes it vertical.
std::expected<bool, EditError> vertical(const Document& doc, const Dict& font) {
  const Object* start = font.get("Encoding");
  if (!start) return false;
  Object value = *start;
  std::vector<ObjRef> seen;
  for (std::size_t step = 0; step < ENCODING_CHAIN; ++step) {
    // A reference is recorded before it is followed, so a chain that returns to an object it has
    // passed ends as cyclic. A stream held directly has no reference to record and is bounded by
    // ENCODING_CHAIN alone.
    if (const auto ref = value.as_ref()) {
      if (std::ranges::find(seen, *ref) != seen.end()) return std::unexpected(EditError::refused(EditErrorKind::EncodingCyclic));
      seen.push_back(*ref);
      value = *doc.resolve(value);
    }
    if (const auto name = value.as_name()) return name->size() >= 2 && name->ends_with("-V");
    const auto* stream = value.as_stream();
    if (!stream) return std::unexpected(EditError::refused(EditErrorKind::EncodingInvalid));
    // A WMode of 1 in the dictionary settles the answer at once. A 0 does not: the body and the
    // parent encodings are still searched and can make the font vertical.
    if (const Object* wmode = stream->dict.get("WMode")) {
      const auto mode = mode_value(*wmode);
      if (!mode) return std::unexpected(EditError::refused(EditErrorKind::WritingModeInvalid));
      if (*mode) return true;
    }
    const auto data = stream->decoded_within(ENCODING_LIMIT);
    if (!data) return std::unexpected(EditError::refused(EditErrorKind::EncodingTooLarge));
    const auto parsed = folium_content::parse(std::span<const std::uint8_t>(*data));
    // Searched backwards so that the last definition wins, as it would when the CMap is executed:
    // /WMode 0 def followed by /WMode 1 def is vertical. A definition found here, 0 included, ends
    // the walk before the parent is looked at.
    for (auto it = parsed.ops.rbegin(); it != parsed.ops.rend(); ++it) {
      if (it->operator_ != "def" || it->operands.empty()) continue;
      const auto key = it->operands[0].as_name();
      if (key != "WMode") continue;
      if (it->operands.size() < 2) return std::unexpected(EditError::refused(EditErrorKind::WritingModeInvalid));
      const auto mode = mode_value(it->operands[1]);
      if (!mode) return std::unexpected(EditError::refused(EditErrorKind::WritingModeInvalid));
      return *mode;
    }
    // The parent is copied out because stream points into value, which the end of the step
    // overwrites.
    std::optional<Object> next;
    if (const Object* use = stream->dict.get("UseCMap")) {
      next = *use;
    } else {
      for (auto it = parsed.ops.rbegin(); it != parsed.ops.rend(); ++it) {
        if (it->operator_ == "usecmap" && !it->operands.empty()) {
          next = it->operands[0];
          break;
        }
      }
    }
    if (!next) return false;
    value = std::move(*next);
  }
  return std::unexpected(EditError::refused(EditErrorKind::EncodingTooDeep));
}

// An array holding just a number shows no glyph: a positive v moves the text position left and a
// negative one right.
Op real_array_tj(double v) { return Op::create("TJ", {Object(Array{Object(v)})}); }

}  // namespace

// Entries of blocks index the paragraphs group_layout gives with mixed set to true, so the caller
// has to number them from that same grouping. The refusals raised here come before
// rewritten_contents and update_dict, so one operator that cannot be moved stops the whole move.
std::expected<void, EditError> translate_blocks(Document& doc, std::size_t page, std::span<const std::size_t> blocks,
                                                double dx, double dy) {
  if (blocks.empty()) return {};
  detail::PageContent content;
  const auto lines = detail::text_lines_of(doc, page, content);
  if (!lines) return std::unexpected(lines.error());
  const folium_model::Page* found = &content.page;
  const auto& streams = content.streams;
  const auto paragraphs = regions::group_layout(*lines, true);

  // A set, so that an operator shared by several lines, or by a paragraph listed twice, is handled
  // once.
  std::set<std::size_t> selected;
  for (const std::size_t b : blocks) {
    if (b >= paragraphs.size()) return std::unexpected(EditError::refused(EditErrorKind::SelectedParagraphGone));
    for (const std::size_t l : paragraphs[b].lines) {
      if (l >= lines->size()) return std::unexpected(EditError::refused(EditErrorKind::SelectedLineGone));
      selected.insert((*lines)[l].ops.begin(), (*lines)[l].ops.end());
    }
  }

  const Dict resources = entries(doc, resources_entry(*found));
  const Dict fonts = entries(doc, resources.get("Font"));

  const auto& pieces = content.pieces;
  const auto& parsed = content.parsed;
  const std::vector<Shown> runs = shown_runs(doc, parsed.ops, fonts, false);

  MoveSplice move;
  for (const Shown& run : runs) {
    // Where an operator comes up in several runs, the first supplies its state and matrix and the
    // others are passed over, since a replacement covers the whole operator.
    if (!selected.contains(run.op) || move.replace.contains(run.op)) continue;
    const Ts& st = run.state;
    // Modes 4 to 7 also add the glyphs to the clipping path, so moving them would shift the area
    // in which later content shows.
    if (st.render_mode < 0 || st.render_mode > 3)
      return std::unexpected(EditError::refused(EditError::Kind::ClippingInGroup));
    const Object* font_value = fonts.get(run.font);
    const auto font = font_value ? doc.dict(*font_value) : std::nullopt;
    if (!font) return std::unexpected(EditError::refused(EditErrorKind::SelectedParagraphNoFont));
    // In vertical writing a TJ number moves along the y axis, so the sideways adjustment computed
    // below would not hold.
    if (font->name("Subtype") == "Type0") {
      auto v = vertical(doc, *font);
      if (!v) return std::unexpected(std::move(v.error()));
      if (*v) return std::unexpected(EditError::refused(EditError::Kind::VerticalInGroup));
    }
    // m is the linear part of text matrix times CTM; translations drop out because dx and dy are
    // an offset. The lines below solve (tx, ty) * m = (dx, dy). With m11 = m22 = 2 and no skew,
    // det is 4, and (10, 6) becomes tx = 20 / 4 = 5 and ty = 12 / 4 = 3.
    const Matrix& t = run.text_matrix;
    const Matrix& c = st.ctm;
    const double m11 = t.a * c.a + t.b * c.c, m12 = t.a * c.b + t.b * c.d;
    const double m21 = t.c * c.a + t.d * c.c, m22 = t.c * c.b + t.d * c.d;
    const double det = m11 * m22 - m21 * m12;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::unexpected(EditError::refused(EditErrorKind::SelectedParagraphNoArea));
    const double tx = (dx * m22 - dy * m21) / det;
    const double ty = (dy * m11 - dx * m12) / det;
    double n = 0;
    if (tx != 0) {
      const double s = st.size * st.horizontal_scale;
      if (!(std::fabs(s) > 1e-12)) return std::unexpected(EditError::refused(EditErrorKind::SelectedParagraphNoAdvance));
      // TJ numbers are thousandths of the scaled font size and are subtracted from the position,
      // hence the sign: tx = 6 at size 12 and scale 1 gives -500.
      n = tx * -1000.0 / s;
    }
    // Ts sets the rise outright, so the shift goes on top of the rise in force: 2 with ty = 3
    // becomes 5.
    const double rise = st.rise + ty;
    const auto bounded = [](double v) { return std::isfinite(v) && std::fabs(v) <= 1e12; };
    if (!bounded(n) || !bounded(rise) || !bounded(tx) || !bounded(ty))
      return std::unexpected(EditError::refused(EditErrorKind::ParagraphMoveTooLarge));
    if (run.op >= parsed.ops.size()) return std::unexpected(EditError::refused(EditErrorKind::TextOperationMissing));

    const Op& shown = parsed.ops[run.op];
    std::vector<Op> show;
    if (folium_content::walk::operator_of(shown.operator_) == folium_content::walk::Operator::spaced_next_line_show) {
      if (shown.operands.size() < 2 || !is_number(shown.operands[0]) ||
          !is_number(shown.operands[1]))
        return std::unexpected(EditError::refused(EditErrorKind::TextSpacingInvalid));
      show.push_back(Op::create("Tw", {shown.operands[0]}));
      show.push_back(Op::create("Tc", {shown.operands[1]}));
    }
    if (folium_content::walk::operator_of(shown.operator_) == folium_content::walk::Operator::spaced_next_line_show || folium_content::walk::operator_of(shown.operator_) == folium_content::walk::Operator::next_line_show) {
      if (shown.operands.empty()) return std::unexpected(EditError::refused(EditErrorKind::TextOperationNoString));
      show.push_back(Op::create("T*", {}));
      show.push_back(Op::create("Tj", {shown.operands.back()}));
    } else {
      Op copy = shown;
      copy.range = {};
      show.push_back(std::move(copy));
    }

    std::vector<Op> out;
    if (ty != 0) out.push_back(Op::create("Ts", {Object(rise)}));
    if (n != 0) out.push_back(real_array_tj(n));
    for (Op& op : show) out.push_back(std::move(op));
    if (n != 0) out.push_back(real_array_tj(-n));
    if (ty != 0) out.push_back(Op::create("Ts", {Object(st.rise)}));
    move.replace.emplace(run.op, std::move(out));
  }
  // A selected operator that no run reported has no replacement. Moving the others would pull the
  // paragraph apart, so nothing is moved.
  if (move.replace.size() < selected.size())
    return std::unexpected(EditError::refused(EditErrorKind::TextOperationCannotMove));

  const auto rewritten = splice(pieces, parsed.ops, std::move(move));
  Object contents = rewritten_contents(doc, streams, rewritten);
  return update_dict(doc, found->reference, {std::move(contents), std::nullopt});
}

}  // namespace folium_edit::text
