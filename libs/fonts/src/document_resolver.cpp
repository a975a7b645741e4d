// Font reading over an open document.

#include <algorithm>

#include "folium/cos/document.hpp"
#include "folium/fonts/encodings.hpp"
#include "folium/fonts/metrics.hpp"
#include "folium/fonts/resolver.hpp"

namespace folium_fonts::pdf {

namespace detail {

SharedObject DocumentResolver::load(folium_cos::object::ObjRef ref) const {
  return doc_.get(ref.num);
}

std::optional<std::vector<std::uint8_t>> DocumentResolver::decoded(
    const folium_cos::object::Stream& stream, std::size_t limit) const {
  // A document opened with a smaller decode limit keeps it for font streams too.
  const auto within = static_cast<std::size_t>(std::min<std::uint64_t>(limit, doc_.decode_limit));
  auto data = stream.decoded_within(within);
  if (!data) return std::nullopt;
  return std::move(*data);
}

}  // namespace detail

Metrics Metrics::from_dict(const folium_cos::document::Document& doc,
                           const folium_cos::object::Dict& font) {
  return from_dict(detail::DocumentResolver(doc), font);
}

}  // namespace folium_fonts::pdf

namespace folium_fonts::encodings {

void read_encoding(const folium_cos::document::Document& doc, const folium_cos::object::Dict& font,
                   folium_fonts::pdf::Unicode& unicode) {
  read_encoding(folium_fonts::pdf::detail::DocumentResolver(doc), font, unicode);
}

}  // namespace folium_fonts::encodings
