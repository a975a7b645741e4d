// The standard display formats carried out natively: numbers, percentages, dates and
// times, masks; the keystroke check of typed text and the writer of the format scripts.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "folium/cos/ascii.hpp"
#include "folium/forms/af.hpp"
#include "src/text.hpp"

namespace folium_forms::af {
namespace {

using detail::trim;

// Indexed by month number minus one. parse_date accepts a word of three or more letters that
// starts one of these names, and format_date cuts them to three letters for "mmm".
constexpr std::array<std::string_view, 12> MONTHS = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
// Sunday comes first because weekday() returns 0 for Sunday.
constexpr std::array<std::string_view, 7> WEEKDAYS = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};

using folium_cos::ascii::ascii_lower;

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

// A group of 0 makes number_text leave out the thousands mark.
struct Style {
  char group;  // 0: none
  char decimal;
};
Style style_of(std::uint8_t separator) {
  switch (separator) {
    case 1: return {0, '.'};
    case 2: return {'.', ','};
    case 3: return {0, ','};
    case 4: return {'\'', '.'};
    default: return {',', '.'};
  }
}

bool leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The month must be 1 to 12, since it indexes the table unchecked; parse_date tests the range
// before it calls this.
std::uint32_t month_length(std::int64_t year, std::uint32_t month) {
  static constexpr std::array<std::uint32_t, 12> DAYS = {31, 28, 31, 30, 31, 30,
                                                         31, 31, 30, 31, 30, 31};
  if (month == 2 && leap(year)) return 29;
  return DAYS[month - 1];
}

// January and February count as the end of the year before, so a leap day only shifts the dates
// after it. For 15 March 2024 the sum is 2024 + 506 - 20 + 5 + 2 + 15 = 2532, and 2532 % 7 = 5, a
// Friday.
std::uint32_t weekday(const DateTime& d) {
  static constexpr std::array<std::int64_t, 12> OFFSETS = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  std::int64_t y = d.year;
  if (d.month < 3) y -= 1;
  // Division that rounds down, where the built-in one rounds toward zero: div(-1, 4) is -1, not 0.
  // This keeps the leap day count right for negative years.
  const auto div = [](std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
  };
  // format_date passes on whatever date it is given, so the month is clamped to keep the table
  // index in range.
  const std::int64_t month = std::clamp<std::uint32_t>(d.month, 1, 12);
  std::int64_t w = (y + div(y, 4) - div(y, 100) + div(y, 400) + OFFSETS[month - 1] + d.day) % 7;
  // The remainder keeps the sign of the sum, which is negative for years far enough below zero;
  // this brings it back to 0 to 6.
  if (w < 0) w += 7;
  return static_cast<std::uint32_t>(w);
}

std::string two(std::uint32_t v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

// The stored form of a number: no grouping, no exponent and a '.' as decimal mark. Whole values
// below 1e15 go through an integer, which also turns negative zero into "0".
std::string plain_number(double value) {
  if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::trunc(value))
    return std::to_string(static_cast<std::int64_t>(value));
  // Without a precision to_chars writes the fewest digits that read back as the same double, so
  // 0.1 stays "0.1". Even the largest finite double needs only 309 digits in this form.
  char buf[512];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

// Reads a number as people type it, with blanks, currency signs, apostrophes and grouping marks. A
// percent sign is dropped without scaling, so "50%" gives 50. Text that is blank, unreadable or
// out of the range of a double gives nullopt.
std::optional<double> make_number(std::string_view text) {
  const auto trimmed = trim(text);
  if (trimmed.empty()) return std::nullopt;
  std::u32string s;
  for (char32_t c : detail::chars(trimmed)) {
    if (detail::is_space(c) || c == '$' || c == '%' || c == '\'' || c == U'£' || c == U'¥' ||
        c == U'€')
      continue;
    s.push_back(c);
  }
  if (s.empty()) return std::nullopt;
  // Parentheses around the whole text mean a negative amount: "(1,234.50)" gives -1234.5. They are
  // stripped below even when only one side has them, and then the sign is not changed.
  const bool negative = s.front() == '(' && s.back() == ')';
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] == '(') ++a;
  while (b > a && s[b - 1] == ')') --b;
  s = s.substr(a, b - a);
  // When both marks occur, the one further right is the decimal mark and the other is grouping:
  // "1,234.56" and "1.234,56" both give 1234.56.
  const auto dot = s.rfind('.');
  const auto comma = s.rfind(',');
  std::u32string out;
  if (dot != std::u32string::npos) {
    if (comma == std::u32string::npos || dot > comma) {
      for (char32_t c : s)
        if (c != ',') out.push_back(c);
    } else {
      for (char32_t c : s)
        if (c != '.') out.push_back(c == ',' ? '.' : c);
    }
  } else if (comma == std::u32string::npos || s.size() - comma - 1 == 3) {
    // With commas alone, exactly three characters after the last one make them grouping marks, so
    // "1,234" gives 1234. Text without either mark is copied here too.
    for (char32_t c : s)
      if (c != ',') out.push_back(c);
  } else {
    // Any other count after the comma makes it a decimal mark: "1,5" gives 1.5.
    for (char32_t c : s) out.push_back(c == ',' ? '.' : c);
  }
  auto n = detail::read_decimal(detail::utf8(out));
  if (!n || !std::isfinite(*n)) return std::nullopt;
  return negative ? -*n : *n;
}

