/*
 * Fits text to a width, by wrapping it into lines or cutting it with an ellipsis, and paints it.
 * wrapped_text has two paths: text without right-to-left content goes to the toolkit's own layout,
 * and the rest goes through WrapCache to bidi::wrapped_lines, whose finished lines it places one
 * by one. word_lines is a plainer wrapper that splits on spaces, while left_text and paint_left
 * shorten a single label. Widths come from a measuring callback or text_width, so line breaks
 * follow the font in use. In valid UTF-8, cuts fall between characters.
 */
#include "folium/ui/look/widgets_wrapped.hpp"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "folium/ui/look/fonts.hpp"
#include "i18n/utf8.hpp"
#include "look/gui_names.hpp"

namespace folium_ui {

namespace utf8 = i18n::utf8;

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// The index is taken by value, so the caller's position stays put and only the returned one moves
// on.
std::size_t next_boundary(std::string_view text, std::size_t i) {
  utf8::next(text, i);
  return i;
}

// The byte length of the first `n` characters (all of the text when it is shorter).
std::size_t prefix_bytes(std::string_view text, std::size_t n, bool& cut) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < text.size(); ++k) i = next_boundary(text, i);
  cut = i < text.size();
  return i;
}

// These are the characters of Unicode bidi class B, which end a paragraph. U+2028 is not among
// them, as it breaks a line without ending the paragraph.
bool is_separator(char32_t c) {
  return c == U'\n' || c == U'\r' || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2029;
}

// The end of [start, end) without its trailing paragraph separators.
std::size_t strip_separators(std::string_view text, std::size_t start, std::size_t end) {
  while (end > start) {
    // Step back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, since U+0085 and U+2029
    // take two and three bytes and can only be recognised once decoded whole.
    std::size_t back = end - 1;
    while (back > start && (static_cast<unsigned char>(text[back]) & 0xC0) == 0x80) --back;
    std::size_t probe = back;
    if (!is_separator(utf8::next(text, probe))) break;
    end = back;
  }
  return end;
}

}  // namespace

namespace bidi {

// Splits the text into bidi paragraphs and fills lines greedily: a word joins the open line while
// the span from the line's start to the word's end still fits, so the gaps between words are
// measured too. Ranges are byte offsets in logical order; push_line turns each into the text of
// its line. With truncate, at most one line comes back.
std::vector<Line> wrapped_lines(std::string_view input, const Measure& measure, float width,
                                bool truncate) {
  bool cut = false;
  std::string_view text = input;
  if (truncate) text = input.substr(0, prefix_bytes(input, 1024, cut));
  // Room for the ellipsis is set aside before wrapping, so the first line can take the mark later.
  // With a width of 100 and a mark 10 wide, lines wrap at 90.
  float wrap = truncate ? width - measure(kEllipsis) : width;

  std::vector<Line> lines;
  const Analysis analysis(text, std::nullopt);
  for (const Paragraph& paragraph : analysis.paragraphs()) {
    // The line feed of a CR LF pair closes the paragraph the CR began; it makes no line.
    if (paragraph.end - paragraph.start == 1 && text[paragraph.start] == '\n' &&
        paragraph.start > 0 && text[paragraph.start - 1] == '\r') {
      continue;
    }
    const bool rtl = (paragraph.level & 1) != 0;
    const std::size_t end = strip_separators(text, paragraph.start, paragraph.end);
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    std::size_t line_start = 0;
    std::size_t line_end = 0;
    bool open = false;
    auto fits = [&](std::size_t from, std::size_t to) {
      return measure(text.substr(from, to - from)) <= wrap;
    };
    // A word opening a line: pieces that fit, one character at least each.
    auto open_with = [&](std::size_t ws, std::size_t we) {
      line_start = ws;
      // The first character is accepted unmeasured. That guarantees progress when the width is
      // smaller than a single character, or even negative after the ellipsis is taken off.
      std::size_t i = next_boundary(text, ws);
      while (i < we) {
        std::size_t n = next_boundary(text, i);
        if (!fits(line_start, n)) {
          ranges.emplace_back(line_start, i);
          line_start = i;
        }
        i = n;
      }
      // The last piece stays open instead of being stored, so the next word can still join it.
      line_end = we;
      open = true;
    };
    for (const auto& [ws, we] : words(text, paragraph.start, end)) {
      if (!open) {
        open_with(ws, we);
      } else if (fits(line_start, we)) {
        line_end = we;
      } else {
        ranges.emplace_back(line_start, line_end);
        open_with(ws, we);
      }
    }
    if (open) ranges.emplace_back(line_start, line_end);
    // A paragraph without words still yields one empty range, which keeps blank lines in the
    // result.
    if (ranges.empty()) ranges.emplace_back(paragraph.start, paragraph.start);
    for (const auto& [s, e] : ranges) {
      Line line;
      line.right_to_left = rtl;
      if (e > s) push_line(line.text, analysis, paragraph, s, e);
      lines.push_back(std::move(line));
    }
  }
  // A mark is due when wrapping gave further lines or when the 1024-character cap dropped text,
  // even if what remained fits on one line. A right-to-left line ends on its left, hence the mark
  // in front.
  if (truncate && (lines.size() > 1 || cut)) {
    lines.resize(1);
    Line& first = lines.front();
    first.text = first.right_to_left ? std::string(kEllipsis) + first.text
                                     : first.text + std::string(kEllipsis);
  }
  return lines;
}

}  // namespace bidi

