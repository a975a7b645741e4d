// Date pictures: the numeric day, month and year tokens of a field's display picture, and
// dates converted between the data's ISO form and the picture both ways.

#include <cstdio>

#include "folium/xfa/data.hpp"
#include "src/text_util.hpp"

namespace folium_xfa::data {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// The width is a minimum: 7 at width 2 gives "07", while 12345 at width 4 keeps all five digits.
std::string padded(std::uint64_t n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*llu", width, static_cast<unsigned long long>(n));
  return buf;
}

std::optional<std::uint32_t> u32(std::string_view s) {
  const auto n = text::parse_u64(s);
  if (!n || *n > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(*n);
}

// The length of the UTF-8 sequence starting with `lead` (a stray byte counts as one).
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

// Runs of d, m or y become one lower-case token each, and any other character is a token of its
// own: "DD/MM/YYYY" gives "dd", "/", "mm", "/", "yyyy".
std::vector<std::string> date_tokens(std::string_view picture) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < picture.size()) {
    const char c = lower(picture[i]);
    if (c == 'd' || c == 'm' || c == 'y') {
      std::size_t j = i + 1;
      while (j < picture.size() && lower(picture[j]) == c) ++j;
      out.emplace_back(j - i, c);
      i = j;
      continue;
    }
    // Keeps a multi-byte character whole, and stops at the end of the picture when its last
    // sequence is cut short.
    const std::size_t n = std::min(sequence_length(static_cast<unsigned char>(picture[i])),
                                   picture.size() - i);
    out.emplace_back(picture.substr(i, n));
    i += n;
  }
  return out;
}

// Splits at the first two hyphens and writes the numbers through the picture. If a hyphen is
// missing or a part is no number, the value comes back as given, untrimmed; month and day ranges
// are not checked.
std::string iso_to_pattern(std::string_view value, std::string_view picture) {
  const std::string_view v = text::trim(value);
  const std::size_t a = v.find('-');
  if (a == std::string_view::npos) return std::string(value);
  const std::size_t b = v.find('-', a + 1);
  if (b == std::string_view::npos) return std::string(value);
  const auto year = u32(v.substr(0, a));
  const auto month = u32(v.substr(a + 1, b - a - 1));
  const auto day = u32(v.substr(b + 1));
  if (!year || !month || !day) return std::string(value);
  std::string out;
  for (const std::string& t : date_tokens(picture)) {
    // Only these six tokens stand for numbers; a run of another length, such as "mmm", is copied
    // into the result as text.
    if (t == "d") out += std::to_string(*day);
    else if (t == "dd") out += padded(*day, 2);
    else if (t == "m") out += std::to_string(*month);
    else if (t == "mm") out += padded(*month, 2);
    else if (t == "yy") out += padded(*year % 100, 2);
    else if (t == "yyyy") out += padded(*year, 4);
    else out += t;
  }
  return out;
}

// Reads the text token by token and gives nothing at the first mismatch: "9.3.24" with the picture
// "d.m.yy" becomes "2024-03-09".
std::optional<std::string> pattern_to_iso(std::string_view text_in, std::string_view picture) {
  const std::string_view s = text::trim(text_in);
  const auto tokens = date_tokens(picture);
  if (tokens.empty()) return std::nullopt;
  std::optional<std::uint32_t> year, month, day;
  std::size_t at = 0;
  for (const std::string& t : tokens) {
    const bool numeric = t == "d" || t == "m" || t == "dd" || t == "mm" || t == "yy" || t == "yyyy";
    if (!numeric) {
      // Literals must match exactly, case included. The position grows only by what was matched or
      // read, so it never passes the end and substr cannot throw.
      if (s.substr(at).substr(0, t.size()) != t) return std::nullopt;
      at += t.size();
      continue;
    }
    std::size_t take = 0;
    if (t == "d" || t == "m") {
      while (at + take < s.size() && digit(s[at + take])) ++take;
      if (take == 0) return std::nullopt;
      // A single-letter token takes one or two digits; a third digit is left for the next token to
      // match.
      take = std::min<std::size_t>(take, 2);
    } else {
      // Tokens of fixed width take that many characters, or what remains at the end of the text,
      // and each must be a digit.
      take = std::min<std::size_t>(t == "yyyy" ? 4 : 2, s.size() - at);
      if (take == 0) return std::nullopt;
      for (std::size_t k = 0; k < take; ++k)
        if (!digit(s[at + k])) return std::nullopt;
    }
    std::uint32_t n = 0;
    for (std::size_t k = 0; k < take; ++k) n = n * 10 + static_cast<std::uint32_t>(s[at + k] - '0');
    at += take;
    // Two-digit years turn at 50: 49 becomes 2049 and 50 becomes 1950. If a picture repeats a
    // part, the last one read counts.
    if (t[0] == 'm') month = n;
    else if (t[0] == 'd') day = n;
    else if (t == "yyyy") year = n;
    else year = n >= 50 ? 1900 + n : 2000 + n;
  }
  // Leftover text fails the whole conversion, as does a picture without a day, a month or a year.
  if (at != s.size() || !year || !month || !day) return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
  return padded(*year, 4) + "-" + padded(*month, 2) + "-" + padded(*day, 2);
}

// Follows the field's AA and F dictionaries to the script text and takes the first quoted string
// after the call's opening bracket: AFDate_FormatEx("dd.mm.yyyy") gives dd.mm.yyyy. A step that
// finds nothing means no picture.
std::optional<std::string> date_pattern_of(const folium_cos::document::Document& store,
                                           folium_cos::object::ObjRef field) {
  const auto obj = store.get(field.num);
  const auto* d = obj ? obj->dict_view() : nullptr;
  if (!d) return std::nullopt;
  const auto actions = store.dict(d->get("AA"));
  if (!actions) return std::nullopt;
  const auto format = store.dict(actions->get("F"));
  if (!format) return std::nullopt;
  const auto js = text_of(store, *format, "JS");
  if (!js) return std::nullopt;
  constexpr std::string_view call = "AFDate_FormatEx(";
  const std::size_t c = js->find(call);
  if (c == std::string::npos) return std::nullopt;
  const std::size_t open = js->find('"', c + call.size());
  if (open == std::string::npos) return std::nullopt;
  const std::size_t close = js->find('"', open + 1);
  if (close == std::string::npos) return std::nullopt;
  return js->substr(open + 1, close - open - 1);
}

}  // namespace folium_xfa::data
