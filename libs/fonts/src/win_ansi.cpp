/*
 * Decides which characters fit Windows code page 1252, encodes text for fonts that use it, and
 * measures and breaks text into lines. win_ansi_byte is the base: the encoder and the searches for
 * a first unsupported character rest on it, so they agree on the set and differ just in how they
 * treat tabs and line breaks. each_char feeds them decoded characters, with malformed bytes
 * arriving as U+FFFD. UnicodeCMap does the encoding for fonts whose codes are Unicode values
 * instead.
 */
#include "folium/fonts/win_ansi.hpp"

#include <unicode/uchar.h>

#include <array>

#include "utf.hpp"

namespace folium_fonts {
namespace {

using utf::next_utf8;

// Code page 1252 places these characters at 0x80 to 0x9F; 0 marks its five holes.
constexpr std::array<char32_t, 32> CP1252_HIGH = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Stops as soon as f returns false, which the searches below use to end at their first hit; the
// encoders return true throughout.
template <typename F>
void each_char(std::string_view text, F&& f) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (!f(next_utf8(text, pos))) return;
  }
}

bool is_white_space(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

// Characters a message shows as \u{...} so that invisible or confusable ones stay legible.
bool needs_unicode_escape(char32_t c) {
  const auto uc = static_cast<UChar32>(c);
  switch (u_charType(uc)) {
    case U_UNASSIGNED:
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
      return true;
    default:
      break;
  }
  // The plain space is the one white space shown as itself, since others such as U+00A0 look just
  // like it.
  if (c != ' ' && is_white_space(c)) return true;
  // A combining mark left as it is would attach to the quotation mark before it in a message.
  return u_hasBinaryProperty(uc, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
         u_hasBinaryProperty(uc, UCHAR_GRAPHEME_EXTEND);
}

// `c` in hexadecimal with the given digits, at least `width` of them.
std::string hex_digits(char32_t c, const char* digits, std::size_t width) {
  std::string hex;
  std::uint32_t v = c;
  // Runs at least once, so 0 still gives one digit. U+E9 gives e9 at width 1 and 00E9 with capital
  // digits at width 4.
  do {
    hex.insert(hex.begin(), digits[v & 15]);
    v >>= 4;
  } while (v);
  while (hex.size() < width) hex.insert(hex.begin(), '0');
  return hex;
}

std::string escaped(char32_t c) {
  switch (c) {
    case 0:
      return "\\0";
    case '\t':
      return "\\t";
    case '\r':
      return "\\r";
    case '\n':
      return "\\n";
    case '\\':
      return "\\\\";
    case '"':
      return "\\\"";
    case '\'':
      return "\\'";
    default:
      break;
  }
  if (needs_unicode_escape(c)) return "\\u{" + hex_digits(c, "0123456789abcdef", 1) + "}";
  std::string out;
  utf::append_utf8(out, c);
  return out;
}

std::string upper_hex4(char32_t c) { return hex_digits(c, "0123456789ABCDEF", 4); }

}  // namespace

std::optional<std::uint8_t> win_ansi_byte(char32_t c) {
  // These two ranges keep their value as the byte. U+007F and the controls from U+0080 to U+009F
  // match neither this test nor the table, so they have no byte.
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<std::uint8_t>(c);
  // Zero marks a hole in the table, so without this line U+0000 would match the first hole and
  // come out as 0x81.
  if (c == 0) return std::nullopt;
  for (std::size_t i = 0; i < CP1252_HIGH.size(); ++i) {
    // The position gives the byte: U+2019 sits at index 18 and becomes 0x92.
    if (CP1252_HIGH[i] == c) return static_cast<std::uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

// A tab counts because win_ansi writes it as a space. Line breaks don't, as win_ansi would write
// them as question marks.
bool win_ansi_encodable(char32_t c) { return c == '\t' || win_ansi_byte(c).has_value(); }

// Gives one byte for each decoded character and can't fail: what has no byte becomes a question
// mark. Callers that mustn't lose text can ask first_non_win_ansi beforehand.
std::string win_ansi(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  each_char(text, [&](char32_t c) {
    if (c == '\t') {
      out.push_back(' ');
    } else if (const auto b = win_ansi_byte(c)) {
      out.push_back(static_cast<char>(*b));
    } else {
      out.push_back('?');
    }
    return true;
  });
  return out;
}

// Lets line breaks pass, unlike first_non_win_ansi, which fits text still to be split into lines.
std::optional<char32_t> first_undrawable(std::string_view text) {
  std::optional<char32_t> found;
  each_char(text, [&](char32_t c) {
    if (c == '\t' || c == '\n' || c == '\r' || win_ansi_byte(c)) return true;
    found = c;
    return false;
  });
  return found;
}

std::optional<char32_t> first_non_win_ansi(std::string_view text) {
  std::optional<char32_t> found;
  each_char(text, [&](char32_t c) {
    if (win_ansi_encodable(c)) return true;
    found = c;
    return false;
  });
  return found;
}

std::string undrawable_message(char32_t c, std::string_view where) {
  return "the standard fonts can't draw \"" + escaped(c) + "\" (U+" + upper_hex4(c) + ") in " +
         std::string(where) + "; only Western European characters can be written there for now";
}

std::string shown_character(char32_t c) { return escaped(c); }
std::string code_point_digits(char32_t c) { return upper_hex4(c); }

// A missing key, a value that isn't a string and an empty string all read as no mark. Just the
// first character is read, and set_undrawn_mark writes no more than one.
std::optional<char32_t> undrawn_mark(const folium_cos::object::Dict& dict) {
  const auto* value = dict.get(UNDRAWN_KEY);
  if (!value) return std::nullopt;
  const auto* s = value->as_string();
  if (!s) return std::nullopt;
  const std::string text = s->to_text();
  if (text.empty()) return std::nullopt;
  std::size_t pos = 0;
  return next_utf8(text, pos);
}

void set_undrawn_mark(folium_cos::object::Dict& dict, std::optional<char32_t> c) {
  if (!c) {
    dict.remove(UNDRAWN_KEY);
    return;
  }
  std::string text;
  utf::append_utf8(text, *c);
  dict.set(UNDRAWN_KEY, folium_cos::object::PdfString::text(text));
}

// A short font dictionary without widths or an embedded program, which PDF allows for its standard
// fonts. The encoding named here is the one win_ansi_byte follows, so its bytes select the right
// glyphs.
folium_cos::object::Dict standard_font(std::string_view base_font) {
  using folium_cos::object::Object;
  folium_cos::object::Dict d;
  d.set("Type", Object::name("Font"));
  d.set("Subtype", Object::name("Type1"));
  d.set("BaseFont", Object::name(base_font));
  d.set("Encoding", Object::name("WinAnsiEncoding"));
  return d;
}

folium_cos::object::Dict helvetica_font() { return standard_font("Helvetica"); }

// Halfwidth forms count half an em, the wide East Asian blocks a full em, and the rest their
// Helvetica width. At size 10 a halfwidth katakana letter and an ideograph make 5 + 10 = 15.
double cjk_width(std::string_view text, double size) {
  double width = 0;
  each_char(text, [&](char32_t c) {
    if ((c >= 0xFF61 && c <= 0xFFDC) || (c >= 0xFFE8 && c <= 0xFFEE)) {
      width += 0.5 * size;
    } else if ((c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
               (c >= 0x3041 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0xA4CF) ||
               (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
               (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
               (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD)) {
      width += size;
    } else {
      std::string one;
      utf::append_utf8(one, c);
      width += standard_text_width("Helvetica", one, size);
    }
    return true;
  });
  return width;
}

// The views point into text, so they last as long as its storage. A final line break adds no empty
// line, but blank lines inside are kept: "a\r\n\nb\n" gives "a", "" and "b", and empty text gives
// no lines.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // A carriage return is dropped just where a line feed followed it; on an unterminated last
    // line it stays part of the text.
    if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    at = last ? text.size() : end + 1;
  }
  return out;
}

// Breaks at spaces where it can and inside a word where it must, with measure deciding what fits.
// Empty text gives one empty line, unlike split_lines.
std::vector<std::string> wrap_with(std::string_view text, double size, double max_width,
                                   const Measure& measure) {
  std::vector<std::string> lines;
  auto fits = [&](std::string_view candidate) { return measure(candidate, size) <= max_width; };

  // Adds words to line until one no longer fits. If three characters fit, "ab cdefg" first yields
  // "ab", then the long word fills "cde" and leaves "fg" in line, where the next word can still
  // join it.
  auto wrap_paragraph = [&](std::string_view para) {
    std::string line;
    std::size_t start = 0;
    for (;;) {
      const std::size_t space = para.find(' ', start);
      const std::string_view word = para.substr(
          start, space == std::string_view::npos ? std::string_view::npos : space - start);
      std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
      if (fits(candidate)) {
        line = std::move(candidate);
      } else {
        if (!line.empty()) {
          lines.push_back(std::move(line));
          // A moved-from string has an unspecified value, so it's emptied before the word is laid
          // into it.
          line.clear();
        }
        // Every line keeps at least one character, so this ends whatever the width.
        for (std::size_t pos = 0; pos < word.size();) {
          const std::size_t from = pos;
          next_utf8(word, pos);
          const std::string_view ch = word.substr(from, pos - from);
          if (line.empty() || fits(line + std::string(ch))) {
            line += ch;
          } else {
            lines.push_back(std::move(line));
            line.assign(ch);
          }
        }
      }
      if (space == std::string_view::npos) break;
      start = space + 1;
    }
    // Runs even when line is empty, so a blank paragraph keeps its place as an empty line.
    lines.push_back(std::move(line));
  };

  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      wrap_paragraph(text.substr(start, i - start));
      start = i + 1;
    }
  }
  wrap_paragraph(text.substr(start));
  return lines;
}

std::vector<std::string> wrap(std::string_view text, double size, double max_width) {
  return wrap_with(text, size, max_width,
                   [](std::string_view t, double s) { return standard_text_width("Helvetica", t, s); });
}

// Writes bytes as a PDF literal string in parentheses. Line breaks are escaped because a reader
// takes a raw carriage return in such a string for a line feed. Parentheses and backslashes are
// escaped so that they neither end the string nor start an escape; other bytes go through as they
// are.
std::string literal(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 2);
  out.push_back('(');
  for (const char b : bytes) {
    switch (b) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '(':
      case ')':
      case '\\':
        out.push_back('\\');
        out.push_back(b);
        break;
      default:
        out.push_back(b);
    }
  }
  out.push_back(')');
  return out;
}

