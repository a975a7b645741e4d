// The drawing primitives, the character-count text helpers, the key's grouping and the
// page assembly shared by the DANFE and the report.

#include <array>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "folium/fiscal/fill.hpp"
#include "folium/cos/catalog.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/fiscal/danfe_pdf.hpp"
#include "src/number_text.hpp"
#include "folium/fonts/win_ansi.hpp"

namespace folium_fiscal::danfe_pdf {

using namespace folium_cos::object;

namespace number_text {

namespace {

// Locale-independent: the operators always take a full stop.
std::string fixed(double v, int decimals) {
  // The largest finite double has 309 digits before the point, so with a sign, the point and two
  // decimals it takes 313 characters and fits here.
  std::array<char, 400> buf{};
  const auto done =
      std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, decimals);
  return std::string(buf.data(), done.ptr);
}

}  // namespace

std::string d2(double v) { return fixed(v, 2); }

std::string d1(double v) { return fixed(v, 1); }

std::string shortest(double v) {
  std::array<char, 64> buf{};
  // Fixed format without a precision gives the fewest digits that read back as the same double and
  // rules out an exponent, which PDF number syntax does not have: 1.0 becomes "1" and 0.25 stays
  // "0.25".
  const auto done = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed);
  return std::string(buf.data(), done.ptr);
}

}  // namespace number_text

using number_text::d1;
using number_text::d2;
using number_text::shortest;

namespace {

// The conversion to WinAnsi comes before the quoting, because the page fonts read one byte per
// character while the callers pass UTF-8.
std::string encoded(std::string_view text) {
  return folium_fonts::literal(folium_fonts::win_ansi(text));
}

std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  // The loop moves on only because next_char advances i past one character; its result is not
  // needed.
  for (std::size_t i = 0; i < text.size(); ++n) (void)folium_cos::utf8::next_char(text, i);
  return n;
}

// The byte length of the first `n` characters.
std::size_t prefix_bytes(std::string_view text, std::size_t n) {
  // An n beyond the end of the text gives the whole byte length, so the result can go straight
  // into substr.
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < text.size(); ++k) (void)folium_cos::utf8::next_char(text, i);
  return i;
}

// Advance widths in thousandths of an em of the standard Helvetica and Helvetica-Bold
// for the printable ASCII characters, from the fonts' published metrics.
constexpr std::array<std::uint16_t, 95> kRegular = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};
// Both tables are indexed by character code minus 32, from the space at 0 to the tilde at 94.
constexpr std::array<std::uint16_t, 95> kBold = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584};

// The letter an accented WinAnsi letter (0xC0 to 0xFF) is drawn like, for its width.
constexpr std::string_view kBaseLetters =
    "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYPsaaaaaaaceeeeiiiidnooooo*ouuuuypy";

// Works on a WinAnsi byte, not on UTF-8. For é, 0xE9, the entry 0xE9 - 0xC0 = 41 of kBaseLetters
// is 'e', and the regular table gives 556 for it. A byte without an entry of its own counts as a
// full em, so that its width is not underestimated.
double byte_width(std::uint8_t b, bool bold) {
  const auto& table = bold ? kBold : kRegular;
  if (b >= 32 && b <= 126) return table[b - 32];
  if (b == 0xC6) return 1000;  // Æ
  if (b == 0xE6) return 889;   // æ
  if (b == 0xDF || b == 0xF8) return 611;  // ß, ø
  // The ligatures, ß and ø have returned by now, since their widths differ from the letter they
  // resemble; their places in kBaseLetters just keep the index in step.
  if (b >= 0xC0) {
    const char base = kBaseLetters[b - 0xC0];
    // The star marks 0xD7 and 0xF7, the multiplication and division signs, which are no letters.
    return base == '*' ? 584 : table[static_cast<std::uint8_t>(base) - 32];
  }
  // Dashes, the ellipsis, the per-mille sign and the like: never wider than an em.
  return 1000;
}

// Below this size a value is cut rather than made smaller still.
constexpr double kSmallestSize = 4;

}  // namespace

double text_width(std::string_view text, bool bold, double size) {
  double units = 0;
  for (const char c : folium_fonts::win_ansi(text)) units += byte_width(static_cast<std::uint8_t>(c), bold);
  return units * size / 1000;
}

