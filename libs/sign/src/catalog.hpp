#pragma once
// The document catalog as the signing and the validation code read it.

#include <optional>

#include "folium/cos/document.hpp"

namespace folium_sign::pdf::catalog {

// The catalog's dictionary, when the trailer names it through a reference.
inline std::optional<folium_cos::object::Dict> catalog_of(
    const folium_cos::document::Document& doc) {
  const auto root = doc.root();
  if (!root) return std::nullopt;
  const auto catalog = doc.get(root->num);
  const folium_cos::object::Dict* d = catalog->dict_view();
  if (!d) return std::nullopt;
  return *d;
}

}  // namespace folium_sign::pdf::catalog
