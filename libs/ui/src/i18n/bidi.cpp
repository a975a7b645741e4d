/*
 * Turns text with right-to-left scripts into the order in which a renderer that draws from left to
 * right can show it, with ICU doing the bidirectional analysis. An Analysis converts the UTF-8
 * text to UTF-16, keeps a table from bytes to units and splits the text into paragraphs; push_line
 * then emits a stretch of one paragraph in visual order. Its result keeps the letters of
 * right-to-left words in logical order, and glyph_order is the step that joins Arabic letters and
 * reverses those words for drawing. catalog_value prepares translated strings line by line,
 * shielding placeholders and shortcuts from the reordering. Text without right-to-left characters
 * skips the analysis in visual and visual_auto.
 */
#include "folium/ui/i18n/bidi.hpp"

#include <unicode/ubidi.h>
#include <unicode/ushape.h>
#include <unicode/utf16.h>

#include <algorithm>

#include "folium/cos/utf8.hpp"
#include "i18n/utf8.hpp"

namespace folium_ui::bidi {

namespace utf8 = folium_ui::i18n::utf8;

namespace {

// Removed from every reordered line: marks, embeddings, overrides and isolates.
bool is_format(char32_t c) {
  return c == 0x200e || c == 0x200f || c == 0x061c || (c >= 0x202a && c <= 0x202e) ||
         (c >= 0x2066 && c <= 0x2069);
}

// Joiners are kept, unlike the marks above, and count as part of a right-to-left word, so a word
// with one inside is not split in two.
bool is_joiner(char32_t c) { return c == 0x200c || c == 0x200d; }

// A right-to-left run is emitted from its end, so an opening bracket has to be drawn as its
// closing partner to still enclose the same text. Characters outside these pairs stay as they are.
char32_t mirror(char32_t c) {
  switch (c) {
    case '(':
      return ')';
    case ')':
      return '(';
    case '<':
      return '>';
    case '>':
      return '<';
    case '[':
      return ']';
    case ']':
      return '[';
    case '{':
      return '}';
    case '}':
      return '{';
    case 0xab:
      return 0xbb;
    case 0xbb:
      return 0xab;
    default:
      return c;
  }
}

bool is_paragraph_separator(char32_t c) {
  return c == '\n' || c == '\r' || c == 0x85 || c == 0x2029 || (c >= 0x1c && c <= 0x1e);
}

}  // namespace

// Outside the file's anonymous namespace: the analysis keeps one as a member.
struct BidiCloser {
  void operator()(UBiDi* b) const { ubidi_close(b); }
};
using BidiPtr = std::unique_ptr<UBiDi, BidiCloser>;

struct Analysis::Impl {
  // ICU keeps a pointer to this text and does not copy it, so the vector must not change while
  // bidi is in use. Since bidi is declared last, it is destroyed first.
  std::vector<UChar> u16;
  std::vector<std::int32_t> u16_of_byte;  // byte offset -> UTF-16 index of its character
  BidiPtr bidi;
};

// Tests ranges of code points, not Unicode's direction property, so everything within a range
// counts, digits and punctuation included.
bool is_rtl(char32_t c) {
  return (c >= 0x0590 && c <= 0x08ff) || (c >= 0xfb1d && c <= 0xfdff) ||
         (c >= 0xfe70 && c <= 0xfefc) || (c >= 0x10800 && c <= 0x10fff) ||
         (c >= 0x1e800 && c <= 0x1efff);
}

bool has_rtl(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // A byte below 0x80 is a whole ASCII character and never right-to-left, so it is passed over
    // without decoding.
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    if (is_rtl(utf8::next(text, i))) return true;
  }
  return false;
}

