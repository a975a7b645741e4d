/*
 * Classifies code points, reads strict decimal numbers and converts between UTF-8 and code points.
 * ASCII is classified by plain comparisons and the rest by ICU. Lengths are counted in code
 * points, by the same decoder that `chars` uses.
 */
#include "src/text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace folium_forms::detail {

bool is_alnum(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return u_isalnum(static_cast<UChar32>(c)) != 0 || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool is_alpha(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) != 0;
}

std::optional<double> read_decimal(std::string_view text) {
  std::string_view s = text;
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const std::string_view digits = !s.empty() && s.front() == '-' ? s.substr(1) : s;
  // from_chars also takes "inf" and "nan", so the first character after the sign must be a digit
  // or a point.
  if (digits.empty() || !((digits.front() >= '0' && digits.front() <= '9') || digits.front() == '.'))
    return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars reports overflow and underflow alike and leaves `value` unset, so the exponent's
  // sign tells them apart: "-1e-400" reads as -0.0, "1e400" as nothing.
  if (ec == std::errc::result_out_of_range && end == s.data() + s.size()) {
    // Too small a magnitude reads as zero; too large a one is not a finite number.
    const auto e = digits.find_first_of("eE");
    if (e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-')
      return s.front() == '-' ? -0.0 : 0.0;
    return std::nullopt;
  }
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::u32string chars(std::string_view text) {
  std::u32string out;
  std::size_t i = 0;
  bool ok = true;
  while (i < text.size()) out.push_back(folium_cos::utf8::next_utf8(text, i, ok));
  return out;
}

std::string utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) folium_cos::utf8::append_utf8(out, c);
  return out;
}

std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  std::size_t i = 0;
  bool ok = true;
  while (i < text.size()) {
    folium_cos::utf8::next_utf8(text, i, ok);
    ++n;
  }
  return n;
}

std::string lower(std::string_view text) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  // The root locale keeps the result independent of the machine's language: "I" becomes "i" even
  // under a Turkish locale.
  s.toLower(icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return out;
}

}  // namespace folium_forms::detail
