#pragma once
// The one error of the optimiser: a document without a page tree, the object layer's own
// error kept whole, or a run its caller stopped.

#include <cstdint>
#include <utility>

#include "folium/cos/error.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/error_base.hpp"

namespace folium_optimize {

enum class OptimizeErrorKind : std::uint8_t {
  NoPageTree,
  Cos,  // `cos`: the object layer's error
  Cancelled,
};

// A wrapped error's template is the wrapped error said alone: its words are its own.
inline constexpr folium_feature::Templates<OptimizeErrorKind, 3> kOptimizeTemplates{{
    {OptimizeErrorKind::NoPageTree, "the document has no page tree"},
    folium_feature::carried_row(OptimizeErrorKind::Cos),
    {OptimizeErrorKind::Cancelled, "the optimization was cancelled"},
}};
static_assert(folium_feature::in_kind_order(kOptimizeTemplates));

class OptimizeError
    : public folium_feature::ErrorBase<OptimizeError, OptimizeErrorKind, kOptimizeTemplates> {
 public:
  OptimizeError() = default;
  OptimizeError(folium_cos::CosError error)  // NOLINT(google-explicit-constructor)
      : ErrorBase(Kind::Cos), cos(std::move(error)) {}

  static OptimizeError no_page_tree() { return of(Kind::NoPageTree); }
  static OptimizeError cancelled() { return of(Kind::Cancelled); }

  folium_cos::CosError cos;  // Cos only

  folium_feature::Args args(folium_feature::Translate translate) const {
    if (kind() == Kind::Cos) return {{"error", folium_feature::say(cos, translate)}};
    return {};
  }

  friend bool operator==(const OptimizeError&, const OptimizeError&) = default;
};

}  // namespace folium_optimize
