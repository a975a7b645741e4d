// Runs into lines, the page's paragraphs for editing and for reading, and the services the
// rewriting operations share.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "folium/content/walk.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/edit/bidi.hpp"
#include "folium/edit/indic.hpp"
#include "folium/edit/text.hpp"
#include "folium/fonts/embedding.hpp"
#include "text_detail.hpp"

namespace folium_edit::text {

using Kind = folium_cos::object::Object::Kind;

namespace {

// A missing or non-numeric operand counts as 0, so a malformed colour operator still yields a
// colour.
double num_operand(const Op& op, std::size_t i) {
  if (i >= op.operands.size()) return 0;
  const Object& o = op.operands[i];
  return o.kind() == Kind::Integer || o.kind() == Kind::Real ? *o.as_f64() : 0;
}

Rgb grey(double v) {
  v = std::clamp(v, 0.0, 1.0);
  return {v, v, v};
}
Rgb rgb(const Op& op) {
  return {std::clamp(num_operand(op, 0), 0.0, 1.0), std::clamp(num_operand(op, 1), 0.0, 1.0),
          std::clamp(num_operand(op, 2), 0.0, 1.0)};
}
// Each component is the paper left by its ink times that left by black: c = 0.2 with k = 0.5 gives
// a red of 0.8 * 0.5 = 0.4, and k = 1 gives black whatever the other inks are.
Rgb cmyk(const Op& op) {
  const double c = num_operand(op, 0), m = num_operand(op, 1), y = num_operand(op, 2),
               k = num_operand(op, 3);
  return {(1 - c) * (1 - k), (1 - m) * (1 - k), (1 - y) * (1 - k)};
}

// Leaves out where the operations stand in the content, so the same colour set in two places
// compares equal.
bool same_op(const Op& a, const Op& b) { return a.operator_ == b.operator_ && a.operands == b.operands; }

// The length of text space's unit up vector after both matrices; the translations play no part. An
// upright text matrix with d = 12 under a page matrix with d = 2 gives 24.
double vertical_scale(const Matrix& tm, const Matrix& ctm) {
  const double u = tm.c * ctm.a + tm.d * ctm.c;
  const double v = tm.c * ctm.b + tm.d * ctm.d;
  return std::sqrt(u * u + v * v);
}

bool blank(std::string_view text) { return folium_cos::utf8::trim_white_space(text).empty(); }

// NaN edges of the run are skipped, so one unmeasurable run does not spoil the line's box. A NaN
// already in the line's own box stays there.
Box line_union(const Box& line, const Box& run) {
  Box out = line;
  if (!std::isnan(run[0])) out[0] = std::min(out[0], run[0]);
  if (!std::isnan(run[1])) out[1] = std::min(out[1], run[1]);
  if (!std::isnan(run[2])) out[2] = std::max(out[2], run[2]);
  if (!std::isnan(run[3])) out[3] = std::max(out[3], run[3]);
  return out;
}

}  // namespace

// Searches from the end, because the last colour operator is the one in force. With none, the
// result is black, the initial fill colour in PDF.
Rgb fill_color(std::span<const Op> ops) {
  for (auto it = ops.rbegin(); it != ops.rend(); ++it) {
    using folium_content::walk::Operator;
    const Operator n = folium_content::walk::operator_of(it->operator_);
    if (n == Operator::fill_rgb) return rgb(*it);
    if (n == Operator::fill_gray) return grey(num_operand(*it, 0));
    if (n == Operator::fill_cmyk) return cmyk(*it);
    if (n == Operator::fill_color || n == Operator::fill_color_n) {
      // The colour space is not consulted: the operand count alone picks grey, RGB or CMYK. Any
      // other count gives black, and so does a lone pattern name, which reads as grey 0.
      switch (it->operands.size()) {
        case 1:
          return grey(num_operand(*it, 0));
        case 3:
          return rgb(*it);
        case 4:
          return cmyk(*it);
        default:
          return {0, 0, 0};
      }
    }
  }
  return {0, 0, 0};
}

// Decides whether a run from another text object may share the line's single stored state. The
// text matrix is compared without its translation, as the run naturally stands elsewhere, but the
// page matrix in full. A NaN on either side is never close, so it keeps them apart.
bool compatible_word(const TextLine& line, const Shown& run) {
  if (line.block != run.block) return false;
  const auto close = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
  const Matrix& a = line.text_matrix;
  const Matrix& b = run.text_matrix;
  if (!close(a.a, b.a) || !close(a.b, b.b) || !close(a.c, b.c) || !close(a.d, b.d)) return false;
  const Matrix& c = line.ctm;
  const Matrix& d = run.state.ctm;
  if (!close(c.a, d.a) || !close(c.b, d.b) || !close(c.c, d.c) || !close(c.d, d.d) ||
      !close(c.e, d.e) || !close(c.f, d.f)) {
    return false;
  }
  // The run's state as TextState::of gives it, read in place.
  const Ts& t = run.state;
  const TextState& s = line.state;
  if (!close(s.char_spacing, t.char_spacing) || !close(s.word_spacing, t.word_spacing) ||
      !close(s.horizontal_scale, t.horizontal_scale) || !close(s.rise, t.rise)) {
    return false;
  }
  // Compares the operators and not the colour they give: black set as grey and black set as RGB do
  // not match here.
  return std::equal(s.fill_ops.begin(), s.fill_ops.end(), t.fill_ops.begin(), t.fill_ops.end(), same_op);
}

// A code known to lack a glyph is refused first. Composite fonts and fonts without a width list
// offer nothing more to check and are taken to draw it. Otherwise the code needs a positive width:
// first_char 32 with three widths covers 32 to 34. The lower bound is tested before the unsigned
// subtraction, which would wrap.
bool draws_code(const Metrics& metrics, std::uint32_t code) {
  if (metrics.no_glyph && metrics.no_glyph->contains(code)) return false;
  if (metrics.composite || metrics.widths.empty()) return true;
  return code >= metrics.first_char && code - metrics.first_char < metrics.widths.size() &&
         metrics.widths[code - metrics.first_char] > 0;
}

// Asks for a positive width on top of draws_code, which accepts codes of composite fonts and of
// fonts without a width list without looking at their width.
bool draws_space(const Metrics& metrics) {
  const auto bytes = metrics.encode(" ");
  if (!bytes) return false;
  const auto codes = metrics.codes(*bytes);
  return !codes.empty() && std::ranges::all_of(codes, [&](const auto& c) {
    return draws_code(metrics, c.code) && metrics.width(c.code) > 0;
  });
}

// Checks the pieces between spaces and never the spaces themselves, so a subset without a space
// glyph can still pass; draws_space answers for the space.
bool source_encodes(const Metrics& metrics, std::string_view text) {
  std::size_t from = 0;
  while (true) {
    const std::size_t space = text.find(' ', from);
    const std::string_view piece = text.substr(from, space == std::string_view::npos ? text.npos : space - from);
    const auto bytes = metrics.encode(piece);
    if (!bytes) return false;
    for (const auto& code : metrics.codes(*bytes))
      if (!draws_code(metrics, code.code)) return false;
    if (space == std::string_view::npos) return true;
    from = space + 1;
  }
}

// Looks only at operations before `index`, capped to the list's length. The nearest font operator
// decides: if its size is missing or not a number the answer is nothing, not the size of an
// earlier one.
std::optional<double> font_size_before(std::span<const Op> ops, std::size_t index) {
  for (std::size_t i = std::min(index, ops.size()); i-- > 0;) {
    if (folium_content::walk::operator_of(ops[i].operator_) != folium_content::walk::Operator::font) continue;
    if (ops[i].operands.size() < 2) return std::nullopt;
    const Object& s = ops[i].operands[1];
    if (s.kind() == Kind::Integer || s.kind() == Kind::Real) return *s.as_f64();
    return std::nullopt;
  }
  return std::nullopt;
}

// Both names go through face_key before they are compared. A font of the right family that cannot
// draw the text is passed over, so another subset of that family may still be found; among
// several, the first resource name in map order wins.
std::optional<std::pair<std::string, std::shared_ptr<const Metrics>>> font_by_family(
    const std::map<std::string, std::shared_ptr<const Metrics>>& fonts, std::string_view family,
    std::string_view text) {
  const std::string want = folium_fonts::embedding::face_key(family);
  for (const auto& [name, metrics] : fonts) {
    if (metrics && folium_fonts::embedding::face_key(metrics->base_font) == want &&
        source_encodes(*metrics, text)) {
      return std::pair{name, metrics};
    }
  }
  return std::nullopt;
}

// Entries are keyed by resource name alone, so one cache must serve one Font dictionary: the same
// name in another would get the first one's metrics. A missing font is cached with the fallback
// metrics, and the result is never null.
std::shared_ptr<const Metrics> MetricsCache::get(const Document& doc, const Dict& fonts,
                                                 const std::string& name) {
  auto it = entries_.find(name);
  if (it != entries_.end()) return it->second;
  const Object* entry = fonts.get(name);
  auto dict = entry ? doc.dict(*entry) : std::nullopt;
  auto metrics = std::make_shared<const Metrics>(dict ? Metrics::from_dict(doc, *dict) : Metrics::fallback());
  entries_.emplace(name, metrics);
  return metrics;
}

namespace detail {

// The state, matrices, start, baseline, size and colour come from this first run, and `join`
// leaves them as they are. They therefore describe where the line begins, not its later runs.
TextLine line_of(const Shown& run, std::size_t stream) {
  TextLine line;
  line.block = run.block;
  line.text = run.text;
  line.font = folium_cos::utf8::lossy_utf8(run.font);
  line.base_font = run.base_font;
  line.ops.push_back(run.op);
  line.ops.insert(line.ops.end(), run.merged_ops.begin(), run.merged_ops.end());
  line.state = TextState::of(run.state);
  line.bt_state = TextState::of(run.bt_state);
  line.text_matrix = run.text_matrix;
  line.line_matrix = run.line_matrix;
  line.scale = vertical_scale(run.text_matrix, run.state.ctm);
  line.ctm = run.state.ctm;
  line.baseline = run.baseline;
  line.start = run.start;
  line.bt_op = run.bt_op;
  line.fallback_name = run.fallback_name;
  line.bbox = run.bbox;
  line.size = run.size;
  line.color = fill_color(run.state.fill_ops);
  line.stream = stream;
  line.bold = run.bold;
  line.italic = run.italic;
  line.all_mapped = run.all_mapped;
  line.indic = run.indic;
  line.rtl_actual = run.rtl_actual;
  line.actual_text = run.actual_text;
  return line;
}

bool continues(const TextLine& line, const Shown& prev, const Shown& run, bool split_invisible) {
  if (line.block != run.block || line.rtl_actual != run.rtl_actual) return false;
  if (run.text_object != prev.text_object && !compatible_word(line, run)) return false;
  // A blank run skips the font, size and colour tests, so a space set in another font does not
  // break the line.
  if (!blank(run.text)) {
    // The line's font name has been through lossy_utf8 while the run's is still raw bytes, so a
    // name that is not valid UTF-8 must be converted before the two can match.
    const bool same_font = line.font == run.font ||
                           (!folium_cos::utf8::valid_utf8(run.font) &&
                            line.font == folium_cos::utf8::lossy_utf8(run.font)) ||
                           (line.fallback_name && run.fallback_name && *line.fallback_name == *run.fallback_name);
    if (!same_font) return false;
    if (!(std::fabs(run.size - line.size) < 0.01) || run.bold != line.bold || run.italic != line.italic) {
      return false;
    }
    if (fill_color(run.state.fill_ops) != line.color) return false;
  }
  // The limits below scale with the previous run's size, taken as at least 1. At size 12 the
  // baselines must differ by less than 3.6, the run may start less than 12 before the previous
  // end, and the gap must stay under 36 within one text object or 18 across two. The negated
  // comparisons make a NaN break the line.
  const double s = std::max(prev.size, 1.0);
  if (!(std::fabs(run.baseline - prev.baseline) < 0.3 * s)) return false;
  if (!(run.start > prev.end - s)) return false;
  const double gap = run.start - prev.end;
  const double f = run.text_object == prev.text_object ? 3.0 : 1.5;
  if (!(gap < f * s)) return false;
  // Render mode 3 is invisible text. At size 12 it is split off from a gap of 7.2 on, where
  // visible text would still continue.
  return !(split_invisible && gap >= 0.6 * s && run.state.render_mode == 3);
}

// Expects that `continues` has accepted the run. A gap above a fifth of the line's size, so over 2
// at size 10, stands for a space, unless the text on either side of it already has one.
void join(TextLine& line, const Shown& prev, const Shown& run) {
  const double gap = run.start - prev.end;
  if (gap > 0.2 * line.size && (line.text.empty() || line.text.back() != ' ') &&
      (run.text.empty() || run.text.front() != ' ')) {
    line.text.push_back(' ');
  }
  line.text += run.text;
  line.bbox = line_union(line.bbox, run.bbox);
  line.ops.push_back(run.op);
  line.ops.insert(line.ops.end(), run.merged_ops.begin(), run.merged_ops.end());
  // One unmapped run marks the whole line as not fully mapped, while a single Indic or ActualText
  // run is enough to set the other two flags.
  line.all_mapped = line.all_mapped && run.all_mapped;
  line.indic = line.indic || run.indic;
  line.actual_text = line.actual_text || run.actual_text;
}

}  // namespace detail

std::expected<std::vector<TextLine>, EditError> text_lines(const Document& doc, std::size_t page) {
  detail::PageContent content;
  return detail::text_lines_of(doc, page, content);
}

std::expected<std::vector<TextLine>, EditError> detail::text_lines_of(const Document& doc, std::size_t page,
                                                                      PageContent& content) {
  auto found = page_dict(doc, page);
  if (!found) return std::unexpected(found.error());
  content.page = std::move(*found);
  const Dict& dict = content.page.dict;
  const Dict resources = detail::entries(doc, dict.get("Resources"));
  const Dict fonts = detail::entries(doc, resources.get("Font"));

  content.streams = content_streams(doc, dict);
  const auto& streams = content.streams;
  // The streams are parsed as one, so operation offsets run through the joined bytes; stream_of
  // turns them back into stream numbers.
  content.pieces = joined_streams(streams);
  const auto& pieces = content.pieces;
  content.parsed = pieces.parse();
  const auto& parsed = content.parsed;

  std::vector<Shown> runs = shown_runs(doc, parsed.ops, fonts, true);

  std::vector<TextLine> lines;
  const auto stream_of = [&](const Shown& run) -> std::size_t {
    if (run.op >= parsed.ops.size() || pieces.ends.empty()) return 0;
    const std::size_t at = parsed.ops[run.op].range.start;
    // The ends are exclusive: with ends 100 and 250, offset 99 is in stream 0 and offset 100 in
    // stream 1. An offset past the last end counts to the last stream.
    const auto it = std::upper_bound(pieces.ends.begin(), pieces.ends.end(), at);
    return it == pieces.ends.end() ? pieces.ends.size() - 1
                                   : static_cast<std::size_t>(it - pieces.ends.begin());
  };
  std::size_t prev_stream = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Shown& run = runs[i];
    const std::size_t stream = stream_of(run);
    // A change of stream starts a new line whatever the geometry says, so each line belongs to the
    // one stream it records.
    if (i > 0 && !lines.empty() && stream == prev_stream && detail::continues(lines.back(), runs[i - 1], run, true)) {
      detail::join(lines.back(), runs[i - 1], run);
    } else {
      lines.push_back(detail::line_of(run, stream));
    }
    prev_stream = stream;
  }
  // Moved out only now, as the loop above still refers to the runs. They include those of blank
  // lines dropped below.
  content.runs = std::move(runs);
  // Reordering waits until the lines are complete, because joining checks for spaces at the ends
  // of the text as drawn and bidi needs the whole line. The Indic step comes before bidi;
  // right-to-left ActualText skips both, other ActualText only the Indic step.
  for (TextLine& line : lines) {
    if (line.rtl_actual) continue;
    if (line.indic && !line.actual_text) line.text = indic::to_logical(line.text);
    line.text = bidi::to_logical(line.text);
  }
  // Line indexes used by the blocks and the rewrites count the lines left after this removal.
  std::erase_if(lines, [](const TextLine& l) { return blank(l.text); });
  return lines;
}

