#include "folium/ui/look/number_text.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace folium_ui::number_text {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

}  // namespace

std::expected<std::uint64_t, std::string> parse_u64(std::string_view text) {
  if (text.empty()) return std::unexpected("cannot parse integer from empty string");
  std::string_view digits = text.front() == '+' ? text.substr(1) : text;
  if (digits.empty()) return std::unexpected("invalid digit found in string");
  std::uint64_t value = 0;
  for (char c : digits) {
    if (!digit(c)) return std::unexpected("invalid digit found in string");
  }
  for (char c : digits) {
    const auto d = static_cast<std::uint64_t>(c - '0');
    if (value > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
      return std::unexpected("number too large to fit in target type");
    value = value * 10 + d;
  }
  return value;
}

std::expected<float, std::string> parse_f32(std::string_view text) {
  if (text.empty()) return std::unexpected("cannot parse float from empty string");
  bool negative = false;
  std::string_view rest = text;
  if (rest.front() == '+' || rest.front() == '-') {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  const float sign = negative ? -1.0f : 1.0f;
  if (iequals(rest, "inf") || iequals(rest, "infinity"))
    return sign * std::numeric_limits<float>::infinity();
  if (iequals(rest, "nan")) return std::numeric_limits<float>::quiet_NaN();
  // digits [. digits] [e [sign] digits], at least one digit before the exponent.
  std::size_t i = 0;
  std::size_t mantissa_digits = 0;
  while (i < rest.size() && digit(rest[i])) ++i, ++mantissa_digits;
  if (i < rest.size() && rest[i] == '.') {
    ++i;
    while (i < rest.size() && digit(rest[i])) ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return std::unexpected("invalid float literal");
  if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
    ++i;
    if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < rest.size() && digit(rest[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return std::unexpected("invalid float literal");
  }
  if (i != rest.size()) return std::unexpected("invalid float literal");
  // The form is checked; from_chars reads it without the locale's decimal point.
  float value = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Beyond a float's range: a large magnitude becomes infinite, a tiny one zero, as
    // rounding would give.
    const bool tiny =
        rest.find("e-") != std::string_view::npos || rest.find("E-") != std::string_view::npos;
    value = tiny ? 0.0f : std::numeric_limits<float>::infinity();
  } else if (ec != std::errc{} || end != rest.data() + rest.size()) {
    return std::unexpected("invalid float literal");
  }
  return sign * value;
}

std::optional<double> typed_number(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace folium_ui::number_text
