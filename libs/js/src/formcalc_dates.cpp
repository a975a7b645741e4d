// FormCalc's date and time built-ins: day numbers from 1900-01-01 as day 1 in the proleptic
// Gregorian calendar, times of day in milliseconds, pictures of D, M and Y runs, and the
// clock read as universal time. No time zone and no locale is ever applied.

#include <chrono>
#include <cmath>
#include <limits>

#include "formcalc_builtins.hpp"
#include "formcalc_text.hpp"

namespace folium_js::formcalc {

namespace {

// The day number of 1970-01-01, which links the system clock to the 1900 count: 25,567 days lie
// between the two dates, and counting starts at 1.
constexpr std::int64_t kUnixDay = 25'568;
constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::string_view kDefaultPicture = "MMM D, YYYY";
constexpr std::string_view kIsoPicture = "YYYY-MM-DD";
constexpr std::string_view kMonths[] = {"January", "February", "March",     "April",
                                        "May",     "June",     "July",      "August",
                                        "September", "October", "November", "December"};

// These touch ASCII letters only and never consult the C locale, so parsing gives the same result
// on any machine.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool field_letter(char c) { return upper(c) == 'D' || upper(c) == 'M' || upper(c) == 'Y'; }

// Division rounding toward minus infinity, where C++ cuts toward zero: floor_div(-1, 400) is -1,
// not 0. Both calendar conversions need this so that years and days before the era start fall into
// the era below.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Pads with zeros on the left but never cuts: 7 at width 2 gives 07, while 1234 at width 2 stays
// 1234.
std::string padded(std::uint64_t n, std::size_t width) {
  std::string s = std::to_string(n);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

}  // namespace

// Counts in years that begin in March, so the leap day comes last and cannot shift the later
// months, and in eras of 400 years, each 146,097 days long. For 1900-01-01, y is 1899, era 4, yoe
// 299 and doy 306, so doe is 109,513. The sum 584,388 + 109,513 - 693,900 gives day 1.
std::int64_t days_from_civil(const Civil& c) {
  const std::int64_t y = c.month <= 2 ? c.year - 1 : c.year;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - 400 * era;
  // Numbers the months from March as 0 to February as 11. (153 * mp + 2) / 5 then gives the days
  // before the month: 0 for March, 31 for April.
  const std::int64_t mp = (static_cast<std::int64_t>(c.month) + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + c.day - 1;
  const std::int64_t doe = 365 * yoe + yoe / 4 - yoe / 100 + doy;
  return 146'097 * era + doe - 693'900;
}

// The inverse of days_from_civil, and the two must keep the same offset of 693,900. Day 1 gives z
// 693,901, era 4 and doe 109,513, then yoe 299, doy 306 and mp 10, which is January 1. January and
// February belong to the previous March year, so the year gets one added back: 1900.
Civil civil_from_days(std::int64_t n) {
  const std::int64_t z = n + 693'900;
  const std::int64_t era = floor_div(z, 146'097);
  const std::int64_t doe = z - 146'097 * era;
  // The three corrections take out the leap days before dividing by 365. Without them the last
  // days of a leap cycle would land in the following year.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const auto day = static_cast<std::uint32_t>(doy - (153 * mp + 2) / 5 + 1);
  const auto month = static_cast<std::uint32_t>(mp < 10 ? mp + 3 : mp - 9);
  const std::int64_t year = yoe + 400 * era + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

// Walks picture and text side by side. A run of one field letter, in either case, reads a field,
// and other picture characters must match the text exactly. Text left over once the picture ends
// is not looked at, so a date followed by a time still reads as the date.
std::optional<Civil> parse_date(std::string_view text_in, std::string_view picture) {
  const std::string_view text = trim_ascii(text_in);
  std::size_t pos = 0;
  std::optional<std::int64_t> year;
  std::optional<std::uint32_t> month;
  std::optional<std::uint32_t> day;
  for (std::size_t p = 0; p < picture.size();) {
    const char c = picture[p];
    if (!field_letter(c)) {
      if (pos >= text.size() || text[pos] != c) return std::nullopt;
      ++pos;
      ++p;
      continue;
    }
    std::size_t k = 0;
    while (p + k < picture.size() && upper(picture[p + k]) == upper(c)) ++k;
    p += k;
    if (pos >= text.size()) return std::nullopt;
    // Three or more M's mean a month name in any case. The full name is tried before its first
    // three letters, so "January" is consumed whole and the next literal lines up. The
    // three-letter forms are all different, so no month can hide another.
    if (upper(c) == 'M' && k >= 3) {
      std::string rest;
      for (char t : text.substr(pos)) rest += lower(t);
      std::optional<std::uint32_t> found;
      for (std::uint32_t m = 0; m < 12 && !found; ++m) {
        std::string name;
        for (char t : kMonths[m]) name += lower(t);
        if (rest.starts_with(name)) {
          found = m + 1;
          pos += name.size();
        } else if (rest.size() >= 3 && rest.compare(0, 3, name, 0, 3) == 0) {
          found = m + 1;
          pos += 3;
        }
      }
      if (!found) return std::nullopt;
      month = found;
      continue;
    }
    // A single letter takes one or two digits, a longer run at most its own length. This limit
    // lets "YYYYMMDD" split a text without separators.
    const std::size_t most = k == 1 ? 2 : k;
    std::uint64_t value = 0;
    std::size_t digits = 0;
    while (digits < most && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // Further digits are consumed but no longer added, so a very wide field cannot overflow. The
      // limits below then fit the value to its type while leaving it large enough for the range
      // check to reject.
      if (value < 1'000'000'000'000ull) value = value * 10 + static_cast<std::uint64_t>(text[pos] - '0');
      ++pos;
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (upper(c) == 'D') {
      day = static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 1'000'000));
    } else if (upper(c) == 'M') {
      month = static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 1'000'000));
    } else {
      std::int64_t y = static_cast<std::int64_t>(std::min<std::uint64_t>(value, 1'000'000'000));
      // Short years turn at 50: 49 becomes 2049 and 50 becomes 1950.
      if (k <= 2) y += y >= 50 ? 1900 : 2000;
      year = y;
    }
  }
  // A year is required, while a missing month or day counts as 1. An empty picture therefore never
  // matches.
  if (!year) return std::nullopt;
  const Civil out{*year, month.value_or(1), day.value_or(1)};
  // Keeps the day numbers of parsed dates, about 73 million at most, inside the range num2date_
  // accepts.
  if (out.year < -200'000 || out.year > 200'000 || out.month < 1 || out.month > 12 ||
      out.day < 1 || out.day > 31)
    return std::nullopt;
  return out;
}

// Writes a date by the same runs that parse_date reads. Characters other than field letters are
// copied as they are.
std::string format_date(const Civil& c, std::string_view picture) {
  std::string out;
  for (std::size_t p = 0; p < picture.size();) {
    const char ch = picture[p];
    if (!field_letter(ch)) {
      out += ch;
      ++p;
      continue;
    }
    std::size_t k = 0;
    while (p + k < picture.size() && upper(picture[p + k]) == upper(ch)) ++k;
    p += k;
    const char f = upper(ch);
    if (f == 'D') {
      out += padded(c.day, k == 1 ? 1 : 2);
    } else if (f == 'M') {
      // Month 1 gives index 0 and month 12 index 11. The remainder keeps the index inside the
      // table.
      const std::string_view name = kMonths[(c.month + 11) % 12];
      if (k == 1) out += std::to_string(c.month);
      else if (k == 2) out += padded(c.month, 2);
      else if (k == 3) out += name.substr(0, 3);
      else out += name;
    } else if (k <= 2) {
      // The double remainder keeps the two digits positive for years below zero: -1 gives 99.
      out += padded(static_cast<std::uint64_t>(((c.year % 100) + 100) % 100), 2);
    } else {
      const std::uint64_t magnitude = c.year < 0 ? static_cast<std::uint64_t>(-c.year)
                                                 : static_cast<std::uint64_t>(c.year);
      // The sign counts toward the four places, so year 44 prints 0044 and -44 prints -044.
      out += c.year < 0 ? "-" + padded(magnitude, 3) : padded(magnitude, 4);
    }
  }
  return out;
}

namespace builtins {

namespace {

using Args = std::vector<Expr>;

std::int64_t unix_ms_now() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

Result<Val> date_(Interp&, const std::string&, const Args&) {
  const std::int64_t ms = unix_ms_now();
  // A clock set before 1970 counts as 1970-01-01, because the division below would round a
  // negative time toward zero.
  if (ms < 0) return Val::number(static_cast<double>(kUnixDay));
  return Val::number(static_cast<double>(ms / kMsPerDay + kUnixDay));
}

Result<Val> time_(Interp&, const std::string&, const Args&) {
  const std::int64_t ms = unix_ms_now();
  if (ms < 0) return Val::number(0);
  return Val::number(static_cast<double>(ms % kMsPerDay));
}

// Tries the picture first, then the compact form, then the dashed one. The dashed text
// "2024-03-15" fails the compact picture at its first dash, so it reaches the right one. Text that
// nothing reads gives 0, not an error. The ISO variant ignores a second argument.
Result<Val> date2num(Interp& in, const Args& a, bool iso) {
  auto d = in.arg_str(a, 0);
  if (!d) return std::unexpected(d.error());
  // Without a picture Date2Num reads what Num2Date writes by default.
  std::string picture(iso ? kIsoPicture : kDefaultPicture);
  if (!iso && a.size() >= 2) {
    auto p = in.arg_str(a, 1);
    if (!p) return std::unexpected(p.error());
    picture = std::move(*p);
  }
  auto found = parse_date(*d, picture);
  if (!found) found = parse_date(*d, "YYYYMMDD");
  if (!found) found = parse_date(*d, kIsoPicture);
  // Reduced ISO dates: a year and month, or a year alone, is the first day of it.
  if (!found && iso) found = parse_date(*d, "YYYY-MM");
  // parse_date ignores leftover text, so without the length test any text opening with a digit
  // would pass as a year.
  if (!found && iso && trim_ascii(*d).size() == 4) found = parse_date(*d, "YYYY");
  if (!found) return Val::number(0);
  return Val::number(static_cast<double>(days_from_civil(*found)));
}

Result<Val> date2num_(Interp& in, const std::string&, const Args& a) { return date2num(in, a, false); }
Result<Val> isodate2num_(Interp& in, const std::string&, const Args& a) { return date2num(in, a, true); }

Result<Val> num2date_(Interp& in, const std::string&, const Args& a) {
  auto n = in.arg_num(a, 0);
  if (!n) return std::unexpected(n.error());
  std::string picture(kDefaultPicture);
  if (a.size() >= 2) {
    auto p = in.arg_str(a, 1);
    if (!p) return std::unexpected(p.error());
    picture = std::move(*p);
  }
  // Refuses NaN, infinities and huge numbers before the cast to an integer, which is undefined for
  // them. The cast then drops the fraction, so 1.9 is day 1.
  if (!std::isfinite(*n) || std::fabs(*n) >= 100'000'000) return Val::null();
  return Val::str(format_date(civil_from_days(static_cast<std::int64_t>(*n)), picture));
}

Result<Val> datefmt_(Interp& in, const std::string&, const Args& a) {
  if (a.empty()) return Val::str(std::string(kDefaultPicture));
  auto n = in.arg_num(a, 0);
  if (!n) return std::unexpected(n.error());
  // Clamping first makes the cast to int below well defined. The fraction is cut, so 4.9 is style
  // 4. NaN becomes the low end and, like any style outside 1 to 4, gives the default picture.
  const double style = clamp_count(*n, -2147483648.0, 2147483647.0);
  static constexpr std::string_view kStyles[] = {"M/D/YY", "MMM D, YYYY", "MMMM D, YYYY",
                                                 "EEEE, MMMM D, YYYY"};
  if (style >= 1 && style <= 4) return Val::str(std::string(kStyles[static_cast<int>(style) - 1]));
  return Val::str(std::string(kDefaultPicture));
}

Result<Val> timefmt_(Interp&, const std::string&, const Args&) { return Val::str("HH:MM:SS"); }

// Reads hours, minutes and seconds between colons and returns milliseconds: "13:45" is (13 * 3600
// + 45 * 60) * 1000 = 49,500,000.
Result<Val> time2num_(Interp& in, const std::string&, const Args& a) {
  auto t = in.arg_str(a, 0);
  if (!t) return std::unexpected(t.error());
  std::vector<std::uint64_t> pieces;
  std::string_view rest = trim_ascii(*t);
  // An ISO time may open with its "T".
  if (rest.starts_with('T') || rest.starts_with('t')) rest.remove_prefix(1);
  while (true) {
    const auto colon = rest.find(':');
    std::string_view piece = trim_ascii(rest.substr(0, colon));
    if (piece.starts_with("+")) piece.remove_prefix(1);
    // A zone after the last field ("13 GMT", "13Z", "13+01") does not take the field with it.
    if (const auto zone = piece.find_first_of(" \tZz+-");
        zone != std::string_view::npos && zone > 0) {
      const std::string_view after = trim_ascii(piece.substr(zone));
      const bool is_zone = after == "Z" || after == "z" || after.starts_with('+') ||
                           after.starts_with('-') || after.starts_with("GMT") ||
                           after.starts_with("UTC");
      if (is_zone) piece = trim_ascii(piece.substr(0, zone));
    }
    bool digits = !piece.empty();
    for (char c : piece) digits = digits && c >= '0' && c <= '9';
    std::uint64_t value = 0;
    if (digits) {
      const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
      if (ec == std::errc() && end == piece.data() + piece.size())
        pieces.push_back(std::min<std::uint64_t>(value, 1'000'000));
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  // Missing fields become 0 and fields past the third are dropped, so the three reads below are
  // always in range. With each field capped at a million, the sum stays far below the 64-bit
  // limit.
  pieces.resize(3, 0);
  return Val::number(static_cast<double>((pieces[0] * 3600 + pieces[1] * 60 + pieces[2]) * 1000));
}

// Cuts to whole seconds and wraps at 24 hours: 90,061,000 ms is 25 h 1 min 1 s and prints
// 01:01:01. Negative or non-finite input gives null.
Result<Val> num2time_(Interp& in, const std::string&, const Args& a) {
  auto ms = in.arg_num(a, 0);
  if (!ms) return std::unexpected(ms.error());
  if (!std::isfinite(*ms) || *ms < 0) return Val::null();
  const double seconds = std::trunc(*ms / 1000);
  // As a double this bound rounds up to 2^64, so each value that reaches the cast fits.
  const std::uint64_t s = seconds >= 18446744073709551615.0 ? std::numeric_limits<std::uint64_t>::max()
                                                            : static_cast<std::uint64_t>(seconds);
  return Val::str(padded((s / 3600) % 24, 2) + ":" + padded((s / 60) % 60, 2) + ":" + padded(s % 60, 2));
}

// Several names share a function: with no locale and no time zone applied, the local and GMT
// variants have nothing to do differently.
constexpr Entry kDates[] = {
    {"date", date_},           {"time", time_},           {"date2num", date2num_},
    {"isodate2num", isodate2num_}, {"num2date", num2date_}, {"datefmt", datefmt_},
    {"localdatefmt", datefmt_}, {"timefmt", timefmt_},     {"localtimefmt", timefmt_},
    {"time2num", time2num_},   {"isotime2num", time2num_}, {"num2time", num2time_},
    {"num2gmtime", num2time_},
};

}  // namespace

std::span<const Entry> dates() { return kDates; }

}  // namespace builtins

}  // namespace folium_js::formcalc
