#pragma once
// An error of the shared shape (folium/feature/kinds.hpp) whose value is one of a few
// alternatives, each a small struct of its own or a lower layer's error kept whole. The
// base holds the variant and gives the constructor from any alternative, `value()`,
// `get_if`, `message()` and equality; the error gives its `args` and, where a kind is not
// simply the alternative's place in the list, its own `kind()`:
//
//   class PreviewError : public folium_feature::OneOf<PreviewError, PreviewErrorKind,
//                                                     kPreviewTemplates, Unreadable, Damaged,
//                                                     folium_cos::CosError> {
//    public:
//     using OneOf::OneOf;
//     folium_feature::Args args(folium_feature::Translate translate) const;
//   };

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "folium/feature/kinds.hpp"

namespace folium_feature {

template <class Derived, class KindType, const auto& Table, class... Alternatives>
class OneOf {
 public:
  using Kind = KindType;
  static constexpr const auto& templates = Table;
  using Value = std::variant<Alternatives...>;

  template <class T>
  requires std::is_constructible_v<Value, T&&> &&
      (!std::is_base_of_v<OneOf, std::remove_cvref_t<T>>)OneOf(T&& value)
      : value_(std::forward<T>(value)) {}  // NOLINT(google-explicit-constructor)

  const Value& value() const { return value_; }
  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value_);
  }

  // The alternative's place in the list; an error whose kinds do not follow its list
  // hides this with its own.
  Kind kind() const { return static_cast<Kind>(value_.index()); }
  std::string message() const { return say(static_cast<const Derived&>(*this)); }

  friend bool operator==(const OneOf&, const OneOf&) = default;

 private:
  Value value_;
};

}  // namespace folium_feature
