// Rewriting one paragraph of a page in one font: the old text operators go, and the new text,
// re-flowed within the paragraph's width, is drawn as a text object of its own where the old
// one began, with the state the following operators expect put back after it.

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "folium/content/walk.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/edit/bidi.hpp"
#include "folium/edit/indic.hpp"
#include "folium/edit/text.hpp"
#include "folium/edit/text_clear.hpp"
#include "folium/edit/text_paragraph.hpp"
#include "folium/edit/text_source.hpp"
#include "folium/edit/text_splice.hpp"
#include "folium/edit/text_styled.hpp"
#include "folium/edit/text_type3.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "text_detail.hpp"
#include "page_resources.hpp"

namespace folium_edit::text {

namespace {

using folium_cos::object::PdfString;

using detail::entries;

// Tells whether the text holds a Hebrew letter or mark (U+0590 to U+05FF) or a Hebrew presentation
// form (U+FB1D to U+FB4F). The loop has no step of its own, because next_char moves i past each
// character it reads.
bool hebrew(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = folium_cos::utf8::next_char(text, i);
    if ((c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F)) return true;
  }
  return false;
}

EditError width_not_a_number() { return EditError::refused(EditError::Kind::WidthNotANumber); }
EditError not_finite() { return EditError::refused(EditError::Kind::FormattingNotFinite); }

// The style's numbers that reach the page; any of them not finite refuses the rewrite, so
// that nothing the writer derives from them can be infinite or NaN.
bool finite_style(const BlockStyle& style) {
  const auto ok = [](const std::optional<double>& v) { return !v || std::isfinite(*v); };
  const auto ok_rgb = [](const std::optional<Rgb>& c) {
    return !c || std::ranges::all_of(*c, [](double v) { return std::isfinite(v); });
  };
  return ok(style.size) && ok(style.line_spacing) && ok(style.char_spacing) && ok(style.horizontal_scale) &&
         ok_rgb(style.color);
}

// The stroking form of a fill colour operator.
Op stroking(const Op& fill) {
  using folium_content::walk::Operator;
  // Each stroking operator takes the same operands as its fill twin, so only the name changes.
  // Whatever is not among the five named operators becomes SCN, the form that also accepts a
  // pattern name.
  const Operator o = folium_content::walk::operator_of(fill.operator_);
  const std::string_view to = o == Operator::fill_rgb     ? "RG"
                              : o == Operator::fill_gray  ? "G"
                              : o == Operator::fill_cmyk  ? "K"
                              : o == Operator::fill_space ? "CS"
                              : o == Operator::fill_color ? "SC"
                                                          : "SCN";
  return Op::create(to, fill.operands);
}

// The resource the standard font goes under: `wanted`, or, when the page already holds a
// different font there, the first of wanted1, wanted2, ... that is free or holds the same
// base font, so that text an earlier rewrite drew keeps its look.
std::string standard_resource(const Document& doc, const Dict& fonts, const std::string& wanted,
                              const std::string& base) {
  // Ends because the page holds a finite number of fonts. With FLEdHelv held for Times-Roman and
  // Helvetica wanted, n = 1 gives FLEdHelv1, and so on until a name fits.
  for (std::size_t n = 0;; ++n) {
    std::string name = n == 0 ? wanted : wanted + std::to_string(n);
    const Object* held = fonts.get(name);
    if (!held) return name;
    const auto dict = doc.dict(*held);
    // An entry that does not resolve to a dictionary counts as taken, so the search moves on to
    // the next number and does not overwrite it.
    if (dict && dict->name("BaseFont") == std::optional<std::string_view>(base)) return name;
  }
}

// Drops the translation, so that what is mapped through the matrix is a distance and not a point.
Matrix linear_part(const Matrix& m) { return Matrix{m.a, m.b, m.c, m.d, 0, 0}; }

}  // namespace

