// The saved signatures' settings form.

#include "folium/ui/shared/saved_signature.hpp"

#include <algorithm>
#include <span>

#include <nlohmann/json.hpp>

#include "folium/platform/base64.hpp"
#include "folium/ui/look/number_text.hpp"

namespace folium_ui::fill_sign {

// Buffers are compared by content, with a shared buffer settled at once and a null one equal only
// to another null. The preview's texture cache relies on this to recognise an equal copy of the
// picture.
bool operator==(const Image& a, const Image& b) {
  const auto same = [](const folium_cos::bytes::Buffer& x, const folium_cos::bytes::Buffer& y) {
    if (x == y) return true;
    if (!x || !y) return false;
    return std::equal(x->data(), x->data() + x->size(), y->data(), y->data() + y->size());
  };
  return a.image.width == b.image.width && a.image.height == b.image.height &&
         same(a.image.png, b.image.png) && same(a.image.rgba, b.image.rgba);
}

// Only the PNG bytes are written; the RGBA pixels are left out, and read_image_data builds the
// image from the bytes again.
nlohmann::json image_data(const folium_engine::signature_image::SignatureImage& image) {
  if (!image.png) return "";
  return folium_platform::base64::encode(std::span(image.png->data(), image.png->size()));
}

std::expected<folium_engine::signature_image::SignatureImage, std::string> read_image_data(
    const nlohmann::json& value) {
  if (!value.is_string()) return std::unexpected("invalid type: expected a Base64 string");
  // A reference into value, so no copy is made before the limit is tested. The limit counts Base64
  // characters, which take 4 for every 3 bytes.
  const std::string& text = value.get_ref<const std::string&>();
  // Checked before any decoding, so an oversized setting costs nothing more.
  if (text.size() > kMaxImageData) return std::unexpected("signature image exceeds 4 MiB");
  // In standard Base64 `QR==` names the same byte as `QQ==` with a stray bit set. Should the
  // decoder accept it, encoding gives `QQ==` and the comparison refuses the text.
  auto bytes = folium_platform::base64::decode(text);
  // Only the canonical text of its bytes: no stray bits after the last character.
  if (!bytes || folium_platform::base64::encode(*bytes) != text)
    return std::unexpected("invalid Base64");
  auto image = folium_engine::signature_image::SignatureImage::from_bytes(*bytes);
  if (!image) return std::unexpected(image.error().message());
  return std::move(*image);
}


// A stroke of two points becomes [[0,0],[10.5,4]]. Widening a float to double is exact, so reading
// narrows it back to the same value.
nlohmann::json strokes_to_json(const std::vector<Stroke>& strokes) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& stroke : strokes) {
    nlohmann::json s = nlohmann::json::array();
    for (const auto& p : stroke)
      s.push_back(nlohmann::json::array({static_cast<double>(p[0]), static_cast<double>(p[1])}));
    out.push_back(std::move(s));
  }
  return out;
}

// All or nothing: one bad point rejects the whole value. An empty list and empty strokes are
// accepted.
std::optional<std::vector<Stroke>> strokes_from_json(const nlohmann::json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<Stroke> out;
  for (const auto& s : value) {
    if (!s.is_array()) return std::nullopt;
    Stroke stroke;
    for (const auto& p : s) {
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
        return std::nullopt;
      const double x = p[0].get<double>(), y = p[1].get<double>();
      // Tested before the casts, because converting a double beyond float's range is undefined;
      // 1e39 is a valid JSON number but exceeds the largest float, about 3.4e38.
      if (!number_text::fits_f32(x) || !number_text::fits_f32(y)) return std::nullopt;
      stroke.push_back({static_cast<float>(x), static_cast<float>(y)});
    }
    out.push_back(std::move(stroke));
  }
  return out;
}

// Writes an object whose single key names the kind, such as {"Typed": "AB"}. The variant holds one
// alternative at a time, so just one of the tests succeeds.
nlohmann::json to_json(const SavedSig& sig) {
  nlohmann::json out = nlohmann::json::object();
  if (const auto* d = std::get_if<Drawn>(&sig)) out["Drawn"] = strokes_to_json(d->strokes);
  if (const auto* t = std::get_if<Typed>(&sig)) out["Typed"] = t->text;
  if (const auto* i = std::get_if<Image>(&sig)) out["Image"] = image_data(i->image);
  return out;
}

std::expected<SavedSig, std::string> read_saved_sig(const nlohmann::json& value) {
  if (value.is_string())
    return std::unexpected("invalid type: unit variant, expected a variant with a value");
  // Exactly one key makes begin() below valid and leaves no doubt which kind is meant.
  if (!value.is_object() || value.size() != 1)
    return std::unexpected("invalid value: a map, expected a map with a single key");
  const std::string& name = value.begin().key();
  const nlohmann::json& inner = value.begin().value();
  if (name == "Drawn") {
    auto strokes = strokes_from_json(inner);
    if (!strokes) return std::unexpected("invalid type: expected strokes of [x, y] points");
    return SavedSig(Drawn{std::move(*strokes)});
  }
  if (name == "Typed") {
    if (!inner.is_string()) return std::unexpected("invalid type: expected a string");
    return SavedSig(Typed{inner.get<std::string>()});
  }
  if (name == "Image") {
    auto image = read_image_data(inner);
    if (!image) return std::unexpected(image.error());
    return SavedSig(Image{std::move(*image)});
  }
  return std::unexpected("unknown variant `" + name + "`, expected one of `Drawn`, `Typed`, `Image`");
}

// For callers that need no reason: any error of read_saved_sig becomes nullopt.
std::optional<SavedSig> saved_sig_from_json(const nlohmann::json& value) {
  auto sig = read_saved_sig(value);
  if (!sig) return std::nullopt;
  return std::move(*sig);
}

}  // namespace folium_ui::fill_sign
