// The display forms of dates, tax identifiers, postal codes and decimals.

#include "folium/fiscal/display.hpp"

#include <algorithm>
#include <cstddef>

#include "folium/cos/utf8.hpp"

namespace folium_fiscal::display {

namespace {

// Compares with the ASCII digits directly, so neither the locale nor bytes above 127 in UTF-8 text
// matter.
bool digit(char c) { return c >= '0' && c <= '9'; }

// The length is checked first, so a caller may ask about a range past the end and simply gets
// false.
bool digits(std::string_view s, std::size_t from, std::size_t count) {
  if (s.size() < from + count) return false;
  return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from),
                     s.begin() + static_cast<std::ptrdiff_t>(from + count), digit);
}

std::string_view trimmed(std::string_view s) { return folium_cos::utf8::trim_white_space(s); }

// "yyyy-mm-dd" at the start, followed by nothing or by the time part.
bool has_date(std::string_view s) {
  // Checks the shape, not the calendar: "2024-13-99" passes. The size test stands before s[4] and
  // s[7] so that those reads stay inside the text.
  return digits(s, 0, 4) && s.size() >= 10 && s[4] == '-' && digits(s, 5, 2) && s[7] == '-' &&
         digits(s, 8, 2) && (s.size() == 10 || s[10] == 'T' || s[10] == ' ');
}

// "hh:mm:ss" (or "hh:mm") right after the date's "T".
std::string_view time_part(std::string_view s) {
  // Sixteen characters are the date, the separator and "hh:mm", so the reads below stay in range.
  // Fractions and the zone offset are dropped without converting the time:
  // "2024-03-05T10:20:30-03:00" gives "10:20:30".
  if (!has_date(s) || s.size() < 16) return {};
  const std::string_view t = s.substr(11);
  if (!(digits(t, 0, 2) && t[2] == ':' && digits(t, 3, 2))) return {};
  if (t.size() >= 8 && t[5] == ':' && digits(t, 6, 2)) return t.substr(0, 8);
  return t.substr(0, 5);
}

// Puts the next character of `value` in place of each "#". The mask must not hold more "#" than
// `value` has characters, which callers ensure by testing the size first.
std::string masked(std::string_view value, std::string_view mask) {
  std::string out;
  std::size_t k = 0;
  for (const char m : mask) out += m == '#' ? value[k++] : m;
  return out;
}

}  // namespace

// "2024-03-05T10:20:30" gives "05/03/2024"; text of another shape comes back trimmed but otherwise
// as written.
std::string date_text(std::string_view written) {
  const std::string_view s = trimmed(written);
  if (!has_date(s)) return std::string(s);
  std::string out;
  out.append(s.substr(8, 2)).append("/").append(s.substr(5, 2)).append("/").append(s.substr(0, 4));
  return out;
}

std::string time_text(std::string_view written) { return std::string(time_part(trimmed(written))); }

std::string date_time_text(std::string_view written) {
  const std::string_view s = trimmed(written);
  if (!has_date(s)) return std::string(s);
  std::string out = date_text(s);
  if (const std::string_view t = time_part(s); !t.empty()) out.append(" ").append(t);
  return out;
}

// Fourteen characters get the CNPJ mask, where the first twelve may also be capital letters, and
// eleven digits get the CPF mask: "11222333000181" gives "11.222.333/0001-81". Check digits are
// not verified, and anything else is returned trimmed.
std::string tax_id_text(std::string_view written) {
  const std::string_view s = trimmed(written);
  const auto alphanumeric = [](char c) { return digit(c) || (c >= 'A' && c <= 'Z'); };
  if (s.size() == 14 && std::all_of(s.begin(), s.end() - 2, alphanumeric) && digits(s, 12, 2))
    return masked(s, "##.###.###/####-##");
  if (s.size() == 11 && digits(s, 0, 11)) return masked(s, "###.###.###-##");
  return std::string(s);
}

std::string postal_code_text(std::string_view written) {
  const std::string_view s = trimmed(written);
  if (s.size() == 8 && digits(s, 0, 8)) return masked(s, "#####-###");
  return std::string(s);
}

std::string decimal_comma(std::string_view written) {
  std::string s(trimmed(written));
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

}  // namespace folium_fiscal::display
