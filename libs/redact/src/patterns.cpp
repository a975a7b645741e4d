// The scanners of personal data: each looks at a bounded window from one position, so a
// page is scanned in time proportional to its length.

#include "folium/redact/patterns.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <set>
#include <span>

namespace folium_redact::patterns {

namespace {

// Finds personal data in text by trying a matcher at one position after another. find picks the
// matcher for a kind, and matches_of steps through the text with it, jumping past each match. A
// matcher returns the length of the match that begins exactly at the given position, or nothing.
// It also looks at the characters before that position, so it has to be given the whole text and
// not a slice. The matchers build on shared helpers for digit runs, month names and letter
// folding, and phone also consults date to leave dates alone.
bool digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool letter(char32_t c);
// A letter, or a character of any numeric category (decimal, letter-like or other numbers).
bool alnum(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || digit(c);
  const auto type = u_charType(static_cast<UChar32>(c));
  return letter(c) || type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER ||
         type == U_OTHER_NUMBER;
}
bool letter(char32_t c) {
  return (c < 0x80 && ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'))) ||
         u_isUAlphabetic(static_cast<UChar32>(c));
}
bool alpha(char32_t c) { return letter(c); }

char32_t fold(char32_t c) {
  // Capital I, dotted capital and dotless small i all become i, so Turkish words match in either
  // case: KASIM and kasım both fold to kasim.
  if (c == 0x49 || c == 0x130 || c == 0x131) return U'i';
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0xC0) return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c)));
  return c;
}

// The character before `at`, or none at the start.
std::optional<char32_t> before(std::u32string_view text, std::size_t at) {
  return at > 0 ? std::optional<char32_t>(text[at - 1]) : std::nullopt;
}
bool digit_at(std::u32string_view text, std::size_t at) { return at < text.size() && digit(text[at]); }

// The digits of a run from `at`, at most `window` characters: separators pass only when
// followed by a digit or "(".
std::size_t run_end(std::u32string_view text, std::size_t at, std::size_t window,
                    std::u32string_view separators, bool parentheses) {
  std::size_t i = at;
  // The window counts characters, separators included, and bounds the work done from one position.
  const std::size_t stop = std::min(text.size(), at + window);
  while (i < stop) {
    const char32_t c = text[i];
    if (digit(c) || (parentheses && (c == U'(' || c == U')'))) {
      ++i;
      continue;
    }
    // A separator passes only if the run goes on right after it, so "12--34" ends after 12 and a
    // closing full stop stays outside.
    if (separators.find(c) != std::u32string_view::npos && i + 1 < text.size() &&
        (digit(text[i + 1]) || text[i + 1] == U'(')) {
      ++i;
      continue;
    }
    break;
  }
  // Trailing characters that are no digits are not part of the run.
  while (i > at && !digit(text[i - 1])) --i;
  return i;
}

std::size_t digits_in(std::u32string_view text, std::size_t from, std::size_t to) {
  return static_cast<std::size_t>(std::count_if(text.begin() + from, text.begin() + to, digit));
}

std::size_t number_length(std::u32string_view text, std::size_t at) {
  std::size_t n = 0;
  while (at + n < text.size() && digit(text[at + n])) ++n;
  return n;
}

std::size_t spaces(std::u32string_view text, std::size_t at) {
  std::size_t n = 0;
  while (at + n < text.size() && text[at + n] == U' ') ++n;
  return n;
}

// A year of exactly four digits at `at`, not followed by a digit.
bool year_at(std::u32string_view text, std::size_t at) {
  return number_length(text, at) == 4;
}

// first is the length of the digit run at the given position. Only digit counts and separators are
// compared, not whether the month or day exists: "3/14/2024" gives 1, 2 and 4 digits and a length
// of 9.
std::optional<std::size_t> numeric_date(std::u32string_view text, std::size_t at, std::size_t first) {
  if (first != 1 && first != 2 && first != 4) return std::nullopt;
  std::size_t i = at + first;
  if (i + 1 >= text.size()) return std::nullopt;
  const char32_t sep = text[i];
  if ((sep != U'-' && sep != U'.' && sep != U'/') || !digit(text[i + 1])) return std::nullopt;
  ++i;
  const std::size_t second = number_length(text, i);
  if (second < 1 || second > 2) return std::nullopt;
  i += second;
  // Both separators have to be the same, so "2024-01.02" is no date.
  if (i >= text.size() || text[i] != sep) return std::nullopt;
  ++i;
  const std::size_t third = number_length(text, i);
  // With the year in front a day of one or two digits must follow; otherwise the last number is
  // the year, with two to four digits.
  const bool ok = first == 4 ? (third == 1 || third == 2) : (third >= 2 && third <= 4);
  if (!ok) return std::nullopt;
  return i + third - at;
}

