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

// The lines of a text: split at line feeds, a carriage return before one dropped, no line
// after a final line feed.
inline std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.emplace_back(line);
    at = last ? text.size() : end + 1;
  }
  return out;
}

}  // namespace folium_edit::detail
