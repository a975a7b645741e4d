// Rewriting a paragraph with its looks kept: pieces of the new text take the look of their
// source lines and the ranges' formatting, each character gets a font that can show it, the
// text is wrapped into rows and written as text objects where the old paragraph began.

#include "folium/edit/text_styled.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "folium/content/content.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/edit/text_clear.hpp"
#include "folium/edit/text_fonts.hpp"
#include "folium/edit/text_paragraph.hpp"
#include "folium/edit/text_source.hpp"
#include "folium/edit/text_splice.hpp"
#include "folium/edit/text_type3.hpp"
#include "folium/fonts/embedded_sfnt.hpp"
#include "folium/fonts/embedding.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "text_detail.hpp"
#include "page_resources.hpp"

namespace folium_edit::text::regions {

namespace {

using folium_cos::object::PdfString;
namespace shaping = folium_fonts::source_shaping;
namespace embedding = folium_fonts::embedding;

using detail::entries;

bool boundary(std::string_view text, std::size_t at) {
  return at == text.size() || (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80);
}

bool finite_rgb(const Rgb& c) {
  return std::ranges::all_of(c, [](double v) { return std::isfinite(v); });
}

bool range_ok(const RangeStyle& r, std::string_view text) {
  if (r.start >= r.end || r.end > text.size() || !boundary(text, r.start) || !boundary(text, r.end)) return false;
  if (r.size && !(std::isfinite(*r.size) && *r.size > 0 && *r.size <= 14400)) return false;
  if (r.color && !std::ranges::all_of(*r.color, [](double v) { return std::isfinite(v) && v >= 0 && v <= 1; }))
    return false;
  if (r.char_spacing && !std::isfinite(*r.char_spacing)) return false;
  if (r.horizontal_scale && !std::isfinite(*r.horizontal_scale)) return false;
  return true;
}

std::string no_hyphens(std::string s) {
  std::erase(s, '-');
  return s;
}

// A code point as at least four upper-case hexadecimal digits.
std::string hex4(char32_t c) {
  char out[16];
  std::snprintf(out, sizeof out, "%04X", static_cast<unsigned>(c));
  return out;
}

std::size_t count_spaces(std::string_view s) { return static_cast<std::size_t>(std::ranges::count(s, ' ')); }

std::size_t count_chars(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    folium_cos::utf8::next_char(s, i);
    ++n;
  }
  return n;
}

// One character of the new text: its UTF-8 bytes, the line style it is drawn in, its font.
struct Item {
  std::string bytes;
  char32_t c = 0;
  std::size_t style = 0;
  std::string font;
};

// A stretch of a row sharing line style and font.
struct Run {
  std::size_t first = 0;  // index into the row
  std::size_t count = 0;
  std::string text;
};

std::vector<Run> runs_of(const std::vector<Item>& items, const std::vector<std::size_t>& row) {
  std::vector<Run> out;
  for (std::size_t k = 0; k < row.size(); ++k) {
    const Item& it = items[row[k]];
    if (out.empty() || items[row[out.back().first]].style != it.style || items[row[out.back().first]].font != it.font)
      out.push_back({k, 0, {}});
    ++out.back().count;
    out.back().text += it.bytes;
  }
  return out;
}

}  // namespace

// ---- Measuring ----

double across(const TextLine& line) {
  const Matrix& t = line.text_matrix;
  const Matrix& m = line.ctm;
  const double x = t.a * m.a + t.b * m.c;
  const double y = t.a * m.b + t.b * m.d;
  const double length = std::hypot(x, y);
  return std::isfinite(length) && length > 1e-9 ? length : line.scale;
}

CharParams char_params(const TextLine& line, const RangeStyle* range, const BlockStyle& style) {
  const double v = std::max(line.scale, 1e-6);
  CharParams p;
  const std::optional<double> size = range && range->size ? range->size : style.size;
  p.size = std::max(size.value_or(line.size), 0.1) / v;
  const std::optional<double> tc = range && range->char_spacing ? range->char_spacing : style.char_spacing;
  p.char_spacing = tc ? *tc / v : line.state.char_spacing;
  p.word_spacing = line.state.word_spacing;
  const std::optional<double> tz =
      range && range->horizontal_scale ? range->horizontal_scale : style.horizontal_scale;
  p.horizontal_scale = tz ? std::clamp(*tz / 100.0, 0.1, 10.0) : line.state.horizontal_scale;
  p.x_scale = across(line);
  return p;
}

double unshaped_width(const Metrics* metrics, const CharParams& p, double space, std::string_view text) {
  if (!metrics) return 0;
  double total = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t from = i;
    folium_cos::utf8::next_char(text, i);
    total += source_width(*metrics, text.substr(from, i - from), p.size, space, p.char_spacing, p.word_spacing);
  }
  return total * p.horizontal_scale * p.x_scale;
}

double shaped_width(const CharParams& p, double advance, std::string_view text, double scale) {
  return p.horizontal_scale *
         (p.char_spacing * static_cast<double>(count_chars(text)) + advance * p.size +
          p.word_spacing * static_cast<double>(count_spaces(text))) *
         scale;
}

std::optional<Box> union_box(std::span<const TextLine> lines, std::span<const std::size_t> indices) {
  std::optional<Box> out;
  for (const std::size_t i : indices) {
    if (i >= lines.size()) continue;
    const Box& b = lines[i].bbox;
    if (!out) {
      out = b;
      continue;
    }
    out = Box{std::min((*out)[0], b[0]), std::min((*out)[1], b[1]), std::max((*out)[2], b[2]), std::max((*out)[3], b[3])};
  }
  return out;
}

bool rows_centred(std::span<const TextLine> lines, std::span<const std::vector<std::size_t>> rows, double centre,
                  const TextLine& reference) {
  for (const auto& row : rows) {
    const auto box = union_box(lines, row);
    if (!box) return false;
    if (!(std::abs(((*box)[0] + (*box)[2]) / 2 - centre) < reference.size)) return false;
  }
  return true;
}

