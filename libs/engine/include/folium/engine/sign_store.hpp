#pragma once
// What signs a store, by name only: the session's fault entries hold one without the signing
// library's headers.

#include <cstdint>
#include <expected>
#include <functional>
#include <vector>

namespace folium_cos::document {
class Document;
}
namespace folium_sign {
class SignError;
}
namespace folium_sign::pkcs12 {
struct DigitalId;
}
namespace folium_sign::pdf {
struct SignOptions;
}

namespace folium_engine {

// What signs a store: the signing library without a timestamp authority, unless a test puts
// a fault in its place.
using SignStore = std::function<std::expected<std::vector<std::uint8_t>, folium_sign::SignError>(
    const folium_cos::document::Document&, const folium_sign::pkcs12::DigitalId&,
    const folium_sign::pdf::SignOptions&)>;

}  // namespace folium_engine