// Takes forms such as "5 May 2024", length 10, and "14. März 2024". The space before the month is
// required, the one after it is not.
std::optional<std::size_t> day_month_year(std::u32string_view text, std::size_t at, std::size_t first) {
  if (first != 1 && first != 2) return std::nullopt;
  std::size_t i = at + first;
  if (i < text.size() && text[i] == U'.') ++i;
  const std::size_t gap = spaces(text, i);
  if (gap == 0) return std::nullopt;
  i += gap;
  if (i >= text.size()) return std::nullopt;
  const auto m = month(text, i);
  if (!m) return std::nullopt;
  i += *m;
  i += spaces(text, i);
  if (!year_at(text, i)) return std::nullopt;
  return i + 4 - at;
}

// Takes forms such as "March 14, 2024": 5 for the month, 1 for the space, 2 for the day, 1 for the
// comma, 1 for the space and 4 for the year make 14. The comma and the spaces may be missing.
std::optional<std::size_t> month_day_year(std::u32string_view text, std::size_t at) {
  const auto m = month(text, at);
  if (!m) return std::nullopt;
  std::size_t i = at + *m;
  i += spaces(text, i);
  const std::size_t day = number_length(text, i);
  if (day < 1 || day > 2) return std::nullopt;
  i += day;
  if (i < text.size() && text[i] == U',') ++i;
  i += spaces(text, i);
  if (!year_at(text, i)) return std::nullopt;
  return i + 4 - at;
}

// English first, then Turkish. "mar" and "may" stand in both halves, which does no harm because
// month returns at the first that fits.
constexpr std::array<std::u32string_view, 24> kAbbreviations{
    U"jan", U"feb", U"mar", U"apr", U"may", U"jun", U"jul", U"aug", U"sep", U"oct", U"nov", U"dec",
    U"oca", U"şub", U"mar", U"nis", U"may", U"haz", U"tem", U"ağu", U"eyl", U"eki", U"kas", U"ara"};

// Allowed in an address before the @ in addition to address_char; email also refuses to start
// right after one of these.
constexpr bool local_mark(char32_t c) {
  return c == U'.' || c == U'_' || c == U'%' || c == U'+' || c == U'-';
}

bool white(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

constexpr std::u32string_view kPhoneSeparators = U" -.";

// Whether "ISBN" (any case, "-10" or "-13", a colon, spaces) ends just before `at`.
bool isbn_label_before(std::u32string_view text, std::size_t at) {
  std::size_t i = at;
  while (i > 0 && (text[i - 1] == U' ' || text[i - 1] == U':')) --i;
  // Steps over the "-10" or "-13" of a label so that the four letters are compared at the right
  // place.
  if (i >= 3 && text[i - 3] == U'-' && text[i - 2] == U'1' &&
      (text[i - 1] == U'0' || text[i - 1] == U'3'))
    i -= 3;
  if (i < 4) return false;
  for (std::size_t k = 0; k < 4; ++k)
    if (fold(text[i - 4 + k]) != U"isbn"[k]) return false;
  // The label must not be the end of a longer word, as in "XISBN".
  return i == 4 || !alnum(text[i - 5]);
}

}  // namespace

// Full month names in English, Turkish, German, French and Italian, twelve to a row. month_index
// reads the first letter of each entry, so none may be empty.
const std::array<std::array<std::u32string_view, 12>, 5> MONTH_NAMES{{
    {U"january", U"february", U"march", U"april", U"may", U"june", U"july", U"august",
     U"september", U"october", U"november", U"december"},
    {U"ocak", U"şubat", U"mart", U"nisan", U"mayıs", U"haziran", U"temmuz", U"ağustos", U"eylül",
     U"ekim", U"kasım", U"aralık"},
    {U"januar", U"februar", U"märz", U"april", U"mai", U"juni", U"juli", U"august", U"september",
     U"oktober", U"november", U"dezember"},
    {U"janvier", U"février", U"mars", U"avril", U"mai", U"juin", U"juillet", U"août", U"septembre",
     U"octobre", U"novembre", U"décembre"},
    {U"gennaio", U"febbraio", U"marzo", U"aprile", U"maggio", U"giugno", U"luglio", U"agosto",
     U"settembre", U"ottobre", U"novembre", U"dicembre"},
}};

