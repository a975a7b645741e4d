// Trimming and number reading for the template readers.

#include "src/text_util.hpp"

#include <charconv>
#include <system_error>

namespace folium_xfa::text {

// Measures white space by its UTF-8 bytes, and trims, splits and reads numbers on top of that.
// trim() and split_spaces() step by the lengths space_at() returns, forwards directly and
// backwards through space_before(), while the two ASCII trims use a fixed character set. Pieces
// come back as views of the caller's text, so that text must outlive them. `i` must lie inside
// `s`, since s[i] is read without a check.
std::size_t space_at(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b == ' ' || (b >= 0x09 && b <= 0x0D)) return 1;
  if (b < 0x80) return 0;
  // A byte past the end reads as 0, so a character cut off by the end of the text counts as no
  // space.
  auto at = [&](std::size_t k) {
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
  };
  if (b == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;
  if (b == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;  // U+1680
  if (b == 0xE2 && at(1) == 0x80) {
    const unsigned c = at(2);
    // E2 80 80 to E2 80 8A are U+2000 to U+200A; the others are U+2028, U+2029 and U+202F.
    if ((c >= 0x80 && c <= 0x8A) || c == 0xA8 || c == 0xA9 || c == 0xAF) return 3;
  }
  if (b == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;  // U+205F
  if (b == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;  // U+3000
  return 0;
}

namespace {

// The length of the white-space character ending at `end`, or 0.
std::size_t space_before(std::string_view s, std::size_t end) {
  // The length must match exactly, so the character ends at `end`. For 61 C2 A0 with end 3, length
  // 1 sees a lone A0 and fails, and length 2 sees C2 A0 and matches.
  for (std::size_t len = 1; len <= 3 && len <= end; ++len)
    if (space_at(s, end - len) == len) return len;
  return 0;
}

}  // namespace

namespace {
constexpr std::string_view kAsciiBlank = " \t\n\r\f\v";
}  // namespace

std::string_view trim_ascii(std::string_view s) {
  const auto b = s.find_first_not_of(kAsciiBlank);
  // An all-blank text must leave here, since substr() throws when given npos as its start.
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(kAsciiBlank) - b + 1);
}

std::string_view trim_ascii_end(std::string_view s) {
  const auto e = s.find_last_not_of(kAsciiBlank);
  return e == std::string_view::npos ? std::string_view() : s.substr(0, e + 1);
}

std::string_view trim(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size()) {
    const std::size_t n = space_at(s, b);
    if (n == 0) break;
    b += n;
  }
  std::size_t e = s.size();
  // Stopping at `b` keeps an all-blank text from being trimmed twice; it gives an empty view.
  while (e > b) {
    const std::size_t n = space_before(s, e);
    if (n == 0) break;
    e -= n;
  }
  return s.substr(b, e - b);
}

std::vector<std::string_view> split_spaces(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size()) {
      const std::size_t n = space_at(s, i);
      if (n == 0) break;
      i += n;
    }
    const std::size_t from = i;
    while (i < s.size() && space_at(s, i) == 0) ++i;
    // White space at the end of the text leaves nothing after it, and this test keeps that from
    // adding an empty piece.
    if (i > from) out.push_back(s.substr(from, i - from));
  }
  return out;
}

std::optional<double> parse_double(std::string_view s) {
  if (s.empty()) return std::nullopt;
  bool negative = false;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    s.remove_prefix(1);
    // from_chars takes a minus itself, so without this test "+-5" would be read as -5.
    if (s.empty() || s[0] == '+' || s[0] == '-') return std::nullopt;
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() && ec != std::errc::result_out_of_range) return std::nullopt;
  // Text left over refuses the whole value: "12pt" gives nothing, not 12.
  if (end != s.data() + s.size()) return std::nullopt;
  return negative ? -value : value;
}

std::optional<std::int64_t> parse_i64(std::string_view s) {
  if (s.empty()) return std::nullopt;
  if (s[0] == '+') {
    s.remove_prefix(1);
    if (s.empty() || s[0] == '-') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> parse_u64(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty() || s[0] < '0' || s[0] > '9') return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace folium_xfa::text
