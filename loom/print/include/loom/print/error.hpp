#pragma once
// The one error of the print back end: so far only an operation not built yet ("listing
// printers is not built yet").

#include "folium/feature/error.hpp"

namespace loom_print {

struct ErrorTag;
using Error = folium_feature::Error<ErrorTag>;

}  // namespace loom_print
