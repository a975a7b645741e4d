#pragma once
// The standard AF calls of form fields (number, percent, date, time and special formats,
// range checks, simple calculations and the simplified field notation, push-button
// one-liners), recognised from their script text without running it, and carried out
// natively. Everything here is a pure function of its arguments.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "folium/cos/obj_ref.hpp"
#include "folium/forms/action_kinds.hpp"
#include "folium/forms/error.hpp"

namespace folium_forms::af {

// How deep argument lists nest inside the outermost one.
inline constexpr std::size_t MAX_LIST_DEPTH = 64;
// How deep parentheses and unary minus signs nest in a notation expression.
inline constexpr std::size_t MAX_NOTATION_DEPTH = 64;

struct Format {
  struct None {
    friend bool operator==(const None&, const None&) = default;
  };
  struct Number {
    std::string currency;
    bool currency_first = true;
    std::uint8_t decimals = 2;
    std::uint8_t separator = 0;
    std::uint8_t negative = 0;
    friend bool operator==(const Number&, const Number&) = default;
  };
  struct Percent {
    std::uint8_t decimals = 2;
    std::uint8_t separator = 0;
    friend bool operator==(const Percent&, const Percent&) = default;
  };
  struct Date {
    std::string pattern;
    friend bool operator==(const Date&, const Date&) = default;
  };
  struct Time {
    std::string pattern;
    friend bool operator==(const Time&, const Time&) = default;
  };
  struct Special {
    std::uint8_t index = 0;
    friend bool operator==(const Special&, const Special&) = default;
  };
  struct Mask {
    std::string mask;
    friend bool operator==(const Mask&, const Mask&) = default;
  };
  std::variant<None, Number, Percent, Date, Time, Special, Mask> kind;

  bool is_none() const { return std::holds_alternative<None>(kind); }
  friend bool operator==(const Format&, const Format&) = default;
};

struct Validate {
  struct Range {
    std::optional<double> min;
    std::optional<double> max;
    friend bool operator==(const Range&, const Range&) = default;
  };
  std::optional<Range> range;  // none: no validation
  friend bool operator==(const Validate&, const Validate&) = default;
};

struct Calculate {
  enum class Op : std::uint8_t { Sum, Prd, Avg, Min, Max };
  struct None {
    friend bool operator==(const None&, const None&) = default;
  };
  struct Simple {
    Op op = Op::Sum;
    std::vector<std::string> fields;
    friend bool operator==(const Simple&, const Simple&) = default;
  };
  struct Notation {
    std::string expression;
    friend bool operator==(const Notation&, const Notation&) = default;
  };
  std::variant<None, Simple, Notation> kind;

  bool is_none() const { return std::holds_alternative<None>(kind); }
  friend bool operator==(const Calculate&, const Calculate&) = default;
};

struct Actions {
  Format format;
  Validate validate;
  Calculate calculate;
  std::vector<std::string> custom;  // "format", "keystroke", "validate", "calculate"
  std::optional<std::string> format_script;
  std::optional<std::string> keystroke_script;
  std::optional<std::string> validate_script;
  std::optional<std::string> calculate_script;
  friend bool operator==(const Actions&, const Actions&) = default;
};

// One argument of a standard call.
struct Arg {
  std::variant<double, std::string, bool, std::vector<Arg>> value;

  std::optional<double> num() const;
  std::optional<std::string> string() const;
  friend bool operator==(const Arg&, const Arg&) = default;
};

// A cursor over a script text.
struct Parser {
  std::string_view text;
  std::size_t pos = 0;
  std::size_t depth = 0;

  // The argument list up to `closer` (")" or "]"); none when it cannot be read.
  std::optional<std::vector<Arg>> list(char closer);
};

std::optional<std::uint16_t> hex4(std::string_view four);
// The arguments of the first call of `name` in `script`.
std::optional<std::vector<Arg>> call(std::string_view script, std::string_view name);

std::optional<Format> parse_format(std::string_view script);
std::optional<Validate> parse_validate(std::string_view script);
std::optional<Calculate> parse_calculate(std::string_view script);

// ---- Formats and keystrokes ----

struct DateTime {
  std::int32_t year = 2000;
  std::uint32_t month = 1;
  std::uint32_t day = 1;
  std::uint32_t hour = 0;
  std::uint32_t minute = 0;
  std::uint32_t second = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

std::optional<double> make_number(std::string_view text);
// A whole value below 10^15 as an integer, else the shortest round-trip digits, no exponent.
std::string plain_number(double value);
std::string number_text(double value, std::uint8_t decimals, std::uint8_t separator);
std::optional<std::string> apply_mask(std::string_view mask, std::string_view text);
std::optional<DateTime> parse_date(std::string_view text, std::string_view pattern);
std::string format_date(const DateTime& date, std::string_view pattern);
std::string format_value(const Format& format, std::string_view value);
// The mask of a special format index (above 3 reads as 3).
std::string_view special_mask(std::uint8_t index);
// The text to store, or why the text was refused.
struct Keystroke {
  std::optional<std::string> accepted;
  std::optional<FormError> error;
};
Keystroke keystroke(const Format& format, std::string_view name, std::string_view text);
std::optional<std::pair<std::string, std::string>> format_js(const Format& format);
std::string js_str(std::string_view text);

// ---- Validation and calculation ----

// Why the value is refused; none when it is accepted.
std::optional<FormError> validate(const Validate& validation, std::string_view value);
std::optional<std::string> validate_js(const Validate& validation);
using Lookup = std::function<std::vector<std::string>(std::string_view name)>;
std::optional<std::string> calculate(const Calculate& calculation, const Lookup& lookup);
std::optional<std::string> calculate_js(const Calculate& calculation);
std::string_view op_name(Calculate::Op op);

namespace eval_notation {
struct T {
  std::variant<double, char> value;
};
std::optional<double> expr(const std::vector<T>& tokens, std::size_t& pos, std::size_t depth);
std::optional<double> factor(const std::vector<T>& tokens, std::size_t& pos, std::size_t depth);
}  // namespace eval_notation

// ---- Push buttons ----

enum class LayerOp : std::uint8_t { On, Off, Toggle };

struct ButtonAction {
  struct ResetForm {
    std::vector<std::string> fields;
    bool exclude = false;
    friend bool operator==(const ResetForm&, const ResetForm&) = default;
  };
  using Named = action_kinds::Named;
  struct Uri {
    std::string address;
    friend bool operator==(const Uri&, const Uri&) = default;
  };
  using GoTo = action_kinds::GoTo;
  using Hide = action_kinds::Hide;
  struct SetLayers {
    std::vector<std::pair<LayerOp, folium_cos::object::ObjRef>> changes;
    bool preserve_radio = true;
    friend bool operator==(const SetLayers&, const SetLayers&) = default;
  };
  struct Alert {
    std::string message;
    friend bool operator==(const Alert&, const Alert&) = default;
  };
  struct Submit {
    std::string target;
    friend bool operator==(const Submit&, const Submit&) = default;
  };
  struct ImportIcon {
    friend bool operator==(const ImportIcon&, const ImportIcon&) = default;
  };
  struct Script {
    std::string script;
    friend bool operator==(const Script&, const Script&) = default;
  };
  std::variant<ResetForm, Named, Uri, GoTo, Hide, SetLayers, Alert, Submit, ImportIcon, Script>
      kind;
  friend bool operator==(const ButtonAction&, const ButtonAction&) = default;
};

ButtonAction button_script(std::string_view script);

}  // namespace folium_forms::af
