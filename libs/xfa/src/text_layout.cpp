// Line breaking of XFA text in the standard-font metrics: words are cut after spaces,
// lines filled greedily, an over-long word cut between characters, and every line placed
// on its baseline by its paragraph's alignment.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/utf8.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "folium/xfa/text.hpp"

namespace folium_xfa::text {
namespace {

using folium_cos::utf8::append_utf8;
using folium_cos::utf8::next_utf8;

// Only A to Z change. Bytes of multi-byte characters pass through as they are.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// A run's own text with the characters a line never shows as themselves mapped: breaks and
// odd spaces to a space, dashes to "-", curly single quotes to "'", invisible marks dropped.
std::string normalised(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool ok = true;
  for (std::size_t i = 0; i < s.size();) {
    // next_utf8 moves `i` past the character it reads, which is why the loop has no step of its
    // own.
    const char32_t c = next_utf8(s, i, ok);
    switch (c) {
      case U'\t': case U'\n': case U'\r': case 0x2009: case 0x2028: case 0x2029: case 0x202F:
      case 0x3000:
        out.push_back(' ');
        break;
      case 0x2010: case 0x2011: case 0x2012: case 0x2013:
        out.push_back('-');
        break;
      case 0x2018: case 0x2019:
        out.push_back('\'');
        break;
      case 0x00AD: case 0x200B: case 0x200C: case 0x200D: case 0xFEFF:
        break;
      default:
        append_utf8(out, c);
    }
  }
  return out;
}

// `size` is the largest text size on the line and starts at the base size, so a line without words
// still has height. An empty `align` leaves the choice to the settings. Only a line with `first`
// set is indented.
struct Line {
  std::vector<Word> words;
  double width = 0;
  double size = 0;
  bool first = false;
  std::optional<model::HAlign> align;
};

// Fills the lines of one paragraph. Finished lines go to `lines`, which the paragraphs share; the
// line being filled stays in `line`, so the caller has to store the last one.
struct Filler {
  double avail;
  double indent;
  double base_size;
  std::vector<Line>& lines;
  Line line;

