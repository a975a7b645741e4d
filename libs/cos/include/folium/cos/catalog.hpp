#pragma once
// The document's catalog as the readers of its entries take it: where the trailer's /Root
// points, and the object read there, held so that the entries looked up in it stay valid.

#include <optional>
#include <string_view>

#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"

namespace folium_cos::document {

struct CatalogView {
  // Where the catalog is stored, for the edits that replace it.
  object::ObjRef ref;
  SharedObject object;
  // Its dictionary (a stream's dictionary for a stream); none when it is neither.
  const object::Dict* dict = nullptr;

  // The entry `key` as written, a reference not followed; none without a dictionary.
  const object::Object* get(std::string_view key) const { return dict ? dict->get(key) : nullptr; }
};

// None when the trailer's /Root is no reference.
inline std::optional<CatalogView> catalog_view(const Document& doc) {
  const auto root = doc.root();
  if (!root) return std::nullopt;
  CatalogView out{*root, doc.get(root->num)};
  out.dict = out.object ? out.object->dict_view() : nullptr;
  return out;
}

// A copy of the catalog's dictionary; none when the trailer's /Root is no reference or
// leads to no dictionary.
inline std::optional<object::Dict> catalog_dict(const Document& doc) {
  const auto view = catalog_view(doc);
  if (!view || !view->dict) return std::nullopt;
  return *view->dict;
}

}  // namespace folium_cos::document
