/*
 * Checks date patterns, writes a calendar day in them in a chosen language, and reads the current
 * local time for date texts and stamp lines. A pattern is trimmed and checked, then cut into runs
 * of equal letters, and each run becomes a number, a name or literal text. The free functions keep
 * no state: the clock hook and the optional pattern and language come from the caller, and an
 * unset option stands for the default. The DateSettings members pass their own fields to these
 * functions.
 */
#include "folium/engine/dates.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "folium/cos/ascii.hpp"
#include "folium/cos/utf8.hpp"
#include "folium/cos/writer.hpp"
#include "folium/fonts/win_ansi.hpp"

namespace folium_engine::dates {

namespace {

// An unset stored pattern means this text, so changing it also changes what such settings print.
constexpr std::string_view DEFAULT_PATTERN = "m/d/yyyy";
// Counted in code points after trimming, backslashes included, so an escaped letter takes two of
// the 64.
constexpr std::size_t MAX_PATTERN_CHARS = 64;

std::vector<char32_t> chars_of(std::string_view text) {
  std::vector<char32_t> out;
  std::size_t i = 0;
  bool ok = true;
  while (i < text.size()) out.push_back(folium_cos::utf8::next_utf8(text, i, ok));
  return out;
}

std::string utf8_of(char32_t c, std::uint64_t count = 1) {
  std::string out;
  for (std::uint64_t i = 0; i < count; ++i) folium_cos::utf8::append_utf8(out, c);
  return out;
}

// Surrounding white space and ASCII case do not matter. The pointer leads into DATE_LANGUAGES, so
// callers must not free it; null means that no entry matched.
const DateLanguage* find_language(std::string_view code) {
  const auto trimmed = folium_cos::utf8::trim_white_space(code);
  for (const auto& l : DATE_LANGUAGES)
    if (folium_cos::ascii::ascii_iequal(trimmed, l.code)) return &l;
  return nullptr;
}

// Only lengthens: 7 in width 2 gives "07", while 123 in width 2 stays "123".
std::string padded(std::int64_t value, std::size_t width) {
  std::string s = std::to_string(value);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return s;
}

// Local date and time fields read back from a PDF date ("D:YYYYMMDDHHmmSSZ"); the year
// takes whatever digits stand before the last ten, so years past 9999 read correctly.
struct Fields {
  std::int64_t year = 0;
  std::int64_t month = 0;
  std::int64_t day = 0;
  std::int64_t hour = 0;
  std::int64_t minute = 0;
};

// Reads from the end, since only the year varies in length. "D:20240305140709Z" has a body of 14
// characters: the last ten give month 3, day 5, hour 14 and minute 7, and the rest gives 2024. The
// seconds are not read, and the fields are not checked against calendar ranges.
std::optional<Fields> read_pdf_date(const std::string& date) {
  if (date.size() < 2 + 4 + 10 + 1 || date.compare(0, 2, "D:") != 0 || date.back() != 'Z')
    return std::nullopt;
  const std::string_view body(date.data() + 2, date.size() - 3);
  const std::string_view year = body.substr(0, body.size() - 10);
  const std::string_view rest = body.substr(body.size() - 10);
  auto number = [](std::string_view digits) -> std::optional<std::int64_t> {
    // The sign comes off before the digits are counted, so a lone minus leaves nothing and is
    // refused.
    bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.remove_prefix(1);
    // Eighteen digits stay below the largest 64-bit value, so the multiplication below cannot
    // overflow.
    if (digits.empty() || digits.size() > 18) return std::nullopt;
    std::int64_t v = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
  };
  const auto y = number(year);
  const auto mo = number(rest.substr(0, 2));
  const auto d = number(rest.substr(2, 2));
  const auto h = number(rest.substr(4, 2));
  const auto mi = number(rest.substr(6, 2));
  if (!y || !mo || !d || !h || !mi) return std::nullopt;
  return Fields{*y, *mo, *d, *h, *mi};
}

std::int64_t system_secs() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

// Local seconds (UTC plus the local offset), or nothing when the system clock reads
// earlier than 1970.
std::optional<std::int64_t> local_secs(const Clock& clock) {
  // The hook's value is taken as local time already, so no offset is added to it.
  if (clock) return clock();
  const std::int64_t now = system_secs();
  if (now < 0) return std::nullopt;
  const std::time_t t = static_cast<std::time_t>(now);
  std::tm local{};
  // Without a known time zone the UTC seconds serve as local ones.
  if (!localtime_r(&t, &local)) return now;
  // tm_gmtoff is in seconds east of UTC and includes daylight saving. The shifted sum, written as
  // if it were UTC, shows the local fields.
  return now + local.tm_gmtoff;
}

}  // namespace

// Cuts "mm/dd" into m twice, one slash and d twice. An escaped character is a run of its own with
// count 1, so its letter is later copied and not read as a code.
std::vector<Run> runs(std::string_view pattern) {
  std::vector<Run> out;
  const auto chars = chars_of(pattern);
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (c == '\\') {
      // A final lone backslash stands for itself.
      out.push_back({1, i + 1 < chars.size() ? chars[++i] : U'\\', true});
      continue;
    }
    // An escaped run is not extended: an escaped d followed by a plain d gives a literal d and
    // then a one-letter day code.
    if (!out.empty() && !out.back().escaped && out.back().ch == c) {
      ++out.back().count;
    } else {
      out.push_back({1, c, false});
    }
  }
  return out;
}

