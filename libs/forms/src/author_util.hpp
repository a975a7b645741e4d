#pragma once
// Small object helpers the authoring sources share.

#include <optional>
#include <string>
#include <string_view>

#include "folium/cos/resolved.hpp"
#include "folium/forms/forms.hpp"

namespace folium_forms::author::detail {

using folium_cos::object::Array;
using folium_cos::object::PdfString;

// The dictionary of object `num` (a stream's dictionary), else an empty one.
inline Dict object_dict(const Document& doc, std::uint32_t num) {
  const auto obj = doc.get(num);
  if (const Dict* d = obj->dict_view()) return *d;
  return {};
}

using folium_cos::document::resolved_dict;

// The entry resolved when it is an array, else none.
inline std::optional<Array> resolved_array(const Document& doc, const Object* entry) {
  if (!entry) return std::nullopt;
  const auto obj = doc.resolve(*entry);
  if (const auto* a = obj->as_array()) return *a;
  return std::nullopt;
}

// A string of the bytes as they are (literal form).
inline Object bytes_string(std::string_view bytes) {
  return Object(PdfString{std::string(bytes), false});
}

// << /S /JavaScript /JS (script) >>, the script as a literal string of its bytes.
inline Dict js_action(std::string_view script) {
  Dict d;
  d.set("S", Object::name("JavaScript"));
  d.set("JS", bytes_string(script));
  return d;
}

inline const Field* find_field(const std::vector<Field>& list, std::string_view name) {
  for (const auto& f : list)
    if (f.name == name) return &f;
  return nullptr;
}

inline bool is_ref_to(const Object& item, ObjRef ref) {
  const auto r = item.as_ref();
  return r && *r == ref;
}

}  // namespace folium_forms::author::detail
