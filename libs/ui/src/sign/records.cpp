// The signing screens' records in the settings.

#include "folium/ui/sign/records.hpp"

#include <string_view>

#include <nlohmann/json.hpp>

namespace folium_ui::sign_ui {

// The two plain choices become bare strings and a picture becomes a one-key object, {"Image":
// data}; sign_graphic_from_json must keep accepting both shapes.
nlohmann::json to_json(const SignGraphic& graphic) {
  if (std::holds_alternative<GraphicName>(graphic)) return "Name";
  if (std::holds_alternative<GraphicFillSign>(graphic)) return "FillSign";
  const auto& image = std::get<fill_sign::Image>(graphic);
  return nlohmann::json{{"Image", fill_sign::image_data(image.image)}};
}

// Gives nullopt for any other shape or name, upon which register_settings leaves the graphic at
// GraphicName.
std::optional<SignGraphic> sign_graphic_from_json(const nlohmann::json& value) {
  std::string_view name;
  const nlohmann::json* inner = nullptr;
  if (value.is_string()) {
    name = value.get_ref<const std::string&>();
  } else if (value.is_object() && value.size() == 1) {
    name = value.begin().key();
    inner = &value.begin().value();
  } else {
    return std::nullopt;
  }
  // {"Name": null} reads the same as "Name", while {"Name": 1} is refused.
  if (name == "Name" && (inner == nullptr || inner->is_null())) return SignGraphic(GraphicName{});
  if (name == "FillSign" && (inner == nullptr || inner->is_null()))
    return SignGraphic(GraphicFillSign{});
  // A bare "Image" carries no data, so it falls through to nullopt.
  if (name == "Image" && inner != nullptr) {
    auto image = fill_sign::read_image_data(*inner);
    if (!image) return std::nullopt;
    return SignGraphic(fill_sign::Image{std::move(*image)});
  }
  return std::nullopt;
}

// Judged by the path's prefix alone: "windows:ab12" is a store entry, "/ids/a.p12" a file.
// write_digital_ids leaves store entries out of the settings.
bool DigitalIdEntry::in_system_store() const {
  return path.starts_with("keychain:") || path.starts_with("windows:");
}

}  // namespace folium_ui::sign_ui
