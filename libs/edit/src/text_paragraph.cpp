// The pieces a paragraph rewrite is built from: breaking the new text into lines, measuring
// and placing a line, encoding it in the chosen font, and the tests that send a paragraph to
// the styled rewrite instead.

#include "folium/content/walk.hpp"
#include "folium/edit/text_paragraph.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "folium/cos/utf8.hpp"
#include "folium/edit/indic.hpp"
#include "folium/edit/text_type3.hpp"
#include "folium/fonts/embedding.hpp"
#include "folium/fonts/sfnt.hpp"
#include "folium/fonts/win_ansi.hpp"

namespace folium_edit::text {

namespace {

// The words of `text` as views into it.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  std::size_t start = 0;
  bool in_word = false;
  while (i < text.size()) {
    // Taken before next_char advances i, so a word ends at the first byte of the white space after
    // it, however many bytes that character has.
    const std::size_t at = i;
    const char32_t c = folium_cos::utf8::next_char(text, i);
    if (white_space(c)) {
      if (in_word) out.push_back(text.substr(start, at - start));
      in_word = false;
    } else if (!in_word) {
      start = at;
      in_word = true;
    }
  }
  if (in_word) out.push_back(text.substr(start));
  return out;
}

std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++n) folium_cos::utf8::next_char(text, i);
  return n;
}

// Combining marks, the blocks from Hebrew to Tibetan, Khmer, and the joiner and direction
// controls: characters whose glyph or place can depend on those around them.
bool shaped_range(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0590 && c <= 0x0FFF) || (c >= 0x1780 && c <= 0x17FF) ||
         (c >= 0x200C && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Exact comparison in which a NaN is never equal.
bool same(double a, double b) { return a == b; }

}  // namespace

// The Unicode property includes U+00A0 and U+3000, so words_of, and with it wrap, also splits at a
// no-break space.
bool white_space(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0;
}

std::string single_spaced(std::string_view text) {
  std::string out;
  for (const auto word : words_of(text)) {
    if (!out.empty()) out += ' ';
    out.append(word);
  }
  return out;
}

// Greedy: a word joins the current line while the whole candidate, space included, measures no
// more than the limit, which is first_max until a line has been finished. Words are not split, so
// one wider than the limit stands alone and overflows. Counting characters with max 10, "aaa bbb
// cccc" gives "aaa bbb" and "cccc", as all three would take 12.
std::vector<std::string> wrap(std::string_view text, double max, const LineMeasure& measure,
                              std::optional<double> first_max) {
  std::vector<std::string> lines;
  std::string current;
  for (const auto word : words_of(text)) {
    if (current.empty()) {
      current.assign(word);
      continue;
    }
    std::string candidate = current;
    candidate += ' ';
    candidate.append(word);
    if (measure(candidate) <= (lines.empty() ? first_max.value_or(max) : max)) {
      current = std::move(candidate);
    } else {
      lines.push_back(std::move(current));
      current.assign(word);
    }
  }
  // Text without words still yields one empty line, so callers can rely on a first line.
  if (!current.empty() || lines.empty()) lines.push_back(std::move(current));
  return lines;
}

double line_width(const ParagraphFont& font, const LineParams& p, std::string_view line) {
  double w = 0;
  switch (font.kind) {
    case ParagraphFont::Kind::Source: {
      if (!font.metrics) return 0;
      // Legacy Indic fonts are measured in visual order, the order in which their codes are drawn.
      const std::string visual = font.metrics->legacy_indic ? indic::to_visual(line) : std::string(line);
      w = source_width(*font.metrics, visual, p.size, p.space, p.char_spacing, p.word_spacing);
      break;
    }
    case ParagraphFont::Kind::Standard: {
      const auto n = static_cast<double>(char_count(line));
      const auto family = static_cast<folium_fonts::StandardFamily>(font.family);
      w = folium_fonts::standard_text_width(folium_fonts::standard_font_name(family, font.bold, false), line,
                                            p.size);
      w += n * p.char_spacing;
      break;
    }
    case ParagraphFont::Kind::Type3: {
      if (!font.fallback) return 0;
      const auto chars = folium_fonts::sfnt::chars(line);
      // Each advance counts once per occurrence: "aab" with advances 0.5 and 0.6 at size 10 is 2 *
      // 5 + 6 = 16 before spacing. A character without an advance adds its character spacing
      // alone.
      for (const auto& [c, advance] : font.fallback->advances)
        w += static_cast<double>(std::ranges::count(chars, c)) * advance * p.size;
      w += static_cast<double>(chars.size()) * p.char_spacing;
      break;
    }
  }
  return w * p.horizontal_scale * p.scale;
}

// available, width and grown_from are scaled widths; dividing by scale, which must not be zero,
// gives the offset in unscaled units. With 200 available, width 120 and scale 2, free is 40 and a
// centred line starts at 20. A line wider than the space has no free width and starts at 0.
double line_offset(std::uint8_t align, double available, double width, double scale, bool rtl,
                   std::optional<double> grown_from) {
  const double free = std::max(available - width, 0.0) / scale;
  switch (align) {
    case ALIGN_CENTRE:
      return free * 0.5;
    case ALIGN_RIGHT:
      // Measured from grown_from instead of the available width, and not clamped: 80 with width
      // 100 and scale 2 gives -10, so the line grows leftwards and its right edge stays.
      return grown_from ? (*grown_from - width) / scale : free;
    case ALIGN_JUSTIFY:
      return rtl ? free : 0;
    default:
      return 0;
  }
}

