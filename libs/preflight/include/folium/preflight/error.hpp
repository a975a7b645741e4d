#pragma once
// The one error of the PDF/A library: conversion stops only when the object layer refuses
// (a document without a catalog, a catalog, form or page object that is not a
// dictionary), and that error is kept whole.

#include <cstdint>
#include <utility>

#include "folium/cos/error.hpp"
#include "folium/feature/error_base.hpp"

namespace folium_preflight {

enum class PreflightErrorKind : std::uint8_t {
  Cos,  // `cos`: the object layer's error, said by its own words
};

inline constexpr folium_feature::Templates<PreflightErrorKind, 1> kPreflightTemplates{{
    {PreflightErrorKind::Cos, "{error}"},
}};
static_assert(folium_feature::in_kind_order(kPreflightTemplates));

class PreflightError
    : public folium_feature::ErrorBase<PreflightError, PreflightErrorKind, kPreflightTemplates> {
 public:
  folium_cos::CosError cos;

  static PreflightError cos_error(folium_cos::CosError error) {
    return with(Kind::Cos, &PreflightError::cos, std::move(error));
  }

  // The object layer's error said through the same `translate`.
  folium_feature::Args args(folium_feature::Translate translate) const {
    return {{"error", folium_feature::say(cos, translate)}};
  }

  friend bool operator==(const PreflightError&, const PreflightError&) = default;
};

}  // namespace folium_preflight
