#pragma once
// The number rules the writers share: rounding halves away from zero into integers that
// saturate instead of wrapping, the IEEE total order of positions, white-space trimming and
// a UTF-8 walk that never fails.

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace folium_export::detail {

// v rounded to the nearest integer, halves away from zero, saturating; NaN gives 0.
inline std::int64_t round_i64(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  if (r >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

// v truncated toward zero, saturating; NaN gives 0.
inline std::int64_t trunc_i64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

inline std::int64_t sat_add(std::int64_t a, std::int64_t b) {
  std::int64_t r = 0;
  if (__builtin_add_overflow(a, b, &r))
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
  return r;
}

// A key whose integer order is the IEEE total order of the double (-NaN < -inf < ... < -0 <
// +0 < ... < +inf < NaN), so that sorting by position never meets an unordered pair.
inline std::int64_t total_key(double v) {
  auto k = std::bit_cast<std::int64_t>(v);
  if (k < 0) k ^= std::numeric_limits<std::int64_t>::max();
  return k;
}

inline bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

inline std::string_view trim(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

inline std::string decimal(std::int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return {buf, r.ptr};
}

// Fixed-point with exactly three decimals, such as 72.000; never "-0.000".
inline std::string fixed3(double v) {
  if (!std::isfinite(v)) v = 0;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
  std::string s(buf, r.ptr);
  if (s == "-0.000") s = "0.000";
  return s;
}

// The next Unicode scalar value of s from i, moving i past it; a malformed sequence gives
// U+FFFD for its first byte, so every byte string walks to its end.
inline char32_t next_scalar(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + static_cast<std::size_t>(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<std::size_t>(len);
  return cp;
}

inline void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace folium_export::detail

namespace folium_export::detail {

inline void append(std::string& out, std::string_view piece) { out += piece; }
inline void append(std::vector<std::uint8_t>& out, std::string_view piece) {
  out.insert(out.end(), piece.begin(), piece.end());
}

// Appends each piece to out (a text or a byte list); numbers are written as decimal integers.
template <class Out>
void put(Out&) {}
template <class Out, class First, class... Rest>
void put(Out& out, const First& first, const Rest&... rest) {
  if constexpr (std::is_integral_v<First>)
    append(out, decimal(static_cast<std::int64_t>(first)));
  else
    append(out, std::string_view(first));
  put(out, rest...);
}

}  // namespace folium_export::detail

namespace folium_export::detail {

// The package name of the n-th picture. A picture that is not a JPEG file is named and typed
// as PNG, the only other kind the model carries, so that no name escapes the media folder and
// every part has a content type.
inline std::string media_name(std::size_t n, std::string_view ext) {
  return "image" + decimal(static_cast<std::int64_t>(n)) + (ext == "jpg" ? ".jpg" : ".png");
}

}  // namespace folium_export::detail