std::expected<std::optional<std::string>, EditError> rewrite_block_with_limit(
    Document& doc, std::size_t page, std::size_t block_index, const std::optional<std::string>& replacement,
    const BlockStyle& style) {
  // Filled by text_lines_of along with the lines. It has to live until rewrite_read returns, since
  // PlainRewrite keeps references to both and copies neither.
  detail::PageContent content;
  const auto lines = detail::text_lines_of(doc, page, content);
  if (!lines) return std::unexpected(lines.error());
  return detail::rewrite_read(doc, page, block_index, replacement, style, *lines, content);
}

namespace {


// One paragraph rewritten in one font: what each stage hands on to the next.
struct PlainRewrite {
  using Step = std::expected<void, EditError>;
  using Rewritten = std::expected<std::optional<std::string>, EditError>;

  Document& doc;
  std::size_t page;
  const std::optional<std::string>& replacement;
  const BlockStyle& style;
  const std::vector<TextLine>& lines;
  const detail::PageContent& content;

  std::vector<TextBlock> blocks;
  // Points into `blocks`, so that vector must not change once find_block has chosen the paragraph.
  const TextBlock* block_ = nullptr;
  Dict resources;
  Dict fonts;
  bool whole_fonts = false;

  // The text, its size and state.
  std::string text;
  // The paragraph's first line, an element of `lines`. Its font, state and matrices stand for the
  // whole paragraph.
  const TextLine* ref_ = nullptr;
  // Page units per text space unit. Lengths from the style and the boxes are in page units and are
  // divided by it before they reach a text operator.
  double scale = 0;
  double size = 0;
  TextState state;
  std::optional<Metrics> metrics;
  // Whether the text is drawn in the font it already had. When true, `metrics` is set, and later
  // stages dereference it on that strength.
  bool source = false;
  // Advance of a space as a fraction of the font size, not in page units.
  double space = 0;
  Family family{};
  bool bold = false;
  bool italic = false;

  // Move, width limit, alignment.
  bool rtl = false;
  // The font size in page units, while `size` is the operand of Tf.
  double em = 0;
  bool one_line = false;
  bool growing = false;
  double limit = 0;
  double indent = 0;  // how far in the first line starts, page units
  std::uint8_t align = ALIGN_NONE;
  double anchor_width = 0;
  bool moved = false;
  // The move in the coordinates of the first line's ctm, as the cm operator needs it, while
  // style.offset is in page units.
  double tx = 0;
  double ty = 0;

  // The font.
  std::optional<Type3Fallback> fallback;
  // Holds pointers to `metrics` and `fallback` in this same object, so once choose_font has run
  // the struct must not be copied or moved.
  ParagraphFont font;
  LineParams params;
  std::vector<std::string> broken;
  std::string resource;
  std::optional<std::string> note;
  // Set by choose_font for the Type3 and standard fonts only. Source text goes through source_show
  // instead.
  LineEncoder encoder;

  double leading = 0;
  std::vector<Op> ops;

  const TextBlock& block() const { return *block_; }
  const TextLine& ref() const { return *ref_; }
  double measure(std::string_view line) const { return line_width(font, params, line); }

  // ---- The paragraph ----
  Step find_block(std::size_t block_index) {
    blocks = regions::group_layout(lines, true);
    // Indexes count from 0 but the refusal counts from 1, so index 4 on page 0 is reported as
    // paragraph 5 of page 1.
    if (block_index >= blocks.size())
      return std::unexpected(EditError::refused(EditError::Kind::NoParagraph,
          {{"page", std::to_string(page + 1)}, {"paragraph", std::to_string(block_index + 1)}}));
    block_ = &blocks[block_index];
    const TextBlock& block = *block_;
    // Checked once here, so the later stages can take lines.front() and index `lines` by these
    // numbers without testing again.
    if (block.lines.empty() || std::ranges::any_of(block.lines, [&](std::size_t l) { return l >= lines.size(); }))
      return std::unexpected(EditError::refused(EditError::Kind::NoSourceRuns));

    const folium_model::Page& page_found = content.page;
    resources = entries(doc, resources_entry(page_found));
    // choose_font adds its font to this dictionary, and into_page puts it back under Font when the
    // source font is not used.
    fonts = entries(doc, resources.get("Font"));
    whole_fonts =
        std::ranges::any_of(fonts, [](const auto& entry) { return std::string_view(entry.first).starts_with("FLFull"); });
    return {};
  }