// Writes the magnitude only. The sign is left to format_value, which picks between a minus and
// parentheses and must place it outside the currency.
std::string number_text(double value, std::uint8_t decimals, std::uint8_t separator) {
  double v = std::fabs(value);
  const double scale = std::pow(10.0, decimals);
  // Rounds halves away from zero before printing, as to_chars alone would send an exact half to
  // the even digit: 0.125 with two decimals gives 0.13 rather than 0.12. If the scaled value
  // overflows, the step is skipped; a number that large has no fraction to round.
  if (std::isfinite(v * scale)) v = std::round(v * scale) / scale;
  // The worst finite case is 309 whole digits, a point and 255 decimals, 565 characters in all, so
  // it fits.
  char buf[1024];
  const auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, static_cast<int>(decimals));
  std::string digits = ec == std::errc() ? std::string(buf, end) : std::string("0");
  // With zero decimals there is no point: substr then takes the whole string, the fraction stays
  // empty and no decimal mark is written.
  const auto point = digits.find('.');
  const std::string whole = digits.substr(0, point);
  const std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1);
  const Style style = style_of(separator);
  std::string out;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A mark goes in wherever the digits still to come are a multiple of three. For 1234567 that
    // is before the 2, with six left, and before the 5, with three left.
    if (i > 0 && style.group && (whole.size() - i) % 3 == 0) out.push_back(style.group);
    out.push_back(whole[i]);
  }
  if (!fraction.empty()) {
    out.push_back(style.decimal);
    out += fraction;
  }
  return out;
}

// An index above 3 takes the last mask, so the lookup stays inside the table. The views point at
// string literals and stay valid after the call.
std::string_view special_mask(std::uint8_t index) {
  static constexpr std::array<std::string_view, 4> MASKS = {"99999", "99999-9999",
                                                            "(999) 999-9999", "999-99-9999"};
  return MASKS[std::min<std::uint8_t>(index, 3)];
}

