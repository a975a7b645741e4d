#pragma once
// The one error of the accessibility library (tags, alternate texts and the checker): an operation
// not built yet ("the accessibility check is not built yet"), or a refusal shown as it is.

#include "folium/feature/error.hpp"

namespace folium_a11y {

struct A11yErrorTag;
using A11yError = folium_feature::Error<A11yErrorTag>;

}  // namespace folium_a11y
