#pragma once
// The one error of the print back end: a sentence of the spooler or of the back end's own
// checks, shown as it is.

#include "folium/feature/error.hpp"

namespace loom_print {

struct ErrorTag;
using Error = folium_feature::Error<ErrorTag>;

}  // namespace loom_print
