#pragma once
// The error of a feature library whose operations are still being written, in the shared
// shape (folium/feature/kinds.hpp): an operation not built yet, named by the library's own
// English phrase ("reading an XFA layout is not built yet", the phrase passed to
// `not_built` as a literal so that the list of interface texts finds it and translated
// where the error is said). A library that comes to refuse something itself gives its
// error kinds of its own. Each
// library names its own instance (`using SignError = Error<SignErrorTag>`), so that the
// libraries' errors stay types apart: the engine tells them apart by type.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "folium/feature/common.hpp"
#include "folium/feature/error_base.hpp"

namespace folium_feature {

enum class FeatureErrorKind : std::uint8_t {
  NotBuilt,  // `operation`: an operation whose code is not written yet
};

inline constexpr Templates<FeatureErrorKind, 1> kFeatureTemplates{{
    not_built_row(FeatureErrorKind::NotBuilt),
}};
static_assert(in_kind_order(kFeatureTemplates));

template <class Tag>
class Error : public ErrorBase<Error<Tag>, FeatureErrorKind, kFeatureTemplates> {
 public:
  std::string operation;

  // The error of an operation not written yet, named by the library's English phrase.
  static Error not_built(std::string operation) {
    Error e;
    e.operation = std::move(operation);
    return e;
  }
  // Fills the template of `message()`, e.g. "signing is not built yet".
  Args args(Translate translate) const { return {not_built_arg(operation, translate)}; }

  friend bool operator==(const Error&, const Error&) = default;
};

}  // namespace folium_feature
