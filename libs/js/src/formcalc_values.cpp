// FormCalc values and their conversions to numbers, texts and truth values.

#include <charconv>
#include <cmath>

#include "folium/cos/decimal.hpp"
#include "folium/js/formcalc.hpp"
#include "formcalc_text.hpp"

namespace folium_js::formcalc {

namespace {

// The byte length of one Unicode white space character at the start (or, with `back`, the
// end) of `s`; 0 when there is none.
std::size_t space_at(std::string_view s, bool back) {
  if (s.empty()) return 0;
  const auto c = static_cast<unsigned char>(back ? s.back() : s.front());
  // The range '\t' to '\r' takes in tab, line feed, vertical tab, form feed and carriage return.
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  // These are matched as whole byte sequences, so trimming removes complete characters and leaves
  // no partial one behind.
  static constexpr std::string_view kWide[] = {
      "\u0085", "\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
      "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200a", "\u2028", "\u2029",
      "\u202f", "\u205f", "\u3000"};
  for (std::string_view w : kWide)
    if (back ? s.ends_with(w) : s.starts_with(w)) return w.size();
  return 0;
}

// Each loop stops when space_at returns 0, which it also does for an empty view, so text made up
// wholly of white space ends as an empty view.
std::string_view trim_unicode(std::string_view s) {
  while (std::size_t n = space_at(s, false)) s.remove_prefix(n);
  while (std::size_t n = space_at(s, true)) s.remove_suffix(n);
  return s;
}

// The standard decimal conversion of the whole of `text` (a sign allowed), when the grammar
// accepts it; an underflow reads as zero.
std::optional<double> convert(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // from_chars itself would take "inf", "nan" and a minus sign. Asking for a digit or a dot here
  // keeps those words out and refuses a second sign, as in "+-5".
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.'))
    return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                         std::chars_format::general);
  // Leftover characters refuse the whole text, so "12abc" gives nothing here.
  if (end != text.data() + text.size()) return std::nullopt;
  // from_chars reports overflow and underflow with the same error and leaves the value unset. The
  // sign of the exponent tells them apart: "1e-400" becomes 0 while "1e400" is refused.
  if (ec == std::errc::result_out_of_range) {
    const auto e = text.find_first_of("eE");
    if (e == std::string_view::npos || e + 1 >= text.size() || text[e + 1] != '-')
      return std::nullopt;
    value = 0;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace

std::string num_text(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  // Whole numbers below 1e15 print without decimals; everything else goes through the trimmed form
  // with 12 as its limit.
  if (x == std::trunc(x) && std::fabs(x) < 1e15) {
    // Negative zero also equals 0, so its sign does not reach the text.
    if (x == 0) return "0";
    return fixed_text(x, 0);
  }
  const std::string s = folium_cos::decimal::trimmed(x, 12);
  return s == "-0" ? "0" : s;
}

// Reads the longest number at the start of the trimmed text and ignores what follows: "12abc"
// gives 12 and "1.5.2" gives 1.5. Text with no leading number gives nothing.
std::optional<double> parse_num(std::string_view text) {
  text = trim_unicode(text);
  if (text.empty()) return std::nullopt;
  std::size_t i = 0;
  if (text[0] == '+' || text[0] == '-') ++i;
  if (i >= text.size()) return std::nullopt;
  // One past the last digit seen, so an unfinished tail is not handed to convert, which would
  // refuse it: "5." is read as "5" and "3e+" as "3".
  std::size_t end = 0;
  bool digit = false;
  bool dot = false;
  bool exponent = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (!exponent) digit = true;
      end = i + 1;
    } else if (c == '.' && !dot && !exponent) {
      dot = true;
    } else if ((c == 'e' || c == 'E') && !exponent) {
      // An exponent with no digit before it refuses the text outright, as in ".e5".
      if (!digit) return std::nullopt;
      exponent = true;
      if (i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-')) ++i;
    } else {
      break;
    }
  }
  if (!digit) return std::nullopt;
  const auto value = convert(text.substr(0, end));
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

// Stricter than parse_num: the whole trimmed text must convert, so " 12 " passes and "12abc" does
// not.
bool is_numeric_text(std::string_view text) {
  const auto value = convert(trim_unicode(text));
  return value && std::isfinite(*value);
}

// A list counts as its first element, followed down through nested lists. An empty list, null, an
// object or text without a leading number gives 0.
double Interp::to_num(const Val& v) const {
  const Val* p = &v;
  while (p->kind == Val::Kind::List) {
    if (p->list.empty()) return 0;
    p = &p->list.front();
  }
  switch (p->kind) {
    case Val::Kind::Num:
      return p->num;
    case Val::Kind::Str:
      return parse_num(p->text).value_or(0);
    case Val::Kind::Node: {
      // deref turns a node into null, a number or a text, so the call below recurses only once.
      const Val plain = deref(*p);
      return plain.kind == Val::Kind::Null ? 0 : to_num(plain);
    }
    default:
      return 0;
  }
}

std::string Interp::to_str(const Val& v) const {
  const Val* p = &v;
  while (p->kind == Val::Kind::List) {
    if (p->list.empty()) return {};
    p = &p->list.front();
  }
  switch (p->kind) {
    case Val::Kind::Null:
    case Val::Kind::Opaque:
    case Val::Kind::List:
      return {};
    case Val::Kind::Num:
      return num_text(p->num);
    case Val::Kind::Str:
      return p->text;
    case Val::Kind::Node:
      // A numeric node passes through num_text this way, so a stored "007" reads as "7"; other
      // nodes give their text unchanged.
      return to_str(deref(*p));
    case Val::Kind::Host:
      return "host";
    case Val::Kind::Layout:
      return "layout";
    case Val::Kind::Event:
      return "event";
    case Val::Kind::Xfa:
      return "xfa";
    case Val::Kind::InstanceManager:
      return "instanceManager";
  }
  return {};
}

// Text is true only when it starts with a number other than zero: "3 apples" is true, "0" and
// "yes" are false.
bool Interp::truthy(const Val& v) const {
  switch (v.kind) {
    case Val::Kind::Null:
      return false;
    case Val::Kind::Num:
      return v.num != 0 && !std::isnan(v.num);
    case Val::Kind::Str: {
      const auto n = parse_num(v.text);
      return n && *n != 0;
    }
    case Val::Kind::Node:
      return truthy(deref(v));
    case Val::Kind::List:
      // Only emptiness counts for a list. One holding a single 0 is true here although to_num
      // gives 0 for it.
      return !v.list.empty();
    default:
      return true;
  }
}

// Agrees with deref on nodes: a removed node or one with an empty value is null. An empty text
// value, by contrast, is not.
bool Interp::is_null(const Val& v) const {
  switch (v.kind) {
    case Val::Kind::Null:
      return true;
    case Val::Kind::List:
      return v.list.empty();
    case Val::Kind::Node:
      return !xfa::live(host->nodes, v.node) || host->nodes[v.node].value.empty();
    default:
      return false;
  }
}

Val Interp::deref(Val v) const {
  if (v.kind == Val::Kind::Node) {
    if (!xfa::live(host->nodes, v.node)) return Val::null();
    const xfa::HNode& n = host->nodes[v.node];
    if (n.value.empty()) return Val::null();
    // A numeric node whose value does not parse falls through and is returned as text.
    if (n.numeric) {
      if (auto num = parse_num(n.value)) return Val::number(*num);
    }
    return Val::str(n.value);
  }
  if (v.kind == Val::Kind::List) {
    // The list is this function's own copy, so its elements can be replaced in place, nested lists
    // included.
    for (Val& e : v.list) e = deref(std::move(e));
  }
  return v;
}

}  // namespace folium_js::formcalc
