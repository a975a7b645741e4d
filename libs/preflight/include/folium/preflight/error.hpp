#pragma once
// The errors of the PDF/A library: conversion stops when the object layer refuses (a
// document without a catalog, a catalog, form or page object that is not a dictionary),
// and that error is kept whole; and a conversion the verifier would still find problems in
// is refused, with their number.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "folium/cos/error.hpp"
#include "folium/feature/common.hpp"
#include "folium/feature/error_base.hpp"

namespace folium_preflight {

enum class PreflightErrorKind : std::uint8_t {
  Cos,            // `cos`: the object layer's error, said by its own words
  NotConformant,  // `level`, `remaining`: the conversion would leave problems
};

inline constexpr folium_feature::Templates<PreflightErrorKind, 2> kPreflightTemplates{{
    folium_feature::carried_row(PreflightErrorKind::Cos),
    {PreflightErrorKind::NotConformant,
     "The document wasn't converted to {level}: problems that would remain: {count}"},
}};
static_assert(folium_feature::in_kind_order(kPreflightTemplates));

class PreflightError
    : public folium_feature::ErrorBase<PreflightError, PreflightErrorKind, kPreflightTemplates> {
 public:
  folium_cos::CosError cos;
  std::string level;
  std::size_t remaining = 0;

  static PreflightError cos_error(folium_cos::CosError error) {
    return with(Kind::Cos, &PreflightError::cos, std::move(error));
  }
  static PreflightError not_conformant(std::string level, std::size_t remaining) {
    return with(Kind::NotConformant, &PreflightError::level, std::move(level),
                &PreflightError::remaining, remaining);
  }

  // The object layer's error said through the same `translate`.
  folium_feature::Args args(folium_feature::Translate translate) const {
    if (kind() == Kind::NotConformant)
      return {{"level", level}, {"count", std::to_string(remaining)}};
    return {folium_feature::carried_arg(cos, translate)};
  }

  friend bool operator==(const PreflightError&, const PreflightError&) = default;
};

}  // namespace folium_preflight
