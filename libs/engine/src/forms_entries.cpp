// The forms entries the session's own steps of some edits call: copying a field onto
// pages and giving a button its icon.

#include "forms_entries.hpp"

#include "folium/forms/author.hpp"

namespace folium_engine {

using Done = std::expected<void, folium_forms::FormError>;

void install_forms(EditFeatures& f) {
  namespace author = folium_forms::author;
  f.duplicate_field = [](Store& s, const std::string& name, const Pages& pages) {
    return author::duplicate_field(s, name, pages);
  };
  f.set_button_icon = [](Store& s, const std::string& name,
                         const PlacedXObject& picture) -> Done {
    // The icon measures the image in pixels; a missing size counts as one pixel.
    const auto image = s.get(picture.ref.num);
    const auto pixels = [&](std::string_view key) -> std::uint32_t {
      const auto* stream = image->as_stream();
      const auto value = stream ? stream->dict.integer(key) : std::nullopt;
      return value && *value > 0 && *value <= 0xFFFFFFFF ? static_cast<std::uint32_t>(*value) : 1;
    };
    return author::set_button_icon(s, name, picture.ref, pixels("Width"), pixels("Height"));
  };
}

}  // namespace folium_engine