// Reads the encoding form from the name of a predefined CMap: UniJIS-UTF16-H gives Utf16 and
// UniGB-UCS2-H gives Ucs2. Names for vertical writing end in -V and are refused.
std::optional<UnicodeCMap> UnicodeCMap::from_name(std::string_view name) {
  if (name.size() <= 2 || !name.starts_with("Uni") || !name.ends_with("-H")) return std::nullopt;
  if (utf::lossy_utf8(name) != name) return std::nullopt;
  std::size_t start = 0;
  // Compares whole parts between dashes, so a part that merely contains UTF16 doesn't count. The
  // last part has no dash after it, which ends the loop.
  for (;;) {
    const std::size_t dash = name.find('-', start);
    const std::string_view part =
        name.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start);
    if (part == "UCS2") return UnicodeCMap{Kind::Ucs2};
    if (part == "UTF16") return UnicodeCMap{Kind::Utf16};
    if (part == "UTF8") return UnicodeCMap{Kind::Utf8};
    if (part == "UTF32") return UnicodeCMap{Kind::Utf32};
    if (dash == std::string_view::npos) return std::nullopt;
    start = dash + 1;
  }
}

// Codes of 16 and 32 bits are written high byte first, as these CMaps expect. A tab becomes a
// space in all four forms.
std::string UnicodeCMap::encode(std::string_view text) const {
  std::string out;
  auto put16 = [&](std::uint32_t u) {
    out.push_back(static_cast<char>(u >> 8));
    out.push_back(static_cast<char>(u & 0xFF));
  };
  each_char(text, [&](char32_t c) {
    if (c == '\t') c = ' ';
    switch (kind) {
      case Kind::Ucs2:
        // UCS-2 has no surrogate pairs, so a character above U+FFFF becomes a question mark;
        // first_unencodable finds such characters beforehand.
        put16(c <= 0xFFFF ? c : 0x3F);
        break;
      case Kind::Utf16:
        if (c <= 0xFFFF) {
          put16(c);
        } else {
          // U+1F600 leaves 0xF600, which splits into the units D83D and DE00.
          const std::uint32_t v = c - 0x10000;
          put16(0xD800 + (v >> 10));
          put16(0xDC00 + (v & 0x3FF));
        }
        break;
      case Kind::Utf8:
        utf::append_utf8(out, c);
        break;
      case Kind::Utf32:
        put16(c >> 16);
        put16(c & 0xFFFF);
        break;
    }
    return true;
  });
  return out;
}

// Just UCS-2 has characters it can't hold; the other three forms cover all of Unicode.
std::optional<char32_t> UnicodeCMap::first_unencodable(std::string_view text) const {
  if (kind != Kind::Ucs2) return std::nullopt;
  std::optional<char32_t> found;
  each_char(text, [&](char32_t c) {
    if (c <= 0xFFFF) return true;
    found = c;
    return false;
  });
  return found;
}

}  // namespace folium_fonts
