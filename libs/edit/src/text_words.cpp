// Replacing only the words of a line that the new text changes. The line's show operator is
// cut into words and the gaps between them exactly as the page drew them (TJ displacements,
// space glyphs with Tc and Tw, kerning inside a word); the words the user kept are written
// back element for element, the new words take the gaps the line already uses, and the
// width they gain or lose is settled in the gaps after them, so that the kept words stay
// where they were and a justified line keeps its right edge.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "folium/content/walk.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/edit/bidi.hpp"
#include "folium/edit/text.hpp"
#include "folium/edit/text_source.hpp"
#include "folium/edit/text_type3.hpp"
#include "folium/fonts/sfnt.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "text_detail.hpp"

namespace folium_edit::text::detail {

// Named, not anonymous: the library's sources are compiled in batches.
namespace line_words {

using folium_cos::object::Array;
using Kind = folium_cos::object::Object::Kind;
using folium_cos::object::PdfString;

// A word or the gap after it: the TJ elements that draw it and the advance they make in
// unscaled text space.
struct Part {
  Array elements;
  std::string text;
  double width = 0;
  bool has_strings = false;
};

void add_bytes(Part& part, std::string_view bytes) {
  part.has_strings = true;
  if (!part.elements.empty()) {
    if (auto* last = part.elements.back().as_string_mut()) {
      last->bytes.append(bytes);
      return;
    }
  }
  part.elements.push_back(Object(PdfString{std::string(bytes)}));
}

// The line as the page drew it: gaps[i] comes before words[i], the last gap after the last
// word (either may be empty).
struct Drawn {
  std::vector<Part> words;
  std::vector<Part> gaps;
};

struct Setting {
  const Metrics* metrics = nullptr;
  double size = 0;
  double hscale = 1;
  double tc = 0;
  double tw = 0;
};

bool is_gap_text(std::string_view t) {
  return !t.empty() && std::ranges::all_of(t, [](char c) { return c == ' ' || c == '\t'; });
}

// The words and gaps of the shown elements; a displacement counts as a gap where the page's
// text reads a space for it.
Drawn cut(std::span<const Object> elements, const Setting& s) {
  Drawn d;
  d.gaps.emplace_back();
  bool in_word = false;
  const auto to_gap = [&] {
    if (in_word) d.gaps.emplace_back();
    in_word = false;
  };
  const auto to_word = [&] {
    if (!in_word) d.words.emplace_back();
    in_word = true;
  };
  for (const Object& element : elements) {
    if (const auto* string = element.as_string()) {
      std::size_t at = 0;
      for (const auto& code : s.metrics->codes(string->bytes)) {
        const std::string_view bytes = std::string_view(string->bytes).substr(at, code.len);
        at += code.len;
        const std::string t = s.metrics->decode(bytes);
        double w = s.metrics->width(code.code) * s.size + s.tc;
        if (code.len == 1 && code.code == 32) w += s.tw;
        if (is_gap_text(t)) to_gap(); else to_word();
        Part& part = in_word ? d.words.back() : d.gaps.back();
        add_bytes(part, bytes);
        if (in_word) part.text += t;
        part.width += w;
      }
    } else if (element.kind() == Kind::Integer || element.kind() == Kind::Real) {
      const double advance = -*element.as_f64() / 1000.0 * s.size;
      if (advance * s.hscale > 0.2 * s.size) to_gap();
      Part& part = in_word ? d.words.back() : d.gaps.back();
      part.elements.push_back(element);
      part.width += advance;
    }
  }
  if (in_word) d.gaps.emplace_back();
  return d;
}

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t at = std::min(text.find(' ', from), text.size());
    if (at > from) out.emplace_back(text.substr(from, at - from));
    from = at + 1;
  }
  return out;
}

// A displacement that moves the pen by `width` (unscaled text space).
Object displacement(double width, double size) { return op_number(-width * 1000.0 / size); }