namespace widgets {


namespace {

constexpr loom_ui::gui::Id kWrapCacheId = 0x7772'6170'6361'6368ULL;

// FNV-1a with a fixed seed over each field in turn.
struct Hasher {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  void bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 0x100000001b3ULL;
    }
  }
  void f32(float v) {
    // NaN has many bit patterns. Folding them into one, like the two zeros below, makes values
    // that same_float calls equal hash equally; otherwise a matching entry would not be found.
    if (std::isnan(v)) v = std::numeric_limits<float>::quiet_NaN();
    if (v == 0) v = 0;  // −0 folds to +0
    auto bits = std::bit_cast<std::uint32_t>(v);
    bytes(&bits, sizeof bits);
  }
  // The length goes in first so that neighbouring fields cannot run together: "ab" then "c" would
  // otherwise feed the same bytes as "a" then "bc".
  void text(std::string_view s) {
    std::uint64_t n = s.size();
    bytes(&n, sizeof n);
    bytes(s.data(), s.size());
  }
};

// Unlike ==, this treats NaN as equal to NaN, so an entry stored with a NaN width can be found
// again.
bool same_float(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b) ||
         (std::isnan(a) && std::isnan(b)) || (a == 0 && b == 0);
}

loom_ui::gui::Font* font_of(Context& ctx, const theme::FontId& font) {
  return theme::interface_fonts(ctx).font(font);
}

}  // namespace

WrapCache& WrapCache::of(Context& ctx) { return ctx.memory<WrapCache>(kWrapCacheId); }

std::uint64_t WrapCache::key(std::string_view text, const theme::FontId& font, float width,
                             float ppp, bool truncate) {
  Hasher h;
  h.text(text);
  h.f32(font.size);
  h.text(font.family);
  h.f32(width);
  h.f32(ppp);
  unsigned char t = truncate ? 1 : 0;
  h.bytes(&t, 1);
  return h.h;
}

// The hash only locates an entry; a hit also needs every stored input to match, so two texts with
// the same hash never share lines. On a mismatch the new result replaces the old entry. The
// measure is not part of the key, so it must depend on nothing beyond the font and the pixel
// scale.
std::shared_ptr<const std::vector<bidi::Line>> WrapCache::lines(std::string_view text,
                                                                const theme::FontId& font,
                                                                float width, float ppp,
                                                                bool truncate,
                                                                const bidi::Measure& measure) {
  std::uint64_t k = key(text, font, width, ppp, truncate);
  auto it = entries.find(k);
  if (it != entries.end()) {
    const Entry& e = it->second;
    if (e.text == text && e.font.family == font.family && same_float(e.font.size, font.size) &&
        same_float(e.width, width) && same_float(e.pixels_per_point, ppp) &&
        e.truncate == truncate) {
      return e.lines;
    }
  }
  ++misses;
  auto computed = std::make_shared<const std::vector<bidi::Line>>(
      bidi::wrapped_lines(text, measure, width, truncate));
  // A full cache is emptied outright rather than trimmed. Callers still holding lines are
  // unaffected, because the shared pointer keeps their vector alive.
  if (entries.size() >= kMaxEntries) entries.clear();
  entries[k] = Entry{std::string(text), font, width, ppp, truncate, computed};
  return computed;
}