  // ---- Plain or styled ----
  // The styled rewrite's result when the paragraph needs one (or a refusal); nothing when
  // it is rewritten here.
  std::optional<Rewritten> styled_instead() const {
    // An empty result means the plain rewrite goes on. A filled one ends the rewrite, whether it
    // holds a refusal or the styled writer's outcome.
    const TextBlock& block = this->block();
    const std::string& checked = replacement ? *replacement : block.flow_text;
    bool plain = false;
    // Tests the text that will be drawn, not the text being replaced. Hebrew stays on the plain
    // path, which cannot format ranges or take a chosen font, so those are refused and not dropped
    // silently.
    if (hebrew(checked)) {
      if (!style.ranges.empty() || style.font)
        return Rewritten(std::unexpected(EditError::refused(EditError::Kind::HebrewFormatting)));
      plain = true;
    }
    if (std::ranges::any_of(block.lines, [&](std::size_t l) { return lines[l].indic; })) plain = true;
    if (plain) return std::nullopt;
    bool styled = !style.ranges.empty() || style.font.has_value();
    if (!styled) {
      // Reasons in the paragraph itself to style it even though the caller asked for no ranges or
      // font: an FLFull font on the page, a replacement complex_text picks out, a row of two or
      // more entries, or mixed styles.
      const bool needs_styling =
          whole_fonts || (replacement && complex_text(block.base_font, *replacement)) ||
          std::ranges::any_of(block.rows, [](const auto& row) { return row.size() >= 2; }) ||
          mixed_style(block, lines);
      // A request for a standard font or a weight already settles on one font for the paragraph,
      // so those reasons no longer count.
      styled = needs_styling && !style.standard_font && !style.bold;
    }
    if (styled) return regions::rewrite_styled_block(doc, page, block, lines, replacement, style);
    return std::nullopt;
  }

  // ---- The text, its size and state ----
  Step read_state() {
    const TextBlock& block = this->block();
    text = single_spaced(replacement ? *replacement : block.flow_text);
    ref_ = &lines[block.lines.front()];
    const TextLine& ref = *ref_;
    if (!ref.state.font) return std::unexpected(EditError::refused(EditError::Kind::NoFont));
    // Written as a comparison so that a NaN scale, for which it is false, falls to the floor as
    // well. The divisions by `scale` below then never divide by zero.
    scale = ref.scale >= 1e-6 ? ref.scale : 1e-6;
    // The asked size is in page units: 12 at a scale of 2 gives a Tf size of 6. The floor of 0.1
    // keeps a zero or negative request from reaching the page.
    size = style.size ? std::max(*style.size / scale, 0.1) : ref.state.font->second;
    state = ref.state;
    if (style.char_spacing) state.char_spacing = *style.char_spacing / scale;
    // The style gives a percentage and the state holds a factor: 150 becomes 1.5, and 5 becomes
    // 0.05 and is raised to 0.1. As it is never 0, write_line can divide by it.
    if (style.horizontal_scale) state.horizontal_scale = std::clamp(*style.horizontal_scale / 100.0, 0.1, 10.0);

    // A font missing from the resources, or not a dictionary, leaves `metrics` empty. The source
    // font is then ruled out and the space advance falls back to 0.33.
    if (const Object* entry = fonts.get(ref.state.font->first)) {
      if (auto dict = doc.dict(*entry)) {
        metrics = Metrics::from_dict(doc, *dict);
        read_missing_glyphs(doc, *dict, *metrics);
      }
    }
    const bool indic_visual = ref.indic || (metrics && metrics->legacy_indic);
    // write_line shows such text in visual order, so the encoding is tested on that form too.
    // Testing the logical order could accept or reject different codes from those drawn.
    const std::string tested = indic_visual ? indic::to_visual(text) : text;
    // style.bold counts here by being present: even an explicit false gives up the source font,
    // because the weight then has to come from a standard one.
    source = !style.standard_font && !style.bold && metrics && source_encodes(*metrics, tested);
    space = metrics ? source_space(doc, fonts, *metrics) : 0.33;
    // The family arrives as a plain number. It is capped at 2 before the cast, so 7 is read as 2
    // and cannot become a value outside the enumeration.
    family = style.standard_font ? static_cast<Family>(std::min<std::uint8_t>(std::get<1>(*style.standard_font), 2))
                                 : source_family(block.base_font);
    // An explicit weight wins over the standard font's own flag, and that wins over the weight
    // found in the paragraph.
    bold = style.bold ? *style.bold : style.standard_font ? std::get<0>(*style.standard_font) : block.bold;
    italic = style.standard_font ? std::get<2>(*style.standard_font) : block.italic;
    return {};
  }

