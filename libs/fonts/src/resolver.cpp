#include "folium/fonts/resolver.hpp"

namespace folium_fonts::pdf::detail {

using folium_cos::object::Object;

Object DirectResolver::resolve(const Object& value) const {
  if (value.kind() == Object::Kind::Reference) return Object{};
  return value;
}

std::optional<std::vector<std::uint8_t>> DirectResolver::decoded(const folium_cos::object::Stream& stream,
                                                                 std::size_t limit) const {
  auto data = stream.decoded_within(limit);
  if (!data) return std::nullopt;
  return std::move(*data);
}

}  // namespace folium_fonts::pdf::detail
