#pragma once
// Dates written for the user (Fill & Sign date marks, stamp texts, report dates): the
// date pattern and date language kept by the session, their validation, today's date in
// 22 languages, the characters the standard PDF fonts cannot write, the session's clock
// and the by-line of dynamic stamps.
//
// Patterns: runs of d (day), m (month) and y (year) are date codes; a backslash makes
// the next character literal; H, h, M, s and t are reserved for times and must be
// escaped to appear. A refused pattern, language or date is a `DateError`: a kind and the
// values it names, said in English by `message()` and in the user's language by the
// screens.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "folium/feature/error_base.hpp"

namespace folium_engine::dates {

enum class DateErrorKind : std::uint8_t {
  Empty,
  TooLong,
  TimeLetter,
  NoDateCode,
  NotADayCode,
  NotAMonthCode,
  NotAYearCode,
  UnknownLanguage,
  NotWritable,
};

inline constexpr folium_feature::Templates<DateErrorKind, 9> kDateTemplates{{
    {DateErrorKind::Empty, "the date format is empty"},
    {DateErrorKind::TooLong, "the date format is longer than {max} characters"},
    {DateErrorKind::TimeLetter,
     "`{letter}` is a time letter (H h M s t); put \\ before it to show it as is"},
    {DateErrorKind::NoDateCode, "the date format shows no year (y), month (m) or day (d)"},
    {DateErrorKind::NotADayCode, "`{code}` is not a date code; use d, dd, ddd or dddd"},
    {DateErrorKind::NotAMonthCode, "`{code}` is not a date code; use m, mm, mmm or mmmm"},
    {DateErrorKind::NotAYearCode, "`{code}` is not a date code; use yy or yyyy"},
    {DateErrorKind::UnknownLanguage, "unknown date language {code} (use one of {codes})"},
    {DateErrorKind::NotWritable,
     "\"{date}\" can't be written into the PDF yet: Fill & Sign text is Western European only "
     "({chars}); pick a numeric format such as dd.mm.yyyy"},
}};
static_assert(folium_feature::in_kind_order(kDateTemplates));

// Why a pattern, a language code or today's date was refused. `value` is what the kind
// names from the user's own text (a letter, a code, the date written); `other` the second
// value of the kinds that have one (the longest pattern, the known codes, the characters
// that can't be written).
class DateError : public folium_feature::ErrorBase<DateError, DateErrorKind, kDateTemplates> {
 public:
  explicit DateError(Kind kind, std::string value = {}, std::string other = {})
      : ErrorBase(kind), value_(std::move(value)), other_(std::move(other)) {}
  folium_feature::Args args(folium_feature::Translate translate) const;
  friend bool operator==(const DateError&, const DateError&) = default;

