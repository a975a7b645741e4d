#pragma once
// The object layer's everyday names in one namespace, for a library whose sources write
// them without theirs to take in with `using namespace folium_cos::names;`.

#include "folium/cos/document.hpp"
#include "folium/cos/error.hpp"
#include "folium/cos/object.hpp"

namespace folium_cos::names {

using folium_cos::CosError;
using folium_cos::document::Document;
using folium_cos::object::Array;
using folium_cos::object::Dict;
using folium_cos::object::Object;
using folium_cos::object::ObjRef;
using folium_cos::object::PdfString;
using folium_cos::object::Stream;

}  // namespace folium_cos::names