// ---- Shaping with the document's own font ----

namespace {

// What one rewrite has read of its fonts for shaping: face keys and embedded programs by
// resource name, so that every word measured does not decode the program again.
struct ShapeCache {
  std::map<std::string, std::string> keys;
  std::map<std::string, std::optional<std::vector<std::uint8_t>>> programs;
};

std::expected<std::optional<ShapedSource>, EditError> shape_with(const Document& doc, const Dict& fonts,
                                                                 std::string_view font, std::string_view text,
                                                                 ShapeCache& cache) {
  if (!shaping::required(text)) return std::nullopt;
  const Object* own = fonts.get(font);
  const auto own_dict = own ? doc.dict(*own) : std::nullopt;
  if (!own_dict) return std::unexpected(EditError::refused(EditError::Kind::NoFontResource));
  const auto key_of = [&](const std::string& name, const Dict& dict) -> const std::string& {
    auto it = cache.keys.find(name);
    if (it == cache.keys.end())
      it = cache.keys.emplace(name, embedding::face_key(Metrics::from_dict(doc, dict).base_font)).first;
    return it->second;
  };
  const std::string key = key_of(std::string(font), *own_dict);
  std::vector<std::pair<std::string, Dict>> candidates{{std::string(font), *own_dict}};
  for (const auto& [name, value] : fonts) {
    if (std::string_view(name) == font) continue;
    auto dict = doc.dict(value);
    if (!dict || key_of(std::string(name), *dict) != key) continue;
    candidates.emplace_back(std::string(name), std::move(*dict));
  }
  for (const auto& [name, dict] : candidates) {
    // Only the fonts library's checked reading of the program reaches the shaper: a
    // malformed program is no candidate.
    auto it = cache.programs.find(name);
    if (it == cache.programs.end()) it = cache.programs.emplace(name, folium_fonts::pdf::embedded_sfnt(doc, dict)).first;
    const auto& program = it->second;
    if (!program || !embedding::covers(*program, text)) continue;
    auto shaped = shaping::shape(*program, text);
    if (!shaped) continue;
    return ShapedSource{*program, std::move(*shaped), std::string(font)};
  }
  return std::unexpected(
      EditError::refused(EditError::Kind::NeedsFullFace));
}

}  // namespace

std::expected<std::optional<ShapedSource>, EditError> shape_source(const Document& doc, const Dict& fonts,
                                                                   std::string_view font, std::string_view text) {
  ShapeCache cache;
  return shape_with(doc, fonts, font, text, cache);
}

// ---- The rewrite ----

namespace {


// A stretch of the new text drawn in one line style: a source line, or a copy of one that a
// range or the paragraph's formatting restyles.
struct Piece {
  std::size_t start = 0, end = 0, style = 0;
};

// A run of one wrapped row with its width, its shaping and the font embedded for it.
struct RowRun {
  Run run;
  double width = 0;
  std::optional<ShapedSource> shaped;
  std::string embedded;
};

// One paragraph on its way to its new text: what each stage of the rewrite hands on to the
// next.
struct StyledRewrite {
  using Step = std::expected<void, EditError>;

  Document& doc;
  std::size_t page;
  const TextBlock& block;
  std::span<const TextLine> lines;
  const BlockStyle& style;
  std::string text;

  std::vector<const RangeStyle*> ranges;
  // The source lines, then one restyled copy for each piece that needs one.
  std::vector<TextLine> styles;
  std::map<std::size_t, const RangeStyle*> range_of;
  std::map<std::size_t, bool> underline_of;
  std::vector<Piece> pieces;

  folium_model::Page page_found;
  Dict resources;
  Dict fonts;
  std::map<std::string, Metrics> metrics;
  double dx = 0, dy = 0;
  double wrap_width = 0;
  double indent = 0;  // how far in from the paragraph's left edge the first row starts
  // The line feeds of `text` that are source row breaks the width alone made: the re-flow
  // joins them, and breaks where the new text needs it.
  std::set<std::size_t> width_feeds;

  // The standard font or fallback face that stood in for characters no font could show.
  std::optional<std::string> note;
  std::vector<Item> items;

  ShapeCache shape_cache;
  std::map<std::size_t, double> correction;
  std::map<std::string, double> spaces;
  std::vector<std::vector<std::size_t>> rows;
  std::vector<std::vector<RowRun>> row_runs;

  std::uint8_t align = ALIGN_LEFT;
  bool justify = false;  // the rows but the last stretched to their box by word spacing
  std::vector<double> drawn_word_spacing;  // each style's word spacing on the page, once taken out
  double leading = 0;
  double factor = 0;
  bool keep_baselines = false;
  std::vector<Op> ops;

  const TextLine& first() const { return lines[block.lines.front()]; }

  // ---- Ranges ----
  Step sort_ranges() {
    for (const RangeStyle& r : style.ranges) ranges.push_back(&r);
    std::ranges::stable_sort(ranges, {}, [](const RangeStyle* r) { return r->start; });
    bool ok = ranges.size() <= MAX_RANGES;
    for (std::size_t i = 0; ok && i < ranges.size(); ++i)
      ok = range_ok(*ranges[i], text) && (i == 0 || ranges[i]->start >= ranges[i - 1]->end);
    if (!ok)
      return std::unexpected(EditError::refused(EditError::Kind::StyleRanges));
    return {};
  }

