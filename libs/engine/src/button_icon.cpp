// A push button's icon from a picture the session placed in the store.

#include "folium/engine/run_edit_features.hpp"

#include "folium/forms/author.hpp"

namespace folium_engine {

std::expected<void, folium_forms::FormError> set_button_icon(Store& s, const std::string& name,
                                                             const PlacedXObject& picture) {
  const auto image = s.get(picture.ref.num);
  const auto pixels = [&](std::string_view key) -> std::uint32_t {
    const auto* stream = image->as_stream();
    const auto value = stream ? stream->dict.integer(key) : std::nullopt;
    // A missing, zero or negative size, one past 32 bits, or an object that is not a stream all
    // give 1, so neither side is handed on as 0. A Width of 640 stays 640, while a Height of -5
    // becomes 1.
    return value && *value > 0 && *value <= 0xFFFFFFFF ? static_cast<std::uint32_t>(*value) : 1;
  };
  return folium_forms::author::set_button_icon(s, name, picture.ref, pixels("Width"),
                                               pixels("Height"));
}

}  // namespace folium_engine
