// Text helpers of the FormCalc sources.

#include "formcalc_text.hpp"

#include <cmath>

#include "folium/cos/utf8.hpp"

namespace folium_js::formcalc {

std::u32string code_points(std::string_view text) {
  std::u32string out;
  // A code point takes at least one byte, so the byte count is enough room and the loop never
  // reallocates.
  out.reserve(text.size());
  // Each byte of a broken sequence reads as one U+FFFD, so positions stay bounded by bytes.
  for (std::size_t i = 0; i < text.size();) out.push_back(folium_cos::utf8::next_char(text, i));
  return out;
}

void append_utf8(std::string& out, char32_t c) { folium_cos::utf8::append_utf8(out, c); }

// The range is half open and unchecked: callers must keep end within cps.size(). An empty range
// gives an empty text.
std::string utf8_of(const std::u32string& cps, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t i = begin; i < end; ++i) append_utf8(out, cps[i]);
  return out;
}

// Without a precision, to_chars picks the fewest digits that read back to the same double.
// Negative zero loses its sign here.
std::string shortest_text(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  std::string s(buf, r.ptr);
  return s == "-0" ? "0" : s;
}

std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    // The unsigned cast keeps bytes from 0x80 up out of the control test, so UTF-8 sequences pass
    // through unchanged.
    const auto c = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (ch == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      out += hex_escape(c);
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string hex_escape(std::uint32_t c) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, c, 16);
  return "\\u{" + std::string(buf, r.ptr) + "}";
}

// The largest double has 309 digits before the point, which with sign and point leaves room for 89
// decimals; the built-ins ask for at most 20.
std::string fixed_text(double x, int decimals) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

std::string_view trim_ascii(std::string_view text) {
  constexpr std::string_view kBlank = " \t\r\n\f\v";
  const auto b = text.find_first_not_of(kBlank);
  // An all-blank text ends here, so the second search below is sure to find a character. The
  // result is a view into `text` and must not outlive it.
  if (b == std::string_view::npos) return {};
  return text.substr(b, text.find_last_not_of(kBlank) - b + 1);
}

}  // namespace folium_js::formcalc
