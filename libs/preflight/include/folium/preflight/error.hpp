#pragma once
// The one error of the PDF/A preflight: so far only an operation not built yet
// ("PDF/A verification is not built yet").

#include "folium/feature/error.hpp"

namespace folium_preflight {

struct PreflightErrorTag;
using PreflightError = folium_feature::Error<PreflightErrorTag>;

}  // namespace folium_preflight
