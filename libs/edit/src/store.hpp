#pragma once
// Small helpers the page-writing parts of this library share.

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/resolved.hpp"
#include "folium/cos/document.hpp"
#include "folium/edit/error.hpp"

namespace folium_edit::detail {

using folium_cos::document::resolved_dict;

// Stores `dict` as the dictionary of object `ref`; a stream keeps its data.
inline std::expected<void, EditError> store_dict(folium_cos::document::Document& doc,
                                                 folium_cos::object::ObjRef ref,
                                                 folium_cos::object::Dict dict) {
  folium_cos::object::Object current = *doc.get(ref.num);
  if (current.as_dict()) {
    doc.set(ref.num, ref.gen, folium_cos::object::Object(std::move(dict)));
    return {};
  }
  if (auto* s = current.as_stream_mut()) {
    s->dict = std::move(dict);
    doc.set(ref.num, ref.gen, std::move(current));
    return {};
  }
  return std::unexpected(EditError::of_cos(folium_cos::CosError::not_dictionary(ref)));
}

// A copy of the dictionary of object `ref` (a stream's own dictionary), to change and store
// back; an object that is neither is refused rather than replaced.
inline std::expected<folium_cos::object::Dict, EditError> dict_of(const folium_cos::document::Document& doc,
                                                                 folium_cos::object::ObjRef ref) {
  const auto object = doc.get(ref.num);
  if (const folium_cos::object::Dict* d = object->dict_view()) return *d;
  return std::unexpected(EditError::of_cos(folium_cos::CosError::not_dictionary(ref)));
}

// Sets one entry of object `ref`'s dictionary and stores it; the rest stays as it was.
inline std::expected<void, EditError> set_entry(folium_cos::document::Document& doc,
                                                folium_cos::object::ObjRef ref, std::string_view key,
                                                folium_cos::object::Object value) {
  auto dict = dict_of(doc, ref);
  if (!dict) return std::unexpected(dict.error());
  dict->set(key, std::move(value));
  return store_dict(doc, ref, std::move(*dict));
}

}  // namespace folium_edit::detail