// What value_ and other_ hold depends on the kind: other_ is the length limit for TooLong, the
// known codes for UnknownLanguage and the refused characters for NotWritable.
folium_feature::Args DateError::args(folium_feature::Translate) const {
  using K = DateErrorKind;
  switch (kind()) {
    case K::TooLong:
      return {{"max", other_}};
    case K::TimeLetter:
      return {{"letter", folium_feature::data(value_)}};
    case K::NotADayCode:
    case K::NotAMonthCode:
    case K::NotAYearCode:
      return {{"code", folium_feature::data(value_)}};
    case K::UnknownLanguage:
      return {{"code", folium_feature::data(value_)}, {"codes", other_}};
    case K::NotWritable:
      return {{"date", folium_feature::data(value_)}, {"chars", folium_feature::data(other_)}};
    case K::Empty:
    case K::NoDateCode:
      return {};
  }
  // Reached for a kind that has no case above.
  return {};
}

// The first failing check decides the error, so "hh" is reported as a time letter and not as a
// missing date code. The result is a view without its own storage, so the pattern's text must
// outlive it.
std::expected<std::string_view, DateError> check_date_format(std::string_view pattern) {
  using K = DateErrorKind;
  const std::string_view trimmed = folium_cos::utf8::trim_white_space(pattern);
  if (trimmed.empty()) return std::unexpected(DateError(K::Empty));
  const auto chars = chars_of(trimmed);
  if (chars.size() > MAX_PATTERN_CHARS)
    return std::unexpected(DateError(K::TooLong, {}, std::to_string(MAX_PATTERN_CHARS)));
  // Escaped characters are left out, so that they neither count as time letters nor satisfy the
  // need for a date code.
  std::vector<char32_t> plain;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == '\\') {
      ++i;  // the escaped character goes with it
      continue;
    }
    plain.push_back(chars[i]);
  }
  for (char32_t c : plain) {
    // Case matters here: a small m is a month code, while a capital M is refused.
    if (c == 'H' || c == 'M' || c == 'h' || c == 's' || c == 't')
      return std::unexpected(DateError(K::TimeLetter, utf8_of(c)));
  }
  if (std::none_of(plain.begin(), plain.end(),
                   [](char32_t c) { return c == 'd' || c == 'm' || c == 'y'; }))
    return std::unexpected(DateError(K::NoDateCode));
  // Day and month codes may have one to four letters, but a year only two or four: "yyy" fails and
  // is named whole in the error.
  for (const Run& r : runs(trimmed)) {
    if (r.escaped) continue;
    std::optional<K> wrong;
    if (r.ch == 'd' && r.count > 4) wrong = K::NotADayCode;
    if (r.ch == 'm' && r.count > 4) wrong = K::NotAMonthCode;
    if (r.ch == 'y' && r.count != 2 && r.count != 4) wrong = K::NotAYearCode;
    if (wrong) return std::unexpected(DateError(*wrong, utf8_of(r.ch, r.count)));
  }
  return trimmed;
}

namespace {

// The short and the full name of a weekday or a month.
struct Names {
  std::string_view short_name;
  std::string_view full_name;
};

// A day or month code of `count` letters: one the number, two the number in two digits, three
// the short name and four the full one; where the name cannot be known, the number.
std::string day_or_month(std::uint64_t count, std::int64_t number,
                         const std::optional<Names>& names) {
  if (count == 1 || (count >= 3 && !names)) return std::to_string(number);
  if (count == 2) return padded(number, 2);
  // Names are present here: counts 1 and 2 have returned, and so has a longer code without names.
  // Counts above four take the full name too.
  return std::string(count == 3 ? names->short_name : names->full_name);
}

}  // namespace