// How the new words are drawn: the source font, a standard WinAnsi font or Type3 fonts.
struct NewWords {
  std::string font;  // resource name; the source font's when it draws them
  std::vector<std::vector<std::pair<std::string, Array>>> runs;  // per word: (font, TJ elements)
  std::vector<double> widths;
  std::optional<std::string> label;
};

// The one displacement a letter-spaced word puts after each of its glyphs, when every word
// of `words` is drawn so.
std::optional<Object> tracking_of(std::span<const Part> words, const Setting& s) {
  std::optional<Object> found;
  for (const Part& w : words) {
    if (w.elements.size() < 4 || w.elements.size() % 2 != 0) return std::nullopt;
    for (std::size_t i = 0; i < w.elements.size(); i += 2) {
      const auto* string = w.elements[i].as_string();
      const Object& n = w.elements[i + 1];
      if (!string || s.metrics->codes(string->bytes).size() != 1 || !n.as_f64()) return std::nullopt;
      if (!found) found = n;
      if (*n.as_f64() != *found->as_f64()) return std::nullopt;
    }
  }
  return found;
}

Array strings(std::string bytes) { return Array{Object(PdfString{std::move(bytes)})}; }

std::expected<NewWords, EditError> draw_new(Document& doc, Dict& fonts, const TextLine& line,
                                            const std::string& source, const std::vector<std::string>& words,
                                            const Setting& s, const std::optional<Object>& tracking) {
  NewWords out;
  out.font = source;
  std::string joined;
  for (const auto& w : words) joined += (joined.empty() ? "" : " ") + w;
  const auto width_of = [&](const Metrics& m, std::string_view bytes) {
    double width = 0;
    for (const auto& c : m.codes(bytes)) width += m.width(c.code) * s.size + s.tc;
    return width;
  };
  if (std::ranges::all_of(words, [&](const auto& w) { return source_encodes(*s.metrics, w); })) {
    for (const auto& w : words) {
      const std::string bytes = *s.metrics->encode(w);
      double width = width_of(*s.metrics, bytes);
      if (!tracking) {
        out.runs.push_back({{source, strings(bytes)}});
      } else {
        // A letter-spaced line keeps its letter spacing in the new words.
        Array elements;
        std::size_t at = 0;
        for (const auto& c : s.metrics->codes(bytes)) {
          elements.push_back(Object(PdfString{bytes.substr(at, c.len)}));
          elements.push_back(*tracking);
          width += -*tracking->as_f64() / 1000.0 * s.size;
          at += c.len;
        }
        out.runs.push_back({{source, std::move(elements)}});
      }
      out.widths.push_back(width);
    }
    return out;
  }
  if (!needs_type3(joined)) {
    // A letter the source font lacks: the words are drawn in the nearest standard font.
    const std::string base = base_font(source_family(line.base_font), line.bold, line.italic);
    std::string name = "FLEd" + base;
    std::erase(name, '-');
    const Metrics standard = Metrics::from_dict(doc, folium_fonts::measured_standard_font(base));
    for (const auto& w : words) {
      std::string bytes = folium_fonts::win_ansi(w);
      const auto chars = folium_fonts::sfnt::chars(w);
      for (std::size_t i = 0; i < chars.size() && i < bytes.size(); ++i) {
        if (chars[i] != '?' && bytes[i] == '?')
          return std::unexpected(EditError::refused(EditError::Kind::StandardFontCannotShow,
                                                    {{"text", joined}, {"font", line.base_font}}));
      }
      out.widths.push_back(width_of(standard, bytes));
      out.runs.push_back({{name, strings(std::move(bytes))}});
    }
    fonts.set(name, Object(folium_fonts::standard_font(base)));
    out.label = base;
    return out;
  }
  auto fallback = type3_font(doc, fonts, joined);
  if (!fallback) return std::unexpected(std::move(fallback.error()));
  for (const auto& w : words) {
    auto runs = type3_encode(*fallback, w);
    if (!runs)
      return std::unexpected(
          EditError::refused(EditError::Kind::FallbackCannotShow, {{"text", joined}, {"family", fallback->family}}));
    double width = 0;
    for (const char32_t c : folium_fonts::sfnt::chars(w)) {
      const auto it = std::ranges::find(fallback->advances, c, &std::pair<char32_t, double>::first);
      width += (it == fallback->advances.end() ? 0.0 : it->second) * s.size + s.tc;
    }
    out.widths.push_back(width);
    std::vector<std::pair<std::string, Array>> word;
    for (auto& [font, codes] : *runs) word.emplace_back(font, strings(std::move(codes)));
    out.runs.push_back(std::move(word));
  }
  out.label = fallback->family + " Type3";
  return out;
}

