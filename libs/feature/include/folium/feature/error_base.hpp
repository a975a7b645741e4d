#pragma once
// What every error of the shared shape (folium/feature/kinds.hpp) does the same way: it
// keeps its kind, is said through its table, is made bare from a kind, and equals another
// of the same kind. An error derives from it and keeps only its kinds, its table and its
// own values:
//
//   class ClipboardError
//       : public folium_feature::ErrorBase<ClipboardError, ClipboardErrorKind, kClipboardTemplates> {
//    public:
//     static ClipboardError display_unreachable(std::string display);
//     folium_feature::Args args(folium_feature::Translate) const;  // its own values
//     friend bool operator==(const ClipboardError&, const ClipboardError&) = default;
//    private:
//     std::string display_;
//   };
//
// An error with values of its own declares the defaulted `==` above, so that they are
// compared after the kind; one without any compares by kind alone through the base's.
// Every error also prints, and compares with, its English message, as tests and logs read it.

#include <concepts>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include "folium/feature/kinds.hpp"

namespace folium_feature {

template <class Derived, class KindType, const auto& Table>
class ErrorBase {
 public:
  using Kind = KindType;
  static constexpr const auto& templates = Table;

  // An error of `kind` with no values of its own; the others are made by the error's own
  // functions, which fill what their kind's template names.
  static Derived of(Kind kind) {
    Derived error;
    static_cast<ErrorBase&>(error).kind_ = kind;
    return error;
  }

  // An error of `kind` whose own members hold the given values, named member by member:
  //   return with(Kind::Syntax, &CosError::text, std::move(reason), &CosError::offset, at);
  template <class T, class V, class... More>
  static Derived with(Kind kind, T Derived::*field, V&& value, More&&... more) {
    Derived error = with(kind, std::forward<More>(more)...);
    error.*field = std::forward<V>(value);
    return error;
  }
  static Derived with(Kind kind) { return ErrorBase::of(kind); }

  Kind kind() const { return kind_; }
  // The values that fill the kind's template: none unless the error gives its own.
  Args args(Translate) const { return {}; }
  // The English template filled with the error's values, e.g. for logs, probes and tests.
  std::string message() const { return say(self()); }

  friend bool operator==(const ErrorBase&, const ErrorBase&) = default;
  // The English message against a text: `EXPECT_EQ(error, "page 4 does not exist")`. Taken
  // as a template so that an error's own, if it writes one, is the one chosen.
  template <std::same_as<Derived> E>
  friend bool operator==(const E& error, std::string_view english) {
    return error.message() == english;
  }
  template <std::same_as<Derived> E>
  friend std::ostream& operator<<(std::ostream& out, const E& error) {
    return out << error.message();
  }

 protected:
  ErrorBase() = default;
  explicit ErrorBase(Kind kind) : kind_(kind) {}
  void set_kind(Kind kind) { kind_ = kind; }

 private:
  const Derived& self() const { return static_cast<const Derived&>(*this); }

  Kind kind_{};
};

}  // namespace folium_feature
