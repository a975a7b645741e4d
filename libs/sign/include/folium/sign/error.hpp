#pragma once
// The one error of the signing library: an operation not built yet ("signing is not built yet"), or
// a refusal shown as it is.

#include "folium/feature/error.hpp"

namespace folium_sign {

struct SignErrorTag;
using SignError = folium_feature::Error<SignErrorTag>;

}  // namespace folium_sign