// In the mask '9' takes a digit, 'A' a letter, and 'O' or 'X' either one; other characters are
// copied as they are. Punctuation and blanks in the text are skipped, so "555-123-4567" under
// "(999) 999-9999" gives "(555) 123-4567".
std::optional<std::string> apply_mask(std::string_view mask, std::string_view text) {
  const std::u32string t = detail::chars(text);
  std::size_t at = 0;
  std::string out;
  for (char32_t m : detail::chars(mask)) {
    if (m != '9' && m != 'A' && m != 'O' && m != 'X') {
      folium_cos::utf8::append_utf8(out, m);
      continue;
    }
    while (at < t.size() && !detail::is_alnum(t[at])) ++at;
    // The text ran out while the mask still wants a character, so a partial entry is refused, not
    // padded.
    if (at >= t.size()) return std::nullopt;
    const char32_t c = t[at++];
    if (m == '9' && !is_ascii_digit(c)) return std::nullopt;
    if (m == 'A' && !detail::is_alpha(c)) return std::nullopt;
    folium_cos::utf8::append_utf8(out, c);
  }
  // A letter or digit left over means the text is too long for the mask. Trailing punctuation and
  // blanks are let through.
  for (; at < t.size(); ++at)
    if (detail::is_alnum(t[at])) return std::nullopt;
  return out;
}

// Takes the numbers from the text in the order in which the pattern names its parts; the
// separators need not agree. "3/15/24" fits "m/d/yy" as 15 March 2024 but fails "d/m/yy", where
// the month would be 15.
std::optional<DateTime> parse_date(std::string_view text, std::string_view pattern) {
  const auto trimmed = trim(text);
  if (trimmed.empty()) return std::nullopt;
  const std::string low = ascii_lower(trimmed);
  const bool afternoon = low.find("pm") != std::string::npos || low.ends_with('p');
  const bool morning = low.find("am") != std::string::npos;

  std::vector<std::uint32_t> numbers;
  // Kept apart from the numbers because a month name fills the month slot without using one up.
  std::optional<std::uint32_t> named_month;
  std::u32string token;
  // Ends the current token. A run of digits joins the numbers; a word counts only as the start of
  // a month name, and needs three letters because two such as "ma" would fit both March and May.
  // Other words, such as "pm", add nothing here.
  const auto close = [&] {
    if (token.empty()) return;
    const std::string t = detail::utf8(token);
    std::uint32_t n = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (ec == std::errc() && end == t.data() + t.size() && is_ascii_digit(token.front())) {
      numbers.push_back(n);
    } else if (t.size() >= 3) {
      const std::string lt = ascii_lower(t);
      for (std::uint32_t m = 0; m < 12; ++m)
        if (ascii_lower(MONTHS[m]).starts_with(lt)) {
          named_month = m + 1;
          break;
        }
    }
    token.clear();
  };
  for (char32_t c : detail::chars(trimmed)) {
    if (!detail::is_alnum(c)) {
      close();
      continue;
    }
    // A change between digits and letters ends a token as well, so "15Mar2024" splits into 15, Mar
    // and 2024.
    if (!token.empty() && is_ascii_digit(c) != is_ascii_digit(token.front())) close();
    token.push_back(c);
  }
  close();

  // Weekday names claim no number, so they leave the pattern first. The longer form must go before
  // the shorter: cutting "ddd" out of "dddd" would leave a "d" that then asks for a day number.
  std::string prepared(pattern);
  for (std::string_view cut : {std::string_view("dddd"), std::string_view("ddd")})
    for (auto p = prepared.find(cut); p != std::string::npos; p = prepared.find(cut))
      prepared.erase(p, cut.size());
  enum class Slot : std::uint8_t { Literal, Hour, Minute, Second, Day, Month, Year };
  // The pattern as a list of parts. The second member carries the value of a literal number and is
  // 0 for the other kinds.
  std::vector<std::pair<Slot, std::uint32_t>> slots;
  bool previous_digit = false;
  for (char c : prepared) {
    const bool digit = c >= '0' && c <= '9';
    if (digit) {
      // Adjacent digits build one literal, so "20" is 20. The flag is needed because separators
      // add no slot: without it "1-2" would be read as 12.
      if (!slots.empty() && slots.back().first == Slot::Literal && previous_digit) {
        const std::uint64_t v = std::uint64_t{slots.back().second} * 10 + (c - '0');
        // The product is formed in 64 bits and capped, so a long run of digits in the pattern
        // stays at the largest value instead of wrapping round.
        slots.back().second = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(v, std::numeric_limits<std::uint32_t>::max()));
      } else {
        slots.push_back({Slot::Literal, static_cast<std::uint32_t>(c - '0')});
      }
    } else {
      std::optional<Slot> kind;
      if (c == 'H' || c == 'h') kind = Slot::Hour;
      else if (c == 'M') kind = Slot::Minute;
      else if (c == 's') kind = Slot::Second;
      else if (c == 'd') kind = Slot::Day;
      else if (c == 'm') kind = Slot::Month;
      else if (c == 'y') kind = Slot::Year;
      // A run of the same letter makes one slot: "yyyy" is a single year. Case matters, as 'M' is
      // the minute and 'm' the month.
      if (kind && (slots.empty() || slots.back().first != *kind)) slots.push_back({*kind, 0});
    }
    previous_digit = digit;
  }

  DateTime d;
  std::size_t next = 0;
  const auto take = [&]() -> std::optional<std::uint32_t> {
    if (next >= numbers.size()) return std::nullopt;
    return numbers[next++];
  };
  // Stands in when the pattern has no year. Since 2000 is a leap year, 29 February passes under
  // "m/d".
  std::int64_t year = 2000;
  for (const auto& [slot, literal] : slots) {
    switch (slot) {
      // Missing time parts count as 0, so "9" under "HH:MM" is 9:00. A missing day, month or year
      // refuses the text instead.
      case Slot::Hour: d.hour = take().value_or(0); break;
      case Slot::Minute: d.minute = take().value_or(0); break;
      case Slot::Second: d.second = take().value_or(0); break;
      case Slot::Day: {
        const auto v = take();
        if (!v) return std::nullopt;
        d.day = *v;
        break;
      }
      case Slot::Month: {
        if (named_month) {
          d.month = *named_month;
          break;
        }
        const auto v = take();
        if (!v) return std::nullopt;
        d.month = *v;
        break;
      }
      case Slot::Year: {
        const auto v = take();
        // Larger values would not fit the signed 32-bit year of the result.
        if (!v || *v >= 2147483648u) return std::nullopt;
        // Years below 50 belong to the 2000s and 50 to 99 to the 1900s: 24 gives 2024, 75 gives
        // 1975.
        year = *v < 100 ? (*v < 50 ? *v + 2000 : *v + 1900) : *v;
        break;
      }
      case Slot::Literal:
        // A number written in the pattern is optional in the text: it is stepped over if it is
        // there, otherwise the number waits for the next slot.
        if (next < numbers.size() && numbers[next] == literal) ++next;
        break;
    }
  }
  // Numbers the pattern has no place for refuse the text: "3/15/24 7" fails under "m/d/yy".
  if (next < numbers.size()) return std::nullopt;
  d.year = static_cast<std::int32_t>(year);
  // Turns the 12-hour clock into 0 to 23: 3 pm is 15, 12 pm stays 12 and 12 am becomes 0.
  if (afternoon && d.hour < 12) d.hour += 12;
  if (morning && d.hour == 12) d.hour = 0;
  // The month is tested before month_length is called, because that call indexes a table by it;
  // keep this order.
  if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > month_length(year, d.month) ||
      d.hour >= 24 || d.minute >= 60 || d.second >= 60)
    return std::nullopt;
  return d;
}

