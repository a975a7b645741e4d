#pragma once
// The one error of the redaction library: an operation not built yet ("applying redactions is not
// built yet"), or a refusal shown as it is.

#include "folium/feature/error.hpp"

namespace folium_redact {

struct RedactErrorTag;
using RedactError = folium_feature::Error<RedactErrorTag>;

}  // namespace folium_redact