  // ---- Line styles and pieces ----
  Step cut_pieces() {
    styles.assign(lines.begin(), lines.end());
    for (const Span& span : block.edited_spans(text)) {
      if (span.line >= lines.size()) return std::unexpected(EditError::refused(EditError::Kind::NoSourceRuns));
      std::vector<std::size_t> cuts{span.start, span.end};
      for (const RangeStyle* r : ranges) {
        if (r->start >= span.start && r->start < span.end) cuts.push_back(r->start);
        if (r->end >= span.start && r->end < span.end) cuts.push_back(r->end);
      }
      std::ranges::sort(cuts);
      cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
      for (std::size_t k = 0; k + 1 < cuts.size(); ++k) cut_piece(span, cuts[k], cuts[k + 1]);
    }
    return {};
  }

  void cut_piece(const Span& span, std::size_t from, std::size_t to) {
    const RangeStyle* range = nullptr;
    for (const RangeStyle* r : ranges)
      if (r->start <= from && from < r->end) {
        range = r;
        break;
      }
    if (!range && !style.standard_font && !style.bold) {
      pieces.push_back({from, to, span.line});
      return;
    }
    styles.push_back(restyled(lines[span.line], range));
    const std::size_t index = styles.size() - 1;
    if (range) {
      range_of[index] = range;
      if (range->underline) underline_of[index] = *range->underline;
    }
    pieces.push_back({from, to, index});
  }

  // A source line in the standard font, boldness and formatting that a range or the
  // paragraph asks for.
  TextLine restyled(TextLine copy, const RangeStyle* range) const {
    const std::optional<StandardFont> standard = range && range->standard_font ? range->standard_font
                                                                                 : style.standard_font;
    std::optional<std::tuple<Family, bool, bool>> chosen;
    if (standard)
      chosen = std::tuple{static_cast<Family>(std::min<std::uint8_t>(std::get<1>(*standard), 2)),
                          std::get<0>(*standard), std::get<2>(*standard)};
    else if (style.bold)
      chosen = std::tuple{source_family(copy.base_font), *style.bold, copy.italic};
    if (chosen) {
      const auto [family, bold, italic] = *chosen;
      const std::string base = base_font(family, bold, italic);
      copy.font = "FLRange" + no_hyphens(base);
      copy.base_font = base;
      copy.bold = bold;
      copy.italic = italic;
    }
    if (range) {
      if (range->font) copy.font = *range->font;
      if (range->size) copy.size = *range->size;
      if (range->color) {
        const Rgb& c = *range->color;
        copy.state.fill_ops = {Op::create("rg", {op_number(c[0]), op_number(c[1]), op_number(c[2])})};
        copy.color = c;
      }
      if (range->char_spacing) copy.state.char_spacing = *range->char_spacing / std::max(copy.scale, 1e-6);
      if (range->horizontal_scale)
        copy.state.horizontal_scale = std::clamp(*range->horizontal_scale / 100.0, 0.1, 10.0);
    }
    return copy;
  }

  // ---- Font resources ----
  Step read_fonts() {
    auto found = page_dict(doc, page);
    if (!found) return std::unexpected(std::move(found.error()));
    page_found = std::move(*found);
    resources = entries(doc, resources_entry(page_found));
    fonts = entries(doc, resources.get("Font"));
    for (std::size_t i = lines.size(); i < styles.size(); ++i)
      if (styles[i].font.starts_with("FLRange"))
        // With its widths, so that the run after a restyled word is placed where viewers
        // end that word, not by a coarse estimate of the standard font.
        fonts.set(styles[i].font, Object(folium_fonts::measured_standard_font(styles[i].base_font)));
    return {};
  }

  // ---- Metrics ----
  const Metrics* load(const std::string& name) {
    if (auto it = metrics.find(name); it != metrics.end()) return &it->second;
    const Object* entry = fonts.get(name);
    if (!entry) return nullptr;
    const auto dict = doc.dict(*entry);
    if (!dict) return nullptr;
    return &metrics.emplace(name, Metrics::from_dict(doc, *dict)).first->second;
  }

  void read_metrics() {
    std::size_t visited = 0;
    for (const auto& [name, value] : fonts) {
      if (visited++ == MAX_METRIC_FONTS) break;
      if (const auto dict = doc.dict(value))
        metrics.emplace(folium_cos::utf8::lossy_utf8(std::string_view(name)), Metrics::from_dict(doc, *dict));
    }
    for (const std::size_t l : block.lines) load(lines[l].font);
  }

  const Metrics* metrics_of(const std::string& name) const {
    const auto it = metrics.find(name);
    return it == metrics.end() ? nullptr : &it->second;
  }

  // ---- Paragraph checks and width ----
  Step check_paragraph() const {
    const auto ok = [](const std::optional<double>& v) { return !v || std::isfinite(*v); };
    if (!ok(style.size) || !ok(style.line_spacing) || !ok(style.char_spacing) || !ok(style.horizontal_scale) ||
        !ok(style.width) || (style.color && !finite_rgb(*style.color)))
      return std::unexpected(EditError::refused(EditError::Kind::FormattingNotFinite));
    if (style.offset && (!std::isfinite((*style.offset)[0]) || !std::isfinite((*style.offset)[1])))
      return std::unexpected(EditError::refused(EditError::Kind::PositionNotFinite));
    return {};
  }

  void choose_width() {
    const auto offset = style.offset.value_or(std::array<double, 2>{0, 0});
    dx = offset[0];
    dy = offset[1];
    double available = block.bbox[2] - block.bbox[0];
    // A paragraph of one row keeps to one row when a restyle widens it, up to the page's
    // margin: a bolder word must not push the row's last word onto a line of its own.
    if (block.invisible || block.rows.size() <= 1) {
      const double grown = (page_found.crop(doc).x1 - 36) - (block.bbox[0] + dx);
      available = std::isnan(available) ? grown : std::max(available, grown);
    }
    wrap_width = style.width.value_or(available);
    wrap_width = std::isnan(wrap_width) ? 1.0 : std::clamp(wrap_width, 1.0, 14400.0);
    // A paragraph the page set justified is re-flowed justified to the same box; the old
    // rows' word spacing was their justification, so the new rows are measured without it.
    if (!style.align && !style.width && block.rows.size() > 1)
      justify = detail::justified_paragraph(block, lines, [&](const TextLine& l) -> std::optional<double> {
        const Metrics* m = metrics_of(l.font);
        if (!m || m->composite || !l.state.font) return std::nullopt;
        return source_width(*m, l.text, l.state.font->second, space_of(l.font), l.state.char_spacing, 0);
      });
    if (justify) {
      for (TextLine& s : styles) {
        drawn_word_spacing.push_back(s.state.word_spacing);
        s.state.word_spacing = 0;
      }
    }
    choose_indent();
    find_width_feeds();
  }