// Tries three things in order: the text as it is, the text at a smaller size, and the text cut at
// the smallest size. The caller has to draw with the returned size and text together, as either
// may differ from what it passed. A text that fits is not enlarged.
FittedText fitted(std::string_view text, bool bold, double size, double room) {
  FittedText out{std::string(text), size};
  const double width = text_width(text, bold, size);
  if (width <= room) return out;
  // Width grows in proportion to size, so one division finds the size that fills the room: 100
  // points wide at size 8 in a room of 60 gives 4.8. A room of zero or less leads to the cut
  // below.
  const double wanted = room > 0 ? size * room / width : 0;
  if (wanted >= kSmallestSize) {
    // The sizes are written with one decimal: rounded down, so that the width stays inside.
    out.size = std::floor(wanted * 10) / 10;
    return out;
  }
  // Too long even at the smallest size: the longest start that fits with an ellipsis,
  // found in one pass over the characters.
  out.size = kSmallestSize;
  // The room for the ellipsis, a full em or 4 points at this size, is set aside before any
  // character is taken.
  const double ellipsis = text_width("\xe2\x80\xa6", bold, out.size);
  double used = 0;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    (void)folium_cos::utf8::next_char(text, i);
    used += text_width(text.substr(at, i - at), bold, out.size);
    // For a long run of W in a room of 20, each takes 3.776 points: four and the ellipsis make
    // 19.104, a fifth would make 22.88, so four are kept. If not even one fits, the ellipsis
    // stands alone.
    if (used + ellipsis > room) break;
    ++kept;
  }
  // The count is turned back into bytes here, so the cut falls between characters and not inside a
  // UTF-8 sequence.
  out.text = std::string(text.substr(0, prefix_bytes(text, kept))) + "\xe2\x80\xa6";
  return out;
}

// Here right is the x coordinate where the text has to end, not a width.
void draw_fitted_text(Buffer& out, double x, double y, double right, std::string_view font,
                      double size, std::string_view text, double r, double g, double b) {
  // The bold widths are chosen by the exact resource name "/F2"; under any other name the text is
  // measured as regular.
  const FittedText f = fitted(text, font == "/F2", size, right - x);
  draw_text(out, x, y, font, f.size, f.text, r, g, b);
}

// Sets its own width and colour, so it does not depend on what was drawn before, but both stay in
// force afterwards. The tests search the page for this exact operator text, such as "0.30 w 0 0 0
// RG 20.00 ".
void draw_line(Buffer& out, double x1, double y1, double x2, double y2, double width) {
  out += folium_fiscal::fill("{} w 0 0 0 RG {} {} m {} {} l S\n", d2(width), d2(x1), d2(y1), d2(x2),
                             d2(y2));
}

// The point x, y is the lower left corner, as PDF coordinates grow upwards.
void draw_rect(Buffer& out, double x, double y, double w, double h) {
  out +=
      folium_fiscal::fill("{} w 0 0 0 RG {} {} {} {} re S\n", d2(0.5), d2(x), d2(y), d2(w), d2(h));
}

// Takes no x or width because the band spans the whole frame. What is to be seen on top of it has
// to be drawn after it.
void draw_rect_fill(Buffer& out, double y, double h, double r, double g, double b) {
  out += folium_fiscal::fill("{} {} {} rg {} {} {} {} re f\n", d2(r), d2(g), d2(b), d2(kFrameLeft),
                             d2(y), d2(kFrameWidth), d2(h));
}

void draw_text(Buffer& out, double x, double y, std::string_view font, double size,
               std::string_view text, double r, double g, double b) {
  // The size is written with one decimal, which is why fitted rounds to tenths. The matrix 1 0 0 1
  // x y places the text at an absolute position, independent of any text before it.
  out += folium_fiscal::fill("BT {} {} Tf {} {} {} rg 1 0 0 1 {} {} Tm ", font, d1(size),
                             shortest(r), shortest(g), shortest(b), d2(x), d2(y));
  out += encoded(text);
  out += " Tj ET\n";
}

// The cell is 22 points high, with its label near the top and its value on a baseline 3.5 points
// above the lower edge.
void draw_cell(Buffer& out, double x, double y, double w, std::string_view label,
               std::string_view value, bool bold) {
  draw_rect(out, x, y, w, 22);
  out += folium_fiscal::fill("BT /F1 5.0 Tf 0.25 0.25 0.25 rg 1 0 0 1 {} {} Tm ", d2(x + 3),
                             d2(y + 14.5));
  out += encoded(label);
  out += " Tj ET\n";
  // An empty value still leaves the frame and the label, so the form keeps its shape.
  if (value.empty()) return;
  // A value longer than its cell is made smaller to fit between the cell's margins.
  const FittedText f = fitted(value, bold, bold ? 8.5 : 7.5, w - 6);
  out += folium_fiscal::fill("BT {} {} Tf 0 0 0 rg 1 0 0 1 {} {} Tm ", bold ? "/F2" : "/F1",
                             d1(f.size), d2(x + 3), d2(y + 3.5));
  out += encoded(f.text);
  out += " Tj ET\n";
}

// The limit counts characters and includes the ellipsis: "ABCDE" with a limit of 4 becomes "ABC…".
// With a limit of 0 a text that is not empty becomes the ellipsis alone.
std::string truncate_text(std::string_view text, std::size_t limit) {
  if (char_count(text) <= limit) return std::string(text);
  std::string out(text.substr(0, prefix_bytes(text, limit == 0 ? 0 : limit - 1)));
  out += "\xe2\x80\xa6";
  return out;
}

