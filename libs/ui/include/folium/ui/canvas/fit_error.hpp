#pragma once
// Why fitting the view to a page's ink failed.

#include <cstdint>

#include "folium/feature/kinds.hpp"
#include "folium/ui/screen_error.hpp"

namespace folium_ui::canvas {

// Why the view could not be fitted: no document, or the page could not be drawn (the
// renderer's own words).
enum class FitErrorKind : std::uint8_t { NoDocument, NotDrawn };
inline constexpr folium_feature::Templates<FitErrorKind, 2> kFitTemplates{{
    {FitErrorKind::NoDocument, "no document"},
    {FitErrorKind::NotDrawn, "{detail}"},
}};
static_assert(folium_feature::in_kind_order(kFitTemplates));
using FitError = ScreenError<FitErrorKind, kFitTemplates>;

}  // namespace folium_ui::canvas