 private:
  std::string value_;
  std::string other_;
};

// The calendar names of one language.
struct DateLanguage {
  std::string_view code;                    // lower case, such as "pt-br"
  std::string_view name;                    // in the language itself
  std::array<std::string_view, 12> months;  // January first (nominative)
  std::array<std::string_view, 12> short_months;
  std::array<std::string_view, 7> weekdays;  // Sunday first
  std::array<std::string_view, 7> short_weekdays;
  // The month names used after a day number, for languages that inflect them.
  std::optional<std::array<std::string_view, 12>> genitive_months;
};

// The 22 date languages in their fixed order; the first, English, is the fallback.
extern const std::array<DateLanguage, 22> DATE_LANGUAGES;

// A calendar date. Months 1 to 12, days 1 to 31 when valid; formatting tolerates others.
struct Day {
  std::int64_t year = 1970;
  std::uint32_t month = 1;
  std::uint32_t day = 1;
  friend bool operator==(const Day&, const Day&) = default;
};

// One run of a pattern: `count` equal characters, or one escaped character.
struct Run {
  std::uint64_t count = 1;
  char32_t ch = 0;
  bool escaped = false;
  friend bool operator==(const Run&, const Run&) = default;
};

// The pattern split into runs (UTF-8; escaped characters never merge).
std::vector<Run> runs(std::string_view pattern);

// The pattern without surrounding white space when it is a valid date format (a view
// into `pattern`), else what is wrong with it. At most 64 characters.
std::expected<std::string_view, DateError> check_date_format(std::string_view pattern);

// `day` written with `pattern` in `language`. Never fails: impossible dates fall back
// to numbers.
std::string format_day(std::string_view pattern, const Day& day, const DateLanguage& language);

// The characters of `text` that WinAnsi cannot encode, each once, in order of first
// appearance ("?" itself is never reported); empty when all can be written.
std::string unwritable(std::string_view text);

// The language whose code matches `code` (trimmed, ASCII case ignored), else English.
const DateLanguage& language_or_english(std::optional<std::string_view> code);

// The session's clock hook: seconds since 1970-01-01, replacing the system clock.
// An empty function means the system clock.
using Clock = std::function<std::int64_t()>;

// What the session computes from its date settings, over the settings it holds: its
// pattern (absent: "m/d/yyyy"), its language code (absent: English) and its clock hook
// (empty: the system clock). `DateSettings` below bundles the three.

// Validates `pattern` and stores it in `stored` ("m/d/yyyy" as absent); on error
// `stored` stays as it was.
std::expected<void, DateError> set_date_format(std::optional<std::string>& stored,
                                                 std::string_view pattern);
// Stores the language with that code (trimmed, ASCII case ignored) as the table writes
// it, or absent for no code; an unknown code leaves `stored` as it was.
std::expected<void, DateError> set_date_language(std::optional<std::string>& stored,
                                                   std::optional<std::string_view> code);
// The current time in seconds since 1970 (UTC): the hook's value, else the system
// clock's, 0 before 1970.
std::int64_t now_secs(const Clock& clock);
// Today's local date (the hook's value is taken as local time); 1970-01-01 when the
// clock cannot be read.
Day today(const Clock& clock);
// Today written with `pattern` (validated) or else the session's, in `language` or else
// the session's.
std::expected<std::string, DateError> today_text(
    const Clock& clock, const std::optional<std::string>& session_pattern,
    const std::optional<std::string>& session_language, std::optional<std::string_view> pattern,
    std::optional<std::string_view> language);
// `today_text`, refused when the text holds characters WinAnsi cannot write.
std::expected<std::string, DateError> today_text_for_pdf(
    const Clock& clock, const std::optional<std::string>& session_pattern,
    const std::optional<std::string>& session_language, std::optional<std::string_view> pattern,
    std::optional<std::string_view> language);
// "By {name} at {h}:{mm} {am/pm}, {Mon} {dd}, {yyyy}" in local time, always English;
// without "By {name} " when the trimmed name is empty.
std::string stamp_by_line(const Clock& clock, std::string_view name);

// The date settings of a session with the operations above as members.
struct DateSettings {
  std::optional<std::string> date_pattern;   // absent: "m/d/yyyy"
  std::optional<std::string> date_language;  // absent: English
  Clock clock;                               // empty: the system clock

  // Validates and stores a pattern; "m/d/yyyy" is stored as absent. On error the
  // previous pattern stays.
  std::expected<void, DateError> set_date_format(std::string_view pattern);
  // Stores the language with that code (trimmed, ASCII case ignored) as the table
  // writes it, or absent (English) for no code. An unknown code keeps the previous one.
  std::expected<void, DateError> set_date_language(std::optional<std::string_view> code);
  // The current time in seconds since 1970 (UTC), 0 before 1970.
  std::int64_t now_secs() const;
  // Today's local date (the hook's value is taken as local time); 1970-01-01 when the
  // clock cannot be read.
  Day today() const;
  // Today written with the given pattern (validated) or the session's, in the given
  // language or the session's.
  std::expected<std::string, DateError> today_text(
      std::optional<std::string_view> pattern, std::optional<std::string_view> language) const;
  // `today_text`, refused when the text holds characters WinAnsi cannot write.
  std::expected<std::string, DateError> today_text_for_pdf(
      std::optional<std::string_view> pattern, std::optional<std::string_view> language) const;
  // "By {name} at {h}:{mm} {am/pm}, {Mon} {dd}, {yyyy}" in local time, always English;
  // without "By {name} " when the trimmed name is empty.
  std::string stamp_by_line(std::string_view name) const;
};

}  // namespace folium_engine::dates