// The TJ elements of the new line, cut where the font changes.
class Writer {
 public:
  Writer(std::string source, double size) : source_(std::move(source)), size_(size) {}

  void elements(const std::string& font, const Array& elements) {
    if (elements.empty()) return;
    if (segments_.empty() || segments_.back().first != font) segments_.emplace_back(font, Array{});
    for (const Object& e : elements) {
      Array& to = segments_.back().second;
      if (const auto* s = e.as_string(); s && !to.empty() && to.back().as_string()) {
        to.back().as_string_mut()->bytes += s->bytes;
      } else {
        to.push_back(e);
      }
    }
  }
  // A gap drawn with the source font's space glyphs cannot go into another font's string:
  // there it becomes the displacement of the same width.
  void gap(const Part& gap, double adjust) {
    const std::string font = segments_.empty() ? source_ : segments_.back().first;
    if (font == source_ || !gap.has_strings) {
      elements(font, gap.elements);
    } else if (gap.width != 0) {
      elements(font, {displacement(gap.width, size_)});
    }
    if (std::fabs(adjust) * 1000.0 / size_ >= 0.005) elements(font, {displacement(adjust, size_)});
  }

  std::vector<Op> ops() const {
    std::vector<Op> out;
    std::string current = source_;
    for (const auto& [font, elements] : segments_) {
      if (font != current) out.push_back(Op::create("Tf", {Object::name(font), op_number(size_)}));
      current = font;
      out.push_back(Op::create("TJ", {Object(elements)}));
    }
    if (current != source_) out.push_back(Op::create("Tf", {Object::name(source_), op_number(size_)}));
    return out;
  }

 private:
  std::string source_;
  double size_;
  std::vector<std::pair<std::string, Array>> segments_;
};

// Whether the line, grown by `grown` (text space, after the horizontal scale) at its end,
// would reach a line of the same row that began after it: a line is rewritten within its
// own column.
bool runs_into_neighbour(const TextLine& line, std::span<const TextLine> lines, double grown) {
  const Matrix& t = line.text_matrix;
  const Matrix& c = line.ctm;
  const double ux = t.a * c.a + t.b * c.c;
  const double uy = t.a * c.b + t.b * c.d;
  // Only a line that runs left to right across the page has an end to compare.
  if (!(ux > 0) || std::fabs(uy) > 1e-6 * ux) return false;
  const double end = line.bbox[2] + grown * ux;
  for (const TextLine& other : lines) {
    if (other.bbox == line.bbox) continue;
    const bool same_row = other.bbox[1] < line.bbox[3] && other.bbox[3] > line.bbox[1];
    if (same_row && other.bbox[0] >= line.bbox[2] - 0.5 && end > other.bbox[0] - 0.5) return true;
  }
  return false;
}

}  // namespace line_words

using namespace line_words;

