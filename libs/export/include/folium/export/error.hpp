#pragma once
// The one error of the office and web export: so far only an operation not built yet
// ("exporting to Word is not built yet").

#include "folium/feature/error.hpp"

namespace folium_export {

struct ExportErrorTag;
using ExportError = folium_feature::Error<ExportErrorTag>;

}  // namespace folium_export
