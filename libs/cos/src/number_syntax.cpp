/*
 * Measures and converts number text the same way in any user locale. Floats take two steps:
 * float_prefix_len finds how many leading characters form one, and float_value turns exactly such
 * a slice into a double without checking it again. The integer readers do both at once and accept
 * only when the whole text is a number in range. Calls share nothing but one locale object.
 */
#include "number_syntax.hpp"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace folium_cos::detail {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// `word` must be given in lower case, since only `s` is folded. Text after the word is ignored, so
// "information" starts with "inf".
bool starts_with_word(std::string_view s, std::string_view word) {
  if (s.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// strtod reads the decimal point of the current locale; number syntax never changes
// with the user's locale, so parsing goes through a fixed "C" locale.
locale_t c_locale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

}  // namespace

std::size_t float_prefix_len(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::string_view rest = s.substr(i);
  // The longer word goes first: "infinity" also starts with "inf", which would give 3 instead of
  // 8.
  if (starts_with_word(rest, "infinity")) return i + 8;
  if (starts_with_word(rest, "inf") || starts_with_word(rest, "nan")) return i + 3;
  std::size_t digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    std::size_t j = i + 1;
    std::size_t frac = 0;
    while (j < s.size() && is_digit(s[j])) ++j, ++frac;
    // One digit on either side of the point is enough: "5." and ".5" both give 2, a lone "." gives
    // 0.
    if (digits + frac == 0) return 0;
    i = j;
  } else if (digits == 0) {
    return 0;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t exp_digits = 0;
    while (j < s.size() && is_digit(s[j])) ++j, ++exp_digits;
    // An exponent counts only with a digit of its own, so "1.5e+" gives 3 and leaves "e+" to the
    // caller.
    if (exp_digits > 0) i = j;
  }
  return i;
}

double float_value(std::string_view s) {
  bool negative = false;
  std::string_view body = s;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  double v;
  if (starts_with_word(body, "inf")) {
    v = std::numeric_limits<double>::infinity();
  } else if (starts_with_word(body, "nan")) {
    v = std::numeric_limits<double>::quiet_NaN();
  } else {
    // The view need not end in a zero byte, which strtod_l relies on to stop, hence the copy.
    const std::string text(body);
    v = strtod_l(text.c_str(), nullptr, c_locale());  // HUGE_VAL on overflow
  }
  // Negating last also gives "-0" its negative zero.
  return negative ? -v : v;
}

std::optional<std::int64_t> parse_i64(std::string_view s) {
  if (s.empty()) return std::nullopt;
  const std::size_t first_digit = s[0] == '-' ? 1 : 0;
  if (first_digit >= s.size()) return std::nullopt;
  for (std::size_t i = first_digit; i < s.size(); ++i)
    if (!is_digit(s[i])) return std::nullopt;
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Digits past the range set `ec`, so they yield nothing rather than a clamped value.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::uint64_t> parse_u64_digits(std::string_view s) {
  if (s.empty()) return std::nullopt;
  for (const char c : s)
    if (!is_digit(c)) return std::nullopt;
  std::uint64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace folium_cos::detail