// Each '\n' ends a paragraph and each paragraph gives at least one line, so empty text returns one
// empty line and "a\n" returns "a" and "". Trailing spaces are dropped, and so are leading ones,
// because an empty line is replaced by the next word instead of joined to it.
std::vector<std::string> word_lines(std::string_view text, float width,
                                    const bidi::Measure& measure) {
  std::vector<std::string> lines;
  const auto fits = [&](std::string_view s) { return measure(s) <= width; };
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view para = text.substr(start, end - start);
    while (para.ends_with(' ')) para.remove_suffix(1);
    std::string line;
    std::size_t i = 0;
    while (i < para.size()) {
      std::size_t j = para.find(' ', i);
      if (j == std::string_view::npos) j = para.size();
      std::string word(para.substr(i, j - i));
      std::string joined = line.empty() ? word : line + " " + word;
      if (line.empty() || fits(joined)) {
        line = std::move(joined);
      } else {
        lines.push_back(std::move(line));
        line = std::move(word);
      }
      // A word wider than the line on its own is broken where it must be.
      while (line.size() > 1 && !fits(line)) {
        // Grow the cut from one character up to the longest prefix that fits, store it and loop on
        // the remainder. The remainder stays in line, so later words can follow it.
        std::size_t cut = next_boundary(line, 0);
        while (cut < line.size()) {
          const std::size_t more = next_boundary(line, cut);
          if (!fits(std::string_view(line).substr(0, more))) break;
          cut = more;
        }
        // A lone multi-byte character wider than the line ends up here; without the break the loop
        // would push it and leave an empty line behind.
        if (cut >= line.size()) break;
        lines.push_back(line.substr(0, cut));
        line.erase(0, cut);
      }
      i = j + 1;
    }
    lines.push_back(std::move(line));
    if (end >= text.size()) break;
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> word_lines(Context& ctx, std::string_view text, const theme::FontId& font,
                                    float width) {
  return word_lines(text, width, [&](std::string_view s) { return text_width(ctx, s, font); });
}

float text_width(Context& ctx, std::string_view text, const theme::FontId& font) {
  if (text.empty()) return 0;
  return theme::text_size(ctx, font, text).x;
}

Response wrapped_text(Ui& ui, Vec2 at, std::string_view text, const theme::FontId& font,
                      theme::Color color, bool truncate) {
  Context& ctx = ui.ctx();
  const float width = std::max(1.0f, ui.rect().x1 - at.x);
  const loom_ui::gui::Sense hover_only{false, false, false};
  const std::string salt = "wrapped:" + std::string(text);
  loom_ui::gui::Font* f = font_of(ctx, font);
  // The scale falls back to 1 because it is a divisor below.
  const float ppp = theme::interface_fonts(ctx).pixels_per_point() > 0
                        ? theme::interface_fonts(ctx).pixels_per_point()
                        : 1.0f;

  if (!bidi::has_rtl(text)) {
    std::string shown = truncate ? [&] {
      // One row: the text up to its first line break, cut with "…" to the width.
      std::string_view row = text.substr(0, text.find_first_of("\r\n"));
      std::string s;
      // Text after a line break also calls for the mark, even when the first row fits by itself.
      if (row.size() < text.size() || text_width(ctx, row, font) > width) {
        std::size_t keep = row.size();
        while (keep > 0) {
          std::size_t back = keep - 1;
          while (back > 0 && (static_cast<unsigned char>(row[back]) & 0xC0) == 0x80) --back;
          s = std::string(row.substr(0, back)) + std::string(kEllipsis);
          keep = back;
          if (text_width(ctx, s, font) <= width) break;
        }
        // Nothing could be kept, either because the text opens with a line break or because no
        // character fits beside the mark. The mark then stands alone, whatever its width.
        if (keep == 0) s = std::string(kEllipsis);
      } else {
        s = std::string(row);
      }
      return s;
    }() : std::string(text);
    // Empty text or a missing font still takes up one row of the font's size.
    Vec2 size{0, font.size};
    if (f != nullptr && !shown.empty()) {
      theme::interface_fonts(ctx).note_missing(f, shown);
      // The extent is computed in physical pixels and scaled back to points: at a scale of 2, a
      // width of 100 is passed as 200, and a result of 180 becomes 90.
      const Vec2 s =
          loom_ui::gui::text_extent(*f, font.size * ppp, shown, truncate ? 0.0f : width * ppp);
      size = {s.x / ppp, s.y / ppp};
    }
    Rect r{at.x, at.y, at.x + std::min(size.x, width), at.y + size.y};
    Response resp =
        ui.interact(salt.c_str(), r, loom_ui::gui::Role::Label, std::string(text), hover_only);
    if (f != nullptr && !shown.empty()) {
      ui.painter().text(f, font.size, at, color, shown, truncate ? 0.0f : width);
    }
    return resp;
  }

  bidi::Measure measure = [&](std::string_view s) { return text_width(ctx, s, font); };
  auto lines = WrapCache::of(ctx).lines(text, font, width, ppp, truncate, measure);
  float height = 0;
  std::vector<Vec2> sizes;
  for (const bidi::Line& line : *lines) {
    // An empty line has no extent of its own, so it borrows the height of a space.
    Vec2 s = line.text.empty() ? Vec2{0, theme::text_size(ctx, font, " ").y}
                               : theme::text_size(ctx, font, line.text);
    sizes.push_back(s);
    height += s.y;
  }
  // The rectangle spans the full width here, not just the text, because right-to-left lines are
  // set flush against its right edge.
  Rect r{at.x, at.y, at.x + width, at.y + height};
  Response resp =
      ui.interact(salt.c_str(), r, loom_ui::gui::Role::Label, std::string(text), hover_only);
  float y = r.y0;
  for (std::size_t i = 0; i < lines->size(); ++i) {
    const bidi::Line& line = (*lines)[i];
    float x = line.right_to_left ? r.x1 - sizes[i].x : r.x0;
    theme::paint_text(ui, {x, y}, font, color, line.text);
    y += sizes[i].y;
  }
  return resp;
}

// Returns the text whole if it fits, otherwise the longest tried prefix plus an ellipsis, then the
// ellipsis alone, then nothing. Each step drops one character and measures again, so the
// 160-character cap bounds the work; longer text is shortened without being measured whole.
std::string left_text(Context& ctx, std::string_view text, const theme::FontId& font,
                      float max_width) {
  if (!std::isfinite(max_width) || !(max_width > 0)) return {};
  bool longer = false;
  std::string_view prefix = text.substr(0, prefix_bytes(text, 160, longer));
  if (!longer && text_width(ctx, text, font) <= max_width) return std::string(text);
  std::size_t keep = prefix.size();
  while (keep > 0) {
    std::size_t back = keep - 1;
    while (back > 0 && (static_cast<unsigned char>(prefix[back]) & 0xC0) == 0x80) --back;
    keep = back;
    if (keep == 0) break;
    std::string candidate = std::string(prefix.substr(0, keep)) + std::string(kEllipsis);
    if (text_width(ctx, candidate, font) <= max_width) return candidate;
  }
  if (text_width(ctx, kEllipsis, font) <= max_width) return std::string(kEllipsis);
  return {};
}

void paint_left(Ui& ui, Vec2 pos, std::string_view text, const theme::FontId& font,
                theme::Color color, float max_width) {
  std::string shown = left_text(ui.ctx(), text, font, max_width);
  if (shown.empty()) return;
  float w = std::max(0.0f, max_width);
  // pos.y is the vertical middle of the text: the band reaches 14 above and below it, and the text
  // is raised by half its height.
  Rect band = Rect{pos.x, pos.y - 14, pos.x + w, pos.y + 14}.intersect(ui.clip());
  Ui clipped = ui.child("paint-left", band);
  Vec2 s = theme::text_size(ui.ctx(), font, shown);
  theme::paint_text(clipped, {pos.x, pos.y - s.y / 2}, font, color, shown);
}

}  // namespace widgets
}  // namespace folium_ui
