// The personal-data patterns of the redaction search, row by row, and word lists.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "folium/cos/utf8.hpp"
#include "folium/redact/patterns.hpp"

namespace {

namespace patterns = folium_redact::patterns;

// The patterns work on code points, so positions and lengths count characters and not UTF-8 bytes;
// é is one.
std::u32string u32(std::string_view text) { return folium_cos::utf8::to_utf32(text); }

std::string utf8(std::u32string_view text) { return folium_cos::utf8::from_utf32(text); }

// The texts `find` marks in `text` with the kind.
std::vector<std::string> found(std::uint8_t kind, std::string_view text) {
  // Kept in a named variable because the views cut from it below must not outlive the text.
  const std::u32string t = u32(text);
  std::vector<std::string> out;
  // Each hit is a half-open range from a up to but not including b, hence the length b - a.
  for (const auto& [a, b] : patterns::find(kind, t)) out.push_back(utf8(std::u32string_view(t).substr(a, b - a)));
  return out;
}

// The values are the numbers `find` takes as its kind, so they can't be reordered here alone.
constexpr std::uint8_t kPhone = 0, kEmail = 1, kCard = 2, kSsn = 3, kDate = 4;

struct Row {
  std::uint8_t kind;
  const char* text;
  std::vector<std::string> marked;
};

void check(const std::vector<Row>& rows) {
  for (const Row& row : rows)
    EXPECT_EQ(found(row.kind, row.text), row.marked) << int(row.kind) << ": " << row.text;
}

TEST(Patterns, PhoneNumbers) {
  // Most rejected rows come close to an accepted one. Ten digits without separators don't count,
  // nor does a number with a letter directly before it or extra digits directly after it. The
  // dotted date has to be left alone although it is made of digit groups too.
  check({
      {kPhone, "call +49 30 1234567 now", {"+49 30 1234567"}},
      {kPhone, "call +49 1234 5 now", {}},
      {kPhone, "office (555) 123-4567.", {"(555) 123-4567"}},
      {kPhone, "5551234567", {}},
      {kPhone, "tel 555-123-4567", {"555-123-4567"}},
      {kPhone, "x555-123-4567", {}},
      {kPhone, "030 1234567", {"030 1234567"}},
      {kPhone, "0301 2345", {"0301 2345"}},
      {kPhone, "on 01.02.2023 at", {}},
      {kPhone, "555-123-456789", {}},
      {kPhone, "1-555-123-4567", {"1-555-123-4567"}},
  });
}

// A made page of cards, social security numbers, ISBNs, a long run of digit groups and
// phones: each kind finds its own items and nothing of the others.
TEST(Patterns, EachKindFindsOnlyItsOwnItemsOnAMixedPage) {
  // The near misses are deliberate: the Ref line holds 555 123 4567 within a longer run of digit
  // groups, the mail address holds ten digits in a row, and the ISBNs are hyphenated like phone
  // numbers.
  const char* page =
      "Card 4111 1111 1111 1111 and 3782 822463 10005.\n"
      "SSN 078-05-1120 and 123-45-6789.\n"
      "ISBN 978-0-306-40615-7, ISBN-10: 0-306-40615-2 and 0-8044-2957-X.\n"
      "Ref 7 555 123 4567 890 and 12345678901234.\n"
      "Mail ana.5551234567@example.com.\n"
      "Call (555) 123-4567, 555-987-6543 or +44 20 7946 0958.";
  check({
      {kPhone, page, {"(555) 123-4567", "555-987-6543", "+44 20 7946 0958"}},
      {kCard, page, {"4111 1111 1111 1111", "3782 822463 10005"}},
      {kSsn, page, {"078-05-1120", "123-45-6789"}},
      {kEmail, page, {"ana.5551234567@example.com"}},
  });
}

TEST(Patterns, CreditCards) {
  // The first number passes the Luhn checksum, with a sum of 30; changing its last digit to 2
  // makes the sum 31, and it is not marked. Groups may be split by one space or hyphen, but not by
  // two spaces, and a digit directly in front rules the number out.
  check({
      {kCard, "card 4111 1111 1111 1111 ok", {"4111 1111 1111 1111"}},
      {kCard, "card 4111 1111 1111 1112 ok", {}},
      {kCard, "card 4111  1111 1111 1111 ok", {}},
      {kCard, "4111-1111-1111-1111", {"4111-1111-1111-1111"}},
      {kCard, "94111 1111 1111 1111", {}},
  });
}

TEST(Patterns, SocialSecurityNumbers) {
  // The two separators may differ. A first group of 000, 666 or 912 is rejected, and so is a
  // number with another digit touching either end.
  check({
      {kSsn, "ssn 123-45-6789.", {"123-45-6789"}},
      {kSsn, "ssn 123 45-6789", {"123 45-6789"}},
      {kSsn, "000-12-3456", {}},
      {kSsn, "666-12-3456", {}},
      {kSsn, "912-34-5678", {}},
      {kSsn, "123-45-67890", {}},
      {kSsn, "1123-45-6789", {}},
  });
}

TEST(Patterns, EmailAddresses) {
  // The full stop that ends a sentence is not part of the address. The last label must be letters
  // and longer than one, so c0m and c fail, and a name without a dot after the @ fails too.
  check({
      {kEmail, "write to ana.silva@example.com.", {"ana.silva@example.com"}},
      {kEmail, "x a+b_c%d-e@mail.example.org y", {"a+b_c%d-e@mail.example.org"}},
      {kEmail, "ana@localhost", {}},
      {kEmail, "ana@example.c0m", {}},
      {kEmail, "ana@example.c", {}},
      {kEmail, "ends with ana.silva", {}},
      {kEmail, "josé@exemplo.com.br", {"josé@exemplo.com.br"}},
  });
}

TEST(Patterns, Dates) {
  check({
      {kDate, "due 12/31/2024 then", {"12/31/2024"}},
      {kDate, "on 2024-01-05", {"2024-01-05"}},
      {kDate, "am 5. März 2024", {"5. März 2024"}},
      {kDate, "12 mayıs 2024", {"12 mayıs 2024"}},
      {kDate, "12 MAYIS 2024", {"12 MAYIS 2024"}},
      {kDate, "12 Mayis 2024", {"12 Mayis 2024"}},
      {kDate, "on March 5, 2024.", {"March 5, 2024"}},
      {kDate, "Jan. 5 2024", {"Jan. 5 2024"}},
      {kDate, "2024/1/5/", {"2024/1/5"}},
      {kDate, "123/45/2024", {}},
      {kDate, "Marching 5 2024", {}},
      {kDate, "01.02.2023", {"01.02.2023"}},
      {kDate, "5 march 20245", {}},
      {kDate, "March 123, 2024", {}},
  });
}

TEST(Patterns, MonthsAndWords) {
  const std::u32string text = u32("MAYIS Mayis Marching mars. Sept");
  // The result is the length of the match, not the number of the month: MAYIS has five letters.
  EXPECT_EQ(patterns::month(text, 0), 5u);
  EXPECT_EQ(patterns::month(text, 6), 5u);
  EXPECT_EQ(patterns::month(text, 12), std::nullopt);
  // "mars" is a full name (French): no full stop is taken after a name.
  EXPECT_EQ(patterns::month(text, 21), 4u);
  // "Sept" is neither a name nor "sep" with no letter after it.
  EXPECT_EQ(patterns::month(text, 27), std::nullopt);
  // After an abbreviation the full stop is taken as well, so "Dec." gives 4.
  EXPECT_EQ(patterns::month(u32("Dec. 1"), 0), 4u);
  // Dotted capital İ matches a plain i and counts as one character.
  EXPECT_EQ(patterns::word_at(u32("İstanbul"), 0, U"istanbul"), 8u);
  // A digit may follow the word directly; a letter may not.
  EXPECT_EQ(patterns::word_at(u32("may5"), 0, U"may"), 3u);
  EXPECT_EQ(patterns::word_at(u32("ma"), 0, U"may"), std::nullopt);
  EXPECT_EQ(patterns::MONTH_NAMES[1][4], U"mayıs");
  EXPECT_TRUE(patterns::address_char(U'é'));
  EXPECT_FALSE(patterns::address_char(U'中'));
  EXPECT_FALSE(patterns::address_char(U'.'));
}

// Upper case for the letters the month names are written in.
char32_t upper(char32_t c) {
  // Lower and upper case ASCII letters are 32 apart.
  if (c >= U'a' && c <= U'z') return c - 32;
  // Each letter maps to exactly one other, so the upper-case name keeps its length. Dotless ı
  // becomes I, the same capital that plain i gets above.
  switch (c) {
    case U'ä': return U'Ä';
    case U'é': return U'É';
    case U'û': return U'Û';
    case U'ü': return U'Ü';
    case U'ğ': return U'Ğ';
    case U'ş': return U'Ş';
    case U'ı': return U'I';
    default: return c;
  }
}

TEST(Patterns, EveryMonthNameIsFoundInEveryCaseAfterAnySeparator) {
  for (const auto& language : patterns::MONTH_NAMES)
    for (std::u32string_view name : language) {
      // Three spellings of each name are tried: as listed, with a capital first letter, and all in
      // capitals.
      std::u32string lower(name);
      std::u32string capital(name);
      capital.front() = upper(capital.front());
      std::u32string shouted;
      for (char32_t c : name) shouted.push_back(upper(c));
      for (const std::u32string& word : {lower, capital, shouted})
        for (std::u32string_view before : {U"", U" ", U"(", U"1 "}) {
          const std::u32string text = std::u32string(before) + word + U" 2024";
          // The search starts just after the text in front, and the expected length is that of the
          // listed name whichever spelling is used. The space before 2024 ends the word.
          EXPECT_EQ(patterns::month(text, before.size()), name.size()) << utf8(text);
        }
    }
  // "ŞUB." gives 4 because an abbreviation takes its full stop, while "Şubat." gives 5 because a
  // full name does not.
  const struct {
    const char* text;
    std::optional<std::size_t> found;
  } rows[] = {
      {"ŞUB. 3", 4}, {"Ağu 3", 3}, {"OCA.", 4}, {"Xmas", std::nullopt}, {"éte", std::nullopt},
      {"Şubat.", 5}, {"İ", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(patterns::month(u32(row.text), 0), row.found) << row.text;
  // Position 3 is the end of the text, which has to give nothing and not read past it.
  EXPECT_EQ(patterns::month(u32("may"), 3), std::nullopt);
}

TEST(Patterns, WordLists) {
  // Lines are trimmed, the carriage return included, and blank ones dropped. A repeated term is
  // kept once, at its first place, but case counts, so Budget and budget both stay.
  const auto terms = patterns::word_list(U"Budget\r\n  budget  \nBudget\n\n");
  EXPECT_EQ(terms, (std::vector<std::u32string>{U"Budget", U"budget"}));
  // A term of 300 characters is cut to 256, not dropped.
  EXPECT_EQ(patterns::word_list(std::u32string(300, U'x')).front().size(), 256u);
  std::u32string many;
  for (int i = 0; i < 1500; ++i) many += u32(std::to_string(i)) + U"\n";
  const auto capped = patterns::word_list(many);
  // The first 1000 terms are kept, which run from 0 to 999, and the remaining 500 are ignored.
  ASSERT_EQ(capped.size(), 1000u);
  EXPECT_EQ(capped.back(), U"999");
  EXPECT_TRUE(patterns::word_list(U" \t\n \n").empty());
}

TEST(Patterns, FindNeverOverlapsAndIgnoresUnknownKinds) {
  // Two equal numbers side by side are two hits; repeats are not merged as they are in word lists.
  EXPECT_EQ(found(kSsn, "123-45-6789 123-45-6789"),
            (std::vector<std::string>{"123-45-6789", "123-45-6789"}));
  // Kind 5 is one past the last known kind and finds nothing, even in text that kind 3 would mark.
  EXPECT_TRUE(patterns::find(5, U"123-45-6789").empty());
}

}  // namespace
