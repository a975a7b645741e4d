/*
 * Follows references between objects to a value, with null standing in for whatever cannot be
 * reached. Callers of resolve() and lookup() therefore get a Resolved with an object behind it in
 * every case.
 */
#include "folium/fonts/resolver.hpp"

namespace folium_fonts::pdf::detail {

using folium_cos::object::Object;

namespace {
const Object& null_object() {
  static const Object null;
  return null;
}
}  // namespace

// ptr_ is set from keep_, so keep_ must be declared first in the class. Holding it keeps the
// loaded object alive while ptr_ points to it.
Resolved::Resolved(SharedObject loaded)
    : keep_(std::move(loaded)), ptr_(keep_ ? keep_.get() : &null_object()) {}

Resolved Resolver::resolve(const Object& value) const {
  auto ref = value.as_ref();
  if (!ref) return Resolved(value);
  // A chain of references ends at the first non-reference; a cycle or an overlong
  // chain reads as null.
  for (int hop = 0; hop < MAX_HOPS; ++hop) {
    SharedObject obj = load(*ref);
    if (!obj) return Resolved(null_object());
    ref = obj->as_ref();
    if (!ref) return Resolved(std::move(obj));
  }
  return Resolved(null_object());
}

Resolved Resolver::lookup(const folium_cos::object::Dict& dict, std::string_view key) const {
  const Object* value = dict.get(key);
  return value ? resolve(*value) : Resolved(null_object());
}

std::optional<std::vector<std::uint8_t>> DirectResolver::decoded(
    const folium_cos::object::Stream& stream, std::size_t limit) const {
  auto data = stream.decoded_within(limit);
  if (!data) return std::nullopt;
  return std::move(*data);
}

}  // namespace folium_fonts::pdf::detail