namespace {

// Gives half-open ranges in ascending order that do not overlap. A length of zero counts as no
// match, so the position moves on in every round.
std::vector<Match> matches_of(const Matcher matcher, std::u32string_view text) {
  std::vector<Match> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto n = matcher(text, at);
    if (n && *n > 0) {
      out.emplace_back(at, at + *n);
      at += *n;
    } else {
      ++at;
    }
  }
  return out;
}

}  // namespace

// An unknown kind gives no matches. Phone matches are the only ones checked against other
// matchers, since digit groups can also be a card number or an ssn match.
std::vector<Match> find(std::uint8_t kind, std::u32string_view text) {
  if (kind >= kMatchers.size()) return {};
  std::vector<Match> out = matches_of(kMatchers[kind], text);
  if (kMatchers[kind] != phone || out.empty()) return out;
  // Where a more specific pattern matches, the phone match overlapping it is dropped.
  std::vector<Match> specific;
  for (const Matcher other : {credit_card, ssn, email}) {
    auto found = matches_of(other, text);
    specific.insert(specific.end(), found.begin(), found.end());
  }
  std::erase_if(out, [&](const Match& m) {
    // Two half-open ranges overlap when each starts before the other ends, so 3 to 9 and 9 to 12
    // merely touch and both stay.
    return std::any_of(specific.begin(), specific.end(), [&](const Match& s) {
      return s.first < m.second && m.first < s.second;
    });
  });
  return out;
}

// Compares both sides folded and refuses a word that goes on with a letter: "may" is not found in
// "mayor", but is in "may5". What stands before the word is left to the caller, and month checks
// it.
std::optional<std::size_t> word_at(std::u32string_view text, std::size_t at, std::u32string_view word) {
  if (at + word.size() > text.size()) return std::nullopt;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (fold(text[at + i]) != fold(word[i])) return std::nullopt;
  const std::size_t end = at + word.size();
  if (end < text.size() && letter(text[end])) return std::nullopt;
  return word.size();
}

bool address_char(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || digit(c);
  if (!alnum(c)) return false;
  // Scripts commonly written without spaces are left out, so an address set directly against such
  // text starts and ends at its own characters.
  constexpr std::pair<char32_t, char32_t> kUnspaced[] = {
      {0x0E00, 0x0EFF}, {0x1000, 0x109F}, {0x1100, 0x11FF}, {0x1780, 0x17FF},
      {0x2E80, 0x9FFF}, {0xA960, 0xA97F}, {0xAC00, 0xD7FF}, {0xF900, 0xFAFF},
      {0xFF00, 0xFFEF}, {0x20000, 0x3FFFF}};
  for (const auto& [lo, hi] : kUnspaced)
    if (c >= lo && c <= hi) return false;
  return true;
}

namespace {

// The month names and abbreviations grouped by their first letter folded, each group in
// table order: a word can only match a name whose first letter folds as its own does, so
// a word start tries the few names of its letter and not all 84.
struct MonthIndex {
  struct Entry {
    char32_t first;
    std::u32string_view name;
  };
  // Both lists have to stay sorted by first, because of searches them by bisection.
  std::vector<Entry> names;
  std::vector<Entry> abbreviations;

  static std::vector<Entry> grouped(std::vector<Entry> entries) {
    // The sort has to be stable to keep table order within a letter, which decides the
    // abbreviation month finds first.
    std::ranges::stable_sort(entries, {}, &Entry::first);
    return entries;
  }
  // Gives an empty span when no name begins with that letter.
  static std::span<const Entry> of(const std::vector<Entry>& entries, char32_t first) {
    const auto [from, to] = std::ranges::equal_range(entries, first, {}, &Entry::first);
    return {from, to};
  }
};

const MonthIndex& month_index() {
  // Built on the first call and shared from then on; the language makes this initialisation safe
  // across threads.
  static const MonthIndex index = [] {
    std::vector<MonthIndex::Entry> names;
    for (const auto& language : MONTH_NAMES)
      for (std::u32string_view name : language) names.push_back({fold(name.front()), name});
    std::vector<MonthIndex::Entry> abbreviations;
    for (std::u32string_view abbreviation : kAbbreviations)
      abbreviations.push_back({fold(abbreviation.front()), abbreviation});
    return MonthIndex{MonthIndex::grouped(std::move(names)),
                      MonthIndex::grouped(std::move(abbreviations))};
  }();
  return index;
}

}  // namespace