std::optional<std::expected<WordSplice, EditError>> splice_words(Document& doc, Dict& fonts, const TextLine& line,
                                                                 std::span<const TextLine> lines,
                                                                 const Op& anchor, const Metrics& metrics,
                                                                 const std::string& font, std::string_view text,
                                                                 double space_advance, bool source_only,
                                                                 bool part) {
  using folium_content::walk::Operator;
  const Operator op = folium_content::walk::operator_of(anchor.operator_);
  if (line.ops.size() != 1 || anchor.operands.empty() || !line.state.font) return std::nullopt;
  if (!folium_content::walk::shows_text(op)) return std::nullopt;
  if (line.rtl_actual || line.actual_text || line.indic || metrics.legacy_indic || !line.all_mapped)
    return std::nullopt;
  if (bidi::to_visual(text) != text) return std::nullopt;
  const Setting s{&metrics, line.state.font->second, line.state.horizontal_scale, line.state.char_spacing,
                  line.state.word_spacing};
  if (!std::isfinite(s.size) || s.size == 0) return std::nullopt;
  const Object& shown = anchor.operands.back();
  std::span<const Object> elements(&shown, 1);
  if (op == Operator::show_spaced) {
    const Array* array = shown.as_array();
    if (!array) return std::nullopt;
    elements = *array;
  }
  Drawn d = cut(elements, s);
  std::vector<std::string> old_words;
  for (const auto& w : d.words) old_words.push_back(w.text);
  if (old_words != split_words(line.text)) return std::nullopt;
  const std::vector<std::string> new_words = split_words(text);
  const std::size_t n_old = old_words.size();
  const std::size_t n_new = new_words.size();
  std::size_t p = 0;
  while (p < n_old && p < n_new && old_words[p] == new_words[p]) ++p;
  std::size_t k = 0;
  while (k < n_old - p && k < n_new - p && old_words[n_old - 1 - k] == new_words[n_new - 1 - k]) ++k;
  // A line the user rewrote whole is written afresh; one operator of a longer line is not.
  if (p == 0 && k == 0 && !part) return std::nullopt;
  const std::size_t e = n_old - k;
  const std::vector<std::string> middle(new_words.begin() + static_cast<std::ptrdiff_t>(p),
                                        new_words.begin() + static_cast<std::ptrdiff_t>(n_new - k));

  const std::span<const Part> changed = e > p ? std::span<const Part>(d.words).subspan(p, e - p)
                                               : std::span<const Part>(d.words).subspan(p > 0 ? p - 1 : e, 1);
  if (source_only && !std::ranges::all_of(middle, [&](const auto& w) { return source_encodes(metrics, w); }))
    return std::nullopt;
  auto drawn_new = draw_new(doc, fonts, line, font, middle, s, tracking_of(changed, s));
  if (!drawn_new) return std::unexpected(std::move(drawn_new.error()));

  // The gaps the changed words had, in order, for the new words to take.
  std::vector<Part> pool;
  for (std::size_t g = std::max<std::size_t>(p, 1); g <= std::min(e, n_old - 1); ++g) pool.push_back(d.gaps[g]);
  Part typical;
  if (!pool.empty()) {
    typical = pool.front();
  } else if (n_old > 1) {
    typical = d.gaps[1];
  } else {
    // No gap to copy: a stand-in displacement of the font's space, never a glyph it lacks.
    typical.width = space_advance * s.size + s.tc + s.tw;
    typical.elements.push_back(displacement(typical.width, s.size));
  }
  double old_width = 0;
  for (std::size_t w = p; w < e; ++w) old_width += d.words[w].width;
  for (const auto& g : pool) old_width += g.width;

  // The output: prefix words with their gaps, new words, then the suffix.
  Writer out(font, s.size);
  std::vector<Part> used;
  std::size_t next_pool = 0;
  const auto take_gap = [&] {
    used.push_back(next_pool < pool.size() ? pool[next_pool++] : typical);
    return used.back();
  };
  out.elements(font, d.gaps[0].elements);
  bool any = false;
  for (std::size_t w = 0; w < p; ++w) {
    if (w > 0) out.elements(font, d.gaps[w].elements);
    out.elements(font, d.words[w].elements);
    any = true;
  }
  double new_width = 0;
  for (std::size_t i = 0; i < middle.size(); ++i) {
    if (any) {
      const Part g = take_gap();
      out.gap(g, 0);
      new_width += g.width;
    }
    for (const auto& [run_font, elements] : drawn_new->runs[i]) out.elements(run_font, elements);
    new_width += drawn_new->widths[i];
    any = true;
  }
  double grown = k > 0 ? 0.0 : std::max(0.0, new_width - old_width);
  // How far the pen ends from where the operator left it.
  double moved = k > 0 ? (any ? 0.0 : -old_width) : new_width - old_width;
  if (k > 0) {
    // The gap before the kept suffix takes the width the edit gained or lost, down to a
    // narrow word space; what is left over comes out of the suffix's own gaps.
    std::vector<Part> after;
    if (any) {
      after.push_back(take_gap());
      new_width += after.back().width;
    }
    for (std::size_t w = e + 1; w < n_old; ++w) after.push_back(d.gaps[w]);
    const double narrow = 0.25 * s.size;
    double owed = old_width - new_width;  // positive: the suffix would move left
    std::vector<double> adjust(after.size(), 0.0);
    if (!after.empty() && any) {
      if (owed >= 0) {
        adjust[0] = owed;
      } else {
        double need = -owed;
        for (std::size_t g = 0; g < after.size() && need > 0; ++g) {
          const double take = std::min(need, std::max(0.0, after[g].width - narrow));
          adjust[g] = -take;
          need -= take;
        }
        grown = need;
        moved = need;
      }
    }
    for (std::size_t w = e; w < n_old; ++w) {
      const std::size_t g = any ? w - e : w - e - 1;
      if (w > e || any) out.gap(after[g], adjust[g]);
      out.elements(font, d.words[w].elements);
    }
  }
  out.elements(font, d.gaps[n_old].elements);
  if (grown > 0 && runs_into_neighbour(line, lines, grown * s.hscale)) {
    // The paragraph editor re-flows such a line within its column instead.
    if (source_only) return std::nullopt;
    return std::unexpected(EditError::refused(EditError::Kind::RunsIntoNeighbour));
  }

  WordSplice result;
  if (op == Operator::spaced_next_line_show) {
    result.ops.push_back(Op::create("Tw", {operand_or_zero(anchor, 0)}));
    result.ops.push_back(Op::create("Tc", {operand_or_zero(anchor, 1)}));
  }
  if (op == Operator::spaced_next_line_show || op == Operator::next_line_show)
    result.ops.push_back(Op::create("T*", {}));
  for (Op& o : out.ops()) result.ops.push_back(std::move(o));
  result.label = std::move(drawn_new->label);
  result.moved = moved;
  return result;
}