  // A first row the page set further in than the rows under it, which share one left
  // edge, keeps that indent (a centred or right-set paragraph has none).
  void choose_indent() {
    if (block.rows.size() < 2 || (style.align && *style.align != ALIGN_LEFT && *style.align != ALIGN_JUSTIFY)) return;
    std::vector<double> lefts;
    for (const auto& row : block.rows)
      if (const auto box = union_box(lines, row)) lefts.push_back((*box)[0]);
    if (lefts.size() != block.rows.size()) return;
    const auto [least, most] = std::minmax_element(lefts.begin() + 1, lefts.end());
    if (*most - *least > 0.5 * first().size) return;
    const double in = lefts.front() - *least;
    if (in > 0.01 && in < wrap_width / 2) indent = in;
  }

  // Whether the page broke after source row `r` only because the next row's first word,
  // with a space before it, would not have fitted inside the paragraph's right edge.
  bool width_break(std::size_t r) {
    const auto box = union_box(lines, block.rows[r]);
    const auto& next = block.rows[r + 1];
    if (!box || next.empty() || next.front() >= lines.size()) return false;
    const TextLine& l = lines[next.front()];
    std::string_view rest = l.text;
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const std::string word = " " + std::string(rest.substr(0, rest.find(' ')));
    const Metrics* m = metrics_of(l.font);
    double w = 0;
    if (m && l.state.font) {
      w = source_width(*m, word, l.state.font->second, space_of(l.font), l.state.char_spacing, 0) *
          l.state.horizontal_scale * across(l);
    } else {
      const double n = std::max<double>(static_cast<double>(l.text.size()), 1);
      w = (l.bbox[2] - l.bbox[0]) * static_cast<double>(word.size()) / n;
    }
    return !(w <= block.bbox[2] + 0.5 - (*box)[2]);
  }

  // The text's line feeds that stand where the source's rows broke (found through the text
  // the edit left alone at either end), but for breaks the page made on purpose or after a
  // hyphen.
  void find_width_feeds() {
    const std::string& was = block.text;
    std::size_t head = 0;
    while (head < text.size() && head < was.size() && text[head] == was[head]) ++head;
    std::size_t tail = 0;
    while (tail < text.size() - head && tail < was.size() - head &&
           text[text.size() - 1 - tail] == was[was.size() - 1 - tail])
      ++tail;
    std::vector<std::size_t> feeds;  // where each source row break stands in the old text
    for (std::size_t i = 0; i < was.size(); ++i)
      if (was[i] == '\n') feeds.push_back(i);
    // A centred paragraph's rows were set one by one (a title, an address): they stay.
    if (feeds.size() + 1 != block.rows.size() || source_centred()) return;
    for (std::size_t k = 0; k < feeds.size(); ++k) {
      const std::size_t at = feeds[k];
      std::optional<std::size_t> here;
      if (at < head) here = at;
      else if (was.size() - at <= tail) here = text.size() - (was.size() - at);
      if (!here || (at > 0 && was[at - 1] == '-') || !width_break(k)) continue;
      width_feeds.insert(*here);
    }
  }

  // ---- A font for every character ----
  // What the character stage keeps between characters.
  struct Fallbacks {
    std::size_t standard_at = 0;  // the item a standard font last stood in for
    std::map<std::string, std::string> face_cache;
    std::set<std::pair<std::string, char32_t>> type3_keys;
    std::string type3_text;
    std::vector<std::size_t> type3_items;
  };

  bool encodes(const Metrics* m, std::string_view bytes) const { return m && source_encodes(*m, bytes); }

  Step choose_fonts() {
    Fallbacks fallbacks;
    for (const Piece& piece : pieces) {
      const TextLine& ls = styles[piece.style];
      const auto range = range_of.find(piece.style);
      const std::optional<std::string> named =
          range != range_of.end() && range->second->font ? range->second->font : style.font;
      for (std::size_t i = piece.start; i < piece.end;) {
        const std::size_t from = i;
        char32_t c = folium_cos::utf8::next_char(text, i);
        Item item{text.substr(from, i - from), c, piece.style, {}};
        if (c == U'\n' && width_feeds.contains(from)) {
          // The row break the width made goes: a space, unless one is there already.
          const bool spaced = (!items.empty() && white_space(items.back().c)) ||
                              (i < text.size() && text[i] == ' ');
          if (spaced) continue;
          item = Item{" ", U' ', piece.style, {}};
          c = U' ';
        }
        if (c == U'\n') {
          item.font = ls.font;
        } else if (named) {
          if (!encodes(load(*named), item.bytes))
            return std::unexpected(EditError::refused(EditError::Kind::ResourceCannotShow,
                {{"font", *named}, {"code", hex4(c)}}));
          item.font = *named;
        } else if (encodes(load(ls.font), item.bytes)) {
          item.font = ls.font;
        } else if (auto held = stand_in(ls, item, fallbacks); !held) {
          return std::unexpected(std::move(held.error()));
        } else if (*held) {
          continue;
        }
        items.push_back(std::move(item));
      }
    }
    return make_type3(fallbacks);
  }

