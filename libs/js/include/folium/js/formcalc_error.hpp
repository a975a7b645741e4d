#pragma once
// Why a FormCalc script could not be read or did not run to its end: a kind and its values,
// said through the table below so that the script output shows it in the user's language.
// `message()` gives the English for logs, probes and tests. A syntax error's template begins
// with "line {line}: "; a run-time error carries no line. A value taken from the script or
// the form (a name, a node's path, a text) is data and is never translated. An error is
// immutable once made; copies share its values.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "folium/feature/common.hpp"
#include "folium/feature/error_base.hpp"

namespace folium_js::formcalc {

enum class FormCalcErrorKind : std::uint8_t {
  // Reading the script.
  UnterminatedString,
  LongString,
  BadNumber,
  UnexpectedCharacter,
  UnexpectedNumber,
  UnexpectedString,
  UnexpectedName,
  UnexpectedOperator,
  UnexpectedLineEnd,
  UnexpectedEnd,
  Expected,
  ExpectedUptoOrDownto,
  NameExpected,
  VariableExpected,
  ParameterExpected,
  ExpressionTooLong,
  // The interpreter's limits.
  NestedTooDeeply,
  RanTooLong,
  LoopedTooMany,
  ListTooLong,
  StringTooLong,
  FunctionsTooDeep,
  // Running it.
  DivisionByZero,
  BadLoopBounds,
  NeedsPositivePeriods,
  NeedsPositiveArguments,
  NoNetwork,
  UnknownFunction,
  NotAFunction,
  NoObjectToCall,
  NoSuchMethod,
  CannotAssign,
  UnknownInstanceManager,
  UnknownName,
  NoObjectToTake,
  NoSuchProperty,
  NotAField,
  FormNotAField,
  NothingToAssign,
  // What the script threw, shown as it is.
  Thrown,
};

inline constexpr folium_feature::Templates<FormCalcErrorKind, 40> kFormCalcTemplates{{
    {FormCalcErrorKind::UnterminatedString, "line {line}: unterminated string"},
    {FormCalcErrorKind::LongString, "line {line}: a string is too long"},
    {FormCalcErrorKind::BadNumber, "line {line}: bad number {number}"},
    {FormCalcErrorKind::UnexpectedCharacter, "line {line}: unexpected character {character}"},
    {FormCalcErrorKind::UnexpectedNumber, "line {line}: unexpected number {number}"},
    {FormCalcErrorKind::UnexpectedString, "line {line}: unexpected string {text}"},
    {FormCalcErrorKind::UnexpectedName, "line {line}: unexpected {name}"},
    {FormCalcErrorKind::UnexpectedOperator, "line {line}: unexpected \"{operator}\""},
    {FormCalcErrorKind::UnexpectedLineEnd, "line {line}: unexpected end of line"},
    {FormCalcErrorKind::UnexpectedEnd, "line {line}: unexpected end of script"},
    {FormCalcErrorKind::Expected, "line {line}: expected {word}"},
    {FormCalcErrorKind::ExpectedUptoOrDownto, "line {line}: expected upto or downto"},
    {FormCalcErrorKind::NameExpected, "line {line}: expected a name after {word}"},
    {FormCalcErrorKind::VariableExpected, "line {line}: expected a variable after {word}"},
    {FormCalcErrorKind::ParameterExpected, "line {line}: expected a parameter name"},
    {FormCalcErrorKind::ExpressionTooLong, "line {line}: an expression is too long"},
    {FormCalcErrorKind::NestedTooDeeply, "the script is nested too deeply"},
    {FormCalcErrorKind::RanTooLong, "the script ran too long"},
    {FormCalcErrorKind::LoopedTooMany, "the script looped too many times"},
    {FormCalcErrorKind::ListTooLong, "a list is too long"},
    {FormCalcErrorKind::StringTooLong, "a string is too long"},
    {FormCalcErrorKind::FunctionsTooDeep, "functions are nested too deeply"},
    {FormCalcErrorKind::DivisionByZero, "division by zero"},
    {FormCalcErrorKind::BadLoopBounds, "bad for loop bounds"},
    {FormCalcErrorKind::NeedsPositivePeriods, "{function} needs a positive number of periods"},
    {FormCalcErrorKind::NeedsPositiveArguments, "{function} needs positive arguments"},
    {FormCalcErrorKind::NoNetwork, "{function}: network access is not available to form scripts"},
    {FormCalcErrorKind::UnknownFunction, "unknown function {name}"},
    {FormCalcErrorKind::NotAFunction, "not a function"},
    {FormCalcErrorKind::NoObjectToCall, "no object to call {name} on"},
    {FormCalcErrorKind::NoSuchMethod, "{object} has no method {name}"},
    {FormCalcErrorKind::CannotAssign, "cannot assign to that"},
    {FormCalcErrorKind::UnknownInstanceManager, "unknown instance manager _{name}"},
    {FormCalcErrorKind::UnknownName, "unknown name {name}"},
    {FormCalcErrorKind::NoObjectToTake, "no object to take {name} from"},
    {FormCalcErrorKind::NoSuchProperty, "{object} has no property {name}"},
    {FormCalcErrorKind::NotAField, "{object} is not a field"},
    {FormCalcErrorKind::FormNotAField, "the form is not a field"},
    {FormCalcErrorKind::NothingToAssign, "{object} has no {name} to assign to"},
    folium_feature::carried_row(FormCalcErrorKind::Thrown),
}};
static_assert(folium_feature::in_kind_order(kFormCalcTemplates));

class FormCalcError
    : public folium_feature::ErrorBase<FormCalcError, FormCalcErrorKind, kFormCalcTemplates> {
 public:
  // A syntax error on `line`, with the one value its template names after the line (the
  // number, character, token or keyword), if any.
  static FormCalcError at_line(Kind kind, std::uint64_t line, std::string value = {}) {
    return FormCalcError(kind, Values{line, std::move(value), {}});
  }
  // A run-time error about one name: a function's, a variable's or an instance manager's.
  static FormCalcError about(Kind kind, std::string name) {
    return FormCalcError(kind, Values{0, {}, std::move(name)});
  }
  // A run-time error about a member `name` of `object` (a value as text or a node's path);
  // `NotAField` names only the object.
  static FormCalcError member(Kind kind, std::string object, std::string name = {}) {
    return FormCalcError(kind, Values{0, std::move(object), std::move(name)});
  }
  // What a `throw` statement threw, as the script wrote it.
  static FormCalcError thrown(std::string value) {
    return FormCalcError(Kind::Thrown, Values{0, std::move(value), {}});
  }

  // Whether the error is one of the interpreter's limits, which a built-in that tolerates
  // a failing argument still passes on.
  bool is_limit() const {
    switch (kind()) {
      case Kind::NestedTooDeeply:
      case Kind::RanTooLong:
      case Kind::LoopedTooMany:
      case Kind::ListTooLong:
      case Kind::StringTooLong:
      case Kind::FunctionsTooDeep:
        return true;
      default:
        return false;
    }
  }
  // The line of a syntax error; 0 for a run-time error.
  std::uint64_t line() const { return values().line; }

  folium_feature::Args args(folium_feature::Translate) const {
    using folium_feature::data;
    const auto& [line_, value_, name_] = values();
    const std::string line = folium_feature::number(line_);
    switch (kind()) {
      case Kind::UnterminatedString:
      case Kind::LongString:
      case Kind::UnexpectedLineEnd:
      case Kind::UnexpectedEnd:
      case Kind::ExpectedUptoOrDownto:
      case Kind::ParameterExpected:
      case Kind::ExpressionTooLong:
        return {{"line", line}};
      case Kind::BadNumber:
      case Kind::UnexpectedNumber:
        return {{"line", line}, {"number", data(value_)}};
      case Kind::UnexpectedCharacter:
        return {{"line", line}, {"character", data(value_)}};
      case Kind::UnexpectedString:
        return {{"line", line}, {"text", data(value_)}};
      case Kind::UnexpectedName:
        return {{"line", line}, {"name", data(value_)}};
      case Kind::UnexpectedOperator:
        return {{"line", line}, {"operator", data(value_)}};
      case Kind::Expected:
      case Kind::NameExpected:
      case Kind::VariableExpected:
        return {{"line", line}, {"word", data(value_)}};
      case Kind::NeedsPositivePeriods:
      case Kind::NeedsPositiveArguments:
      case Kind::NoNetwork:
        return {{"function", data(name_)}};
      case Kind::UnknownFunction:
      case Kind::NoObjectToCall:
      case Kind::UnknownInstanceManager:
      case Kind::UnknownName:
      case Kind::NoObjectToTake:
        return {{"name", data(name_)}};
      case Kind::NoSuchMethod:
      case Kind::NoSuchProperty:
      case Kind::NothingToAssign:
        return {{"object", data(value_)}, {"name", data(name_)}};
      case Kind::NotAField:
        return {{"object", data(value_)}};
      // The script's own words, already held to a message's length.
      case Kind::Thrown:
        return {{"error", value_}};
      default:
        return {};
    }
  }

  // Equal by kind and values; read as its English, as the texts it replaced were, through
  // the base's comparison with a text.
  friend bool operator==(const FormCalcError& a, const FormCalcError& b) {
    return a.kind() == b.kind() && a.values() == b.values();
  }

 private:
  using ErrorBase::ErrorBase;
  struct Values {
    std::uint64_t line = 0;
    std::string value;  // the token, keyword or number of a syntax error; an object; a throw
    std::string name;   // a function's, a name's or a member's
    friend bool operator==(const Values&, const Values&) = default;
  };
  FormCalcError(Kind kind, Values values)
      : ErrorBase(kind), values_(std::make_shared<const Values>(std::move(values))) {}
  const Values& values() const {
    static const Values kNone;
    return values_ ? *values_ : kNone;
  }

  // Held apart so that an error, which every step of the interpreter hands back, stays as
  // small as a pointer: the interpreter runs on a worker with a small stack.
  std::shared_ptr<const Values> values_;
};

}  // namespace folium_js::formcalc