// Cuts the pattern into runs of one repeated character; the letter picks the part and the run
// length its form. 15 March 2024, 14:05 under "mmm d, yyyy h:MM tt" gives "Mar 15, 2024 2:05 pm".
std::string format_date(const DateTime& date, std::string_view pattern) {
  std::string out;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    std::size_t j = i;
    while (j < pattern.size() && pattern[j] == c) ++j;
    const std::size_t run = j - i;
    const auto num = [&](std::uint32_t v) { out += run == 2 ? two(v) : std::to_string(v); };
    switch (c) {
      case 'H': num(date.hour); break;
      // Hours 0 and 12 both show as 12.
      case 'h': num(date.hour % 12 == 0 ? 12 : date.hour % 12); break;
      case 'M': num(date.minute); break;
      case 's': num(date.second); break;
      case 'd':
        if (run <= 2) num(date.day);
        else if (run == 3) out += WEEKDAYS[weekday(date)].substr(0, 3);
        else out += WEEKDAYS[weekday(date)];
        break;
      case 'm':
        // A month outside 1 to 12 is written as a number, since the name table has no entry for
        // it.
        if (run <= 2 || date.month < 1 || date.month > 12) num(date.month);
        else if (run == 3) out += MONTHS[date.month - 1].substr(0, 3);
        else out += MONTHS[date.month - 1];
        break;
      case 'y':
        if (run <= 3) {
          // Keeps the result in 0 to 99 for negative years too, where the plain remainder would be
          // negative: year -1 gives 99.
          out += two(static_cast<std::uint32_t>(((date.year % 100) + 100) % 100));
        } else {
          // Widened before negating, as the lowest 32-bit year has no positive 32-bit counterpart.
          // The sign is added after the padding, so -5 becomes "-0005".
          std::string y = std::to_string(date.year < 0 ? -std::int64_t{date.year} : date.year);
          while (y.size() < 4) y.insert(y.begin(), '0');
          out += (date.year < 0 ? "-" : "") + y;
        }
        break;
      case 't':
        if (run == 2) out += date.hour < 12 ? "am" : "pm";
        else out += date.hour < 12 ? "a" : "p";
        break;
      default: out.append(pattern.substr(i, run));
    }
    i = j;
  }
  return out;
}