  // A font for a character its line's font cannot show: another font of the same face, a
  // matching face of the system, a Type3 fallback glyph (true: the item is held for it), or
  // a standard font.
  std::expected<bool, EditError> stand_in(const TextLine& ls, Item& item, Fallbacks& fallbacks) {
    const std::string key = embedding::face_key(ls.base_font);
    for (const auto& [name, m] : metrics)
      if (embedding::face_key(m.base_font) == key && source_encodes(m, item.bytes)) {
        item.font = name;
        break;
      }
    if (item.font.empty()) {
      for (const auto& face : embedding::matching_faces(ls.base_font)) {
        if (!face.data || !embedding::covers(*face.data, item.bytes)) continue;
        const std::string cache_key = face.family + " " + face.style;
        if (auto hit = fallbacks.face_cache.find(cache_key); hit != fallbacks.face_cache.end()) {
          item.font = hit->second;
          break;
        }
        auto embedded = embedding::embed(doc, fonts, *face.data, face.name());
        if (!embedded) return std::unexpected(embedding_refusal(embedded.error()));
        metrics.erase(*embedded);
        if (!load(*embedded)) return std::unexpected(EditError::refused(EditError::Kind::SourceFontNotLoaded));
        fallbacks.face_cache[cache_key] = *embedded;
        item.font = *embedded;
        break;
      }
    }
    if (item.font.empty() && needs_type3(item.bytes)) {
      // Fallback glyphs are made together once every character is known, in one set of
      // Type3 fonts, so that a long text does not build a font per character.
      const std::string_view base = ls.base_font;
      const auto plus = base.find_last_of('+');
      const auto cache_key = std::pair{std::string(plus == std::string_view::npos ? base : base.substr(plus + 1)), item.c};
      if (!fallbacks.type3_keys.contains(cache_key)) {
        if (fallbacks.type3_keys.size() >= TYPE3_GLYPHS)
          return std::unexpected(EditError::refused(EditError::Kind::TooManyFallbackGlyphs));
        fallbacks.type3_keys.insert(cache_key);
        fallbacks.type3_text += item.bytes;
      }
      fallbacks.type3_items.push_back(items.size());
      items.push_back(std::move(item));
      return true;
    }
    if (item.font.empty()) {
      const std::string base = base_font(source_family(ls.base_font), ls.bold, ls.italic);
      const std::string name = "FLEd" + no_hyphens(base);
      fonts.set(name, Object(folium_fonts::standard_font(base)));
      metrics.erase(name);
      load(name);
      item.font = name;
      note = base;
      fallbacks.standard_at = items.size();
    }
    return false;
  }

  Step make_type3(const Fallbacks& fallbacks) {
    if (fallbacks.type3_items.empty()) return {};
    auto made = type3_font(doc, fonts, fallbacks.type3_text);
    if (!made) return std::unexpected(std::move(made.error()));
    if (made->names.empty()) return std::unexpected(no_japanese_font());
    for (const std::size_t k : fallbacks.type3_items) {
      const auto code = made->codes.find(items[k].c);
      if (code == made->codes.end() || code->second.first >= made->names.size())
        return std::unexpected(no_japanese_font());
      const std::string& name = made->names[code->second.first];
      if (!metrics_of(name)) {
        metrics.erase(name);
        if (!load(name)) return std::unexpected(EditError::refused(EditError::Kind::FallbackNotLoaded));
      }
      items[k].font = name;
    }
    // The note names the face of the fallback unless a standard font stood in after it.
    if (!note || fallbacks.standard_at < fallbacks.type3_items.back()) note = made->family;
    return {};
  }

  // ---- Measuring ----
  const RangeStyle* range_at(std::size_t s) const {
    const auto it = range_of.find(s);
    return it == range_of.end() ? nullptr : it->second;
  }

  double ratio(std::size_t s) {
    if (auto it = correction.find(s); it != correction.end()) return it->second;
    double r = 1;
    const TextLine& ls = styles[s];
    const RangeStyle* range = range_at(s);
    const Metrics* m = metrics_of(ls.font);
    if (m && !style.font && (!range || (!range->standard_font && !range->font))) {
      const double size = ls.state.font ? ls.state.font->second : 1.0;
      // The line as the page drew it, with the word spacing a justified paragraph had.
      const double tw = s < drawn_word_spacing.size() ? drawn_word_spacing[s] : ls.state.word_spacing;
      const double width = source_width(*m, ls.text, size, source_space(doc, fonts, *m), ls.state.char_spacing, tw) *
                           ls.state.horizontal_scale * across(ls);
      if (width > 0) r = std::clamp((ls.bbox[2] - ls.bbox[0]) / width, 0.5, 2.0);
    }
    correction[s] = r;
    return r;
  }

  double space_of(const std::string& font) {
    if (auto it = spaces.find(font); it != spaces.end()) return it->second;
    const Metrics* m = metrics_of(font);
    const double s = m ? source_space(doc, fonts, *m) : 0.33;
    spaces[font] = s;
    return s;
  }

  // The width of consecutive items, run by run, shaping the runs that need it.
  std::expected<double, EditError> measure(const std::vector<std::size_t>& row) {
    double total = 0;
    for (const Run& run : runs_of(items, row)) {
      const Item& head = items[row[run.first]];
      const TextLine& ls = styles[head.style];
      const CharParams p = char_params(ls, range_at(head.style), style);
      auto shaped = shape_with(doc, fonts, head.font, run.text, shape_cache);
      if (!shaped) return std::unexpected(std::move(shaped.error()));
      if (*shaped) {
        total += shaped_width(p, std::get<1>(**shaped).advance, run.text, ls.scale);
      } else {
        total += unshaped_width(metrics_of(head.font), p, space_of(head.font), run.text) * ratio(head.style);
      }
    }
    return total;
  }

