// Recognising the standard AF calls in field scripts: the call finder, the argument
// reader and the format, range and calculation recognisers.

#include "folium/forms/af.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "src/text.hpp"

namespace folium_forms::af {
namespace {

using detail::trim;

// Recognises known AF calls in a script's text and turns their arguments into Format, Validate or
// Calculate values without running anything. `call` finds the name with its opening parenthesis
// and starts Parser::list right behind it; the parser reads strings, numbers, booleans and arrays,
// recursing for arrays while `pos` and `depth` carry on. The parse functions then coerce these Arg
// values through the small helpers. Nullopt from a parse function means the script was not
// recognised.
bool js_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// A format argument as a small number: clamped to 0..255, truncated toward zero.
std::uint8_t small(const std::vector<Arg>& args, std::size_t i) {
  double v = 0;
  if (i < args.size()) {
    const auto& a = args[i].value;
    if (const auto* d = std::get_if<double>(&a)) v = *d;
    else if (const auto* s = std::get_if<std::string>(&a)) v = detail::read_decimal(trim(*s)).value_or(0);
    else if (const auto* b = std::get_if<bool>(&a)) v = *b ? 1 : 0;
  }
  // clamp lets NaN through, and converting NaN to an integer is undefined, so it is caught first.
  // Otherwise 2.9 gives 2, -1 gives 0 and 300 gives 255.
  if (std::isnan(v)) return 0;
  return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

// Text is true whenever it is not empty, so even "0" and "false" count as true. An empty array
// counts as false.
bool truth(const Arg& a) {
  if (const auto* d = std::get_if<double>(&a.value)) return *d != 0;
  if (const auto* b = std::get_if<bool>(&a.value)) return *b;
  if (const auto* s = std::get_if<std::string>(&a.value)) return !s->empty();
  return !std::get<std::vector<Arg>>(a.value).empty();
}

// Nullopt leaves that side of the range open in parse_validate.
std::optional<double> bound(const Arg& a) {
  if (const auto* d = std::get_if<double>(&a.value)) return *d;
  if (const auto* s = std::get_if<std::string>(&a.value)) return detail::read_decimal(trim(*s));
  if (const auto* b = std::get_if<bool>(&a.value)) return *b ? 1.0 : 0.0;
  return std::nullopt;
}

// A pattern or mask argument: its text; a number gives its plain text.
std::optional<std::string> text_arg(const std::vector<Arg>& args) {
  if (args.empty()) return std::nullopt;
  return args[0].string();
}

// The position is the number a script passes to AFDate_Format, so entries must not be reordered: 2
// selects "mm/dd/yy".
constexpr std::array<std::string_view, 14> DATE_FORMATS = {
    "m/d",      "m/d/yy",      "mm/dd/yy",     "mm/yy",          "d-mmm",
    "d-mmm-yy", "dd-mmm-yy",   "yy-mm-dd",     "mmm-yy",         "mmmm-yy",
    "mmm d, yyyy", "mmmm d, yyyy", "m/d/yy h:MM tt", "m/d/yy HH:MM"};
// Indexed in the same way by the argument of AFTime_Format: 1 selects "h:MM tt".
constexpr std::array<std::string_view, 4> TIME_FORMATS = {"HH:MM", "h:MM tt", "HH:MM:ss",
                                                          "h:MM:ss tt"};

// A missing, non-numeric or NaN argument selects format 0, while a negative or huge one selects
// none. The upper limit also keeps the conversion to size_t within range; 1.7 becomes 1.
std::optional<std::size_t> index_arg(const std::vector<Arg>& args) {
  if (args.empty()) return 0;
  const auto n = args[0].num();
  if (!n || std::isnan(*n)) return 0;
  if (*n < 0) return std::nullopt;
  if (*n > 1e9) return std::nullopt;
  return static_cast<std::size_t>(*n);
}

}  // namespace

std::optional<double> Arg::num() const {
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* s = std::get_if<std::string>(&value)) return detail::read_decimal(trim(*s));
  if (const auto* b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
  return std::nullopt;
}

// Booleans and arrays have no text here, so they drop out of the field lists built from this.
std::optional<std::string> Arg::string() const {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* d = std::get_if<double>(&value)) return plain_number(*d);
  return std::nullopt;
}

// Exactly four digits of either case are required: "00e9" gives 0x00E9, that is 233.
std::optional<std::uint16_t> hex4(std::string_view four) {
  if (four.size() != 4) return std::nullopt;
  std::uint16_t v = 0;
  for (char c : four) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = static_cast<std::uint16_t>(v * 16 + d);
  }
  return v;
}

