// FormCalc's text, number-formatting, encoding, unit and identifier built-ins. Characters
// are Unicode scalar values; every text a built-in builds is bounded before or while it is
// built, so no call can grow past the text cap.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ranges>
#include <string_view>
#include <utility>

#include "case_mapping.hpp"
#include "formcalc_builtins.hpp"
#include "formcalc_text.hpp"

#include "folium/cos/ascii.hpp"
#include "folium/cos/syntax.hpp"

namespace folium_js::formcalc {

namespace {

// Indexed by the number itself, 0 to 19; also used for the hundreds digit and for the units after
// a hyphen.
constexpr const char* kSmall[] = {"Zero",     "One",     "Two",       "Three",    "Four",
                                  "Five",     "Six",     "Seven",     "Eight",    "Nine",
                                  "Ten",      "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                  "Fifteen",  "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
// Indexed by the tens digit. The first two stay empty because remainders under 20 are read from
// kSmall.
constexpr const char* kTens[] = {"",      "",      "Twenty",  "Thirty", "Forty",
                                 "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

// The Unicode white space set, wider than trim_ascii's: it includes the no-break space U+00A0 and
// the ideographic space U+3000. Ltrim and Rtrim use it.
bool white_space(char32_t c) {
  return (c >= 0x9 && c <= 0xD) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

using folium_cos::ascii::ascii_lower;

// Fixed-point text of x with `places` decimals, ties to even; NaN and infinities by name.
std::string fixed(double x, int places) {
  // These names differ from shortest_text, which writes "Infinity" for the same value.
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  return fixed_text(x, places);
}

// Trims white space and the leading run of digits, signs and points: what names the unit.
std::string_view unit_part(std::string_view m) {
  m = trim_ascii(m);
  std::size_t i = 0;
  while (i < m.size() && ((m[i] >= '0' && m[i] <= '9') || m[i] == '+' || m[i] == '-' || m[i] == '.')) ++i;
  // The blank between number and unit stays: "12.5 mm" gives " mm". Callers therefore trim the
  // result again before comparing it.
  return m.substr(i);
}

// How many of the unit make one inch. Inches, an empty unit and any unknown name all give 1.
double unit_factor(std::string_view u) {
  const std::string l = ascii_lower(trim_ascii(u));
  if (l == "mm") return 25.4;
  if (l == "cm") return 2.54;
  if (l == "pt") return 72;
  if (l == "pc") return 6;
  return 1;
}

}  // namespace

// Expects n below 1000. 342 gives "Three Hundred Forty-Two": 3 from n / 100, then r = 42 split
// into "Forty" and "Two".
std::string words_below_1000(std::uint32_t n) {
  std::vector<std::string> parts;
  if (n >= 100) parts.push_back(std::string(kSmall[n / 100]) + " Hundred");
  const std::uint32_t r = n % 100;
  if (r < 20) {
    // "Zero" is written only when n itself is 0, so 300 reads "Three Hundred" with nothing after
    // it.
    if (r != 0 || n == 0) parts.emplace_back(kSmall[r]);
  } else {
    std::string tens = kTens[r / 10];
    if (r % 10 != 0) tens += std::string("-") + kSmall[r % 10];
    parts.push_back(std::move(tens));
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}

// Spells a number in groups of three digits. NaN, infinities, negatives and values from 1e12 up
// give an empty text, since "Billion" is the largest scale word.
std::string word_num(double x, bool dollars) {
  if (!std::isfinite(x) || x < 0 || x >= 1e12) return {};
  // Rounding to whole cents comes before the split, so a carry reaches the dollars: 1.999 becomes
  // 200 cents, thus 2 dollars and 00 cents. Without dollars the fraction is simply cut off.
  const auto cents = static_cast<std::uint64_t>(std::round(x * 100));
  const std::uint64_t w = dollars ? cents / 100 : static_cast<std::uint64_t>(x);
  std::vector<std::string> parts;
  static constexpr std::pair<std::uint64_t, const char*> kScales[] = {
      {1'000'000'000, "Billion"}, {1'000'000, "Million"}, {1'000, "Thousand"}};
  for (const auto& [scale, word] : kScales) {
    // For 1,234,567 the parts are 0 billions, which are skipped, then 1 million and 234 thousands;
    // the 567 is added after the loop.
    const std::uint64_t part = (w / scale) % 1000;
    if (part != 0) parts.push_back(words_below_1000(static_cast<std::uint32_t>(part)) + " " + word);
  }
  // The last group is left out when it is zero, so 1000 reads "One Thousand"; only when nothing
  // was written at all does it supply "Zero".
  if (w % 1000 != 0 || parts.empty()) parts.push_back(words_below_1000(static_cast<std::uint32_t>(w % 1000)));
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
  if (dollars) {
    const std::uint64_t c = cents % 100;
    out += w == 1 ? " Dollar" : " Dollars";
    // Cents are digits padded to two places, and the singular is chosen separately for each unit:
    // 1.01 gives "One Dollar And 01 Cent".
    out += " And " + std::string(c < 10 ? "0" : "") + std::to_string(c) + (c == 1 ? " Cent" : " Cents");
  }
  return out;
}

namespace builtins {

namespace {

using Args = std::vector<Expr>;

// Evaluates argument i as text into a new local `var`, or leaves the enclosing function with the
// error. It expands to several statements and declares names, so it needs a braced scope of its
// own under an `if` and a function returning a Result.
#define FC_TEXT(var, i)                                 \
  auto var##_r = in.arg_str(a, i);                      \
  if (!var##_r) return std::unexpected(var##_r.error()); \
  std::string var = std::move(*var##_r)
// The same for a number; `var` is a const double, so clamped values go into other variables.
#define FC_NUM(var, i)                                  \
  auto var##_r = in.arg_num(a, i);                      \
  if (!var##_r) return std::unexpected(var##_r.error()); \
  const double var = *var##_r

// Counts code points, not bytes; each byte of a broken sequence counts as one.
Result<Val> len_(Interp& in, const std::string&, const Args& a) {
  FC_TEXT(s, 0);
  return Val::number(static_cast<double>(code_points(s).size()));
}

// Gives the 1-based position of the first match in characters, or 0 when there is none or the
// searched text is empty.
Result<Val> at_(Interp& in, const std::string&, const Args& a) {
  FC_TEXT(s, 0);
  FC_TEXT(t, 1);
  if (t.empty()) return Val::number(0);
  const auto at = s.find(t);
  if (at == std::string::npos) return Val::number(0);
  // The search runs on bytes, so the offset is turned into characters by counting those before it.
  // For "b" in "añb" the byte offset is 3, the prefix holds 2 characters, and the answer is 3.
  return Val::number(static_cast<double>(code_points(std::string_view(s).substr(0, at)).size() + 1));
}

Result<Val> left_(Interp& in, const std::string&, const Args& a) {
  FC_TEXT(s, 0);
  FC_NUM(n, 1);
  const std::u32string cps = code_points(s);
  // Clamping to the length before the cast means that too large a count gives the whole text and a
  // negative one gives none.
  const auto k = static_cast<std::size_t>(clamp_count(n, 0, static_cast<double>(cps.size())));
  return Val::str(utf8_of(cps, 0, k));
}

Result<Val> right_(Interp& in, const std::string&, const Args& a) {
  FC_TEXT(s, 0);
  FC_NUM(n, 1);
  const std::u32string cps = code_points(s);
  // With k at most the length, cps.size() - k below cannot wrap around.
  const auto k = static_cast<std::size_t>(clamp_count(n, 0, static_cast<double>(cps.size())));
  return Val::str(utf8_of(cps, cps.size() - k, cps.size()));
}

// Positions are 1-based. For "ABCDEFG", 3, 4 the start b is 2 and k is min(4, 5) = 4, which gives
// "CDEF".
Result<Val> substr_(Interp& in, const std::string&, const Args& a) {
  FC_TEXT(s, 0);
  FC_NUM(start, 1);
  FC_NUM(count, 2);
  const std::u32string cps = code_points(s);
  const double len = static_cast<double>(cps.size());
  // A start before 1 counts as 1; one past the end becomes len, which leaves room for 0 characters
  // and so gives an empty text. The bounds are settled as doubles before the casts.
  const auto b = static_cast<std::size_t>(std::min(clamp_count(start, 1, 1e18) - 1, len));
  const auto k = static_cast<std::size_t>(std::min(clamp_count(count, 0, 1e18), len - static_cast<double>(b)));
  return Val::str(utf8_of(cps, b, b + k));
}

// Removes `count` characters from `start` on and puts the insert in their place. For "ABCDE", 2,
// 2, "xy" the cut runs from b = 1 to e = 3, which gives "AxyDE".
Result<Val> stuff_(Interp& in, const std::string&, const Args& a) {
  FC_TEXT(s, 0);
  FC_NUM(start, 1);
  FC_NUM(count, 2);
  std::string insert;
  // The fourth argument is optional; without it the function only deletes. The braces give the
  // macro its own scope.
  if (a.size() >= 4) {
    FC_TEXT(given, 3);
    insert = std::move(given);
  }
  const std::u32string cps = code_points(s);
  const double len = static_cast<double>(cps.size());
  const double b = std::min(clamp_count(start, 1, 1e18) - 1, len);
  const double e = std::min(b + clamp_count(count, 0, 1e18), len);
  std::string out = utf8_of(cps, 0, static_cast<std::size_t>(b));
  // The cap is in bytes, while the positions are in characters. It is tested before each append,
  // here for the insert and below for the tail.
  if (out.size() + insert.size() > kMaxTextBytes)
    return std::unexpected(FormCalcError::of(FormCalcErrorKind::StringTooLong));
  out += insert;
  const std::string tail = utf8_of(cps, static_cast<std::size_t>(e), cps.size());
  if (out.size() + tail.size() > kMaxTextBytes)
    return std::unexpected(FormCalcError::of(FormCalcErrorKind::StringTooLong));
  return Val::str(out + tail);
}

Result<Val> space_(Interp& in, const std::string&, const Args& a) {
  FC_NUM(n, 0);
  // A count above the cap is cut to the cap instead of failing, unlike the other text builders
  // here.
  return Val::str(std::string(static_cast<std::size_t>(clamp_count(n, 0, kMaxTextBytes)), ' '));
}

Result<Val> concat_(Interp& in, const std::string&, const Args& a) {
  std::string out;
  for (std::size_t i = 0; i < a.size(); ++i) {
    FC_TEXT(piece, i);
    out += piece;
    // Tested after each piece, so the text exceeds the cap by one argument at most before the call
    // fails, and later arguments are not evaluated.
    if (out.size() > kMaxTextBytes)
      return std::unexpected(FormCalcError::of(FormCalcErrorKind::StringTooLong));
  }
  return Val::str(std::move(out));
}

// Every `from` (not empty) in `s` replaced by `to`, left to right, without looking again at
// what was put in.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  // Built in a second string, so each part of the text is copied once however many matches there
  // are.
  std::string out;
  std::size_t at = 0;
  // The search resumes at `at`, just after the last match. An empty `from` would never move it
  // forward, so callers must exclude that.
  for (std::size_t f = s.find(from); f != std::string::npos; f = s.find(from, at)) {
    out.append(s, at, f - at);
    out += to;
    at = f + from.size();
  }
  out.append(s, at);
  s = std::move(out);
}

// Counts the matches first, so that an oversized result is refused before any of it is built.
// Without a third argument the matches are deleted.
Result<Val> replace_(Interp& in, const std::string&, const Args& a) {
  FC_TEXT(s, 0);
  FC_TEXT(find, 1);
  std::string with;
  if (a.size() >= 3) {
    FC_TEXT(given, 2);
    with = std::move(given);
  }
  // Keeps an empty search text away from the counting loop and replace_all, neither of which would
  // end on one.
  if (find.empty()) return Val::str(std::move(s));
  std::uint64_t count = 0;
  for (std::size_t at = s.find(find); at != std::string::npos; at = s.find(find, at + find.size())) ++count;
  // An upper bound that does not subtract what is removed: ten "a" replaced by "bbb" count as 10 +
  // 30 = 40, though the result has 30 bytes. Floating point keeps the product from overflowing.
  const long double bound = static_cast<long double>(s.size()) +
                            static_cast<long double>(count) * static_cast<long double>(with.size());
  if (bound > kMaxTextBytes)
    return std::unexpected(FormCalcError::of(FormCalcErrorKind::StringTooLong));
  replace_all(s, find, with);
  return Val::str(std::move(s));
}

Result<Val> case_map(Interp& in, const Args& a, bool upper) {
  FC_TEXT(s, 0);
  std::string out;
  for (char32_t c : code_points(s)) {
    // One character may map to several, as the German sharp s does to "SS" in upper case, so the
    // result can outgrow the source and the cap is tested after each source character.
    for (char32_t m : unicode::case_mapped(c, upper)) append_utf8(out, m);
    if (out.size() > kMaxTextBytes)
      return std::unexpected(FormCalcError::of(FormCalcErrorKind::StringTooLong));
  }
  return Val::str(std::move(out));
}

Result<Val> upper_(Interp& in, const std::string&, const Args& a) { return case_map(in, a, true); }
Result<Val> lower_(Interp& in, const std::string&, const Args& a) { return case_map(in, a, false); }

// Shared by Ltrim and Rtrim: just one of the two ends moves. The b < e test stops an all-blank
// text at an empty range.
Result<Val> trim_side(Interp& in, const Args& a, bool leading) {
  FC_TEXT(s, 0);
  const std::u32string cps = code_points(s);
  std::size_t b = 0;
  std::size_t e = cps.size();
  if (leading) {
    while (b < e && white_space(cps[b])) ++b;
  } else {
    while (e > b && white_space(cps[e - 1])) --e;
  }
  return Val::str(utf8_of(cps, b, e));
}

Result<Val> ltrim_(Interp& in, const std::string&, const Args& a) { return trim_side(in, a, true); }
Result<Val> rtrim_(Interp& in, const std::string&, const Args& a) { return trim_side(in, a, false); }

// Right-aligns a number in a field, by default 10 wide with no decimals. For 4.532, 7, 4 the text
// "4.5320" has 6 characters and gets one blank in front.
Result<Val> str_(Interp& in, const std::string&, const Args& a) {
  FC_NUM(x, 0);
  double width = 10;
  double places = 0;
  if (a.size() >= 2) {
    FC_NUM(w, 1);
    width = clamp_count(w, 0, 1000);
  }
  if (a.size() >= 3) {
    FC_NUM(p, 2);
    // The limit of 20 decimals also keeps the text well inside fixed_text's buffer.
    places = clamp_count(p, 0, 20);
  }
  const std::string text = fixed(x, static_cast<int>(places));
  const auto w = static_cast<std::size_t>(width);
  // A number too wide for its field becomes a row of stars: 12345 in width 4 gives "****". This
  // test also keeps the subtraction below from wrapping.
  if (text.size() > w) return Val::str(std::string(w, '*'));
  return Val::str(std::string(w - text.size(), ' ') + text);
}

// The picture alone decides the branch: YY or DD in either case means a date, anything else a
// number. The value is therefore fetched unconverted and turned into text or a number later.
Result<Val> format_(Interp& in, const std::string&, const Args& a) {
  FC_TEXT(picture, 0);
  auto v = in.arg(a, 1);
  if (!v) return v;
  // The upper-case copy serves only to detect the kind of picture; format_date receives the
  // picture as written.
  std::string up = picture;
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (up.find("YY") != std::string::npos || up.find("DD") != std::string::npos) {
    const std::string text = in.to_str(*v);
    const auto n = parse_num(text);
    // A basic ISO date (YYYYMMDD) is a date, not a day number past year 50,000.
    const std::string_view bare = trim_ascii(text);
    // Must come before the day number test, which eight digits would also pass by size. Digits
    // that parse_date refuses fall through to the tests below.
    if (bare.size() == 8 && std::ranges::all_of(bare, [](char c) { return c >= '0' && c <= '9'; }))
      if (const auto d = parse_date(bare, "YYYYMMDD")) return Val::str(format_date(*d, picture));
    // The magnitude limit is checked before the cast to an integer. A fraction of a day is cut
    // off.
    if (n && std::fabs(*n) < 100'000'000 && is_numeric_text(text))
      return Val::str(format_date(civil_from_days(static_cast<std::int64_t>(*n)), picture));
    if (const auto d = parse_date(text, "YYYY-MM-DD")) return Val::str(format_date(*d, picture));
    // A value that is neither a day number nor a readable date comes back unchanged.
    return Val::str(text);
  }
  const double n = in.to_num(*v);
  int places = 0;
  // Decimals are the 9 and Z places after the first point, so "$9,999.99" asks for two.
  if (const auto dot = picture.find('.'); dot != std::string::npos)
    for (char c : std::string_view(picture).substr(dot + 1)) places += c == '9' || c == 'z' || c == 'Z';
  // Works on the absolute value, so the sign cannot be counted as a digit in the grouping below;
  // it is put back at the end.
  std::string digits = fixed(std::fabs(n), std::min(places, 20));
  if (picture.find(',') != std::string::npos) {
    const auto point = digits.find('.');
    const std::size_t whole = point == std::string::npos ? digits.size() : point;
    std::string grouped;
    for (std::size_t i = 0; i < whole; ++i) {
      // A comma goes wherever the digits still to come are a multiple of three. In "1234567.50"
      // whole is 7, so commas precede digits 1 and 4, giving "1,234,567.50". The i > 0 test
      // prevents a leading comma in "123".
      if (i > 0 && (whole - i) % 3 == 0) grouped += ',';
      grouped += digits[i];
    }
    digits = grouped + digits.substr(whole);
  }
  // The dollar sign goes on before the minus, so a negative amount reads "-$1,234.50".
  if (picture.find('$') != std::string::npos) digits = "$" + digits;
  if (n < 0) digits = "-" + digits;
  return Val::str(std::move(digits));
}

// The reverse of Format, with dates normalised to YYYY-MM-DD. Only YY marks a date picture here;
// DD alone does not. Input that cannot be read gives null, not an error.
Result<Val> parse_(Interp& in, const std::string&, const Args& a) {
  FC_TEXT(picture, 0);
  FC_TEXT(s, 1);
  std::string up = picture;
  for (char& c : up)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (up.find("YY") != std::string::npos) {
    if (const auto d = parse_date(s, picture)) return Val::str(format_date(*d, "YYYY-MM-DD"));
    return Val::null();
  }
  // For numbers the picture plays no further part: everything but digits, minus and point is
  // dropped, so "$1,234.50" reaches parse_num as "1234.50".
  std::string kept;
  for (char c : s)
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') kept += c;
  if (const auto n = parse_num(kept)) return Val::number(*n);
  return Val::null();
}

// The escaping that Encode and Decode use; None stands for percent encoding.
enum class Entities : std::uint8_t { None, Html, Xml };

// The name is compared without regard to case. A missing or unknown name means None, so it selects
// percent encoding instead of failing; an error arises only from evaluating the argument.
Result<Entities> entity_form(Interp& in, const Args& a) {
  if (a.size() < 2) return Entities::None;
  FC_TEXT(encoding, 1);
  const std::string l = ascii_lower(encoding);
  if (l == "html") return Entities::Html;
  if (l == "xml") return Entities::Xml;
  return Entities::None;
}

// HTML's names for the Latin-1 characters from U+00A0 on, in code point order.
constexpr std::string_view kLatin1Names[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",
    "uml",    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",
    "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",   "middot",
    "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest",
    "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",
    "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",
    "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// HTML's other names that forms use, beyond XML's five.
constexpr std::pair<std::string_view, char32_t> kHtmlNames[] = {
    {"OElig", 0x152},  {"oelig", 0x153},  {"Scaron", 0x160}, {"scaron", 0x161},
    {"Yuml", 0x178},   {"fnof", 0x192},   {"circ", 0x2C6},   {"tilde", 0x2DC},
    {"ensp", 0x2002},  {"emsp", 0x2003},  {"thinsp", 0x2009}, {"ndash", 0x2013},
    {"mdash", 0x2014}, {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"sbquo", 0x201A},
    {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"bdquo", 0x201E}, {"dagger", 0x2020},
    {"Dagger", 0x2021}, {"bull", 0x2022}, {"hellip", 0x2026}, {"permil", 0x2030},
    {"lsaquo", 0x2039}, {"rsaquo", 0x203A}, {"euro", 0x20AC}, {"trade", 0x2122}};

// XML's five names hold in both forms, the rest only for HTML. Case matters, since "dagger" and
// "Dagger" are different characters.
std::optional<char32_t> named_entity(std::string_view name, Entities form) {
  static constexpr std::pair<std::string_view, char32_t> kXml[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [n, c] : kXml)
    if (n == name) return c;
  if (form != Entities::Html) return std::nullopt;
  // The table index is the distance from U+00A0: "copy" is at index 9, hence U+00A9. An entry
  // added, dropped or moved would shift the characters after it.
  for (std::size_t i = 0; i < std::size(kLatin1Names); ++i)
    if (kLatin1Names[i] == name) return static_cast<char32_t>(0xA0 + i);
  for (const auto& [n, c] : kHtmlNames)
    if (n == name) return c;
  return std::nullopt;
}

// "&#DDD;", "&#xHH;" and the named entities of the form, each read once from left to right
// (so "&amp;lt;" gives "&lt;"); anything that is no entity stays as written.
std::string decode_entities(std::string_view s, Entities form) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t semi = s[i] == '&' ? s.find(';', i + 1) : std::string_view::npos;
    // At most 11 characters may stand between ampersand and semicolon, enough for "#x10FFFF" and
    // every name in the tables; a longer run is plain text.
    if (semi == std::string_view::npos || semi - i > 12) {
      out += s[i++];
      continue;
    }
    const std::string_view body = s.substr(i + 1, semi - i - 1);
    std::optional<char32_t> c;
    if (body.size() > 1 && body[0] == '#') {
      const bool hex = body[1] == 'x' || body[1] == 'X';
      const std::string_view digits = body.substr(hex ? 2 : 1);
      std::uint32_t v = 0;
      const auto [end, ec] =
          std::from_chars(digits.data(), digits.data() + digits.size(), v, hex ? 16 : 10);
      // The number must fill the whole body, so "&#12a;" stays as written. Overflow shows in ec,
      // and zero, surrogates and values above U+10FFFF are refused because they are not usable
      // characters.
      if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size() &&
          v > 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF))
        c = static_cast<char32_t>(v);
    } else {
      c = named_entity(body, form);
    }
    if (!c) {
      // Only the ampersand is copied, and scanning goes on right after it. In "&a&lt;" the first
      // ampersand fails with the body "a&lt", yet the "&lt;" inside is still decoded.
      out += s[i++];
      continue;
    }
    append_utf8(out, *c);
    i = semi + 1;
  }
  return out;
}

// The characters the entity form escapes, the ampersand first so that it escapes only
// what was there.
constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
    {"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}};

// HTML and XML share the same four escapes, applied one after another in table order. Any other
// form percent-encodes the text.
Result<Val> encode_(Interp& in, const std::string&, const Args& a) {
  FC_TEXT(s, 0);
  auto entities = entity_form(in, a);
  if (!entities) return std::unexpected(entities.error());
  if (*entities != Entities::None) {
    for (const auto& [plain, entity] : kEntities) replace_all(s, plain, entity);
    return Val::str(std::move(s));
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Works on UTF-8 bytes, so one character can give several escapes: "é" becomes "%C3%A9".
  // Letters, digits and - . _ ~ stay as they are.
  for (char ch : s) {
    // Unsigned, so that c >> 4 stays between 0 and 15 as an index for bytes above 0x7F.
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
    if (out.size() > kMaxTextBytes)
      return std::unexpected(FormCalcError::of(FormCalcErrorKind::StringTooLong));
  }
  return Val::str(std::move(out));
}

int hex_digit(char c) { return folium_cos::syntax::hex_value(static_cast<std::uint8_t>(c)); }

// Undoes entities or percent escapes, chosen by the same second argument as in Encode. Malformed
// escapes are kept as text and raise no error.
Result<Val> decode_(Interp& in, const std::string&, const Args& a) {
  FC_TEXT(s, 0);
  auto entities = entity_form(in, a);
  if (!entities) return std::unexpected(entities.error());
  if (*entities != Entities::None) return Val::str(decode_entities(s, *entities));
  std::string bytes;
  for (std::size_t i = 0; i < s.size();) {
    // Both characters after the percent sign must exist, so the sign in "100%" is copied as it
    // stands.
    if (s[i] == '%' && i + 2 < s.size()) {
      const char x = s[i + 1];
      const char y = s[i + 2];
      const bool ascii = static_cast<unsigned char>(x) < 0x80 && static_cast<unsigned char>(y) < 0x80;
      // Two hex digits give one byte: "%41" is 4 * 16 + 1 = 65, the letter A. A plus sign before a
      // single digit is accepted too, so "%+5" gives 5. Otherwise value stays -1 and the percent
      // sign is copied.
      int value = -1;
      if (ascii && hex_digit(x) >= 0 && hex_digit(y) >= 0) value = hex_digit(x) * 16 + hex_digit(y);
      else if (ascii && x == '+' && hex_digit(y) >= 0) value = hex_digit(y);
      if (value >= 0) {
        bytes += static_cast<char>(value);
        i += 3;
        continue;
      }
    }
    bytes += s[i++];
  }
  // Decoded bytes need not form valid UTF-8, so they are read as code points and written again,
  // which turns broken bytes into U+FFFD.
  std::string out;
  for (char32_t c : code_points(bytes)) append_utf8(out, c);
  return Val::str(std::move(out));
}

// Converts by way of inches: a value of 36 in pt with the target "in" is 36 / 72 * 1 = 0.5.
Result<Val> unitvalue_(Interp& in, const std::string&, const Args& a) {
  FC_TEXT(m, 0);
  std::string unit;
  if (a.size() >= 2) {
    FC_TEXT(given, 1);
    unit = std::move(given);
  }
  // A text from which no number can be read counts as 0.
  const double value = parse_num(m).value_or(0);
  const std::string_view source = unit_part(m);
  // With no target, or a blank one, the source unit is used for both, so the value keeps its unit.
  // Both views point into the locals m and unit.
  const std::string_view target = trim_ascii(unit).empty() ? source : std::string_view(unit);
  return Val::number(value / unit_factor(source) * unit_factor(target));
}

// Reduces long and short spellings to one short name, ignoring case. Inches are the fallback for a
// missing or unknown unit.
Result<Val> unittype_(Interp& in, const std::string&, const Args& a) {
  FC_TEXT(m, 0);
  const std::string l = ascii_lower(trim_ascii(unit_part(m)));
  if (l == "mm" || l == "millimeter" || l == "millimeters") return Val::str("mm");
  if (l == "cm" || l == "centimeter" || l == "centimeters") return Val::str("cm");
  if (l == "pt" || l == "point" || l == "points") return Val::str("pt");
  if (l == "pc" || l == "pica") return Val::str("pc");
  return Val::str("in");
}

Result<Val> wordnum_(Interp& in, const std::string&, const Args& a) {
  FC_NUM(x, 0);
  double format = 0;
  if (a.size() >= 2) {
    FC_NUM(f, 1);
    format = f;
  }
  // Only a format of exactly 2 spells dollars and cents; every other value gives the whole number
  // in words.
  return Val::str(word_num(x, format == 2));
}

// Derives 32 hex digits, without hyphens, from the interpreter's step count, not from a random
// source. The multiplier is odd, so different counts give different products modulo 2^128, while
// an equal count gives the same text again.
Result<Val> uuid_(Interp& in, const std::string&, const Args&) {
  const unsigned __int128 multiplier =
      (static_cast<unsigned __int128>(0x9e3779b97f4a7c15ull) << 64) | 0xf39cc0605cedc835ull;
  const unsigned __int128 product = static_cast<unsigned __int128>(in.steps) * multiplier;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(32, '0');
  unsigned __int128 v = product;
  // Filled from the last digit backwards, four bits at a time; leading zeros are kept, so the
  // length is always 32.
  for (int i = 31; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = kHex[static_cast<unsigned>(v & 15)];
    v >>= 4;
  }
  return Val::str(std::move(out));
}

#undef FC_TEXT
#undef FC_NUM

// The script-visible names, in lower case, with their functions. All share one signature so that
// they fit one table, though none here uses the name it is passed.
constexpr Entry kTexts[] = {
    {"len", len_},         {"at", at_},           {"left", left_},         {"right", right_},
    {"substr", substr_},   {"stuff", stuff_},     {"space", space_},       {"concat", concat_},
    {"replace", replace_}, {"upper", upper_},     {"lower", lower_},       {"ltrim", ltrim_},
    {"rtrim", rtrim_},     {"str", str_},         {"format", format_},     {"parse", parse_},
    {"encode", encode_},   {"decode", decode_},   {"unitvalue", unitvalue_}, {"unittype", unittype_},
    {"wordnum", wordnum_}, {"uuid", uuid_},
};

}  // namespace

// The span refers to a constant table with static lifetime, so callers may keep it.
std::span<const Entry> texts() { return kTexts; }

}  // namespace builtins

}  // namespace folium_js::formcalc
