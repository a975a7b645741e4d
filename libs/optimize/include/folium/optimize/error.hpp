#pragma once
// The one error of the optimiser: an operation not built yet ("optimisation is not built yet"), or
// a refusal shown as it is.

#include "folium/feature/error.hpp"

namespace folium_optimize {

struct OptimizeErrorTag;
using OptimizeError = folium_feature::Error<OptimizeErrorTag>;

}  // namespace folium_optimize