// Returns the length of a month name or abbreviation at the position, with the point after an
// abbreviation included. A position inside a word gives nothing, so "dismay" holds no month.
std::optional<std::size_t> month(std::u32string_view text, std::size_t at) {
  if (at >= text.size()) return std::nullopt;
  if (const auto b = before(text, at); b && alnum(*b)) return std::nullopt;
  const char32_t first = fold(text[at]);
  const MonthIndex& index = month_index();
  std::optional<std::size_t> longest;
  // Full names are tried before abbreviations and the longest one wins. "May." therefore gives 3
  // as a full name, without the point, while "Jan." gives 4 as an abbreviation.
  for (const auto& entry : MonthIndex::of(index.names, first))
    if (const auto n = word_at(text, at, entry.name); n && (!longest || *n > *longest)) longest = n;
  if (longest) return longest;
  for (const auto& entry : MonthIndex::of(index.abbreviations, first))
    if (const auto n = word_at(text, at, entry.name)) {
      const std::size_t end = at + *n;
      return *n + (end < text.size() && text[end] == U'.' ? 1 : 0);
    }
  return std::nullopt;
}

// Reads text[at] unchecked, so the position must lie inside the text, as matches_of ensures. The
// tests first rule out starts inside something longer, then ends that cut something longer off,
// and only then count digits.
std::optional<std::size_t> phone(std::u32string_view text, std::size_t at) {
  const char32_t c = text[at];
  // A plus or an opening parenthesis starts a number only with a digit directly behind it.
  const bool lead = (c == U'+' || c == U'(') && digit_at(text, at + 1);
  if (!digit(c) && !lead) return std::nullopt;
  if (const auto b = before(text, at); b && (alnum(*b) || *b == U'+')) return std::nullopt;
  // Nor does one start inside a longer run of digit groups (a card number, an ISBN).
  if (at >= 2 && kPhoneSeparators.find(text[at - 1]) != std::u32string_view::npos &&
      digit(text[at - 2]))
    return std::nullopt;
  if (isbn_label_before(text, at)) return std::nullopt;
  const bool plus = c == U'+';
  // The plus is no part of the digit run, but the returned length counts it again.
  const std::size_t start = plus ? at + 1 : at;
  const std::size_t end = run_end(text, start, 28, kPhoneSeparators, true);
  if (end <= start) return std::nullopt;
  // A bare run of digits is never a phone number.
  if (digits_in(text, start, end) == end - start) return std::nullopt;
  // A digit here means that the window ended in the middle of a longer number.
  if (digit_at(text, end)) return std::nullopt;
  // The run goes on past the window, or into a letter (an ISBN's check character).
  if (end < text.size() && (alnum(text[end]) || text[end] == U'@')) return std::nullopt;
  // The number also must not be the front part of something longer, such as another digit group or
  // a hyphen followed by a letter.
  if (end + 1 < text.size() && kPhoneSeparators.find(text[end]) != std::u32string_view::npos &&
      (digit(text[end + 1]) || (text[end] == U'-' && alnum(text[end + 1]))))
    return std::nullopt;
  // A lone digit closing the groups is a check digit, never a phone's last group.
  if (end >= start + 2 && !digit(text[end - 2])) return std::nullopt;
  const std::size_t n = digits_in(text, start, end);
  if (plus) {
    // With a plus, 8 to 15 digits are accepted. Without one, 10 or 11 digits are enough by
    // themselves.
    if (n < 8 || n > 15) return std::nullopt;
  } else if (n != 10 && n != 11) {
    std::size_t first = start;
    while (first < end && !digit(text[first])) ++first;
    const bool zero = first < end && text[first] == U'0';
    // Other counts need a leading zero, a first group of at least two digits and no date at this
    // place. "01 555 0100" passes with nine digits, while "02.03.2024" has eight and is refused as
    // a date.
    if (!zero || n < 7 || n > 15 || number_length(text, first) < 2 || date(text, at))
      return std::nullopt;
  }
  return end - at;
}

