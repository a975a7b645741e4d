// Date patterns, date languages, today's date from the clock hook and the stamp by-line.

#include "folium/engine/dates.hpp"
#include "folium/engine/session.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

namespace {

using namespace folium_engine::dates;

// Short name for the table lookup. Case is ignored and an unknown code gives English, so a typo in
// a test's code would not fail here but show up as English text in the result.
const DateLanguage& lang(std::string_view code) { return language_or_english(code); }

// 2026-01-05 15:07:00 as seconds, taken as local time by the hook.
constexpr std::int64_t JAN_5_2026_1507 = 1767625620;

// Pins the order and number of the languages as well as their contents. The refusal text expected
// in SetFormatAndLanguage lists the codes in this same order, so a language added or moved needs
// the list here, the count below and that message changed together.
TEST(DateLanguages, TableInOrder) {
  const char* codes[] = {"en", "ja", "zh-hans", "zh-hant", "cs", "pt-br", "de", "es",
                         "fr", "ru", "kk",      "bg",      "te", "hu",    "uk", "it",
                         "ar", "pl", "sl",      "el",      "tr", "lt"};
  // Languages that write a month differently beside a day number, as Polish "5 maja" against
  // "maj". The comparison in the loop works both ways: a listed language without the second set of
  // month names fails, and so does an unlisted one that has it.
  const std::set<std::string_view> genitive = {"cs", "ru", "uk", "pl", "sl", "el", "lt"};
  ASSERT_EQ(DATE_LANGUAGES.size(), 22u);
  // The size is asserted first because the index also reads codes[], which has 22 entries; a
  // longer table would read past its end.
  for (std::size_t i = 0; i < DATE_LANGUAGES.size(); ++i) {
    const auto& l = DATE_LANGUAGES[i];
    EXPECT_EQ(l.code, codes[i]);
    EXPECT_EQ(l.genitive_months.has_value(), genitive.count(l.code) == 1) << l.code;
    for (auto m : l.months) EXPECT_FALSE(m.empty()) << l.code;
    for (auto m : l.short_months) EXPECT_FALSE(m.empty()) << l.code;
    for (auto w : l.weekdays) EXPECT_FALSE(w.empty()) << l.code;
    for (auto w : l.short_weekdays) EXPECT_FALSE(w.empty()) << l.code;
  }
  EXPECT_EQ(DATE_LANGUAGES[0].name, "English");
  EXPECT_EQ(lang("pt-br").name, "Português (Brasil)");
  // Months count from 0 in the table, so index 2 is March, while Day counts them from 1. Weekdays
  // start with Sunday at index 0.
  EXPECT_EQ(lang("de").months[2], "März");
  EXPECT_EQ(lang("fr").weekdays[0], "dimanche");
  EXPECT_EQ(lang("ru").genitive_months->at(4), "мая");
  EXPECT_EQ(lang("pl").short_weekdays[0], "niedz.");
  EXPECT_EQ(lang("PL").code, "pl");
  EXPECT_EQ(lang("xx").code, "en");  // unknown codes fall back to English
}

TEST(DateFormat, Runs) {
  // A run is a count, a character and whether it was escaped. Equal neighbours join into one run,
  // so "dd.mm" gives three.
  EXPECT_EQ(runs("dd.mm"), (std::vector<folium_engine::dates::Run>{
                               {2, 'd', false}, {1, '.', false}, {2, 'm', false}}));
  // Escaped characters do not join: the two escaped d's stay apart from each other and from the
  // plain d after them, which remains a day code of length 1.
  EXPECT_EQ(runs("\\d\\dd"), (std::vector<folium_engine::dates::Run>{
                                 {1, 'd', true}, {1, 'd', true}, {1, 'd', false}}));
  // A backslash with nothing after it stands for itself and is marked escaped, so it is shown as
  // text.
  EXPECT_EQ(runs("y\\"),
            (std::vector<folium_engine::dates::Run>{{1, 'y', false}, {1, '\\', true}}));
  // The count is in characters, not bytes: "ää" is four bytes of UTF-8 but a run of 2.
  EXPECT_EQ(runs("ää"), (std::vector<folium_engine::dates::Run>{{2, U'ä', false}}));
  EXPECT_TRUE(runs("").empty());
}

// Each row gives a pattern and its refusal, or nullptr when it is accepted. White space is trimmed
// before the checks, so blanks alone count as empty. The limit is 64 characters: a "d" with 63
// dashes passes and one with 64 is refused. At least one unescaped day, month or year code must
// remain, which is why "\d\m\y" is refused.
TEST(DateFormat, Checks) {
  struct Case {
    std::string pattern;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {"  dd.mm.yyyy \t", nullptr},
      {"", "the date format is empty"},
      {" \t ", "the date format is empty"},
      {std::string(60, '-') + "dddd", nullptr},
      {"d" + std::string(63, '-'), nullptr},
      {"d" + std::string(64, '-'), "the date format is longer than 64 characters"},
      {"d" + std::string(31, '\\') + std::string(32, '-'),
       nullptr},  // backslashes count as characters
      {"MM/dd/yyyy", "`M` is a time letter (H h M s t); put \\ before it to show it as is"},
      {"\\M\\M/dd/yyyy", nullptr},
      {"hello", "`h` is a time letter (H h M s t); put \\ before it to show it as is"},
      {"dd.mm", nullptr},
      {"week of", "the date format shows no year (y), month (m) or day (d)"},
      {"\\d\\m\\y", "the date format shows no year (y), month (m) or day (d)"},
      {"y/m/d", "`y` is not a date code; use yy or yyyy"},
      {"yyy", "`yyy` is not a date code; use yy or yyyy"},
      {"ddddd", "`ddddd` is not a date code; use d, dd, ddd or dddd"},
      {"mmmmm yyyy", "`mmmmm` is not a date code; use m, mm, mmm or mmmm"},
      {"D Y d", nullptr},  // upper-case D and Y are text
      {"d \\", nullptr},
  };
  for (const auto& c : cases) {
    // The message is read on failure alone, since an accepted result holds no error.
    const auto r = check_date_format(c.pattern);
    if (!c.error) {
      EXPECT_TRUE(r) << c.pattern << ": " << (r ? "" : r.error().message());
    } else {
      ASSERT_FALSE(r) << c.pattern;
      EXPECT_EQ(r.error().message(), c.error) << c.pattern;
    }
  }
  // The result is the trimmed pattern, not the caller's text, so it can be stored as it comes.
  EXPECT_EQ(*check_date_format("  dd.mm.yyyy "), "dd.mm.yyyy");
}

// The genitive month depends on the whole pattern: a d or dd anywhere in it selects "maja", while
// ddd, dddd and an escaped d leave "maj". Values out of range still give text. A month of 13 or a
// day of 0 is written as a number where a name was asked for; yyyy is held between 0000 and 9999,
// while yy takes the year modulo 100, so 12345 gives 45 and -5 gives 95.
TEST(DateFormat, FormatDay) {
  const Day may5{2026, 5, 5};
  struct Case {
    const char* pattern;
    Day day;
    const char* code;
    const char* expected;
  } cases[] = {
      {"d mmmm yyyy", may5, "pl", "5 maja 2026"},
      {"mmmm yyyy", may5, "pl", "maj 2026"},
      {"\\d mmmm yyyy", may5, "pl", "d maj 2026"},  // an escaped d does not make it genitive
      {"ddd d mmmm", may5, "pl", "wt. 5 maja"},
      {"dddd mmmm", may5, "pl", "wtorek maj"},  // ddd and dddd are not day numbers
      {"m/d/yyyy", may5, "en", "5/5/2026"},
      {"dd.mm.yy", Day{2005, 1, 9}, "en", "09.01.05"},
      {"dddd, mmm d", Day{2024, 3, 5}, "en", "Tuesday, Mar 5"},
      {"dddd", Day{2024, 2, 30}, "en", "Friday"},  // no month-length check
      {"dddd d", Day{2024, 2, 0}, "en", "0 0"},    // impossible days write numbers
      {"mmmm mmm m", Day{2024, 13, 1}, "en", "13 13 13"},
      {"yyyy yy", Day{12345, 1, 1}, "en", "9999 45"},
      {"yyyy yy", Day{-5, 1, 1}, "en", "0000 95"},
      {"d mmmm yyyy", Day{2026, 1, 5}, "ru", "5 января 2026"},
      {"\\H\\h: dd", may5, "en", "Hh: 05"},
      {"D Y d", may5, "en", "D Y 5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_day(c.pattern, c.day, lang(c.code)), c.expected) << c.pattern << " " << c.code;
}

// Every short pattern over the code letters, escapes and time letters, on ordinary and
// impossible days: checking and formatting never fail, and an accepted pattern formats.
TEST(DateFormat, ShortPatternSweep) {
  // The é adds a character of two bytes, and the backslash can land last in a pattern or before
  // any of the others.
  const std::vector<std::string> letters = {"d", "m", "y", "M", "\\", ".", "\xC3\xA9", " "};
  // The extreme years exercise the weekday and two-digit year arithmetic at the limits of a 64-bit
  // integer, where a careless subtraction would overflow.
  const Day days[] = {
      {2026, 5, 5}, {0, 0, 0}, {-40000, 99, 77}, {INT64_MAX, 12, 31}, {INT64_MIN, 1, 1}};
  std::size_t accepted = 0;
  std::vector<std::string> patterns = {""};
  // Each round appends every letter to all the patterns so far, not just to the longest, so
  // shorter ones come up again. The list grows 1, 9, 81, 729, 6561, of which 4681 are distinct.
  for (int length = 0; length < 4; ++length) {
    // Collected apart, because adding to patterns while looping over it would invalidate the
    // loop's iterators.
    std::vector<std::string> longer;
    for (const auto& p : patterns)
      for (const auto& l : letters) longer.push_back(p + l);
    patterns.insert(patterns.end(), longer.begin(), longer.end());
  }
  for (const auto& p : patterns) {
    const auto checked = check_date_format(p);
    if (checked) ++accepted;
    // Patterns that were refused are formatted too, so format_day must cope with input that
    // check_date_format did not accept.
    for (const auto& day : days)
      for (const auto& l : DATE_LANGUAGES) (void)format_day(p, day, l);
  }
  // Guards against a sweep that proves nothing because the check refuses all it is given.
  EXPECT_GT(accepted, 0u);
}

TEST(DateFormat, Unwritable) {
  EXPECT_EQ(unwritable("5 мая 2026"), "мая");
  // The word has six letters, but its last is the same as its first, so five are returned.
  EXPECT_EQ(unwritable("5 января 2026"), "январ");  // each letter once, in first-seen order
  EXPECT_EQ(unwritable("wt.? 5 maja"), "");
  EXPECT_EQ(unwritable("śr. 5 sierpnia, środa, ą"), "śą");
  // The û is Western European and can be written, so being outside ASCII is not enough to be
  // reported.
  EXPECT_EQ(unwritable("lundi 5 août 2026"), "");
}

TEST(DateSettings, SetFormatAndLanguage) {
  DateSettings s;
  EXPECT_TRUE(s.set_date_format("  dd.mm.yyyy "));
  EXPECT_EQ(s.date_pattern, "dd.mm.yyyy");
  EXPECT_EQ(s.set_date_format("MM").error().message(),
            "`M` is a time letter (H h M s t); put \\ before it to show it as is");
  // A refused pattern leaves the setting untouched; the same holds for the language below.
  EXPECT_EQ(s.date_pattern, "dd.mm.yyyy");  // kept
  EXPECT_TRUE(s.set_date_format("m/d/yyyy"));
  EXPECT_FALSE(s.date_pattern);  // the default is stored as absent

  // The code is trimmed and lowered before it is looked up and stored.
  EXPECT_TRUE(s.set_date_language(" PT-BR "));
  EXPECT_EQ(s.date_language, "pt-br");
  // Unlike lang(), the setter refuses an unknown code instead of falling back to English. The code
  // is quoted in the message with its own quote escaped.
  const auto bad = s.set_date_language("x\"y");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message(),
            "unknown date language \"x\\\"y\" (use one of en, ja, zh-hans, zh-hant, cs, pt-br, de, "
            "es, fr, ru, kk, "
            "bg, te, hu, uk, it, ar, pl, sl, el, tr, lt)");
  EXPECT_EQ(s.date_language, "pt-br");
  // No language clears the setting rather than storing "en".
  EXPECT_TRUE(s.set_date_language(std::nullopt));
  EXPECT_FALSE(s.date_language);
}

TEST(DateSettings, ClockHook) {
  DateSettings s;
  // The hook's seconds are read as local time already, so 0 is 1 January 1970 whatever zone the
  // machine is in.
  s.clock = [] { return std::int64_t{0}; };
  EXPECT_EQ(s.now_secs(), 0);
  EXPECT_EQ(s.today(), (Day{1970, 1, 1}));
  EXPECT_EQ(*s.today_text(std::nullopt, std::nullopt), "1/1/1970");

  s.clock = [] { return JAN_5_2026_1507; };
  EXPECT_EQ(s.today(), (Day{2026, 1, 5}));
  // The name is trimmed, and a blank one drops "By" with it. The hour has no leading zero, but the
  // day has one.
  EXPECT_EQ(s.stamp_by_line("  Ana "), "By Ana at 3:07 pm, Jan 05, 2026");
  EXPECT_EQ(s.stamp_by_line("   "), "at 3:07 pm, Jan 05, 2026");
  // Fifteen hours before 15:07 is 00:07, which a twelve-hour clock writes as 12, not 0. The noon
  // case below must give 12 as well, but with pm.
  s.clock = [] { return JAN_5_2026_1507 - 15 * 3600; };  // 00:07
  EXPECT_EQ(s.stamp_by_line("Ana"), "By Ana at 12:07 am, Jan 05, 2026");
  s.clock = [] { return JAN_5_2026_1507 - 3 * 3600; };  // 12:07
  EXPECT_EQ(s.stamp_by_line(""), "at 12:07 pm, Jan 05, 2026");

  s.clock = [] { return JAN_5_2026_1507 + 120 * 86400; };  // 5 May 2026
  ASSERT_TRUE(s.set_date_language("pl"));
  ASSERT_TRUE(s.set_date_format("d mmmm yyyy"));
  EXPECT_EQ(*s.today_text(std::nullopt, std::nullopt), "5 maja 2026");
  // A pattern passed in replaces the stored one for this call and is trimmed and checked like it.
  // An empty one is therefore an error, not a request for the stored pattern.
  EXPECT_EQ(*s.today_text(" mmmm yyyy ", std::nullopt), "maj 2026");
  EXPECT_EQ(*s.today_text("dd.mm.yyyy", "EN"), "05.05.2026");
  EXPECT_EQ(*s.today_text("d mmmm", "nope"), "5 May");  // an unknown language is English
  EXPECT_EQ(s.today_text("", std::nullopt).error().message(), "the date format is empty");
  EXPECT_EQ(*s.today_text_for_pdf("d mmmm", std::nullopt), "5 maja");
  // The same day passes in Polish, since "5 maja" is plain ASCII. The refusal names the whole text
  // and then the letters that can't be written.
  EXPECT_EQ(s.today_text_for_pdf("d mmmm", "ru").error().message(),
            "\"5 мая\" can't be written into the PDF yet: Fill & Sign text is Western European "
            "only (мая); pick a "
            "numeric format such as dd.mm.yyyy");
  EXPECT_EQ(s.today_text_for_pdf("", std::nullopt).error().message(), "the date format is empty");
}

// The same operations over settings held elsewhere (as the session holds them).
TEST(DateSettings, FreeFunctionsOverHeldFields) {
  std::optional<std::string> pattern = "dd.mm.yyyy";
  std::optional<std::string> language;
  const Clock clock = [] { return JAN_5_2026_1507; };
  // "yyy" is refused, so the held pattern stays and the PDF text further down still comes out as
  // 05.01.2026.
  EXPECT_FALSE(set_date_format(pattern, "yyy"));
  EXPECT_EQ(pattern, "dd.mm.yyyy");
  ASSERT_TRUE(set_date_language(language, "Ru"));
  EXPECT_EQ(language, "ru");
  EXPECT_EQ(*today_text(clock, pattern, language, "d mmmm", std::nullopt), "5 января");
  EXPECT_EQ(*today_text_for_pdf(clock, pattern, language, std::nullopt, std::nullopt),
            "05.01.2026");
  EXPECT_EQ(today(clock), (Day{2026, 1, 5}));
  EXPECT_EQ(now_secs(clock), JAN_5_2026_1507);
  EXPECT_EQ(stamp_by_line(clock, "Ana"), "By Ana at 3:07 pm, Jan 05, 2026");
}

// Dates far outside the usual range still read back (years of five digits, before year 0).
TEST(DateSettings, ExtremeClocks) {
  DateSettings s;
  // Year 10000 is one second past 9999-12-31 23:59:59, the last moment that fits four digits.
  s.clock = [] { return std::int64_t{253402300800}; };  // 10000-01-01
  EXPECT_EQ(s.today(), (Day{10000, 1, 1}));
  // Year 0 exists in this calendar and starts at -62167219200; 365 days earlier is the first day
  // of year -1.
  s.clock = [] { return std::int64_t{-62198755200}; };  // -0001-01-01 (proleptic)
  EXPECT_EQ(s.today().year, -1);
  EXPECT_EQ(s.today().month, 1u);
}

// Without a hook the date is the system's, in local time: check it against the C library
// in zones on both sides of UTC, so that the local offset is seen to apply.
TEST(DateSettings, SystemClockInLocalTime) {
  // The value is copied at once because setenv may invalidate the pointer that getenv returned;
  // afterwards the pointer serves as a null test and nothing more.
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  // POSIX zone strings count west as positive, so "<+14>-14" is 14 hours ahead of UTC. The outer
  // two are 26 hours apart and so never share a date: at any hour at least one of them differs
  // from the UTC date, and a forgotten offset shows.
  for (const char* zone : {"UTC0", "<+14>-14", "<-12>12"}) {
    SCOPED_TRACE(zone);
    ::setenv("TZ", zone, 1);
    ::tzset();
    DateSettings s;
    // Works out the day with the C library from the same now_secs, so just the conversion to a
    // local day is compared.
    auto local_day = [&] {
      const std::time_t now = static_cast<std::time_t>(s.now_secs());
      std::tm local{};
      EXPECT_TRUE(localtime_r(&now, &local));
      return Day{local.tm_year + 1900, static_cast<std::uint32_t>(local.tm_mon + 1),
                 static_cast<std::uint32_t>(local.tm_mday)};
    };
    const Day before = local_day();
    const Day today = s.today();
    const Day after = local_day();
    // The day may roll over between the readings; either side of midnight is right.
    EXPECT_TRUE(today == before || today == after)
        << today.year << "-" << today.month << "-" << today.day;
    EXPECT_GT(s.now_secs(), 1700000000);
  }
  // An unset TZ is removed again instead of being set to "", because an empty value means UTC and
  // not the system's own zone.
  if (old)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

}  // namespace

namespace {

// The session's date operations answer over its own pattern, language and clock.
TEST(SessionDates, TodayTextsOverTheSessionsSettings) {
  // The session keeps pattern, language and clock as plain fields, and the free functions take
  // them one by one. Nothing is set yet, so the first text uses the default m/d/yyyy and English.
  folium_engine::Session s;
  s.clock = [] { return std::int64_t{1777939200}; };  // 5 May 2026
  EXPECT_EQ(folium_engine::dates::today_text(s.clock, s.date_pattern, s.date_language, std::nullopt,
                                             std::nullopt)
                .value(),
            "5/5/2026");
  ASSERT_TRUE(folium_engine::dates::set_date_format(s.date_pattern, "dd.mm.yyyy"));
  EXPECT_EQ(folium_engine::dates::today_text(s.clock, s.date_pattern, s.date_language, std::nullopt,
                                             std::nullopt)
                .value(),
            "05.05.2026");
  EXPECT_EQ(folium_engine::dates::today_text(s.clock, s.date_pattern, s.date_language,
                                             std::string_view("yyyy-mm-dd"), std::nullopt)
                .value(),
            "2026-05-05");
  // A single y is no date code, so a pattern given for one call goes through the same check as a
  // stored one.
  EXPECT_FALSE(folium_engine::dates::today_text(s.clock, s.date_pattern, s.date_language,
                                                std::string_view("y"), std::nullopt)
                   .has_value());
  ASSERT_TRUE(folium_engine::dates::set_date_language(s.date_language, "ru"));
  ASSERT_TRUE(folium_engine::dates::set_date_format(s.date_pattern, "d mmmm yyyy"));
  // This text is fine on screen and is refused just for the PDF. Comparing with it below ties the
  // refusal to the very same text.
  const auto russian = folium_engine::dates::today_text(s.clock, s.date_pattern, s.date_language,
                                                        std::nullopt, std::nullopt);
  ASSERT_TRUE(russian.has_value());
  const auto refused = folium_engine::dates::today_text_for_pdf(
      s.clock, s.date_pattern, s.date_language, std::nullopt, std::nullopt);
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(refused.error().message().starts_with("\"" + *russian + "\" can't be written into the PDF yet"))
      << refused.error().message();
  // Either override is enough to get past the refusal: digits avoid the month name, and English
  // spells it in letters that can be written.
  EXPECT_EQ(folium_engine::dates::today_text_for_pdf(s.clock, s.date_pattern, s.date_language,
                                                     std::string_view("dd.mm.yyyy"), std::nullopt)
                .value(),
            "05.05.2026");
  EXPECT_EQ(folium_engine::dates::today_text_for_pdf(s.clock, s.date_pattern, s.date_language,
                                                     std::nullopt, std::string_view("en"))
                .value(),
            "5 May 2026");
}

}  // namespace
