#pragma once
// An error that is either one of its own few kinds or a lower layer's error kept whole, of
// the shared shape (folium/feature/kinds.hpp). The wrapped errors take the first kinds of the
// table, one each in the order they are listed, and each is said alone as "{error}" through
// the same `translate`; the error's own kinds follow:
//
//   enum class OpenFailureKind : std::uint8_t { Read, Made, NotShown };
//   struct OpenFailureOwn { OpenFailureKind kind; ... = default; };
//   class OpenFailure : public folium_feature::Wrapping<OpenFailure, OpenFailureKind,
//                                                       kOpenFailureTemplates, OpenFailureOwn,
//                                                       OpenError, EditError> {
//    public:
//     using Wrapping::Wrapping;
//     folium_feature::Args args(folium_feature::Translate translate) const {
//       return wrapped_args(translate);
//     }
//   };

#include <cstddef>
#include <type_traits>
#include <variant>

#include "folium/feature/kinds.hpp"
#include "folium/feature/one_of.hpp"

namespace folium_feature {

template <class Derived, class KindType, const auto& Table, class Own, class... Wrapped>
class Wrapping : public OneOf<Derived, KindType, Table, Own, Wrapped...> {
  using Base = OneOf<Derived, KindType, Table, Own, Wrapped...>;

 public:
  using Kind = KindType;
  using Base::Base;

  // A wrapped error's kind is its place in the list; the error's own kind is its own.
  Kind kind() const {
    if (const auto* own = this->template get_if<Own>()) return own->kind;
    return static_cast<Kind>(this->value().index() - 1);
  }

 protected:
  // The wrapped error said alone through `translate` as "{error}"; nothing for one of the
  // error's own kinds, nor for a wrapped error not of the shared shape (the error says
  // that one itself).
  Args wrapped_args(Translate translate) const {
    return std::visit(
        [&](const auto& error) -> Args {
          if constexpr (Shaped<std::remove_cvref_t<decltype(error)>>)
            return {{"error", say(error, translate)}};
          else
            return {};
        },
        this->value());
  }
};

}  // namespace folium_feature