// Fills lines greedily, the limit counting characters and the joining spaces. With a limit of 7,
// "one two three" gives "one two" (3 + 3 + 1 = 7) and "three". A word longer than the limit gets a
// line of its own, uncut, and a blank text gives no lines.
std::vector<std::string> wrap_text(std::string_view text, std::size_t limit) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t line_chars = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    // Skip white space, then take one word.
    std::size_t next = i;
    bool ok = true;
    const char32_t c = folium_cos::utf8::next_utf8(text, next, ok);
    // Bytes that do not decode are taken as part of a word, not as white space, so they are kept
    // in the output.
    if (ok && folium_cos::utf8::is_white_space(c)) {
      i = next;
      continue;
    }
    const std::size_t start = i;
    std::size_t word_chars = 0;
    while (i < text.size()) {
      std::size_t after = i;
      const char32_t w = folium_cos::utf8::next_utf8(text, after, ok);
      // Leaves i on the white space, which the outer loop then skips; a run of blanks or line
      // breaks thus ends up as one space or a line end.
      if (ok && folium_cos::utf8::is_white_space(w)) break;
      i = after;
      ++word_chars;
    }
    const std::string_view word = text.substr(start, i - start);
    if (line.empty()) {
      line = word;
      line_chars = word_chars;
    } else if (line_chars + word_chars + 1 > limit) {
      lines.push_back(std::move(line));
      line = word;
      line_chars = word_chars;
    } else {
      line += ' ';
      line += word;
      line_chars += word_chars + 1;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// Drops whatever is not a digit, so a prefix of letters or existing spaces do no harm. Exactly 44
// digits become eleven groups of four; another count is returned ungrouped, and no digits at all
// give an em dash.
std::string formatar_chave_acesso(std::string_view key) {
  std::string digits;
  for (const char c : key)
    if (c >= '0' && c <= '9') digits.push_back(c);
  if (digits.empty()) return "\xe2\x80\x94";
  if (digits.size() != 44) return digits;
  std::string out;
  for (std::size_t i = 0; i < 44; i += 4) {
    if (i > 0) out += ' ';
    out += digits.substr(i, 4);
  }
  return out;
}

// Adds two font objects to the document at each call, so call it once per document and pass the
// result to all its pages. The names F1 and F2 have to match the "/F1" and "/F2" in the drawing
// operators.
Dict font_resources(folium_cos::document::Document& doc) {
  auto font = [&](std::string_view base) { return doc.add(folium_fonts::standard_font(base)); };
  const ObjRef f1 = font("Helvetica");
  const ObjRef f2 = font("Helvetica-Bold");
  Dict fonts;
  fonts.set("F1", f1);
  fonts.set("F2", f2);
  Dict resources;
  resources.set("Font", std::move(fonts));
  return resources;
}

std::expected<ObjRef, FiscalError> add_page_to_doc(folium_cos::document::Document& doc,
                                                   Dict resources, Buffer content) {
  const FiscalError no_tree = FiscalError::no_page_tree();
  const auto catalog = folium_cos::document::catalog_view(doc);
  const Object* pages = catalog ? catalog->get("Pages") : nullptr;
  const auto pages_ref = pages ? pages->as_ref() : std::nullopt;
  // Nothing has been added to the document up to here, so this error leaves no stray objects
  // behind.
  if (!pages_ref) return std::unexpected(no_tree);

  Dict page;
  page.set("Type", Object::name("Page"));
  page.set("Parent", *pages_ref);
  page.set("MediaBox", Array{Object(0), Object(0), Object(kPageWidth), Object(kPageHeight)});
  page.set("Resources", std::move(resources));
  // The content stream goes in first, so that the page can name it.
  const ObjRef contents = doc.add(doc.adopt(Stream::flate(Dict{}, std::string_view(content))));
  page.set("Contents", contents);
  const ObjRef page_ref = doc.add(std::move(page));

  // The node is copied, changed and then stored again under its own number, so references to it
  // stay valid.
  Object node = *doc.get(pages_ref->num);
  if (Dict* node_dict = node.dict_view_mut()) {
    const Object* kids_value = node_dict->get("Kids");
    // A node without a Kids array starts with an empty one, so the new page becomes its first
    // child.
    Array kids = kids_value && kids_value->as_array() ? *kids_value->as_array() : Array{};
    kids.push_back(page_ref);
    // The size is read before the array is moved away below. It counts direct children, which is
    // the number of pages as long as each child is a page itself.
    node_dict->set("Count", static_cast<std::int64_t>(kids.size()));
    node_dict->set("Kids", std::move(kids));
    doc.set(pages_ref->num, pages_ref->gen, std::move(node));
  }
  return page_ref;
}

}  // namespace folium_fiscal::danfe_pdf
