// Object-layer objects into the structure model. Every byte is copied, so converted
// objects outlive the document they came from. Values are built in place, where they
// will live, rather than returned and moved up through every level of nesting.

#include <variant>

#include "folium/render/structure/structure.hpp"

namespace folium_render::structure {

namespace cos = folium_cos::object;

namespace {

bool dict_into(const cos::Dict& dict, std::uint32_t depth, Dict& out);

// False only when the nesting limit is passed somewhere inside `obj`.
bool object_into(const cos::Object& obj, std::uint32_t depth, Object& out) {
  if (depth > MAX_CONVERT_DEPTH) return false;
  switch (obj.kind()) {
    case cos::Object::Kind::Null:
      out.value.emplace<Null>();
      return true;
    case cos::Object::Kind::Boolean:
      out.value.emplace<bool>(std::get<bool>(obj.value));
      return true;
    case cos::Object::Kind::Integer:
      out.value.emplace<std::int64_t>(std::get<std::int64_t>(obj.value));
      return true;
    case cos::Object::Kind::Real:
      out.value.emplace<float>(static_cast<float>(std::get<double>(obj.value)));
      return true;
    case cos::Object::Kind::String: {
      const auto& s = *obj.as_string();
      out.value.emplace<String>(String{s.bytes, s.hex});
      return true;
    }
    case cos::Object::Kind::Name:
      out.value.emplace<Name>(Name{std::string(*obj.as_name())});
      return true;
    case cos::Object::Kind::Array: {
      const auto& elements = *obj.as_array();
      Array& items = out.value.emplace<Array>();
      items.reserve(elements.size());
      for (const auto& element : elements) {
        // Numbers and references, most of any array, are made in place at once.
        if (depth + 1 <= MAX_CONVERT_DEPTH) {
          if (const auto* i = std::get_if<std::int64_t>(&element.value)) {
            items.emplace_back(*i);
            continue;
          }
          if (const auto* r = std::get_if<double>(&element.value)) {
            items.emplace_back(static_cast<float>(*r));
            continue;
          }
          if (const auto* ref = std::get_if<cos::ObjRef>(&element.value)) {
            items.emplace_back(ObjId{ref->num, ref->gen});
            continue;
          }
        }
        if (!object_into(element, depth + 1, items.emplace_back())) return false;
      }
      return true;
    }
    case cos::Object::Kind::Dictionary:
      return dict_into(*obj.as_dict(), depth + 1, out.value.emplace<Dict>());
    case cos::Object::Kind::Stream: {
      const auto& s = *obj.as_stream();
      Stream& stream = *out.value.emplace<StreamBox>(Stream{}).get_mut();
      if (!dict_into(s.dict, depth + 1, stream.dict)) return false;
      // An out-of-range data range reads as empty.
      auto bytes = s.data.slice();
      stream.data.assign(bytes.begin(), bytes.end());
      stream.dict.set("Length", static_cast<std::int64_t>(stream.data.size()));
      return true;
    }
    case cos::Object::Kind::Reference: {
      auto r = *obj.as_ref();
      out.value.emplace<ObjId>(ObjId{r.num, r.gen});
      return true;
    }
  }
  out.value.emplace<Null>();
  return true;
}

bool dict_into(const cos::Dict& dict, std::uint32_t depth, Dict& out) {
  if (depth > MAX_CONVERT_DEPTH) return false;
  out.reserve(dict.size());
  // The object layer's dictionaries hold each key once, so every pair is new here.
  for (const auto& [key, value] : dict) {
    if (!object_into(value, depth + 1, out.append_new(key))) return false;
  }
  return true;
}

// `object_into` without making anything: false exactly where it fails.
bool fits(const cos::Object& obj, std::uint32_t depth) {
  if (depth > MAX_CONVERT_DEPTH) return false;
  const auto dict_fits = [](const cos::Dict& dict, std::uint32_t at) {
    if (at > MAX_CONVERT_DEPTH) return false;
    for (const auto& [key, value] : dict)
      if (!fits(value, at + 1)) return false;
    return true;
  };
  switch (obj.kind()) {
    case cos::Object::Kind::Array:
      for (const auto& element : *obj.as_array())
        if (!fits(element, depth + 1)) return false;
      return true;
    case cos::Object::Kind::Dictionary:
      return dict_fits(*obj.as_dict(), depth + 1);
    case cos::Object::Kind::Stream:
      return dict_fits(obj.as_stream()->dict, depth + 1);
    default:
      return true;
  }
}

}  // namespace

bool converts(const cos::Object& obj, std::uint32_t depth) { return fits(obj, depth); }

std::expected<Object, StructError> convert(const cos::Object& obj, std::uint32_t depth) {
  Object out;
  if (!object_into(obj, depth, out)) return std::unexpected(StructError::nesting_limit());
  return out;
}

std::expected<Dict, StructError> convert_dict(const cos::Dict& dict, std::uint32_t depth) {
  Dict out;
  if (!dict_into(dict, depth, out)) return std::unexpected(StructError::nesting_limit());
  return out;
}

}  // namespace folium_render::structure