// Matches from the first character of an address only: a start right after another address
// character or mark is refused, so the tail of a longer address does not count.
std::optional<std::size_t> email(std::u32string_view text, std::size_t at) {
  if (!address_char(text[at])) return std::nullopt;
  if (const auto b = before(text, at); b && (address_char(*b) || local_mark(*b))) return std::nullopt;
  std::size_t i = at;
  while (i < text.size() && (address_char(text[i]) || local_mark(text[i]))) ++i;
  if (i >= text.size() || text[i] != U'@') return std::nullopt;
  const std::size_t domain = ++i;
  while (i < text.size()) {
    const char32_t c = text[i];
    if (address_char(c) || c == U'-' || (c == U'.' && i + 1 < text.size() && address_char(text[i + 1])))
      ++i;
    else
      break;
  }
  const std::u32string_view host = text.substr(domain, i - domain);
  const auto dot = host.rfind(U'.');
  if (dot == std::u32string_view::npos) return std::nullopt;
  const std::u32string_view last = host.substr(dot + 1);
  if (last.size() < 2 || !std::all_of(last.begin(), last.end(), alpha)) return std::nullopt;
  return i - at;
}

std::optional<std::size_t> credit_card(std::u32string_view text, std::size_t at) {
  if (!digit(text[at])) return std::nullopt;
  if (const auto b = before(text, at); b && digit(*b)) return std::nullopt;
  // The window of 23 holds 19 digits and four separators.
  const std::size_t end = run_end(text, at, 23, U" -", false);
  const std::size_t n = digits_in(text, at, end);
  if (n < 13 || n > 19 || digit_at(text, end)) return std::nullopt;
  unsigned sum = 0;
  bool second = false;
  // Luhn's check from the right: every second digit is doubled, and 9 is taken off a result above
  // 9, so 8 becomes 16 and then 7. For the digits 1 8 the sum is 8 + 2 = 10, which passes this
  // step.
  for (std::size_t i = end; i-- > at;) {
    if (!digit(text[i])) continue;
    unsigned d = static_cast<unsigned>(text[i] - U'0');
    if (second) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
    sum += d;
    second = !second;
  }
  if (sum % 10 != 0) return std::nullopt;
  return end - at;
}

// Expects eleven characters, three, two and four digits with a hyphen or space between the groups;
// the two separators may differ.
std::optional<std::size_t> ssn(std::u32string_view text, std::size_t at) {
  if (const auto b = before(text, at); b && digit(*b)) return std::nullopt;
  // Makes sure the loop below stays inside the text.
  if (at + 11 > text.size()) return std::nullopt;
  const auto sep = [](char32_t c) { return c == U'-' || c == U' '; };
  for (std::size_t i = 0; i < 11; ++i) {
    const char32_t c = text[at + i];
    if ((i == 3 || i == 6) ? !sep(c) : !digit(c)) return std::nullopt;
  }
  if (digit_at(text, at + 11)) return std::nullopt;
  const std::u32string_view area = text.substr(at, 3);
  // Numbers beginning with 000, 666 or a 9 are not issued as social security numbers.
  if (area == U"000" || area == U"666" || area[0] == U'9') return std::nullopt;
  return 11;
}

// A start with a letter can only be a month name; a start with digits is tried as a numeric date
// first and then as a day before a month name. A start inside a word or number is refused.
std::optional<std::size_t> date(std::u32string_view text, std::size_t at) {
  if (const auto b = before(text, at); b && alnum(*b)) return std::nullopt;
  if (!digit(text[at])) return month_day_year(text, at);
  const std::size_t first = number_length(text, at);
  if (const auto n = numeric_date(text, at, first)) return n;
  return day_month_year(text, at, first);
}

// Takes one term per line, in order of first appearance, up to kTerms terms. Lines left empty
// after trimming are skipped and do not count toward that limit.
std::vector<std::u32string> word_list(std::u32string_view text) {
  std::vector<std::u32string> out;
  std::set<std::u32string> seen;
  std::size_t start = 0;
  while (start <= text.size() && out.size() < kTerms) {
    std::size_t end = text.find(U'\n', start);
    if (end == std::u32string_view::npos) end = text.size();
    // Trimming also removes the carriage return that a line ending of two characters leaves
    // behind.
    std::u32string_view line = text.substr(start, end - start);
    while (!line.empty() && white(line.front())) line.remove_prefix(1);
    while (!line.empty() && white(line.back())) line.remove_suffix(1);
    // The cut comes after trimming and before the test for duplicates, so two long lines alike in
    // their first kTermChars characters give one term. Letter case still tells terms apart here.
    std::u32string term(line.substr(0, kTermChars));
    if (!term.empty() && seen.insert(term).second) out.push_back(std::move(term));
    if (end == text.size()) break;
    start = end + 1;
  }
  return out;
}

}  // namespace folium_redact::patterns