  // ---- Word wrap ----
  Step wrap() {
    std::vector<std::size_t> row;
    double width = 0;
    std::size_t i = 0;
    while (i < items.size()) {
      if (items[i].c == U'\n') {
        rows.push_back(std::move(row));
        row.clear();
        width = 0;
        ++i;
        continue;
      }
      std::vector<std::size_t> segment;
      const bool word = !white_space(items[i].c);
      if (word) {
        while (i < items.size() && items[i].c != U'\n' && !white_space(items[i].c)) segment.push_back(i++);
      } else {
        segment.push_back(i++);
      }
      auto w = measure(segment);
      if (!w) return std::unexpected(std::move(w.error()));
      const double room = rows.empty() ? wrap_width - indent : wrap_width;
      if (word && !row.empty() && width + *w > room + 0.5) {
        while (!row.empty() && white_space(items[row.back()].c)) row.pop_back();
        rows.push_back(std::move(row));
        row.clear();
        width = 0;
      }
      row.insert(row.end(), segment.begin(), segment.end());
      width += *w;
    }
    if (!row.empty()) rows.push_back(std::move(row));
    return {};
  }

  // ---- Contextual rows, runs, shaped fonts ----
  Step split_runs() {
    row_runs.resize(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::string row_text;
      for (const std::size_t k : rows[r]) row_text += items[k].bytes;
      if (shaping::required(row_text)) {
        const Item& head = items[rows[r].front()];
        if (std::ranges::any_of(rows[r], [&](std::size_t k) { return items[k].style != head.style || items[k].font != head.font; }))
          return std::unexpected(EditError::refused(EditError::Kind::MixedContextualRuns));
      }
      for (Run& run : runs_of(items, rows[r])) {
        const std::vector<std::size_t> part(rows[r].begin() + static_cast<std::ptrdiff_t>(run.first),
                                            rows[r].begin() + static_cast<std::ptrdiff_t>(run.first + run.count));
        auto w = measure(part);
        if (!w) return std::unexpected(std::move(w.error()));
        auto shaped = shape_with(doc, fonts, items[part.front()].font, run.text, shape_cache);
        if (!shaped) return std::unexpected(std::move(shaped.error()));
        row_runs[r].push_back({std::move(run), *w, std::move(*shaped), {}});
      }
    }
    return {};
  }

  Step embed_shaped() {
    for (auto& runs : row_runs)
      for (RowRun& rr : runs) {
        if (!rr.shaped) continue;
        const auto& [face, shaped, face_name] = *rr.shaped;
        if (shaped.glyphs.size() > MAX_SHAPED_GLYPHS) return std::unexpected(EditError::refused(EditError::Kind::ShapedGlyphLimit));
        std::vector<embedding::Pair> pairs;
        pairs.reserve(shaped.glyphs.size());
        for (const auto& g : shaped.glyphs) pairs.push_back({g.text, g.glyph});
        auto embedded = embedding::embed_mapping(doc, fonts, face, face_name, pairs);
        if (!embedded) return std::unexpected(embedding_refusal(embedded.error()));
        metrics.erase(*embedded);
        load(*embedded);
        rr.embedded = *embedded;
      }
    return {};
  }

  // ---- Alignment and leading ----
  // Whether the page centred the paragraph's rows: their left edges spread and their
  // middles meet.
  bool source_centred() const {
    if (block.rows.size() < 2) return false;
    double least = 0, most = 0;
    bool any = false;
    for (const auto& row : block.rows)
      if (const auto box = union_box(lines, row)) {
        least = any ? std::min(least, (*box)[0]) : (*box)[0];
        most = any ? std::max(most, (*box)[0]) : (*box)[0];
        any = true;
      }
    const double centre = (block.bbox[0] + block.bbox[2]) / 2;
    return any && most - least > first().size / 2 && rows_centred(lines, block.rows, centre, first());
  }

  void align_rows() {
    if (style.align) {
      align = *style.align;
    } else if (source_centred()) {
      align = ALIGN_CENTRE;
    }
    if (align != ALIGN_LEFT) justify = false;
    leading = 1.5 * first().size;
    for (std::size_t r = block.rows.size(); r >= 2; --r) {
      const auto& upper = block.rows[r - 2];
      const auto& lower = block.rows[r - 1];
      if (upper.empty() || lower.empty() || upper.front() >= lines.size() || lower.front() >= lines.size()) continue;
      const double a = lines[upper.front()].baseline;
      const double b = lines[lower.front()].baseline;
      if (a != b) {
        leading = std::abs(a - b);
        break;
      }
    }
    factor = std::clamp(style.line_spacing.value_or(1.5), 0.5, 5.0);
    keep_baselines = !style.size && !style.line_spacing;
  }

  // ---- Operators ----
  // Where the rows are drawn: the inverses of the first line's transform, and its length
  // across the baseline for the underline's width.
  struct Space {
    Matrix il;
    Matrix inverse_ctm;
    double ctm_length = 0;
  };

