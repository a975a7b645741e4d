#pragma once
// Text helpers of the FormCalc sources: UTF-8 to code points and back, the shortest exact
// decimal form of a number, and the quoting of texts inside messages.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace folium_js::formcalc {

// The code points of UTF-8 `text`; a byte that starts no valid sequence becomes U+FFFD.
std::u32string code_points(std::string_view text);
void append_utf8(std::string& out, char32_t c);
std::string utf8_of(const std::u32string& cps, std::size_t begin, std::size_t end);
// The shortest decimal text that reads back exactly, never in exponent notation.
std::string shortest_text(double x);
// `text` in double quotes with quotes, backslashes and control characters escaped.
std::string debug_quoted(std::string_view text);
// `text` without ASCII white space at either end.
std::string_view trim_ascii(std::string_view text);

// Fills each "{}" of `templ`, in order, with one piece.
inline std::string piece_text(std::string_view s) { return std::string(s); }
inline std::string piece_text(const std::string& s) { return s; }
inline std::string piece_text(const char* s) { return s; }
template <class N>
  requires std::is_integral_v<N>
std::string piece_text(N n) {
  return std::to_string(n);
}

// `c` as a \u{hex} escape.
std::string hex_escape(std::uint32_t c);
// `x` in fixed notation with `decimals` digits after the point, correctly rounded.
std::string fixed_text(double x, int decimals);

// A message with its "{}" filled, in order, by texts or whole numbers.
template <class... A>
std::string say(std::string_view templ, const A&... args) {
  const std::string texts[] = {piece_text(args)..., std::string()};
  std::string out;
  std::size_t at = 0;
  std::size_t next = 0;
  while (true) {
    const std::size_t open = templ.find("{}", at);
    if (open == std::string_view::npos || next >= sizeof...(A)) break;
    out.append(templ.substr(at, open - at));
    out += texts[next++];
    at = open + 2;
  }
  out.append(templ.substr(at));
  return out;
}

}  // namespace folium_js::formcalc
