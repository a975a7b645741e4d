#pragma once
// Personal data found in a page's text for the redaction search: phone numbers, e-mail
// addresses, credit card numbers, U.S. social security numbers and dates, each by a
// hand-written scanner that looks at a bounded window; and the distinct terms of a word
// list. Text is a sequence of Unicode characters; positions and lengths count characters.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace folium_redact::patterns {

// A half-open range of character positions.
using Match = std::pair<std::size_t, std::size_t>;
// The length of the match that starts exactly at `at` (inside the text), or none.
using Matcher = std::optional<std::size_t> (*)(std::u32string_view text, std::size_t at);

std::optional<std::size_t> phone(std::u32string_view text, std::size_t at);
std::optional<std::size_t> email(std::u32string_view text, std::size_t at);
// Luhn-checked.
std::optional<std::size_t> credit_card(std::u32string_view text, std::size_t at);
std::optional<std::size_t> ssn(std::u32string_view text, std::size_t at);
std::optional<std::size_t> date(std::u32string_view text, std::size_t at);

// The kinds in the order the search offers them: phones, e-mail addresses, credit cards,
// social security numbers, dates.
inline constexpr std::array<Matcher, 5> kMatchers{phone, email, credit_card, ssn, date};

// Every match of kind `kind` (below 5) in text order, never overlapping: the first match
// found wins over any that would start inside it.
std::vector<Match> find(std::uint8_t kind, std::u32string_view text);

// The length of `word` (lower case) when it occurs at `at`, compared case-folded (the three
// capital and dotless forms of I fold to i), and no letter follows it.
std::optional<std::size_t> word_at(std::u32string_view text, std::size_t at, std::u32string_view word);
// Whether `c` may be part of an e-mail address: letters and digits, but not those of the
// scripts written without spaces between words.
bool address_char(char32_t c);
// The length of a month's name or abbreviation at `at` (a full stop after an abbreviation
// included), in English, Turkish, German, French or Italian.
std::optional<std::size_t> month(std::u32string_view text, std::size_t at);

// Twelve names each, January first: English, Turkish, German, French, Italian.
extern const std::array<std::array<std::u32string_view, 12>, 5> MONTH_NAMES;

// The most characters a term keeps, and the most terms a list gives.
inline constexpr std::size_t kTermChars = 256;
inline constexpr std::size_t kTerms = 1000;
// The distinct terms of a word list, one a line (white space trimmed, at most 256
// characters), in the order they first occur, at most 1000.
std::vector<std::u32string> word_list(std::u32string_view text);

}  // namespace folium_redact::patterns