// Does not check the pattern, so it also has to give a result for run lengths that
// check_date_format refuses.
std::string format_day(std::string_view pattern, const Day& day, const DateLanguage& language) {
  const auto parts = runs(pattern);
  // The whole pattern is searched before anything is written, because the day number may follow
  // the month. In a language with genitive names "d mmmm" uses them, but "mmmm yyyy" and "dddd
  // mmmm" do not.
  const bool genitive = language.genitive_months.has_value() &&
                        std::any_of(parts.begin(), parts.end(), [](const Run& r) {
                          return !r.escaped && r.ch == 'd' && (r.count == 1 || r.count == 2);
                        });
  // Also guards the lookups by month - 1 below.
  const bool month_known = day.month >= 1 && day.month <= 12;
  std::optional<std::size_t> weekday;
  if (day.year >= 1 && day.year <= 9999 && month_known && day.day >= 1 && day.day <= 31) {
    // Sakamoto's method; 0 is Sunday.
    static constexpr std::array<std::int64_t, 12> t{0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count with the year before, so that a leap day takes effect from March.
    // For 5 March 2024 the sum is 2024 + 506 - 20 + 5 + 2 + 5 = 2522, which leaves 2, a Tuesday.
    // With years from 1 on, y is at least 0 and the remainder is a valid index.
    const std::int64_t y = day.year - (day.month < 3 ? 1 : 0);
    weekday =
        static_cast<std::size_t>((y + y / 4 - y / 100 + y / 400 + t[day.month - 1] + day.day) % 7);
  }
  std::string out;
  for (const Run& r : parts) {
    if (r.escaped) {
      out += utf8_of(r.ch);
    } else if (r.ch == 'd') {
      std::optional<Names> names;
      if (weekday) names = Names{language.short_weekdays[*weekday], language.weekdays[*weekday]};
      out += day_or_month(r.count, day.day, names);
    } else if (r.ch == 'm') {
      std::optional<Names> names;
      if (month_known)
        names = Names{language.short_months[day.month - 1],
                      genitive ? (*language.genitive_months)[day.month - 1]
                               : language.months[day.month - 1]};
      out += day_or_month(r.count, day.month, names);
    } else if (r.ch == 'y') {
      // The remainder keeps the sign of the year, so 100 is added: -5 gives 95, and 2005 gives
      // "05". Longer codes are held to 0 through 9999 to keep four digits.
      if (r.count <= 3)
        out += padded(((day.year % 100) + 100) % 100, 2);
      else
        out += padded(std::clamp<std::int64_t>(day.year, 0, 9999), 4);
    } else {
      out += utf8_of(r.ch, r.count);
    }
  }
  return out;
}

// Lists each character that WinAnsi cannot hold once, in order of first appearance; an empty
// result means that the text can be written.
std::string unwritable(std::string_view text) {
  std::string out;
  std::vector<char32_t> seen;
  for (char32_t c : chars_of(text)) {
    // A real question mark encodes to itself and would look like the encoder's substitute.
    if (c == '?') continue;
    const std::string one = utf8_of(c);
    if (folium_fonts::win_ansi(one) != "?") continue;
    if (std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
    seen.push_back(c);
    out += one;
  }
  return out;
}

// An unknown code is no error here, so formatting has a language whatever was asked for. The first
// table entry is the fallback, and stamp_by_line takes its month names from it as well.
const DateLanguage& language_or_english(std::optional<std::string_view> code) {
  if (code) {
    if (const auto* l = find_language(*code)) return *l;
  }
  return DATE_LANGUAGES[0];
}

// A refused pattern leaves the stored one as it was.
std::expected<void, DateError> set_date_format(std::optional<std::string>& stored,
                                                 std::string_view pattern) {
  const auto checked = check_date_format(pattern);
  if (!checked) return std::unexpected(checked.error());
  // The default is kept as an unset option; the comparison uses the trimmed text, so spaces around
  // it make no difference.
  if (*checked == DEFAULT_PATTERN)
    stored.reset();
  else
    stored = std::string(*checked);
  return {};
}

// No code clears the choice, and an unknown one leaves it unchanged and reports the codes that
// exist.
std::expected<void, DateError> set_date_language(std::optional<std::string>& stored,
                                                   std::optional<std::string_view> code) {
  if (!code) {
    stored.reset();
    return {};
  }
  if (const auto* l = find_language(*code)) {
    // Stores the table's spelling, not the caller's case or spaces.
    stored = std::string(l->code);
    return {};
  }
  std::string codes;
  for (const auto& l : DATE_LANGUAGES) {
    if (!codes.empty()) codes += ", ";
    codes += l.code;
  }
  return std::unexpected(
      DateError(DateErrorKind::UnknownLanguage, folium_cos::utf8::quoted(*code), codes));
}

// Adds no local offset to the system clock, unlike local_secs, and gives 0 for a clock set before
// 1970.
std::int64_t now_secs(const Clock& clock) {
  if (clock) return clock();
  return std::max<std::int64_t>(system_secs(), 0);
}

// Takes the calendar fields from the PDF date writer's text. When no time can be read the result
// is a default Day, not an error.
Day today(const Clock& clock) {
  const auto secs = local_secs(clock);
  if (!secs) return {};
  const auto fields = read_pdf_date(folium_cos::writer::pdf_date(*secs));
  if (!fields) return {};
  return {fields->year, static_cast<std::uint32_t>(fields->month),
          static_cast<std::uint32_t>(fields->day)};
}

// The pattern argument goes before the session's, and that before the default. Only the argument
// is checked here; the session's pattern is used as it stands.
std::expected<std::string, DateError> today_text(
    const Clock& clock, const std::optional<std::string>& session_pattern,
    const std::optional<std::string>& session_language, std::optional<std::string_view> pattern,
    std::optional<std::string_view> language) {
  std::string_view used = session_pattern ? std::string_view(*session_pattern) : DEFAULT_PATTERN;
  if (pattern) {
    const auto checked = check_date_format(*pattern);
    if (!checked) return std::unexpected(checked.error());
    used = *checked;
  }
  std::optional<std::string_view> code = language;
  // The session's language steps in only when no argument was given: an unknown argument leads to
  // English, not to the session's choice.
  if (!code && session_language) code = *session_language;
  return format_day(used, today(clock), language_or_english(code));
}

std::expected<std::string, DateError> today_text_for_pdf(
    const Clock& clock, const std::optional<std::string>& session_pattern,
    const std::optional<std::string>& session_language, std::optional<std::string_view> pattern,
    std::optional<std::string_view> language) {
  auto text = today_text(clock, session_pattern, session_language, pattern, language);
  if (!text) return text;
  // The finished text is tested, not the pattern, because the language's names can bring in
  // characters of their own.
  const std::string bad = unwritable(*text);
  if (!bad.empty())
    return std::unexpected(DateError(DateErrorKind::NotWritable, *text, bad));
  return text;
}

// Keeps to English and a fixed layout, whatever pattern and language are set. A blank name leaves
// out the "By" part, and the line starts with "at".
std::string stamp_by_line(const Clock& clock, std::string_view name) {
  Fields f;
  if (const auto secs = local_secs(clock)) {
    if (const auto read = read_pdf_date(folium_cos::writer::pdf_date(*secs))) f = *read;
  }
  const std::string_view who = folium_cos::utf8::trim_white_space(name);
  const std::string prefix = who.empty() ? std::string() : "By " + std::string(who) + " ";
  // Hours 0 and 12 both show as 12, and 14 shows as 2; am or pm is chosen from the 24-hour value.
  const std::int64_t hour12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
  const auto& months = DATE_LANGUAGES[0].short_months;
  // The fields stay 0 when no time could be read, so the month is held to 1 through 12 before it
  // becomes an index.
  const std::size_t month = static_cast<std::size_t>(std::clamp<std::int64_t>(f.month, 1, 12)) - 1;
  return prefix + "at " + std::to_string(hour12) + ":" + padded(f.minute, 2) + " " +
         (f.hour < 12 ? "am" : "pm") + ", " + std::string(months[month]) + " " + padded(f.day, 2) +
         ", " + std::to_string(f.year);
}

std::expected<void, DateError> DateSettings::set_date_format(std::string_view pattern) {
  // The qualifier is needed: inside the member the plain name finds the member itself, not the
  // free function.
  return dates::set_date_format(date_pattern, pattern);
}

std::expected<void, DateError> DateSettings::set_date_language(
    std::optional<std::string_view> code) {
  return dates::set_date_language(date_language, code);
}

std::int64_t DateSettings::now_secs() const { return dates::now_secs(clock); }

Day DateSettings::today() const { return dates::today(clock); }

std::expected<std::string, DateError> DateSettings::today_text(
    std::optional<std::string_view> pattern, std::optional<std::string_view> language) const {
  return dates::today_text(clock, date_pattern, date_language, pattern, language);
}

std::expected<std::string, DateError> DateSettings::today_text_for_pdf(
    std::optional<std::string_view> pattern, std::optional<std::string_view> language) const {
  return dates::today_text_for_pdf(clock, date_pattern, date_language, pattern, language);
}

std::string DateSettings::stamp_by_line(std::string_view name) const {
  return dates::stamp_by_line(clock, name);
}

}  // namespace folium_engine::dates