  // ---- Move, width limit, alignment ----
  Step place() {
    const TextBlock& block = this->block();
    const auto [dx, dy] = style.offset.value_or(std::array<double, 2>{0, 0});
    if (!std::isfinite(dx) || !std::isfinite(dy))
      return std::unexpected(EditError::refused(EditError::Kind::MovedTooFar));
    rtl = bidi::rtl_base(text);
    em = size * scale;
    const double x0 = block.bbox[0];
    const double x1 = block.bbox[2];
    const auto crop = content.page.crop(doc);
    one_line = block.lines.size() == 1;
    // A single right-to-left line without a set width keeps its right edge and gains room towards
    // the left, where a left-to-right line gains it towards the right.
    growing = rtl && !style.width && one_line;
    // At least one em, so a very narrow box still has room for a character. With a NaN em the
    // box's width stands, and choose_leading refuses the NaN if no earlier stage has.
    const double own_width = std::isnan(em) ? x1 - x0 : std::max(x1 - x0, em);
    if (growing) {
      // From the moved right edge to 36 units inside the crop box. With x1 = 500, no move and
      // crop.x0 = 0 the limit is 464, unless the old line was already wider.
      limit = std::max(own_width, x1 + dx - (crop.x0 + 36));
    } else if (style.width) {
      // A width the clamp cannot honour (one em wider than the most) is no width at all.
      if (!std::isfinite(*style.width) || !(em <= 14400)) return std::unexpected(width_not_a_number());
      // The test above also rejects a NaN em and guarantees em <= 14400, without which
      // std::clamp's bounds would be out of order and its behaviour undefined. A width of 5 with
      // an em of 12 becomes 12.
      limit = std::clamp(*style.width, em, 14400.0);
    } else if (one_line) {
      // With crop.x1 = 612, x0 = 72 and no move the limit is 504. A line that already runs past
      // the margin keeps its own width, so retyping it does not force a break.
      limit = std::max(own_width, (crop.x1 - 36) - (x0 + dx));
    } else {
      limit = own_width;
    }
    if (!std::isfinite(limit)) return std::unexpected(width_not_a_number());
    // justified() reads `one_line` and `growing`, so both must be set before this line.
    align = style.align ? *style.align : rtl ? ALIGN_RIGHT : justified() ? ALIGN_JUSTIFY : ALIGN_NONE;
    // The old lines' word spacing was their justification, not a style to keep: the new
    // lines are measured without it and justified afresh.
    if (align == ALIGN_JUSTIFY && !style.align) state.word_spacing = 0;
    anchor_width = growing ? std::max(x1 - x0, 0.0) : limit;
    // A first line the page set further in than the rest keeps its indent; the later
    // lines go back to the paragraph's left edge.
    if (!one_line && !rtl && (align == ALIGN_NONE || align == ALIGN_LEFT || align == ALIGN_JUSTIFY)) {
      const double in = ref().bbox[0] - x0;
      // A first line at 92 in a paragraph whose left edge is 72 gives an indent of 20. Differences
      // up to 0.01 are taken as rounding, and one of half the limit or more is ignored, since it
      // would leave the first line too little room.
      if (in > 0.01 && in < limit / 2) indent = in;
    }
    moved = dx != 0 || dy != 0;
    if (moved) {
      // The cm operator works in the coordinates the ctm maps to the page, so the move is taken
      // back through its inverse: under a ctm that doubles lengths, a dx of 10 becomes a tx of 5.
      // A matrix with no inverse cannot express the move.
      const auto inverse = linear_part(ref().ctm).invert();
      if (!inverse)
        return std::unexpected(EditError::refused(EditError::Kind::SpaceCannotMove));
      tx = dx * inverse->a + dy * inverse->c;
      ty = dx * inverse->b + dy * inverse->d;
    }
    return {};
  }

