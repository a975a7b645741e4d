#pragma once
// Where a page's resources are read from: its own entry, or the one it inherits from the
// page tree when it has none.

#include "folium/cos/object.hpp"
#include "folium/model/pages.hpp"

namespace folium_edit {

// The page's /Resources value (still to be resolved), or null when neither it nor an
// ancestor has one.
inline const folium_cos::object::Object* resources_entry(const folium_model::Page& page) {
  const folium_cos::object::Object* value = page.dict.get("Resources");
  if (!value && page.inherited) value = page.inherited->get("Resources");
  return value;
}

}  // namespace folium_edit
