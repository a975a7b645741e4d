// The standard range check and calculations carried out natively, their script writers,
// and the recognition of push-button one-liners.

#include <cmath>
#include <limits>
#include <string_view>

#include "folium/forms/af.hpp"
#include "src/text.hpp"

namespace folium_forms::af {

// Checks values against ranges, computes calculated values, writes both rules back as scripts and
// maps a button's script to an action. validate lets blank and non-numeric values pass and picks
// its error by which bounds are set. calculate either applies one operation to looked-up values or
// has notation turn an expression into tokens, which expr, term and factor evaluate by recursive
// descent over one shared position. make_number reads field values and plain_number writes
// results. button_script tries its patterns in order and otherwise keeps the script.
std::optional<FormError> validate(const Validate& validation, std::string_view value) {
  if (!validation.range || detail::trim(value).empty()) return std::nullopt;
  const auto n = make_number(value);
  if (!n) return std::nullopt;
  const auto& [min, max] = *validation.range;
  using K = FormError::Kind;
  if (max && !min && *n > *max) return FormError::of(K::AtMost, {}, plain_number(*max));
  if (min && !max && *n < *min) return FormError::of(K::AtLeast, {}, plain_number(*min));
  if (min && max && (*n < *min || *n > *max))
    return FormError::of(K::Between, {}, plain_number(*min), plain_number(*max));
  return std::nullopt;
}

// An open side is written as false and 0, which parse_validate reads back as open: a lone minimum
// of 1 gives true, 1, false, 0.
std::optional<std::string> validate_js(const Validate& validation) {
  if (!validation.range) return std::nullopt;
  const auto& [min, max] = *validation.range;
  return "AFRange_Validate(" + std::string(min ? "true" : "false") + ", " +
         plain_number(min.value_or(0)) + ", " + (max ? "true" : "false") + ", " +
         plain_number(max.value_or(0)) + ");";
}

namespace eval_notation {

// Reads a number, a parenthesised expression or a minus with its factor, and moves `pos` past it.
// The minus binds tighter than the operators, so -2*3 is (-2)*3. A leading plus is not accepted.
std::optional<double> factor(const std::vector<T>& tokens, std::size_t& pos, std::size_t depth) {
  // Parentheses and minus signs each add a level, so the limit bounds the recursion for input such
  // as a long row of minus signs. The second test catches an expression that ends after an
  // operator, as "2+" does.
  if (depth > MAX_NOTATION_DEPTH || pos >= tokens.size()) return std::nullopt;
  const auto& t = tokens[pos].value;
  if (const auto* n = std::get_if<double>(&t)) {
    ++pos;
    return *n;
  }
  // The token holds either a double or a char, and the double was dealt with above, so this cannot
  // throw.
  const char op = std::get<char>(t);
  if (op == '(') {
    ++pos;
    auto v = expr(tokens, pos, depth + 1);
    if (!v || pos >= tokens.size() || tokens[pos].value != std::variant<double, char>(')'))
      return std::nullopt;
    ++pos;
    return v;
  }
  if (op == '-') {
    ++pos;
    auto v = factor(tokens, pos, depth + 1);
    if (!v) return std::nullopt;
    return -*v;
  }
  return std::nullopt;
}

namespace {

using Operand = std::optional<double> (*)(const std::vector<T>&, std::size_t&, std::size_t);

// Operands joined left to right by any of the operators `ops`; `apply` takes the value so
// far, the operator and the next operand.
std::optional<double> joined(const std::vector<T>& tokens, std::size_t& pos, std::size_t depth,
                             Operand operand, std::string_view ops,
                             double (*apply)(double, char, double)) {
  // An operator of another level ends the loop unread and is left to the caller. In 2+3*4, term
  // stops at the plus with 2, expr takes the plus, and the next term returns 12, giving 14. Equal
  // operators group from the left: 8-2-1 is 6-1.
  auto v = operand(tokens, pos, depth);
  while (v && pos < tokens.size()) {
    const auto* op = std::get_if<char>(&tokens[pos].value);
    if (!op || ops.find(*op) == std::string_view::npos) break;
    ++pos;
    auto rhs = operand(tokens, pos, depth);
    if (!rhs) return std::nullopt;
    v = apply(*v, *op, *rhs);
  }
  return v;
}

// Division by zero is not stopped here; if the final result is infinite or NaN, notation refuses
// it.
std::optional<double> term(const std::vector<T>& tokens, std::size_t& pos, std::size_t depth) {
  return joined(tokens, pos, depth, factor, "*/",
                [](double a, char op, double b) { return op == '*' ? a * b : a / b; });
}

}  // namespace

std::optional<double> expr(const std::vector<T>& tokens, std::size_t& pos, std::size_t depth) {
  return joined(tokens, pos, depth, term, "+-",
                [](double a, char op, double b) { return op == '+' ? a + b : a + -b; });
}

}  // namespace eval_notation

namespace {

bool operator_char(char32_t c) {
  return c == '+' || c == '-' || c == '*' || c == '/' || c == '(' || c == ')';
}

// Field values enter as finished number tokens rather than as text, so a negative value remains
// one operand and no field content can change the structure of the expression.
std::optional<std::string> notation(std::string_view expression, const Lookup& lookup) {
  const std::u32string s = detail::chars(expression);
  std::vector<eval_notation::T> tokens;
  std::size_t i = 0;
  while (i < s.size()) {
    const char32_t c = s[i];
    if (detail::is_space(c)) {
      ++i;
    } else if (operator_char(c)) {
      tokens.push_back({static_cast<char>(c)});
      ++i;
    } else if ((c >= '0' && c <= '9') || c == '.') {
      std::string run;
      while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.'))
        run.push_back(static_cast<char>(s[i++]));
      // A run holds digits and points only, since signs are operators. One that cannot be read,
      // such as "1.2.3", fails the whole expression.
      const auto n = detail::read_decimal(run);
      if (!n) return std::nullopt;
      tokens.push_back({*n});
    } else {
      std::u32string name;
      while (i < s.size() && !detail::is_space(s[i]) && !operator_char(s[i])) {
        if (s[i] == '\\' && i + 1 < s.size()) {
          name.push_back(s[i + 1]);
          i += 2;
        } else {
          name.push_back(s[i++]);
        }
      }
      const auto values = lookup(detail::utf8(name));
      double v = 0;
      // Only the first value of a field is used. A field without a value, or with one that is not
      // a number, counts as 0.
      if (!values.empty()) v = make_number(values.front()).value_or(0);
      tokens.push_back({v});
    }
  }
  std::size_t pos = 0;
  const auto v = eval_notation::expr(tokens, pos, 0);
  // Every token must be used up: "2 3" stops after the first of two tokens and gives no result.
  if (!v || pos != tokens.size() || !std::isfinite(*v)) return std::nullopt;
  return plain_number(*v);
}

}  // namespace

// Nullopt means there is no result, as for a malformed expression. The simple operations do not
// fail this way; they fall back to "0".
std::optional<std::string> calculate(const Calculate& calculation, const Lookup& lookup) {
  if (const auto* n = std::get_if<Calculate::Notation>(&calculation.kind))
    return notation(n->expression, lookup);
  const auto* simple = std::get_if<Calculate::Simple>(&calculation.kind);
  if (!simple) return std::nullopt;
  // Every value of every named field takes part, and unreadable text enters as 0. Such a text
  // beside 4 and 8 therefore makes the average 12 / 3 = 4 and the minimum 0.
  std::vector<double> values;
  for (const auto& name : simple->fields)
    for (const auto& text : lookup(name)) values.push_back(make_number(text).value_or(0));
  double r = 0;
  switch (simple->op) {
    case Calculate::Op::Sum:
      for (double v : values) r += v;
      break;
    case Calculate::Op::Prd:
      // The product starts at 1, so with no values the result is 1, unlike the 0 of the other
      // operations.
      r = 1;
      for (double v : values) r *= v;
      break;
    case Calculate::Op::Avg:
      for (double v : values) r += v;
      r = values.empty() ? 0 : r / static_cast<double>(values.size());
      break;
    case Calculate::Op::Min:
      // With no values this stays infinite, and the check after the switch turns it into "0"; Max
      // does the same from the other end.
      r = std::numeric_limits<double>::infinity();
      for (double v : values)
        if (!std::isnan(v) && v < r) r = v;
      break;
    case Calculate::Op::Max:
      r = -std::numeric_limits<double>::infinity();
      for (double v : values)
        if (!std::isnan(v) && v > r) r = v;
      break;
  }
  // Sums and products that overflow also end up here.
  if (!std::isfinite(r)) return "0";
  return plain_number(r);
}

// The expression is placed between the two markers inside a comment, where parse_calculate finds
// it again. The simple form writes the operation's name and an array of quoted field names, which
// is likewise readable by parse_calculate.
std::optional<std::string> calculate_js(const Calculate& calculation) {
  if (const auto* n = std::get_if<Calculate::Notation>(&calculation.kind))
    return "/** BVCALC " + n->expression + " EVCALC **/ event.value = AFMakeNumber(0);";
  const auto* simple = std::get_if<Calculate::Simple>(&calculation.kind);
  if (!simple) return std::nullopt;
  std::string names;
  for (const auto& name : simple->fields) {
    if (!names.empty()) names += ", ";
    names += js_str(name);
  }
  return "AFSimple_Calculate(" + js_str(op_name(simple->op)) + ", new Array(" + names + "));";
}

namespace {

// The arguments of `name` when the whole script is that one call, a closing ';' allowed.
// A script that goes on after the call runs as a script: taken for the call alone, the
// rest of it (a field it sets after an alert) would be lost.
std::optional<std::vector<Arg>> sole_call(std::string_view s, std::string_view name) {
  const std::string needle = std::string(name) + "(";
  if (!s.starts_with(needle)) return std::nullopt;
  // After a successful list, `p.pos` is just behind the closing parenthesis, so the loop below
  // looks at nothing but the remainder.
  Parser p{s, needle.size(), 0};
  auto args = p.list(')');
  if (!args) return std::nullopt;
  for (std::size_t i = p.pos; i < s.size(); ++i)
    if (s[i] != ';' && s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '\n') return std::nullopt;
  return args;
}

}  // namespace

ButtonAction button_script(std::string_view script) {
  const std::string_view s = detail::trim(script);
  if (s.starts_with("this.print(") || s.starts_with("print(") ||
      s.find(";this.print(") != std::string_view::npos ||
      s.find("; this.print(") != std::string_view::npos)
    return {ButtonAction::Named{"Print"}};
  auto reset = call(s, "this.resetForm");
  if (!reset) reset = call(s, "resetForm");
  if (reset) {
    // The fields stay empty without an argument or with one that is neither an array nor text.
    // Array items that have no text are skipped.
    ButtonAction::ResetForm r;
    if (!reset->empty()) {
      const auto& first = (*reset)[0].value;
      if (const auto* list = std::get_if<std::vector<Arg>>(&first)) {
        for (const auto& item : *list)
          if (auto t = item.string()) r.fields.push_back(std::move(*t));
      } else if (const auto* text = std::get_if<std::string>(&first)) {
        r.fields.push_back(*text);
      }
    }
    return {std::move(r)};
  }
  // An alert without a readable first argument is not lost; it falls through to the script case at
  // the end.
  if (auto a = sole_call(s, "app.alert"); a && !a->empty())
    if (auto t = (*a)[0].string()) return {ButtonAction::Alert{std::move(*t)}};
  if (auto a = sole_call(s, "app.launchURL"); a && !a->empty())
    if (auto t = (*a)[0].string()) return {ButtonAction::Uri{std::move(*t)}};
  // White space and closing semicolons are removed for the comparisons only, so "this.pageNum ++
  // ;" matches "this.pageNum++".
  std::u32string squeezed;
  for (char32_t c : detail::chars(s))
    if (!detail::is_space(c)) squeezed.push_back(c);
  while (!squeezed.empty() && squeezed.back() == ';') squeezed.pop_back();
  const std::string bare = detail::utf8(squeezed);
  if (bare == "event.target.buttonImportIcon()") return {ButtonAction::ImportIcon{}};
  if (bare == "pageNum++" || bare == "this.pageNum++") return {ButtonAction::Named{"NextPage"}};
  if (bare == "pageNum--" || bare == "this.pageNum--") return {ButtonAction::Named{"PrevPage"}};
  if (bare == "this.pageNum=0") return {ButtonAction::Named{"FirstPage"}};
  // Returns the trimmed script rather than the squeezed text, which would have lost the spaces
  // between words and inside strings.
  return {ButtonAction::Script{std::string(s)}};
}

}  // namespace folium_forms::af