  // Whether the paragraph was set justified, its lines measured in the source font.
  bool justified() const {
    if (one_line || growing || style.width) return false;
    return detail::justified_paragraph(block(), lines, [&](const TextLine& l) -> std::optional<double> {
      // A line in another font cannot be measured with these metrics, so it yields no width and
      // not a wrong one.
      if (!metrics || !l.state.font || l.state.font->first != ref().state.font->first) return std::nullopt;
      // The word spacing passed is 0, so the width is the line's natural one. With the old Tw
      // included, the stretching that reveals justification would already be in the measure.
      return source_width(*metrics, l.text, l.state.font->second, space, l.state.char_spacing, 0);
    });
  }

  // ---- The font ----
  Step choose_font() {
    // Fonts are tried in a fixed order: the source font if it encodes the text, a Type3 fallback
    // if the text needs one, and otherwise a standard font.
    if (!source && needs_type3(text)) {
      auto made = type3_font(doc, fonts, text);
      if (!made) return std::unexpected(std::move(made.error()));
      fallback = std::move(*made);
    }
    if (source) {
      font.kind = ParagraphFont::Kind::Source;
      font.metrics = &*metrics;
    } else if (fallback) {
      font.kind = ParagraphFont::Kind::Type3;
      font.fallback = &*fallback;
    } else {
      font.kind = ParagraphFont::Kind::Standard;
      font.family = family;
      font.bold = bold;
    }
    // `font` and `params` must both be complete before the wrap, because measure() reads them for
    // each line it tries.
    params = LineParams{size, space, state.char_spacing, state.word_spacing, state.horizontal_scale, scale};
    // Half a unit of slack keeps a line that measures a hair over the limit in one piece: at a
    // limit of 200, a line of 200.3 still fits. The last argument is the first line's own limit,
    // shorter by the indent.
    broken = wrap(text, limit + 0.5, [&](std::string_view line) { return measure(line); }, limit - indent + 0.5);

    if (source) {
      resource = ref().state.font->first;
    } else if (!fallback) {
      const std::string base = base_font(family, bold, italic);
      if (!win_ansi_shows(text))
        return std::unexpected(EditError::refused(EditError::Kind::NeitherFontCanShow,
                                                  {{"text", text}, {"font", block().base_font}, {"base", base}}));
      // Used whatever the substitute's base font is. standard_resource numbers the names apart
      // when the page needs several.
      std::string wanted = "FLEdHelv";
      if (style.standard_font) {
        wanted = "FLEd" + base;
        // Times-Bold thus goes under FLEdTimesBold.
        std::erase(wanted, '-');
      } else {
        // Only a font the caller did not ask for is reported back, so that the substitution can be
        // made known.
        note = base;
      }
      resource = standard_resource(doc, fonts, wanted, base);
      fonts.set(resource, Object(folium_fonts::standard_font(base)));
      encoder = standard_encoder(resource);
    } else {
      if (fallback->names.empty()) return std::unexpected(no_japanese_font());
      // The font the text object starts with. The encoder may name others run by run, and
      // write_line then switches with Tf.
      resource = fallback->names.front();
      note = fallback->family + " Type3";
      encoder = type3_encoder(*fallback);
    }
    return {};
  }

