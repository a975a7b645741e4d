#pragma once
// Small helpers the page-writing parts of this library share.

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/edit/error.hpp"

namespace folium_edit::detail {

// A copy of the dictionary the value resolves to, or an empty one.
inline folium_cos::object::Dict resolved_dict(const folium_cos::document::Document& doc,
                                              const folium_cos::object::Object* value) {
  if (!value) return {};
  return doc.dict(*value).value_or(folium_cos::object::Dict{});
}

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

}  // namespace folium_edit::detail