  Step write_ops() {
    const TextLine& first = this->first();
    ops.push_back(Op::create("q", {}));
    auto reveal = reveal_ops(block, lines, lines.size(), style, first.ctm);
    if (!reveal) return std::unexpected(std::move(reveal.error()));
    for (Op& op : *reveal) ops.push_back(std::move(op));
    const auto inverse_linear = Matrix{first.ctm.a, first.ctm.b, first.ctm.c, first.ctm.d, 0, 0}.invert();
    if (!inverse_linear) return std::unexpected(EditError::refused(EditError::Kind::SpaceCannotEdit));
    const Matrix& il = *inverse_linear;
    ops.push_back(Op::create("cm", {op_number(1), op_number(0), op_number(0), op_number(1),
                                    op_number(dx * il.a + dy * il.c), op_number(dx * il.b + dy * il.d)}));
    const auto inverse_ctm = first.ctm.invert();
    if (!inverse_ctm) return std::unexpected(EditError::refused(EditError::Kind::SingularTransform));
    const Space space{il, *inverse_ctm, std::max(std::hypot(first.ctm.c, first.ctm.d), 1e-6)};

    double y = first.baseline;
    bool coloured = false;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const bool source_row = r < block.rows.size() && !block.rows[r].empty() && block.rows[r].front() < lines.size();
      const TextLine& templ = source_row ? lines[block.rows[r].front()] : first;
      if (keep_baselines && source_row) y = templ.baseline;
      double box_left = block.bbox[0] + (r == 0 ? indent : 0.0);
      double box_width = wrap_width - (r == 0 ? indent : 0.0);
      if (!style.align && !style.width && !justify) {
        const auto box = source_row ? union_box(lines, block.rows[r]) : std::nullopt;
        const Box b = box ? *box : block.bbox;
        box_left = b[0];
        box_width = b[2] - b[0];
      }
      double row_width = 0;
      for (const RowRun& rr : row_runs[r]) row_width += rr.width;
      const double free = box_width - row_width;
      double x = box_left + (align == ALIGN_RIGHT ? free : align == ALIGN_CENTRE ? free / 2 : 0.0);
      const double extra = justify && r + 1 < rows.size() ? stretch(rows[r], row_runs[r], free) : 0.0;
      for (const RowRun& rr : row_runs[r]) {
        auto drawn = write_run(space, rows[r], rr, x, y, coloured, extra);
        if (!drawn) return std::unexpected(std::move(drawn.error()));
        x += *drawn;
      }
      y -= keep_baselines ? leading : style.size.value_or(templ.size) * factor;
    }
    ops.push_back(Op::create("Q", {}));
    return {};
  }

  // The spaces of a row's runs that word spacing can stretch: those of runs drawn in a
  // simple font, without the row's trailing ones.
  std::size_t stretchable(const std::vector<std::size_t>& row, const RowRun& rr, bool last) const {
    if (rr.shaped || rr.run.first >= row.size() || row[rr.run.first] >= items.size()) return 0;
    const Metrics* m = metrics_of(items[row[rr.run.first]].font);
    if (!m || m->composite) return 0;
    std::string_view t = rr.run.text;
    if (last)
      while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return static_cast<std::size_t>(std::ranges::count(t, ' '));
  }
  // The width each stretchable space of the row gains (user space) so that it fills `free`.
  double stretch(const std::vector<std::size_t>& row, const std::vector<RowRun>& runs, double free) const {
    std::size_t spaces = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) spaces += stretchable(row, runs[i], i + 1 == runs.size());
    return free > 0 && spaces > 0 ? free / static_cast<double>(spaces) : 0.0;
  }

  // One run of a row at (x, y), in its text state and colour, its spaces `extra` wider (user
  // space); its width as drawn.
  std::expected<double, EditError> write_run(const Space& space, const std::vector<std::size_t>& row,
                                             const RowRun& rr, double x, double y, bool& coloured,
                                             double extra = 0) {
    const Item& head = items[row[rr.run.first]];
    const TextLine& ls = styles[head.style];
    const RangeStyle* range = range_at(head.style);
    const Metrics* m = metrics_of(head.font);
    if (!m) return std::unexpected(EditError::refused(EditError::Kind::ParagraphFontMissing));
    const CharParams p = char_params(ls, range, style);
    TextState state = ls.state;
    state.font = std::pair{head.font, p.size};
    const bool spacing_set = (range && range->char_spacing) || style.char_spacing;
    const bool scale_set = (range && range->horizontal_scale) || style.horizontal_scale;
    if (spacing_set) state.char_spacing = p.char_spacing;
    if (scale_set) state.horizontal_scale = p.horizontal_scale;
    if (!rr.shaped) state.horizontal_scale *= ratio(head.style);
    const std::optional<Rgb> colour = range && range->color ? range->color : style.color;
    if (colour)
      state.fill_ops = {Op::create("rg", {op_number((*colour)[0]), op_number((*colour)[1]), op_number((*colour)[2])})};
    // The fill colour outlives ET: a run drawn in the default black after a coloured one
    // says so.
    if (state.fill_ops.empty() && coloured) state.fill_ops = {Op::create("g", {op_number(0)})};
    coloured = coloured || !state.fill_ops.empty();

    const Matrix& il = space.il;
    Matrix tm = ls.text_matrix.then(ls.ctm).then(space.inverse_ctm);
    const double mx = x - ls.start;
    const double my = y - ls.baseline;
    tm.e += mx * il.a + my * il.c;
    tm.f += mx * il.b + my * il.d;

    double run_width = rr.width;
    if (!rr.shaped && extra > 0 && state.horizontal_scale * ls.scale > 0) {
      state.word_spacing += extra / (state.horizontal_scale * ls.scale);
      run_width += extra * static_cast<double>(std::ranges::count(rr.run.text, ' '));
    }
    if (!rr.shaped) {
      ops.push_back(Op::create("BT", {}));
      for (Op& op : state.ops()) ops.push_back(std::move(op));
      ops.push_back(Op::create("Tm", matrix_operands(tm)));
      auto shown = source_show(*m, rr.run.text, p.size, space_of(head.font), state.char_spacing, state.word_spacing);
      if (!shown) return std::unexpected(std::move(shown.error()));
      for (Op& op : *shown) ops.push_back(std::move(op));
      ops.push_back(Op::create("ET", {}));
    } else {
      auto shaped_width = write_glyphs(rr, state, p, tm, ls);
      if (!shaped_width) return std::unexpected(std::move(shaped_width.error()));
      run_width = *shaped_width;
    }

    const auto under = underline_of.find(head.style);
    if (under != underline_of.end() ? under->second : style.underline.value_or(false))
      underline(space, colour, ls, p, x, y, run_width);
    return run_width;
  }

  // A shaped run, glyph by glyph in its embedded font, marked with its text; its width.
  std::expected<double, EditError> write_glyphs(const RowRun& rr, const TextState& state, const CharParams& p,
                                                const Matrix& tm, const TextLine& ls) {
    if (rr.embedded.empty() || !fonts.get(rr.embedded)) return std::unexpected(EditError::refused(EditError::Kind::ShapedFontMissing));
    const auto& shaped = std::get<1>(*rr.shaped);
    Dict marked;
    marked.set("ActualText", Object(PdfString::text(rr.run.text)));
    ops.push_back(Op::create("BDC", {Object::name("Span"), Object(std::move(marked))}));
    TextState glyph_state = state;
    glyph_state.font = std::pair{rr.embedded, p.size};
    double spacing = 0;
    for (std::size_t g = 0; g < shaped.glyphs.size(); ++g) {
      if (g >= MAX_SHAPED_GLYPHS) return std::unexpected(EditError::refused(EditError::Kind::ShapedGlyphLimit));
      const auto& glyph = shaped.glyphs[g];
      const double gx = (glyph.x * p.size + spacing) * state.horizontal_scale;
      const double gy = glyph.y * p.size;
      Matrix at = tm;
      at.e += gx * tm.a + gy * tm.c;
      at.f += gx * tm.b + gy * tm.d;
      ops.push_back(Op::create("BT", {}));
      for (Op& op : glyph_state.ops()) ops.push_back(std::move(op));
      ops.push_back(Op::create("Tm", matrix_operands(at)));
      const std::size_t code = g + 1;
      ops.push_back(Op::create(
          "Tj", {Object(PdfString{std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}})}));
      ops.push_back(Op::create("ET", {}));
      spacing += state.char_spacing * static_cast<double>(count_chars(glyph.text)) +
                 state.word_spacing * static_cast<double>(count_spaces(glyph.text));
    }
    ops.push_back(Op::create("EMC", {}));
    return (spacing + p.size * shaped.advance) * state.horizontal_scale * ls.scale;
  }

  void underline(const Space& space, const std::optional<Rgb>& colour, const TextLine& ls, const CharParams& p,
                 double x, double y, double run_width) {
    const double size = p.size * ls.scale;
    if (colour)
      ops.push_back(Op::create("RG", {op_number((*colour)[0]), op_number((*colour)[1]), op_number((*colour)[2])}));
    else
      ops.push_back(Op::create("RG", {op_number(ls.color[0]), op_number(ls.color[1]), op_number(ls.color[2])}));
    ops.push_back(Op::create("w", {op_number(0.06 * size / space.ctm_length)}));
    const double uy = y - 0.12 * size;
    const auto map = [&](double px, double py) {
      const Matrix& v = space.inverse_ctm;
      return std::pair{px * v.a + py * v.c + v.e, px * v.b + py * v.d + v.f};
    };
    const auto [ax, ay] = map(x, uy);
    const auto [bx, by] = map(x + run_width, uy);
    ops.push_back(Op::create("m", {op_number(ax), op_number(ay)}));
    ops.push_back(Op::create("l", {op_number(bx), op_number(by)}));
    ops.push_back(Op::create("S", {}));
  }

  // ---- Into the page ----
  Step into_page() {
    const auto streams = content_streams(doc, page_found.dict);
    const auto joined = joined_streams(streams);
    const auto parsed = joined.parse();

    std::set<std::size_t> remove = detail::paragraph_ops(lines, block);
    auto splice_at = paragraph_splice(parsed.ops, first(), std::move(ops), std::move(remove));
    if (!splice_at) return std::unexpected(splice_at.error());
    const auto rewritten = splice(joined, parsed.ops, std::move(*splice_at));
    Object contents = rewritten_contents(doc, streams, rewritten);
    resources.set("Font", Object(std::move(fonts)));
    auto stored = update_dict(doc, page_found.reference, PageUpdate{std::move(contents), std::move(resources)});
    if (!stored) return std::unexpected(std::move(stored.error()));
    return {};
  }
};

}  // namespace