  // ---- Leading ----
  Step choose_leading() {
    const TextLine& ref = this->ref();
    if (style.line_spacing) {
      // A multiple of the font size, held between 0.5 and 5: a spacing of 1.5 at size 12 gives a
      // leading of 18.
      leading = std::clamp(*style.line_spacing, 0.5, 5.0) * size;
    } else if (one_line) {
      leading = state.leading > 0 ? state.leading : 1.2 * size;
    } else {
      // The distance between the first two baselines, brought to text units and scaled with the
      // font size. Baselines at 700 and 686 with scale 1, going from size 10 to 20, give 28. Not
      // being one line, the paragraph has a lines[1].
      leading = (ref.baseline - lines[block().lines[1]].baseline) / scale * size / ref.state.font->second;
    }
    // A font size of 0 in the source (an infinite leading), say.
    if (!std::isfinite(leading) || !std::isfinite(size) || !std::isfinite(em)) return std::unexpected(not_finite());
    return {};
  }

  // ---- The operators ----
  struct Segment {
    double from = 0, to = 0, y = 0;
  };

  // What the lines hand on to the next: the offset and word spacing in force, and the font,
  // which a line's runs may have changed.
  struct Lines {
    std::vector<Segment> underline;
    double previous_offset = 0;
    double last_tw = 0;
    std::string current;
  };

  Step write_ops() {
    const TextLine& ref = this->ref();
    // Everything up to the closing Q stays inside this pair, so the move, colour and font set here
    // do not leak into the operators that follow.
    ops.push_back(Op::create("q", {}));
    auto reveal = reveal_ops(block(), lines, lines.size(), style, ref.ctm);
    if (!reveal) return std::unexpected(std::move(reveal.error()));
    for (Op& op : *reveal) ops.push_back(std::move(op));
    // Must come before BT, as cm is not allowed inside a text object. The reveal operators stand
    // ahead of it and so are not moved.
    if (moved)
      ops.push_back(Op::create("cm", {op_number(1), op_number(0), op_number(0), op_number(1), op_number(tx), op_number(ty)}));
    ops.push_back(Op::create("BT", {}));
    TextState drawn = state;
    drawn.font = std::pair{resource, size};
    if (style.color) {
      const Rgb& c = *style.color;
      drawn.fill_ops = {Op::create("rg", {op_number(c[0]), op_number(c[1]), op_number(c[2])})};
    }
    for (Op& op : drawn.ops()) ops.push_back(std::move(op));
    ops.push_back(Op::create("Tm", matrix_operands(ref.text_matrix)));

    // Starts from the word spacing and font the operators above have just set, so the first line
    // writes a Tw or Tf only where it differs from them.
    Lines at{{}, 0, state.word_spacing, resource};
    for (std::size_t i = 0; i < broken.size(); ++i)
      if (auto done = write_line(i, at); !done) return done;
    ops.push_back(Op::create("ET", {}));
    if (style.underline.value_or(false)) {
      // Paths cannot be drawn inside a text object, so the underlines follow ET. The text matrix
      // is applied again as a cm, which lets the segments keep the text units write_line recorded.
      // Lines are stroked, hence the fill colour in its stroking form.
      ops.push_back(Op::create("q", {}));
      ops.push_back(Op::create("cm", matrix_operands(ref.text_matrix)));
      for (const Op& fill : drawn.fill_ops) ops.push_back(stroking(fill));
      ops.push_back(Op::create("w", {op_number(0.06 * size)}));
      for (const Segment& s : at.underline) {
        ops.push_back(Op::create("m", {op_number(s.from), op_number(s.y)}));
        ops.push_back(Op::create("l", {op_number(s.to), op_number(s.y)}));
      }
      ops.push_back(Op::create("S", {}));
      ops.push_back(Op::create("Q", {}));
    }
    ops.push_back(Op::create("Q", {}));
    return {};
  }

