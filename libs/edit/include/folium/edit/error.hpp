#pragma once
// The one error of the page-editing library: an operation not built yet ("removing page marks is
// not built yet"), or a refusal shown as it is.

#include "folium/feature/error.hpp"

namespace folium_edit {

struct EditErrorTag;
using EditError = folium_feature::Error<EditErrorTag>;

}  // namespace folium_edit