  double limit() const { return line.first ? avail - indent : avail; }
  void append(Word w) {
    line.width += w.width;
    line.size = std::max(line.size, w.style.size);
    line.words.push_back(std::move(w));
  }
  void close_and_restart() {
    lines.push_back(std::move(line));
    // The alignment is read back from the line just stored, because `line` has been moved from.
    // The new line is not a first line, so it gets the full width.
    line = Line{{}, 0, base_size, false, lines.back().align};
  }
  // A word wider than the line: cut into pieces between characters.
  void cut(const Word& w) {
    std::string prefix;
    std::string last;
    bool ok = true;
    for (std::size_t i = 0; i < w.text.size();) {
      const std::size_t at = i;
      next_utf8(w.text, i, ok);
      last.assign(w.text, at, i - at);
      prefix += last;
      // At least one character goes on every line, even one wider than the limit; otherwise the
      // loop would close empty lines. With a limit of 30 and characters 12 wide, the third brings
      // the prefix to 36, so two are placed and the third starts the next line.
      if (width(prefix, w.style) > limit() && prefix.size() > last.size()) {
        std::string piece = prefix.substr(0, prefix.size() - last.size());
        const double pw = width(piece, w.style);
        append(Word{std::move(piece), w.style, pw});
        close_and_restart();
        prefix = last;
      }
    }
    // The rest stays on the open line, so the next word can follow it there.
    if (!prefix.empty()) {
      const double pw = width(prefix, w.style);
      append(Word{std::move(prefix), w.style, pw});
    }
  }
  // A word that doesn't fit moves to a new line and is cut only if it is too wide for that one as
  // well. The new line is never a first line, hence the comparison with `avail`. A word's width
  // includes its trailing space.
  void add(Word w) {
    if (line.width + w.width <= limit()) return append(std::move(w));
    if (!line.words.empty()) {
      close_and_restart();
      if (w.width <= avail) return append(std::move(w));
    }
    cut(w);
  }
};

// The space stays at the end of the word before it, so "a  b" gives "a ", " " and "b", and joining
// the pieces restores the text. What a run leaves open comes from the base style, and sizes are
// held between 1 and 300.
std::vector<Word> words_of(const model::Paragraph& p, const TextStyle& base,
                           const Resolver& resolve) {
  std::vector<Word> out;
  for (const auto& run : p.runs) {
    TextStyle st = base;
    st.size = std::clamp(run.size.value_or(base.size), 1.0, 300.0);
    st.bold = run.bold.value_or(base.bold);
    st.italic = run.italic.value_or(base.italic);
    st.underline = run.underline.value_or(base.underline);
    // Embedded text is used just as the resolver gives it, without the character mapping. Without
    // a resolver the run is empty and yields no words.
    const std::string t = run.embed ? (resolve ? resolve(*run.embed) : std::string())
                                    : normalised(run.text);
    std::size_t start = 0;
    while (start < t.size()) {
      const std::size_t sp = t.find(' ', start);
      const std::size_t end = sp == std::string::npos ? t.size() : sp + 1;
      std::string piece = t.substr(start, end - start);
      const double w = width(piece, st);
      out.push_back(Word{std::move(piece), st, w});
      start = end;
    }
  }
  return out;
}

double line_height_of(const Line& l, const ParaSettings& s) {
  return s.line_height ? *s.line_height : l.size * 1.15;
}

void place(const std::vector<Line>& lines, const model::Rect& box, const ParaSettings& s,
           double avail, double indent, double top, std::vector<Span>& spans) {
  double y = top;
  for (const auto& l : lines) {
    const double lead = l.first ? indent : 0;
    double visible = l.width;
    // One trailing space is left out of the visible width, so centred and right-aligned lines are
    // placed by their ink and not by the space at the break.
    if (!l.words.empty() && !l.words.back().text.empty() && l.words.back().text.back() == ' ')
      visible -= width(" ", l.words.back().style);
    visible = std::max(0.0, visible);
    const model::HAlign align = l.align.value_or(s.h_align);
    double offset = 0;
    // With 200 available and 120 visible, a centred line moves by 40 and a right-aligned one by
    // 80. A line that is too wide stays at the left edge instead of getting a negative offset.
    if (align == model::HAlign::Center) offset = std::max(0.0, (avail - lead - visible) / 2);
    if (align == model::HAlign::Right) offset = std::max(0.0, avail - lead - visible);
    double x = box.x + s.margin_left + lead + offset;
    const double h = line_height_of(l, s);
    y += h;
    // `y` is already at the line's bottom here. At size 10 and height 11.5 the baseline lies (11.5
    // - 8) / 2 + 0.8 = 2.55 above it. Extra line height is split between the space above and below
    // the text.
    const double baseline = y - std::max(0.0, h - 0.8 * l.size) / 2 - 0.08 * l.size;
    for (std::size_t i = 0; i < l.words.size();) {
      Span span{l.words[i].text, l.words[i].style, x, baseline};
      std::size_t j = i + 1;
      // Neighbouring words of the same style become one span, and `x` advances by the width of the
      // joined text.
      for (; j < l.words.size() && l.words[j].style == span.style; ++j) span.text += l.words[j].text;
      x += width(span.text, span.style);
      spans.push_back(std::move(span));
      i = j;
    }
  }
}

}  // namespace

// The order of the tests decides names that fit several: "DejaVu Sans Mono" is Courier because
// "mono" is tested first. "Sans Serif" contains "serif" but falls through to Helvetica because of
// "sans". Unknown names end there too.
Family Family::of(std::string_view typeface) {
  std::string n(typeface);
  std::ranges::transform(n, n.begin(), ascii_lower);
  const auto has = [&](std::string_view w) { return n.find(w) != std::string::npos; };
  if (has("courier") || has("mono") || has("consol") || has("typewriter")) return Courier;
  if (has("times") || has("georgia") || has("garamond") || has("minion") || has("palatino") ||
      has("antiqua") || has("cambria") || has("bookman") || has("schoolbook") || has("baskerville"))
    return Times;
  if (has("serif") && !has("sans")) return Times;
  return Helvetica;
}

double width(std::string_view text, const TextStyle& style) {
  auto family = folium_fonts::StandardFamily::helvetica;
  switch (style.family) {
    case Family::Times: family = folium_fonts::StandardFamily::times; break;
    case Family::Courier: family = folium_fonts::StandardFamily::courier; break;
    case Family::Helvetica: break;
  }
  return folium_fonts::standard_text_width(folium_fonts::standard_font_name(family, style.bold, style.italic),
                                           text, style.size);
}

Laid layout(const std::vector<model::Paragraph>& paragraphs, const model::Rect& box,
            const ParaSettings& settings, const TextStyle& base, const Resolver& resolve) {
  const double avail = std::max(1.0, box.w - settings.margin_left - settings.margin_right);
  // A negative indent counts as none, so a first line never starts left of the others.
  const double indent = settings.text_indent > 0 ? settings.text_indent : 0;
  std::vector<Line> lines;
  double spacing = 0;
  for (std::size_t p = 0; p < paragraphs.size(); ++p) {
    Filler f{avail, indent, base.size, lines, Line{{}, 0, base.size, true, paragraphs[p].align}};
    for (auto& w : words_of(paragraphs[p], base, resolve)) f.add(std::move(w));
    const bool last = p + 1 == paragraphs.size();
    // An empty paragraph keeps a blank line unless it is the last, so a line break at the end of a
    // text adds no height.
    if (!f.line.words.empty() || (f.line.first && !last)) lines.push_back(std::move(f.line));
    spacing += settings.space_above + settings.space_below;
  }
  double height = spacing;
  for (const auto& l : lines) height += line_height_of(l, settings);
  double top = box.y;
  // Text taller than the box starts at its top and runs over the bottom, since the shift can't go
  // below 0.
  if (settings.v_align == model::VAlign::Middle) top += std::max(0.0, (box.h - height) / 2);
  if (settings.v_align == model::VAlign::Bottom) top += std::max(0.0, box.h - height);
  top += settings.space_above;
  Laid out;
  out.height = height;
  place(lines, box, settings, avail, indent, top, out.spans);
  return out;
}

// Runs the full layout and keeps only its height, so measuring and drawing break lines alike. The
// box has no height of its own, which is why the vertical alignment is set to top.
double measure_height(const std::vector<model::Paragraph>& paragraphs, double width_,
                      const ParaSettings& settings, const TextStyle& base,
                      const Resolver& resolve) {
  ParaSettings top = settings;
  top.v_align = model::VAlign::Top;
  return layout(paragraphs, model::Rect{0, 0, std::max(width_, 1.0), 0}, top, base, resolve)
      .height;
}

std::vector<model::Paragraph> plain(std::string_view text) {
  std::string t;
  t.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The first half of a "\r\n" pair is dropped so that the pair makes one break; a "\r" on its
    // own still ends a paragraph.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    t.push_back(text[i]);
  }
  std::vector<model::Paragraph> out;
  std::string piece;
  bool ok = true;
  const auto flush = [&] {
    model::Paragraph p;
    p.runs.push_back(model::Run{std::move(piece), std::nullopt, {}, {}, {}, {}});
    out.push_back(std::move(p));
    // A string that was moved from has no guaranteed content, so it is cleared before the next
    // paragraph is collected.
    piece.clear();
  };
  for (std::size_t i = 0; i < t.size();) {
    const std::size_t at = i;
    const char32_t c = next_utf8(t, i, ok);
    if (c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029) {
      flush();
    } else {
      piece.append(t, at, i - at);
    }
  }
  // The text after the last break is added even when empty, so the result has at least one
  // paragraph, and "a\n" gives "a" and an empty one.
  flush();
  return out;
}

}  // namespace folium_xfa::text
