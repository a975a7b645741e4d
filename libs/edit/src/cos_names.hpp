#pragma once
// The object layer's names that this library's sources write without their namespace.

#include "folium/cos/names.hpp"

namespace folium_edit {

using namespace folium_cos::names;

}  // namespace folium_edit