// `pos` must stand just behind the opening bracket, and on success it ends just behind the closer,
// which sole_call relies on. The closer is also tested at the top of the loop, so an empty list
// and a trailing comma are both accepted: "1,)" gives one argument.
std::optional<std::vector<Arg>> Parser::list(char closer) {
  std::vector<Arg> out;
  const auto skip = [&] {
    while (pos < text.size() && js_space(text[pos])) ++pos;
  };
  while (true) {
    skip();
    if (pos >= text.size()) return std::nullopt;
    if (text[pos] == closer) {
      ++pos;
      return out;
    }
    const char c = text[pos];
    if (c == '"' || c == '\'') {
      ++pos;
      std::string s;
      std::optional<std::uint16_t> high;  // a high surrogate waiting for its low half
      // Must run before anything else is appended, so that the replacement for an unpaired high
      // surrogate lands where the escape stood.
      const auto flush_high = [&] {
        if (high) folium_cos::utf8::append_utf8(s, 0xFFFD);
        high.reset();
      };
      bool closed = false;
      while (pos < text.size()) {
        const char ch = text[pos];
        if (ch == c) {
          ++pos;
          closed = true;
          break;
        }
        if (ch != '\\') {
          flush_high();
          s.push_back(ch);
          ++pos;
          continue;
        }
        if (pos + 1 >= text.size()) return std::nullopt;
        const char e = text[pos + 1];
        pos += 2;
        if (e == 'u') {
          // `pos` is at most text.size() here, so substr cannot throw. An escape cut off by the
          // end of the text yields fewer than four characters, which hex4 refuses.
          const auto unit = hex4(text.substr(pos, 4));
          if (!unit) return std::nullopt;
          pos += 4;
          if (*unit >= 0xD800 && *unit <= 0xDBFF) {
            flush_high();
            high = *unit;
          } else if (*unit >= 0xDC00 && *unit <= 0xDFFF) {
            if (high) {
              // For D83D followed by DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
              const char32_t cp = 0x10000 + ((char32_t(*high) - 0xD800) << 10) + (*unit - 0xDC00);
              high.reset();
              folium_cos::utf8::append_utf8(s, cp);
            } else {
              folium_cos::utf8::append_utf8(s, 0xFFFD);
            }
          } else {
            flush_high();
            folium_cos::utf8::append_utf8(s, *unit);
          }
          continue;
        }
        // Any other escaped character stands for itself, which covers escaped quotes and
        // backslashes.
        flush_high();
        if (e == 'n') s.push_back('\n');
        else if (e == 'r') s.push_back('\r');
        else if (e == 't') s.push_back('\t');
        else s.push_back(e);
      }
      if (!closed) return std::nullopt;
      flush_high();
      out.push_back(Arg{std::move(s)});
    } else if (c == '[' || text.substr(pos).starts_with("new Array")) {
      char inner = ']';
      if (c == '[') {
        ++pos;
      } else {
        // Steps over the nine characters of "new Array"; white space may follow before the
        // parenthesis.
        pos += 9;
        skip();
        if (pos >= text.size() || text[pos] != '(') return std::nullopt;
        ++pos;
        inner = ')';
      }
      // Each nested array is one more recursive call, so the limit keeps a deeply nested script
      // from exhausting the stack.
      if (depth >= MAX_LIST_DEPTH) return std::nullopt;
      ++depth;
      auto nested = list(inner);
      --depth;
      if (!nested) return std::nullopt;
      out.push_back(Arg{std::move(*nested)});
    } else if (text.substr(pos).starts_with("true")) {
      // Only the prefix was compared. With "trueish" the leftover "ish" is neither a comma nor the
      // closer, so the list fails below.
      pos += 4;
      out.push_back(Arg{true});
    } else if (text.substr(pos).starts_with("false")) {
      pos += 5;
      out.push_back(Arg{false});
    } else {
      // The run is collected loosely and may be empty or malformed, as in "1-2". read_decimal
      // decides, and its refusal fails the whole list.
      const std::size_t start = pos;
      while (pos < text.size() && std::string_view("0123456789+-.eE").find(text[pos]) != std::string_view::npos)
        ++pos;
      const auto n = detail::read_decimal(text.substr(start, pos - start));
      if (!n) return std::nullopt;
      out.push_back(Arg{*n});
    }
    skip();
    if (pos >= text.size()) return std::nullopt;
    if (text[pos] == ',') {
      ++pos;
      continue;
    }
    if (text[pos] == closer) {
      ++pos;
      return out;
    }
    return std::nullopt;
  }
}

// Only the first occurrence is tried. The parenthesis belongs to the search text, so AFDate_Format
// does not match AFDate_FormatEx.
std::optional<std::vector<Arg>> call(std::string_view script, std::string_view name) {
  const std::string needle = std::string(name) + "(";
  const auto at = script.find(needle);
  if (at == std::string_view::npos) return std::nullopt;
  if (at > 0) {
    // Steps back over UTF-8 continuation bytes to decode the whole preceding character. A letter,
    // digit or underscore there means a longer name, such as myAFNumber_Format, and no match.
    std::size_t b = at - 1;
    while (b > 0 && (static_cast<std::uint8_t>(script[b]) & 0xC0) == 0x80) --b;
    std::size_t i = b;
    bool ok = true;
    const char32_t before = folium_cos::utf8::next_utf8(script, i, ok);
    if (before == '_' || detail::is_alnum(before)) return std::nullopt;
  }
  Parser p{script, at + needle.size(), 0};
  return p.list(')');
}