Analysis::Analysis(std::string_view text, std::optional<Direction> base)
    : text_(text), impl_(std::make_unique<Impl>()) {
  auto& im = *impl_;
  // ICU counts in 32-bit UTF-16 units; a longer text is left in logical order.
  if (text.size() >= static_cast<std::size_t>(INT32_MAX / 2)) {
    paragraphs_.assign(1, Paragraph{0, text.size(), 0});
    return;
  }
  im.u16.reserve(text.size());
  // One entry more than there are bytes, so that the end offset of the text can be looked up too.
  im.u16_of_byte.assign(text.size() + 1, 0);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t at = i;
    const char32_t c = utf8::next(text, i);
    const auto index = static_cast<std::int32_t>(im.u16.size());
    // Every byte of a character maps to its first UTF-16 unit. For "a", a two-byte Hebrew letter
    // and "b" the table is 0, 1, 1, 2, and 3 for the end.
    for (std::size_t b = at; b < i; ++b) im.u16_of_byte[b] = index;
    // Characters above 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which gives
    // 0xD83D and 0xDE00.
    if (c >= 0x10000) {
      im.u16.push_back(static_cast<UChar>(0xd800 + ((c - 0x10000) >> 10)));
      im.u16.push_back(static_cast<UChar>(0xdc00 + ((c - 0x10000) & 0x3ff)));
    } else {
      im.u16.push_back(static_cast<UChar>(c));
    }
  }
  im.u16_of_byte[text.size()] = static_cast<std::int32_t>(im.u16.size());
  // An empty text ends up with no paragraphs at all.
  if (im.u16.empty()) return;

  // Should the analysis fail, the whole text is one paragraph shown as it stands, so
  // nothing of it is lost.
  auto unanalysed = [&] {
    im.bidi.reset();
    paragraphs_.assign(1, Paragraph{0, text.size(), 0});
  };
  UErrorCode err = U_ZERO_ERROR;
  im.bidi.reset(ubidi_openSized(static_cast<std::int32_t>(im.u16.size()), 0, &err));
  if (U_FAILURE(err) || !im.bidi) {
    unanalysed();
    return;
  }
  // Without a given base, the first strongly directional character of each paragraph decides, and
  // left-to-right holds where there is none.
  const UBiDiLevel level =
      !base ? UBIDI_DEFAULT_LTR : (*base == Direction::Rtl ? UBIDI_RTL : UBIDI_LTR);
  ubidi_setPara(im.bidi.get(), im.u16.data(), static_cast<std::int32_t>(im.u16.size()), level,
                nullptr, &err);
  if (U_FAILURE(err)) {
    unanalysed();
    return;
  }
  // Map UTF-16 paragraph limits back to bytes through the byte table (monotonic).
  auto byte_of = [&](std::int32_t index) {
    // The first byte with the wanted index is the lead byte of its character, so a limit never
    // falls inside one. In the table 0, 1, 1, 2, 3 the index 2 gives byte 3.
    auto it = std::lower_bound(im.u16_of_byte.begin(), im.u16_of_byte.end(), index);
    return static_cast<std::size_t>(it - im.u16_of_byte.begin());
  };
  const auto count = ubidi_countParagraphs(im.bidi.get());
  for (std::int32_t p = 0; p < count; ++p) {
    std::int32_t start = 0, limit = 0;
    UBiDiLevel plevel = 0;
    ubidi_getParagraphByIndex(im.bidi.get(), p, &start, &limit, &plevel, &err);
    if (U_FAILURE(err)) {
      unanalysed();
      return;
    }
    paragraphs_.push_back({byte_of(start), byte_of(limit), plevel});
  }
}

// Defined here because the unique_ptr needs the complete Impl to destroy it.
Analysis::~Analysis() = default;