  // Line `i` of the wrapped text: moved to its place, justified or aligned, and shown.
  Step write_line(std::size_t i, Lines& at) {
    const std::size_t n = broken.size();
    // PDF applies Tw only to the one-byte code 32, so it would not stretch the spaces of a
    // composite font. `source` is tested first because only then is `metrics` known to be set.
    const bool can_justify = align == ALIGN_JUSTIFY && (!source || !metrics->composite);
    const std::string& line = broken[i];
    const double w = measure(line);
    const auto spaces = static_cast<double>(std::ranges::count(line, ' '));
    // The first line starts where the source's did, at the indent; the others that far back.
    const double in = i == 0 ? indent : 0.0;
    const double room = limit - in;
    // The last line is never stretched. The slack is in page units and Tw is multiplied by the
    // horizontal scale, so both scales are divided out: room 200, width 180, scale 2, no
    // horizontal scaling and 5 spaces give a Tw of 2.
    const double tw = can_justify && spaces > 0 && i + 1 < n
                          ? std::max(room - w, 0.0) / scale / state.horizontal_scale / spaces
                          : 0.0;
    // Offsets count from the text matrix's origin, where the first line starts. An indent of 20 at
    // scale 2 therefore adds 0 to the first line and -10 to each later one.
    const double offset =
        (tw > 0 ? 0.0 : line_offset(align, room, w, scale, rtl, growing ? std::optional(anchor_width) : std::nullopt)) +
        (in - indent) / scale;
    if (!std::isfinite(w) || !std::isfinite(tw) || !std::isfinite(offset)) return std::unexpected(not_finite());
    // Td moves from the start of the previous line, so only the difference is written: offsets 0,
    // -10, -10 give no Td, then -10, then 0. Each line after the first also goes down by the
    // leading.
    if (i > 0 || offset != 0)
      ops.push_back(Op::create("Td", {op_number(offset - at.previous_offset), op_number(i > 0 ? -leading : 0.0)}));
    at.previous_offset = offset;
    const double word_spacing = tw > 0 ? tw : state.word_spacing;
    // Tw stays in force until changed. The unstretched last line after justified ones therefore
    // needs its own Tw to return to the state's value.
    if (word_spacing != at.last_tw) {
      ops.push_back(Op::create("Tw", {op_number(word_spacing)}));
      at.last_tw = word_spacing;
    }
    // Reordered only now, line by line: wrapping and measuring need the text in reading order, and
    // the visual order depends on where the lines break.
    const std::string visual = bidi::to_visual(line);
    if (source) {
      const std::string shown = metrics->legacy_indic || ref().indic ? indic::to_visual(visual) : visual;
      auto drawn_line = source_show(*metrics, shown, size, space, state.char_spacing, word_spacing);
      if (!drawn_line) return std::unexpected(std::move(drawn_line.error()));
      for (Op& op : *drawn_line) ops.push_back(std::move(op));
    } else {
      const auto runs = encoder(visual);
      if (!runs) return std::unexpected(EditError::refused(EditError::Kind::LineCannotBeShown, {{"line", line}}));
      for (const auto& [name, bytes] : *runs) {
        // The font in force carries over from line to line through `at`, so a Tf is written only
        // when a run really changes it.
        if (name != at.current) {
          ops.push_back(Op::create("Tf", {Object::name(name), op_number(size)}));
          at.current = name;
        }
        ops.push_back(Op::create("Tj", {Object(PdfString{bytes})}));
      }
    }
    // The measured width is in page units and lacks the justification, which is added separately.
    // At size 10 with a leading of 12, the second line's underline lies at -1.2 - 12 = -13.2.
    at.underline.push_back({offset, offset + w / scale + tw * spaces * state.horizontal_scale,
                            -0.12 * size - static_cast<double>(i) * leading});
    return {};
  }