// The display text for a stored value. A value that cannot be read under its format comes back
// unchanged, so the user still sees what is stored.
std::string format_value(const Format& format, std::string_view value) {
  if (value.empty()) return {};
  return std::visit(
      [&](const auto& f) -> std::string {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, Format::None>) {
          return std::string(value);
        } else if constexpr (std::is_same_v<F, Format::Number>) {
          const auto n = make_number(value);
          if (!n) return std::string(value);
          std::string s = number_text(*n, f.decimals, f.separator);
          // The currency joins the digits before the sign does, which gives "-$5.00" or "($5.00)".
          if (!f.currency.empty()) s = f.currency_first ? f.currency + s : s + f.currency;
          if (*n < 0) {
            return f.negative == 2 || f.negative == 3 ? "(" + s + ")" : "-" + s;
          }
          return s;
        } else if constexpr (std::is_same_v<F, Format::Percent>) {
          const auto n = make_number(value);
          if (!n) return std::string(value);
          // The stored value is a fraction: 0.125 with one decimal shows as "12.5%".
          std::string s = number_text(*n * 100, f.decimals, f.separator);
          return (*n < 0 ? "-" : "") + s + "%";
        } else if constexpr (std::is_same_v<F, Format::Special>) {
          return apply_mask(special_mask(f.index), value).value_or(std::string(value));
        } else if constexpr (std::is_same_v<F, Format::Mask>) {
          return apply_mask(f.mask, value).value_or(std::string(value));
        } else {
          // Dates and times share this branch, and one pattern both reads and writes: "3/5/24"
          // under "mm/dd/yyyy" becomes "03/05/2024".
          const auto d = parse_date(value, f.pattern);
          return d ? format_date(*d, f.pattern) : std::string(value);
        }
      },
      format.kind);
}