// Appends the bytes from start to end of one paragraph in visual order. Offsets outside the
// paragraph are clamped to it, and an empty range adds nothing.
void push_line(std::string& out, const Analysis& analysis, const Paragraph& paragraph,
               std::size_t start, std::size_t end) {
  const auto text = analysis.text();
  const auto limit = std::min(paragraph.end, text.size());
  start = std::clamp(start, std::min(paragraph.start, limit), limit);
  end = std::clamp(end, start, limit);
  if (start >= end) return;
  auto& im = analysis.impl();
  if (!im.bidi) {
    // Without an analysis the line is shown as it stands.
    out.append(text.substr(start, end - start));
    return;
  }
  const auto s16 = im.u16_of_byte[start];
  const auto e16 = im.u16_of_byte[end];

  std::vector<char32_t> shown;
  shown.reserve(static_cast<std::size_t>(e16 - s16));
  auto code_point = [&](std::int32_t k, bool backwards) -> std::pair<char32_t, std::int32_t> {
    // Reads one character at k (forwards) or ending before k (backwards); returns it and its UTF-16
    // length.
    if (!backwards) {
      const UChar a = im.u16[static_cast<std::size_t>(k)];
      // The partner is read only if it lies within the line, so a pair is never completed from
      // beyond its end. The backward branch checks against the line's start in the same way.
      if (a >= 0xd800 && a < 0xdc00 && k + 1 < e16)
        return {0x10000 + ((a - 0xd800) << 10) + (im.u16[static_cast<std::size_t>(k) + 1] - 0xdc00),
                2};
      return {a, 1};
    }
    const UChar b = im.u16[static_cast<std::size_t>(k - 1)];
    if (b >= 0xdc00 && b < 0xe000 && k - 2 >= s16)
      return {0x10000 + ((im.u16[static_cast<std::size_t>(k - 2)] - 0xd800) << 10) + (b - 0xdc00),
              2};
    return {b, 1};
  };

  UErrorCode err = U_ZERO_ERROR;
  BidiPtr line(ubidi_openSized(e16 - s16, 0, &err));
  // The line object refers to the paragraph's analysis, so im.bidi has to outlive it.
  if (U_SUCCESS(err) && line) ubidi_setLine(im.bidi.get(), s16, e16, line.get(), &err);
  // A count of -1 stands for any failure so far; the stretch is then appended in its logical order
  // and not lost.
  const std::int32_t runs = (line && U_SUCCESS(err)) ? ubidi_countRuns(line.get(), &err) : -1;
  if (runs < 0 || U_FAILURE(err)) {
    out.append(text.substr(start, end - start));
    return;
  }
  for (std::int32_t r = 0; r < runs; ++r) {
    std::int32_t logical = 0, length = 0;
    // ICU hands out the runs from left to right, each with its place in the logical text, so
    // appending them one after another gives the visual order.
    const auto dir = ubidi_getVisualRun(line.get(), r, &logical, &length);
    const std::int32_t from = s16 + logical, to = s16 + logical + length;
    if (dir == UBIDI_RTL) {
      // Reading the run from its end lays it out for the eye. The run A B, space, C D becomes D C,
      // space, B A; the pass further down turns each word round again, which gives C D, space, A
      // B: words in visual order, letters in logical order.
      for (std::int32_t k = to; k > from;) {
        auto [c, n] = code_point(k, true);
        k -= n;
        if (!is_format(c)) shown.push_back(mirror(c));
      }
    } else {
      for (std::int32_t k = from; k < to;) {
        auto [c, n] = code_point(k, false);
        k += n;
        if (!is_format(c)) shown.push_back(c);
      }
    }
  }
  // Right-to-left words go back into logical order so the renderer can shape them.
  for (std::size_t i = 0; i < shown.size();) {
    if (!is_rtl(shown[i]) && !is_joiner(shown[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < shown.size() && (is_rtl(shown[j]) || is_joiner(shown[j]))) ++j;
    std::reverse(shown.begin() + static_cast<std::ptrdiff_t>(i),
                 shown.begin() + static_cast<std::ptrdiff_t>(j));
    i = j;
  }
  for (const char32_t c : shown) folium_cos::utf8::append_utf8(out, c);
}

void push_visual(std::string& out, std::string_view text, Direction base) {
  const Analysis analysis(text, base);
  for (const auto& paragraph : analysis.paragraphs())
    push_line(out, analysis, paragraph, paragraph.start, paragraph.end);
}

// Finds the words between two byte offsets as pairs of start and end. "ab  cd" gives (0, 2) and
// (4, 6).
std::vector<std::pair<std::size_t, std::size_t>> words(std::string_view text, std::size_t start,
                                                       std::size_t end) {
  std::vector<std::pair<std::size_t, std::size_t>> found;
  end = std::min(end, text.size());
  std::size_t i = std::min(start, end);
  std::size_t word = std::string_view::npos;
  while (i < end) {
    const std::size_t at = i;
    const bool space = utf8::is_space(utf8::next(text, i));
    if (space && word != std::string_view::npos) {
      found.emplace_back(word, at);
      word = std::string_view::npos;
    } else if (!space && word == std::string_view::npos) {
      word = at;
    }
  }
  // A word that runs up to the end has no space after it to close it, so it is added here.
  if (word != std::string_view::npos) found.emplace_back(word, std::min(i, end));
  return found;
}

namespace {

bool is_arabic_letter(char32_t c) { return c >= 0x0600 && c <= 0x06FF; }

// One right-to-left run in logical order with its Arabic letters in the presentation forms
// their neighbours give them (initial, medial, final, isolated, and the lam-alef
// ligatures), as the interface's renderer, which joins nothing itself, has to draw them.
// The run unchanged when it holds no Arabic letter or ICU refuses it.
std::vector<char32_t> joined(std::vector<char32_t> run) {
  if (std::none_of(run.begin(), run.end(), is_arabic_letter)) return run;
  std::u16string in;
  for (const char32_t c : run) {
    if (c > 0xFFFF) {
      in.push_back(static_cast<char16_t>(U16_LEAD(c)));
      in.push_back(static_cast<char16_t>(U16_TRAIL(c)));
    } else {
      in.push_back(static_cast<char16_t>(c));
    }
  }
  // The output needs no more room than the input, since shaping can only shorten it: lam and alef,
  // for example, become one ligature.
  std::u16string out(in.size(), u'\0');
  UErrorCode err = U_ZERO_ERROR;
  const std::int32_t n =
      u_shapeArabic(in.data(), static_cast<std::int32_t>(in.size()), out.data(),
                    static_cast<std::int32_t>(out.size()),
                    U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL | U_SHAPE_LENGTH_GROW_SHRINK,
                    &err);
  // A refusal by ICU gives the run back unshaped, so the letters are still drawn, only not joined.
  if (U_FAILURE(err) || n < 0 || static_cast<std::size_t>(n) > out.size()) return run;
  std::vector<char32_t> shaped;
  for (std::int32_t i = 0; i < n;) {
    char32_t c = 0;
    U16_NEXT(out.data(), i, n, c);
    shaped.push_back(c);
  }
  return shaped;
}

}  // namespace

// Expects right-to-left words in logical order, as push_line leaves them. Each run is shaped and
// then written from its last character to its first.
Shown glyph_order(std::string_view text) {
  if (!has_rtl(text)) return Shown(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t at = i;
    const char32_t c = utf8::next(text, i);
    if (!is_rtl(c) && !is_joiner(c)) {
      out.append(text.substr(at, i - at));
      continue;
    }
    // The run's characters joined in logical order, then laid down from its end backwards.
    std::vector<char32_t> run{c};
    while (i < text.size()) {
      // Decodes ahead with a separate offset, so the character that ends the run is not consumed
      // and the outer loop handles it.
      std::size_t probe = i;
      const char32_t d = utf8::next(text, probe);
      if (!is_rtl(d) && !is_joiner(d)) break;
      run.push_back(d);
      i = probe;
    }
    const std::vector<char32_t> shown = joined(std::move(run));
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) folium_cos::utf8::append_utf8(out, *it);
  }
  return Shown(std::move(out));
}

// The base is left-to-right whatever the text begins with, so a name keeps the overall direction
// of the interface around it.
Shown visual(std::string_view text) {
  if (!has_rtl(text)) return Shown(text);
  std::string out;
  out.reserve(text.size());
  push_visual(out, text, Direction::Ltr);
  return Shown(std::move(out));
}

// Each paragraph takes its direction from its own text. Paragraph breaks come out as a single
// "\n".
Shown visual_auto(std::string_view text) {
  if (!has_rtl(text)) return Shown(text);
  const Analysis analysis(text, std::nullopt);
  std::string out;
  out.reserve(text.size());
  bool first = true;
  for (const auto& paragraph : analysis.paragraphs()) {
    // An analysis that ends a paragraph at the CR of a CRLF leaves the LF alone.
    if (paragraph.end - paragraph.start == 1 && text[paragraph.start] == '\n' &&
        paragraph.start > 0 && text[paragraph.start - 1] == '\r')
      continue;
    std::size_t end = paragraph.end;
    // Drops separators from the paragraph's end. Stepping back passes over continuation bytes,
    // which have 10 as their top bits, to reach the start of the last character.
    while (end > paragraph.start) {
      std::size_t back = end - 1;
      while (back > paragraph.start && (static_cast<unsigned char>(text[back]) & 0xc0) == 0x80)
        --back;
      std::size_t probe = back;
      if (!is_paragraph_separator(utf8::next(text, probe))) break;
      end = back;
    }
    // Written before each paragraph but the first, even one that turns out empty, so blank lines
    // between paragraphs are kept.
    if (!first) out.push_back('\n');
    first = false;
    // Running from the first word to the last trims white space at both ends and keeps what lies
    // between. A paragraph of white space adds no text.
    const auto found = words(text, paragraph.start, end);
    if (!found.empty())
      push_line(out, analysis, paragraph, found.front().first, found.back().second);
  }
  return Shown(std::move(out));
}

namespace {

// Private-use characters that stand for protected pieces during the reordering. The range from
// 0xe000 to 0xe03f holds exactly the 64 that PROTECT_MOST allows.
constexpr char32_t PROTECT_FIRST = 0xe000;
constexpr char32_t PROTECT_LAST = 0xe03f;
constexpr std::size_t PROTECT_MOST = 64;

bool is_key_symbol(char32_t c) { return c == 0x21e7 || c == 0x2303 || c == 0x2318 || c == 0x2325; }

// Where a shortcut token stops: white space, right-to-left text, parentheses, brackets, braces.
bool ends_token(char32_t c) {
  return utf8::is_space(c) || is_rtl(c) || c == '(' || c == ')' || c == '[' || c == ']' ||
         c == '{' || c == '}';
}

// The start of the character that ends before byte `i`.
std::size_t previous(std::string_view text, std::size_t i) {
  // The offset must be greater than 0, since the decrement would wrap round otherwise.
  --i;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xc0) == 0x80) --i;
  return i;
}

