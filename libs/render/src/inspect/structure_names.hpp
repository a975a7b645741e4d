#pragma once
// The structure layer's object types under their short names, for the inspector's readers:
// every listing walks the same dictionaries, arrays and references.

#include "folium/render/structure/object.hpp"

namespace folium_render::inspect {

using structure::Array;
using structure::Dict;
using structure::Object;
using structure::ObjId;

}  // namespace folium_render::inspect