std::expected<std::vector<TextBlock>, EditError> text_blocks(const Document& doc, std::size_t page) {
  auto lines = text_lines(doc, page);
  if (!lines) return std::unexpected(lines.error());
  return regions::group_layout(*lines, true);
}

// Unlike text_lines_of, this parses each stream by itself and hands the walk's state on through
// `carry`, so the streams must be walked in order. Of the two reorderings only the Indic one is
// applied here.
std::expected<std::vector<TextBlock>, EditError> reading_blocks(const Document& doc,
                                                                std::size_t page) {
  auto found = page_dict(doc, page);
  if (!found) return std::unexpected(found.error());
  const Dict resources = detail::entries(doc, found->dict.get("Resources"));
  const auto streams = content_streams(doc, found->dict);
  reading_lines::LineWalk context;
  context.document = &doc;
  // The page's own streams take the numbers from 0 up, so the first free one is their count.
  context.next_stream = static_cast<std::int64_t>(streams.size());
  std::size_t used = 0;
  for (const auto& s : streams) used += s.second.size();
  // The minimum keeps the unsigned subtraction from wrapping: streams larger than the whole budget
  // leave 0.
  context.budget = CONTENT_BUDGET - std::min(used, CONTENT_BUDGET);
  Carry carry;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const auto parsed = folium_content::parse(std::span<const std::uint8_t>(streams[i].second));
    reading_lines::walk(context, parsed.ops, resources, carry, static_cast<std::int64_t>(i));
  }
  for (TextLine& line : context.lines) {
    if (line.indic && !line.actual_text) line.text = indic::to_logical(line.text);
  }
  std::erase_if(context.lines, [](const TextLine& l) { return blank(l.text); });
  return regions::group_layout(context.lines, false);
}