std::optional<std::expected<RunSplice, EditError>> splice_run(Document& doc, Dict& fonts, const TextLine& line,
                                                              std::span<const TextLine> lines,
                                                              std::span<const Shown> all, std::span<const Op> ops,
                                                              const Metrics& metrics,
                                                              const std::string& font, std::string_view text,
                                                              double space_advance, bool source_only) {
  if (line.ops.size() < 2 || !line.state.font || line.ops.back() >= ops.size()) return std::nullopt;
  // The line's runs with their own states (in content order, as the line took them), and
  // the bytes of its text each gave.
  std::vector<Shown> runs;
  auto from = all.begin();
  for (const std::size_t op : line.ops) {
    const auto it = std::find_if(from, all.end(), [&](const Shown& r) { return r.op == op; });
    if (it == all.end() || !it->merged_ops.empty()) return std::nullopt;
    runs.push_back(*it);
    from = it + 1;
  }
  TextLine rebuilt = line_of(runs[0], line.stream);
  std::vector<std::pair<std::size_t, std::size_t>> spans{{0, rebuilt.text.size()}};
  for (std::size_t r = 1; r < runs.size(); ++r) {
    const std::size_t before = rebuilt.text.size();
    join(rebuilt, runs[r - 1], runs[r]);
    spans.emplace_back(rebuilt.text.size() - runs[r].text.size(), rebuilt.text.size());
    if (spans.back().first < before) return std::nullopt;
  }
  if (rebuilt.text != line.text) return std::nullopt;
  // Each word of the line and the one run that drew all of it (none when it spans two).
  struct Word {
    std::string text;
    std::optional<std::size_t> run;
    std::size_t end = 0;
  };
  std::vector<Word> old_words;
  for (std::size_t at = 0; at < line.text.size();) {
    if (line.text[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t end = std::min(line.text.find(' ', at), line.text.size());
    Word w{line.text.substr(at, end - at), std::nullopt, end};
    for (std::size_t r = 0; r < spans.size(); ++r)
      if (spans[r].first <= at && end <= spans[r].second) w.run = r;
    old_words.push_back(std::move(w));
    at = end;
  }
  const std::vector<std::string> new_words = split_words(text);
  const std::size_t n_old = old_words.size();
  const std::size_t n_new = new_words.size();
  std::size_t p = 0;
  while (p < n_old && p < n_new && old_words[p].text == new_words[p]) ++p;
  std::size_t k = 0;
  while (k < n_old - p && k < n_new - p && old_words[n_old - 1 - k].text == new_words[n_new - 1 - k]) ++k;
  if ((p == 0 && k == 0) || n_old == 0) return std::nullopt;
  const std::size_t e = n_old - k;
  // The run holding the changed words; an inserted word joins the word before it.
  const std::size_t probe = e > p ? p : (p > 0 ? p - 1 : p);
  const std::optional<std::size_t> run = old_words[probe].run;
  if (!run) return std::nullopt;
  for (std::size_t w = p; w < e; ++w)
    if (old_words[w].run != run) return std::nullopt;
  const Shown& shown = runs[*run];
  if (shown.op >= line.ops.back() + (*run + 1 == runs.size() ? 1 : 0) || folium_cos::utf8::lossy_utf8(shown.font) != line.font) return std::nullopt;
  // The run's own words: those of the line it drew whole, and a piece of one it shares.
  std::size_t first = probe;
  while (first > 0 && old_words[first - 1].run == run) --first;
  std::size_t last = probe + 1;
  while (last < n_old && old_words[last].run == run) ++last;
  const std::vector<std::string> own = split_words(shown.text);
  const std::size_t lead = first > 0 && !old_words[first - 1].run && old_words[first - 1].end > spans[*run].first;
  if (own.size() < lead + (last - first)) return std::nullopt;
  std::vector<std::string> edited(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(lead + (p - first)));
  edited.insert(edited.end(), new_words.begin() + static_cast<std::ptrdiff_t>(p),
                new_words.begin() + static_cast<std::ptrdiff_t>(n_new - k));
  edited.insert(edited.end(), own.begin() + static_cast<std::ptrdiff_t>(lead + (e - first)), own.end());
  std::string part_text;
  for (const auto& w : edited) part_text += (part_text.empty() ? "" : " ") + w;

  TextLine part = line;
  part.text = shown.text;
  part.ops = {shown.op};
  part.state = TextState::of(shown.state);
  part.bbox = shown.bbox;
  auto done = splice_words(doc, fonts, part, lines, ops[shown.op], metrics, font, part_text, space_advance,
                           source_only, true);
  if (!done || !*done) return done ? std::optional(std::expected<RunSplice, EditError>(std::unexpected(
                                                       std::move(done->error()))))
                                   : std::nullopt;
  WordSplice splice = std::move(**done);
  const double size = part.state.font ? part.state.font->second : 0;
  if (*run + 1 < runs.size() && std::fabs(splice.moved) * 1000.0 / size >= 0.005) {
    // The operators after it stay where they were drawn: the pen goes back by what the
    // run gained, which must not reach the next run.
    const Matrix& t = shown.text_matrix;
    const double ux = std::hypot(t.a * shown.state.ctm.a + t.b * shown.state.ctm.c,
                                 t.a * shown.state.ctm.b + t.b * shown.state.ctm.d);
    const double reach = shown.end + splice.moved * part.state.horizontal_scale * ux;
    if (splice.moved <= 0 || reach <= runs[*run + 1].start - 0.1 * shown.size) {
      splice.ops.push_back(Op::create("TJ", {Object(Array{op_number(splice.moved * 1000.0 / size)})}));
    } else {
      // Too wide to keep the rest in place: runs that only follow the pen are pushed along,
      // as the words after an edit in one operator are, but not into the line beside them.
      const auto moves_pen = [](const Op& o) {
        return folium_content::walk::operator_of(o.operator_) != folium_content::walk::Operator::show && folium_content::walk::operator_of(o.operator_) != folium_content::walk::Operator::show_spaced && folium_content::walk::operator_of(o.operator_) != folium_content::walk::Operator::font && folium_content::walk::operator_of(o.operator_) != folium_content::walk::Operator::char_spacing &&
               folium_content::walk::operator_of(o.operator_) != folium_content::walk::Operator::word_spacing;
      };
      if (std::any_of(ops.begin() + static_cast<std::ptrdiff_t>(shown.op) + 1,
                      ops.begin() + static_cast<std::ptrdiff_t>(line.ops.back()), moves_pen))
        return std::nullopt;
      if (runs_into_neighbour(line, lines, splice.moved * part.state.horizontal_scale)) {
        if (source_only) return std::nullopt;
        return std::unexpected(EditError::refused(EditError::Kind::RunsIntoNeighbour));
      }
    }
  }
  return RunSplice{shown.op, std::move(splice)};
}

bool rewritten_runs_into_neighbour(const TextLine& line, std::span<const TextLine> lines, double new_width) {
  const Matrix& t = line.text_matrix;
  const Matrix& c = line.ctm;
  const double ux = t.a * c.a + t.b * c.c;
  if (!(ux > 0) || !std::isfinite(new_width)) return false;
  const double grown = new_width * line.state.horizontal_scale - (line.bbox[2] - line.bbox[0]) / ux;
  return grown > 0 && runs_into_neighbour(line, lines, grown);
}

bool justified_paragraph(const TextBlock& block, std::span<const TextLine> lines,
                         const std::function<std::optional<double>(const TextLine&)>& natural) {
  std::vector<std::vector<std::size_t>> rows = block.rows;
  if (rows.empty())
    for (const std::size_t l : block.lines) rows.push_back({l});
  if (rows.size() < 2) return false;
  bool stretched = false;
  for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
    if (rows[r].empty()) return false;
    double end = -HUGE_VAL;
    for (const std::size_t i : rows[r]) {
      if (i >= lines.size() || !lines[i].state.font) return false;
      const TextLine& l = lines[i];
      end = std::max(end, l.bbox[2]);
      if (l.text.find(' ') == std::string::npos) continue;
      const double em = l.state.font->second * l.scale;
      const double hs = l.state.horizontal_scale * l.scale;
      const auto measured = natural(l);
      const double width = l.bbox[2] - l.bbox[0];
      const double plain = measured ? *measured * hs : width;
      if (l.state.word_spacing * hs > 0.05 * em || width - plain > 0.25 * em) stretched = true;
    }
    const TextLine& head = lines[rows[r].front()];
    const double em = head.state.font->second * head.scale;
    if (!(block.bbox[2] - end <= std::max(0.5, 0.15 * em))) return false;
  }
  return stretched;
}

double line_gap_advance(const Op& anchor, const TextLine& line, double fallback) {
  if (!line.state.font || folium_content::walk::operator_of(anchor.operator_) != folium_content::walk::Operator::show_spaced || anchor.operands.empty()) return fallback;
  const double fs = line.state.font->second;
  const Array* array = anchor.operands.back().as_array();
  if (!array || fs == 0 || !std::isfinite(fs)) return fallback;
  for (const Object& e : *array) {
    if (e.kind() != Kind::Integer && e.kind() != Kind::Real) continue;
    const double advance = -*e.as_f64() / 1000.0 * fs;
    if (advance * line.state.horizontal_scale > 0.2 * fs)
      return advance / fs - (line.state.char_spacing + line.state.word_spacing) / fs;
  }
  return fallback;
}

}  // namespace folium_edit::text::detail
