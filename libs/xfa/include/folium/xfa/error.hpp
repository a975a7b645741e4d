#pragma once
// The one error of the XFA forms library: an operation not built yet ("XFA layout is not built
// yet"), or a refusal shown as it is.

#include "folium/feature/error.hpp"

namespace folium_xfa {

struct XfaErrorTag;
using XfaError = folium_feature::Error<XfaErrorTag>;

}  // namespace folium_xfa