// Checks typed text and returns the value to store, or no value and an error that carries the
// field name. Blank text is accepted and stored as empty, so a field can be cleared; with no
// format the text passes through untrimmed.
Keystroke keystroke(const Format& format, std::string_view name, std::string_view text) {
  const auto trimmed = trim(text);
  if (format.is_none()) return {std::string(text), {}};
  if (trimmed.empty()) return {std::string(), {}};
  const auto mismatch = [&] {
    return Keystroke{std::nullopt, FormError::of(FormError::Kind::FormatMismatch, std::string(name))};
  };
  return std::visit(
      [&](const auto& f) -> Keystroke {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, Format::Number> || std::is_same_v<F, Format::Percent>) {
          const auto n = make_number(text);
          if (!n) return mismatch();
          // Numbers are stored in plain form, without currency and grouping: "$1,234.50" becomes
          // "1234.5".
          return {plain_number(*n), {}};
        } else if constexpr (std::is_same_v<F, Format::Special> || std::is_same_v<F, Format::Mask>) {
          std::string_view mask;
          if constexpr (std::is_same_v<F, Format::Special>) mask = special_mask(f.index);
          else mask = f.mask;
          if (!apply_mask(mask, text)) return mismatch();
          // The mask serves only as a test here. The trimmed text is stored as typed, and
          // format_value applies the mask when it is shown.
          return {std::string(trimmed), {}};
        } else if constexpr (std::is_same_v<F, Format::Date> || std::is_same_v<F, Format::Time>) {
          if (!parse_date(text, f.pattern))
            return {std::nullopt,
                    FormError::of(FormError::Kind::DateMismatch, std::string(name), f.pattern)};
          return {std::string(trimmed), {}};
        } else {
          return {std::string(text), {}};
        }
      },
      format.kind);
}

std::string js_str(std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out = "\"";
  for (char32_t c : detail::chars(text)) {
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (c >= 0x20 && c <= 0x7E) out.push_back(static_cast<char>(c));
    else {
      std::array<std::uint16_t, 2> units{};
      std::size_t n = 1;
      if (c >= 0x10000) {
        units[0] = static_cast<std::uint16_t>(0xD800 + ((c - 0x10000) >> 10));
        units[1] = static_cast<std::uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        n = 2;
      } else {
        units[0] = static_cast<std::uint16_t>(c);
      }
      for (std::size_t k = 0; k < n; ++k) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out.push_back(HEX[(units[k] >> shift) & 0xF]);
      }
    }
  }
  out.push_back('"');
  return out;
}

// Returns the format script first and the keystroke script second, both with the same arguments.
// Only a field without a format gives nullopt.
std::optional<std::pair<std::string, std::string>> format_js(const Format& format) {
  const auto pair = [](std::string_view f, std::string_view k, const std::string& args) {
    return std::pair<std::string, std::string>{std::string(f) + "(" + args + ");",
                                               std::string(k) + "(" + args + ");"};
  };
  return std::visit(
      [&](const auto& f) -> std::optional<std::pair<std::string, std::string>> {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, Format::None>) {
          return std::nullopt;
        } else if constexpr (std::is_same_v<F, Format::Number>) {
          // The arguments go by position. Two decimals, separator 0, negative 0 and a leading "$"
          // give AFNumber_Format(2, 0, 0, 0, "$", true);
          return pair("AFNumber_Format", "AFNumber_Keystroke",
                      std::to_string(f.decimals) + ", " + std::to_string(f.separator) + ", " +
                          std::to_string(f.negative) + ", 0, " + js_str(f.currency) + ", " +
                          (f.currency_first ? "true" : "false"));
        } else if constexpr (std::is_same_v<F, Format::Percent>) {
          return pair("AFPercent_Format", "AFPercent_Keystroke",
                      std::to_string(f.decimals) + ", " + std::to_string(f.separator));
        } else if constexpr (std::is_same_v<F, Format::Date>) {
          return pair("AFDate_FormatEx", "AFDate_KeystrokeEx", js_str(f.pattern));
        } else if constexpr (std::is_same_v<F, Format::Time>) {
          return pair("AFTime_FormatEx", "AFTime_KeystrokeEx", js_str(f.pattern));
        } else if constexpr (std::is_same_v<F, Format::Special>) {
          return pair("AFSpecial_Format", "AFSpecial_Keystroke", std::to_string(f.index));
        } else {
          // A free mask has a keystroke script only, so the first string is empty.
          return std::pair<std::string, std::string>{
              std::string(), "AFSpecial_KeystrokeEx(" + js_str(f.mask) + ");"};
        }
      },
      format.kind);
}

}  // namespace folium_forms::af
