// Object-layer objects into the structure model. Every byte is copied, so converted
// objects outlive the document they came from.

#include <variant>

#include "folium/render/structure/structure.hpp"

namespace folium_render::structure {

namespace cos = folium_cos::object;

std::expected<Object, StructError> convert(const cos::Object& obj, std::uint32_t depth) {
  if (depth > MAX_CONVERT_DEPTH) return std::unexpected(StructError::nesting_limit());
  switch (obj.kind()) {
    case cos::Object::Kind::Null: return Object(Null{});
    case cos::Object::Kind::Boolean: return Object(std::get<bool>(obj.value));
    case cos::Object::Kind::Integer: return Object(std::get<std::int64_t>(obj.value));
    case cos::Object::Kind::Real:
      return Object(static_cast<float>(std::get<double>(obj.value)));
    case cos::Object::Kind::String: {
      const auto& s = *obj.as_string();
      return Object(String{s.bytes, s.hex});
    }
    case cos::Object::Kind::Name: return Object(Name{std::string(*obj.as_name())});
    case cos::Object::Kind::Array: {
      Array out;
      out.reserve(obj.as_array()->size());
      for (const auto& element : *obj.as_array()) {
        auto c = convert(element, depth + 1);
        if (!c) return std::unexpected(c.error());
        out.push_back(std::move(*c));
      }
      return Object(std::move(out));
    }
    case cos::Object::Kind::Dictionary: {
      auto d = convert_dict(*obj.as_dict(), depth + 1);
      if (!d) return std::unexpected(d.error());
      return Object(std::move(*d));
    }
    case cos::Object::Kind::Stream: {
      const auto& s = *obj.as_stream();
      auto d = convert_dict(s.dict, depth + 1);
      if (!d) return std::unexpected(d.error());
      // An out-of-range data range reads as empty.
      auto bytes = s.data.slice();
      Stream out{std::move(*d), std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
      out.dict.set("Length", static_cast<std::int64_t>(out.data.size()));
      return Object(std::move(out));
    }
    case cos::Object::Kind::Reference: {
      auto r = *obj.as_ref();
      return Object(ObjId{r.num, r.gen});
    }
  }
  return Object(Null{});
}

std::expected<Dict, StructError> convert_dict(const cos::Dict& dict, std::uint32_t depth) {
  if (depth > MAX_CONVERT_DEPTH) return std::unexpected(StructError::nesting_limit());
  Dict out;
  out.reserve(dict.size());
  for (const auto& [key, value] : dict) {
    auto c = convert(value, depth + 1);
    if (!c) return std::unexpected(c.error());
    out.set(key, std::move(*c));
  }
  return out;
}

}  // namespace folium_render::structure
