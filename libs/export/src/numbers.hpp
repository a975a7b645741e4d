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