// The first call that yields a format wins. A call found without a usable pattern or index does
// not end the search; the later names are still tried.
std::optional<Format> parse_format(std::string_view script) {
  if (auto a = call(script, "AFNumber_Format")) {
    Format::Number n;
    n.decimals = small(*a, 0);
    n.separator = small(*a, 1);
    n.negative = small(*a, 2);
    // Argument 3 is not read. The currency is argument 4, and without an argument 5 it goes in
    // front of the number.
    if (a->size() > 4) n.currency = (*a)[4].string().value_or("");
    n.currency_first = a->size() <= 5 || truth((*a)[5]);
    return Format{n};
  }
  if (auto a = call(script, "AFPercent_Format")) return Format{Format::Percent{small(*a, 0), small(*a, 1)}};
  if (auto a = call(script, "AFDate_FormatEx"))
    if (auto t = text_arg(*a)) return Format{Format::Date{*t}};
  if (auto a = call(script, "AFDate_Format"))
    if (auto i = index_arg(*a); i && *i < DATE_FORMATS.size())
      return Format{Format::Date{std::string(DATE_FORMATS[*i])}};
  if (auto a = call(script, "AFTime_FormatEx"))
    if (auto t = text_arg(*a)) return Format{Format::Time{*t}};
  if (auto a = call(script, "AFTime_Format"))
    if (auto i = index_arg(*a); i && *i < TIME_FORMATS.size())
      return Format{Format::Time{std::string(TIME_FORMATS[*i])}};
  // Values above 3 are taken as 3.
  if (auto a = call(script, "AFSpecial_Format"))
    return Format{Format::Special{std::min<std::uint8_t>(small(*a, 0), 3)}};
  if (auto a = call(script, "AFSpecial_KeystrokeEx"))
    if (auto t = text_arg(*a)) return Format{Format::Mask{*t}};
  return std::nullopt;
}

// The arguments are two pairs of a flag and a bound. (true, 1, false, 0) gives a minimum of 1 and
// no maximum; a script with both flags false is still recognised, with both sides open.
std::optional<Validate> parse_validate(std::string_view script) {
  const auto a = call(script, "AFRange_Validate");
  if (!a) return std::nullopt;
  Validate::Range r;
  if (a->size() >= 2 && truth((*a)[0])) r.min = bound((*a)[1]);
  if (a->size() >= 4 && truth((*a)[2])) r.max = bound((*a)[3]);
  return Validate{r};
}

// The names must follow the numeric order of Calculate::Op, since parse_calculate also searches
// them by number.
std::string_view op_name(Calculate::Op op) {
  static constexpr std::array<std::string_view, 5> NAMES = {"SUM", "PRD", "AVG", "MIN", "MAX"};
  return NAMES[static_cast<std::size_t>(op)];
}

std::optional<Calculate> parse_calculate(std::string_view script) {
  const auto b = script.find("BVCALC");
  const auto e = script.find("EVCALC");
  if (b != std::string_view::npos && e != std::string_view::npos) {
    // Markers that overlap or come in reverse order are refused, which also keeps the length below
    // from wrapping around. In "BVCALC a+b EVCALC" b is 0 and e is 11, so the five characters
    // after the marker are cut out and trimmed to "a+b".
    if (e < b + 6) return std::nullopt;
    return Calculate{Calculate::Notation{std::string(trim(script.substr(b + 6, e - b - 6)))}};
  }
  const auto a = call(script, "AFSimple_Calculate");
  if (!a || a->empty()) return std::nullopt;
  const auto op_text = (*a)[0].string();
  if (!op_text) return std::nullopt;
  std::optional<Calculate::Op> op;
  for (std::uint8_t i = 0; i < 5; ++i)
    if (*op_text == op_name(static_cast<Calculate::Op>(i))) op = static_cast<Calculate::Op>(i);
  if (!op || a->size() < 2) return std::nullopt;
  Calculate::Simple simple{*op, {}};
  const auto& names = (*a)[1].value;
  // One string can hold several names: "a, b,,c" gives a, b and c. In the array form the items are
  // kept untrimmed.
  if (const auto* s = std::get_if<std::string>(&names)) {
    std::string_view rest = *s;
    while (true) {
      const auto comma = rest.find(',');
      const auto piece = trim(rest.substr(0, comma));
      if (!piece.empty()) simple.fields.emplace_back(piece);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  } else if (const auto* l = std::get_if<std::vector<Arg>>(&names)) {
    for (const auto& item : *l)
      if (auto t = item.string()) simple.fields.push_back(std::move(*t));
  } else {
    return std::nullopt;
  }
  return Calculate{std::move(simple)};
}

}  // namespace folium_forms::af