// The encoder keeps a reference to metrics, which has to outlive it, but owns the resource name.
LineEncoder source_encoder(const Metrics& metrics, std::string resource) {
  return [&metrics, resource = std::move(resource)](std::string_view line) -> std::optional<std::vector<FontRun>> {
    auto bytes = metrics.encode(line);
    if (!bytes) return std::nullopt;
    return std::vector<FontRun>{{resource, std::move(*bytes)}};
  };
}

LineEncoder type3_encoder(const Type3Fallback& fallback) {
  return [&fallback](std::string_view line) -> std::optional<std::vector<FontRun>> {
    auto runs = type3_encode(fallback, line);
    if (!runs) return std::nullopt;
    return std::vector<FontRun>(runs->begin(), runs->end());
  };
}

// This encoder does not report failure: a character outside WinAnsi comes out as '?', so
// win_ansi_shows has to be asked beforehand.
LineEncoder standard_encoder(std::string resource) {
  return [resource = std::move(resource)](std::string_view line) -> std::optional<std::vector<FontRun>> {
    return std::vector<FontRun>{{resource, folium_fonts::win_ansi(line)}};
  };
}

// The encoding has one byte per character, so both sides share an index. A '?' that was not one in
// the text marks a character the encoding lacks: a Cyrillic letter fails, a typed question mark
// passes.
bool win_ansi_shows(std::string_view text) {
  const std::string encoded = folium_fonts::win_ansi(text);
  const auto chars = folium_fonts::sfnt::chars(text);
  for (std::size_t i = 0; i < chars.size() && i < encoded.size(); ++i)
    if (chars[i] != '?' && encoded[i] == '?') return false;
  return true;
}

bool complex_text(std::string_view base_font, std::string_view text) {
  for (const char32_t c : folium_fonts::sfnt::chars(text))
    if (c == '\n' || shaped_range(c)) return true;
  return !folium_fonts::embedding::matching_faces(base_font).empty();
}

bool mixed_style(const TextBlock& block, std::span<const TextLine> lines) {
  if (block.lines.empty() || block.lines.front() >= lines.size()) return false;
  const TextLine& first = lines[block.lines.front()];
  for (std::size_t i = 1; i < block.lines.size(); ++i) {
    if (block.lines[i] >= lines.size()) continue;
    const TextLine& line = lines[block.lines[i]];
    // Lines are compared with the first one, exactly and without tolerance. A NaN size or colour
    // therefore counts as mixed, even against the same NaN.
    if (line.font != first.font || !same(line.size, first.size) || !same(line.color[0], first.color[0]) ||
        !same(line.color[1], first.color[1]) || !same(line.color[2], first.color[2]))
      return true;
  }
  return false;
}

std::vector<Op> restore_ops(const TextState& state) {
  std::vector<Op> out = state.ops();
  if (!state.font) std::erase_if(out, [](const Op& op) { return folium_content::walk::operator_of(op.operator_) == folium_content::walk::Operator::font; });
  return out;
}

std::vector<folium_cos::object::Object> matrix_operands(const Matrix& m) {
  return {op_number(m.a), op_number(m.b), op_number(m.c), op_number(m.d), op_number(m.e), op_number(m.f)};
}

std::expected<ParagraphSplice, EditError> paragraph_splice(std::span<const Op> parsed,
                                                           const TextLine& first,
                                                           std::vector<Op> ops,
                                                           std::set<std::size_t> remove) {
  const std::size_t anchor = first.ops.empty() ? first.bt_op : first.ops.front();
  if (anchor >= parsed.size() || first.bt_op > anchor)
    return std::unexpected(EditError::refused(EditError::Kind::PageContentChanged));
  const auto shows_text = [](const Op& op) {
    return folium_content::walk::shows_text(folium_content::walk::operator_of(op.operator_));
  };
  bool inside = false;
  // Looks for text shown between the BT and the paragraph that is not being removed. With BT at 10
  // and the anchor at 14, a kept Tj at 12 sets inside; if 12 is in remove, it does not.
  for (std::size_t k = first.bt_op; k < anchor && !inside; ++k)
    inside = shows_text(parsed[k]) && !remove.contains(k);
  ParagraphSplice splice_at;
  // Kept text comes earlier in the same text object, so the object is closed here, the new
  // operators go in, and it is reopened for what follows. BT resets the text matrices, so Tm has
  // to come after it to put the line matrix back.
  if (inside) {
    splice_at.anchor = anchor;
    splice_at.ops.push_back(Op::create("ET", {}));
    for (Op& op : ops) splice_at.ops.push_back(std::move(op));
    for (Op& op : restore_ops(first.state)) splice_at.ops.push_back(std::move(op));
    splice_at.ops.push_back(Op::create("BT", {}));
    splice_at.ops.push_back(Op::create("Tm", matrix_operands(first.line_matrix)));
  } else {
    // Nothing kept precedes the paragraph, so the new operators go in at the BT, followed by the
    // state in force there.
    splice_at.anchor = first.bt_op;
    splice_at.ops = std::move(ops);
    for (Op& op : restore_ops(first.bt_state)) splice_at.ops.push_back(std::move(op));
  }
  // Moved last because the search above still reads remove.
  splice_at.remove = std::move(remove);
  return splice_at;
}

}  // namespace folium_edit::text
