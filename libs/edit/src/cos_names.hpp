#pragma once
// The object layer's names that this library's sources write without their namespace.

#include "folium/cos/document.hpp"
#include "folium/cos/error.hpp"
#include "folium/cos/object.hpp"

namespace folium_edit {

using folium_cos::CosError;
using folium_cos::document::Document;
using folium_cos::object::Array;
using folium_cos::object::Dict;
using folium_cos::object::Object;
using folium_cos::object::ObjRef;
using folium_cos::object::PdfString;
using folium_cos::object::Stream;

}  // namespace folium_edit