std::expected<std::optional<std::string>, EditError> rewrite_styled_block(
    Document& doc, std::size_t page, const TextBlock& block, std::span<const TextLine> lines,
    const std::optional<std::string>& replacement, const BlockStyle& style) {
  if (block.lines.empty() || block.lines.front() >= lines.size() ||
      std::ranges::any_of(block.lines, [&](std::size_t l) { return l >= lines.size(); }))
    return std::unexpected(EditError::refused(EditError::Kind::NoSourceRuns));
  const std::string text = !replacement || *replacement == block.flow_text ? block.text : *replacement;
  if (text.size() > MAX_EDITED_TEXT) return std::unexpected(EditError::refused(EditError::Kind::ReplacementTooLarge));
  if (text == block.text && style == BlockStyle{}) return std::nullopt;

  StyledRewrite r{doc, page, block, lines, style, text};
  if (auto done = r.sort_ranges(); !done) return std::unexpected(std::move(done.error()));
  if (auto done = r.cut_pieces(); !done) return std::unexpected(std::move(done.error()));
  if (auto done = r.read_fonts(); !done) return std::unexpected(std::move(done.error()));
  r.read_metrics();
  if (auto done = r.check_paragraph(); !done) return std::unexpected(std::move(done.error()));
  r.choose_width();
  if (auto done = r.choose_fonts(); !done) return std::unexpected(std::move(done.error()));
  if (auto done = r.wrap(); !done) return std::unexpected(std::move(done.error()));
  if (auto done = r.split_runs(); !done) return std::unexpected(std::move(done.error()));
  if (auto done = r.embed_shaped(); !done) return std::unexpected(std::move(done.error()));
  r.align_rows();
  if (auto done = r.write_ops(); !done) return std::unexpected(std::move(done.error()));
  if (auto done = r.into_page(); !done) return std::unexpected(std::move(done.error()));
  return std::move(r.note);
}

}  // namespace folium_edit::text::regions
