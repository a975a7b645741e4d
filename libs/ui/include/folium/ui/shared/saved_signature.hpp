#pragma once
// A signature as both signing screens keep it between runs: Fill & Sign's saved signature
// and initials (drawn strokes, typed text or a picture), which the digital signature's
// appearance can show too, and their form in the settings.

#include <array>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "folium/engine/signature_image.hpp"

namespace folium_ui::fill_sign {

// A picture: its PNG bytes, RGBA pixels and size, shared by copies.
struct Image {
  folium_engine::signature_image::SignatureImage image;
  friend bool operator==(const Image& a, const Image& b);
};

nlohmann::json image_data(const folium_engine::signature_image::SignatureImage& image);
// At most 5,592,408 characters (4 MiB of bytes), canonical standard Base64, then a PNG or
// JPEG the picture decoder takes.
inline constexpr std::size_t kMaxImageData = 5592408;
std::expected<folium_engine::signature_image::SignatureImage, std::string> read_image_data(
    const nlohmann::json& value);


using Stroke = std::vector<std::array<float, 2>>;
struct Drawn {
  std::vector<Stroke> strokes;
  // Point by point as floats, so a drawing with a NaN is not even equal to itself.
  friend bool operator==(const Drawn&, const Drawn&) = default;
};
struct Typed {
  std::string text;
  friend bool operator==(const Typed&, const Typed&) = default;
};
using SavedSig = std::variant<Drawn, Typed, Image>;
// {"Drawn": strokes}, {"Typed": text} or {"Image": Base64}.
nlohmann::json to_json(const SavedSig& sig);
nlohmann::json strokes_to_json(const std::vector<Stroke>& strokes);
// The strokes when every point is [x, y] finite as 32-bit floats.
std::optional<std::vector<Stroke>> strokes_from_json(const nlohmann::json& value);
// The one-member object form only; the reader's complaint otherwise.
std::expected<SavedSig, std::string> read_saved_sig(const nlohmann::json& value);
std::optional<SavedSig> saved_sig_from_json(const nlohmann::json& value);
// A texture made from a saved item, kept while the item it was made from is drawn again.
struct Preview {
  SavedSig value;
  std::string name;
  int width = 0;
  int height = 0;
};
using PreviewCache = std::optional<Preview>;

}  // namespace folium_ui::fill_sign