// Reorders one line for a right-to-left base. Outer white space and a label's colon are set aside
// first, protected pieces are swapped for single characters, and all of it is put back after the
// reordering.
std::string convert_line(std::string_view line) {
  const auto core_view = utf8::trim(line);
  // The pointer difference works because the trimmed view still points into the same line.
  const auto lead = line.substr(0, static_cast<std::size_t>(core_view.data() - line.data()));
  const auto trail = line.substr(lead.size() + core_view.size());
  auto core = core_view;
  std::string_view colon;
  if (core.ends_with(':')) {
    const auto bare = core.substr(0, core.size() - 1);
    // A colon after at most three words is taken as the end of a label and appended after the
    // reordered text. In a longer line it stays in and is reordered with the rest.
    if (words(bare, 0, bare.size()).size() <= 3) {
      colon = core.substr(core.size() - 1);
      core = bare;
    }
  }

  bool already = false;
  for (std::size_t i = 0; i < core.size();) {
    const char32_t c = utf8::next(core, i);
    if (c >= PROTECT_FIRST && c <= PROTECT_LAST) already = true;
  }

  std::vector<std::string_view> spans;
  std::string guarded;
  if (already) {
    guarded.assign(core);
  } else {
    std::size_t pos = 0;
    while (pos < core.size() && spans.size() < PROTECT_MOST) {
      // The next placeholder: "{" up to the next "}".
      std::size_t p_start = std::string_view::npos, p_end = 0;
      if (auto open = core.find('{', pos); open != std::string_view::npos) {
        if (auto close = core.find('}', open + 1); close != std::string_view::npos)
          p_start = open, p_end = close + 1;
      }
      // The next shortcut token: a key symbol with its neighbours up to a stop.
      std::size_t k_start = std::string_view::npos, k_end = 0;
      for (std::size_t i = pos; i < core.size();) {
        const std::size_t at = i;
        if (is_key_symbol(utf8::next(core, i))) {
          std::size_t s = at;
          // The token grows to the left, though not past pos, so it cannot overlap a piece already
          // taken, and then to the right. In "Save (⇧⌘S)" it becomes "⇧⌘S", stopped by both
          // parentheses.
          while (s > pos) {
            const std::size_t b = previous(core, s);
            std::size_t probe = b;
            if (ends_token(utf8::next(core, probe))) break;
            s = b;
          }
          std::size_t e = i;
          while (e < core.size()) {
            std::size_t probe = e;
            if (ends_token(utf8::next(core, probe))) break;
            e = probe;
          }
          k_start = s, k_end = e;
          break;
        }
      }
      if (p_start == std::string_view::npos && k_start == std::string_view::npos) break;
      // Whichever piece starts first is taken, and a placeholder wins a tie. The other one is
      // searched for again in the next round.
      const bool take_placeholder = p_start != std::string_view::npos &&
                                    (k_start == std::string_view::npos || p_start <= k_start);
      const std::size_t s = take_placeholder ? p_start : k_start;
      const std::size_t e = take_placeholder ? p_end : k_end;
      guarded.append(core.substr(pos, s - pos));
      // The character's number is the index in spans. "Open {name} now" becomes "Open", 0xe000 and
      // "now", with "{name}" as spans[0].
      folium_cos::utf8::append_utf8(guarded, PROTECT_FIRST + static_cast<char32_t>(spans.size()));
      spans.push_back(core.substr(s, e - s));
      pos = e;
    }
    // Takes over what follows the last piece, including any further pieces once 64 have been
    // protected.
    guarded.append(core.substr(std::min(pos, core.size())));
  }

  std::string shown;
  push_visual(shown, guarded, Direction::Rtl);

  std::string out(lead);
  for (std::size_t i = 0; i < shown.size();) {
    const std::size_t at = i;
    const char32_t c = utf8::next(shown, i);
    // Only characters that stand for an entry of spans are replaced, so the pieces return at their
    // reordered places with their own text unreversed.
    if (c >= PROTECT_FIRST && c - PROTECT_FIRST < spans.size()) {
      out.append(spans[c - PROTECT_FIRST]);
    } else {
      out.append(shown, at, i - at);
    }
  }
  out.append(colon);
  out.append(trail);
  return out;
}

}  // namespace

// Converts each line on its own, so that no text moves from one line to another.
std::string catalog_value(std::string_view value) {
  std::string out;
  std::size_t start = 0;
  bool first = true;
  while (start < value.size()) {
    auto end = value.find('\n', start);
    if (end == std::string_view::npos) end = value.size();
    auto line = value.substr(start, end - start);
    // On the last line end equals the size, so start passes it and the loop stops.
    start = end + 1;
    // The CR is removed only where a line feed follows; one at the very end of the value stays in
    // the line.
    if (line.ends_with('\r') && end < value.size()) line.remove_suffix(1);
    if (!first) out.push_back('\n');
    first = false;
    out.append(convert_line(line));
  }
  return out;
}

}  // namespace folium_ui::bidi