// Picks every line whose overlap with one of the boxes covers more than half of the smaller of the
// two. A 100 by 10 line sharing 30 by 10 with a 50 by 10 box gives 300 / 500 = 0.6 and is taken.
// Lines the boxes were made from match themselves, if their area is positive.
std::vector<std::size_t> coincident_ops(std::span<const TextLine> lines, std::span<const Box> boxes) {
  std::vector<std::size_t> out;
  const auto area = [](const Box& b) {
    const double a = (b[3] - b[1]) * (b[2] - b[0]);
    return std::isnan(a) ? 0.0 : std::max(a, 0.0);
  };
  for (const TextLine& line : lines) {
    const double al = area(line.bbox);
    for (const Box& box : boxes) {
      const double m = std::min(al, area(box));
      // Skips empty boxes and those with a NaN area, which `area` turns into 0, and so keeps the
      // division below from dividing by zero.
      if (!(m > 0)) continue;
      const double w = std::max(std::min(line.bbox[2], box[2]) - std::max(line.bbox[0], box[0]), 0.0);
      const double h = std::max(std::min(line.bbox[3], box[3]) - std::max(line.bbox[1], box[1]), 0.0);
      if (w * h / m > 0.5) {
        out.insert(out.end(), line.ops.begin(), line.ops.end());
        break;
      }
    }
  }
  // Lines may share operations, so the result is sorted and each index kept once.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Assigns each character of the edited text to a source line by comparing it with the old text.
// The common beginning and end keep their lines, and what lies between takes the line of the
// character before the change. Offsets are in bytes, while the comparison goes by character.
std::vector<Span> TextBlock::edited_spans(std::string_view edited) const {
  // Beyond the limit nothing is compared: the whole edited text becomes one span on the block's
  // first line.
  if (text.size() > MAX_EDITED_TEXT || edited.size() > MAX_EDITED_TEXT) {
    return {Span{0, edited.size(), lines.empty() ? 0 : lines.front()}};
  }
  struct Char {
    std::size_t offset;
    char32_t c;
  };
  const auto chars_of = [](std::string_view s) {
    std::vector<Char> out;
    std::size_t i = 0;
    while (i < s.size()) {
      const std::size_t at = i;
      out.push_back({at, folium_cos::utf8::next_char(s, i)});
    }
    return out;
  };
  const auto old_chars = chars_of(text);
  const auto new_chars = chars_of(edited);
  std::vector<std::size_t> old_index(old_chars.size(), 0);
  std::size_t entry = 0;
  for (std::size_t i = 0; i < old_chars.size(); ++i) {
    if (spans.empty()) break;
    while (entry < spans.size() && !(spans[entry].end > old_chars[i].offset)) ++entry;
    // `entry` only moves forward, which relies on the spans being in text order. Characters after
    // the last span take its line.
    old_index[i] = entry < spans.size() ? spans[entry].line : spans.back().line;
    if (entry >= spans.size()) entry = spans.size() - 1;
  }
  const std::size_t m = old_chars.size();
  const std::size_t n = new_chars.size();
  const std::size_t shorter = std::min(m, n);
  std::size_t p = 0;
  while (p < shorter && old_chars[p].c == new_chars[p].c) ++p;
  std::size_t q = 0;
  // The common end may not reach into the common beginning, or a character would be counted twice.
  // From "aa" to "aaa" the beginning takes both old characters, leaving none for the end, and the
  // third "a" counts as inserted.
  if (p < shorter) {
    while (q < shorter - p && old_chars[m - 1 - q].c == new_chars[n - 1 - q].c) ++q;
  }
  // Text inserted at the very start has no character before it and takes the first old character's
  // line; with no old text the index is 0.
  const std::size_t fill = m == 0 ? 0 : old_index[p == 0 ? 0 : p - 1];
  std::vector<Span> out;
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t index = fill;
    if (i < p) {
      index = old_index[i];
    } else if (i >= n - q) {
      // Counts from the end of both texts: from "abc" to "abXc" the final c is new character 3 and
      // maps to old character 3 - (4 - 3) = 2.
      index = old_index[m - (n - i)];
    }
    // Each span ends where the next character begins, so the spans join without gaps, cover the
    // whole edited text and never cut a multi-byte character.
    const std::size_t end = i + 1 < n ? new_chars[i + 1].offset : edited.size();
    if (!out.empty() && out.back().line == index) {
      out.back().end = end;
    } else {
      out.push_back(Span{new_chars[i].offset, end, index});
    }
  }
  return out;
}

}  // namespace folium_edit::text