  // ---- Into the page ----
  Step into_page() {
    std::set<std::size_t> remove = detail::paragraph_ops(lines, block());

    const auto& parsed = content.parsed;
    // Takes `ops` away, so write_ops must be finished by now and this stage can run only once.
    auto splice_at = paragraph_splice(parsed.ops, ref(), std::move(ops), std::move(remove));
    if (!splice_at) return std::unexpected(splice_at.error());

    const auto rewritten = splice(content.pieces, parsed.ops, std::move(*splice_at));
    Object contents = rewritten_contents(doc, content.streams, rewritten);
    PageUpdate update{std::move(contents), std::nullopt};
    // With the source font the resources need no change, and `update.resources` stays empty.
    // Otherwise the fonts go into the resources first, and then the resources into the update.
    if (!source) {
      resources.set("Font", Object(std::move(fonts)));
      update.resources = std::move(resources);
    }
    auto stored = update_dict(doc, content.page.reference, std::move(update));
    if (!stored) return std::unexpected(std::move(stored.error()));
    return {};
  }
};

}  // namespace

std::expected<std::optional<std::string>, EditError> detail::rewrite_read(
    Document& doc, std::size_t page, std::size_t block_index, const std::optional<std::string>& replacement,
    const BlockStyle& style, const std::vector<TextLine>& lines, const PageContent& content) {
  PlainRewrite r{doc, page, replacement, style, lines, content};
  // The stages run in a fixed order, each relying on fields the earlier ones set: place needs the
  // size and scale, choose_font the limit and indent, choose_leading `one_line` and `em`, and
  // write_ops all of these. The first refusal ends the rewrite.
  if (auto done = r.find_block(block_index); !done) return std::unexpected(std::move(done.error()));
  // A one-line paragraph whose words the user only retyped keeps the rest of its line as the
  // page drew it; anything else is laid out anew.
  if (style == BlockStyle{} && replacement && r.block_->lines.size() == 1 &&
      replacement->find_first_of("\r\n") == std::string::npos) {
    // When this yields no result, the paragraph is laid out anew by the stages below.
    if (auto by_words = replace_read(doc, page, r.block_->lines[0], *replacement, lines, content, true))
      return std::move(*by_words);
  }
  if (auto styled = r.styled_instead()) return std::move(*styled);
  if (!finite_style(style)) return std::unexpected(not_finite());
  if (auto done = r.read_state(); !done) return std::unexpected(std::move(done.error()));
  if (auto done = r.place(); !done) return std::unexpected(std::move(done.error()));
  if (auto done = r.choose_font(); !done) return std::unexpected(std::move(done.error()));
  if (auto done = r.choose_leading(); !done) return std::unexpected(std::move(done.error()));
  if (auto done = r.write_ops(); !done) return std::unexpected(std::move(done.error()));
  if (auto done = r.into_page(); !done) return std::unexpected(std::move(done.error()));
  // Names the font that stood in for the source font. It is empty when the source font or the
  // requested standard font was used.
  return std::move(r.note);
}

std::expected<std::optional<std::string>, EditError> rewrite_block(Document& doc, std::size_t page,
                                                                   std::size_t block,
                                                                   const std::optional<std::string>& text,
                                                                   const BlockStyle& style) {
  return rewrite_block_with_limit(doc, page, block, text, style);
}

}  // namespace folium_edit::text
