// The saved signature and initials on screen: their previews fitted into a rectangle
// through textures cached by value, and the graphic a digital signature draws.

#include "folium/ui/shared/saved_signature_view.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "folium/engine/typed_signature.hpp"
#include "loom/ui/gui/context.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::fill_sign {

namespace {

// Typed text is rastered at this one size whatever rectangle it goes into, so a resize only scales
// the texture.
constexpr std::uint32_t kTypedW = 480;
constexpr std::uint32_t kTypedH = 104;

// The texture held under the cache's name, uploaded from `pixels` when the cache holds
// another value or the registry let it go.
void* cached_texture(Ui& ui, PreviewCache& cache, const SavedSig& value, std::string_view name,
             int width, int height, const std::function<std::vector<std::uint8_t>()>& pixels) {
  auto& textures = ui.ctx().textures();
  if (cache && cache->value == value && cache->name == name && cache->width == width &&
      cache->height == height)
    if (auto handle = textures.get(cache->name, width, height)) return *handle;
  // Retired under the name and size it was stored with, which can differ from those now asked for,
  // so this must come before the reset.
  if (cache) textures.retire(cache->name, cache->width, cache->height);
  cache.reset();
  if (width <= 0 || height <= 0) return nullptr;
  loom_ui::gui::Image image;
  image.width = width;
  image.height = height;
  // Called on a miss only, so a cached preview costs no rastering or pixel copy.
  image.rgba = pixels();
  void* handle = textures.put(std::string(name), image);
  // Recorded only once the upload has worked, so a failed one is tried again on the next call.
  if (handle != nullptr) cache = Preview{value, std::string(name), width, height};
  return handle;
}

// The largest centred w × h shape that fits with its proportions kept: 480 × 104 in 240 × 100
// scales by min(0.5, 0.96) = 0.5 to 240 × 52. The small floors keep a zero side from dividing by
// zero.
Rect fitted_in(Rect r, float w, float h) {
  const float s = std::min(r.width() / std::max(w, 1e-6f), r.height() / std::max(h, 1e-6f));
  const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
  return {cx - w * s / 2, cy - h * s / 2, cx + w * s / 2, cy + h * s / 2};
}

}  // namespace

void* image_texture(Ui& ui, const folium_engine::signature_image::SignatureImage& image,
                    PreviewCache& cache, std::string_view name) {
  if (!image.rgba) return nullptr;
  // The cap keeps both sides within int.
  const auto w = static_cast<int>(std::min<std::uint32_t>(image.width, 1u << 30));
  const auto h = static_cast<int>(std::min<std::uint32_t>(image.height, 1u << 30));
  // The pixel buffer must hold exactly 4 bytes for each pixel of the size handed on. The product
  // is taken in size_t, as it would soon overflow an int.
  if (image.rgba->size() != static_cast<std::size_t>(w) * h * 4) return nullptr;
  return cached_texture(ui, cache, SavedSig(Image{image}), name, w, h, [&] {
    return std::vector<std::uint8_t>(image.rgba->data(), image.rgba->data() + image.rgba->size());
  });
}

// Drawn strokes are painted as lines on each call and leave the cache alone; typed text and
// pictures go through cached_texture.
void paint_saved(Ui& ui, Rect rect, const SavedSig& saved, PreviewCache& cache,
                 std::string_view texture_name) {
  auto painter = ui.painter();
  if (const auto* d = std::get_if<Drawn>(&saved)) {
    // The bounds start inside out, so the first finite point sets all four. If x0 is still
    // infinite afterwards there was no such point, and nothing is painted.
    float x0 = std::numeric_limits<float>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const auto& s : d->strokes)
      for (const auto& p : s)
        if (std::isfinite(p[0]) && std::isfinite(p[1])) {
          x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]);
          y0 = std::min(y0, p[1]), y1 = std::max(y1, p[1]);
        }
    if (!std::isfinite(x0)) return;
    // A dot or a straight stroke has no extent along an axis, so each one is held to at least 0.01
    // before dividing.
    const float s = std::min(rect.width() / std::max(x1 - x0, 0.01f),
                             rect.height() / std::max(y1 - y0, 0.01f));
    const float cx = (rect.x0 + rect.x1) / 2, cy = (rect.y0 + rect.y1) / 2;
    // The strokes' middle is placed on the rectangle's middle. Their y grows upwards, so it is
    // turned over below by taking by - p[1].
    const float bx = (x0 + x1) / 2, by = (y0 + y1) / 2;
    std::vector<Vec2> line;
    for (const auto& stroke : d->strokes) {
      line.clear();
      for (const auto& p : stroke)
        if (std::isfinite(p[0]) && std::isfinite(p[1]))
          line.push_back({cx + (p[0] - bx) * s, cy + (by - p[1]) * s});
      // A single point has no length to draw, so a second one just beside it makes a tiny segment.
      if (line.size() == 1) line.push_back({line[0].x + 0.01f, line[0].y});
      painter.polyline(line, {0, 0, 0, 255}, 1.5f);
    }
    return;
  }
  if (const auto* t = std::get_if<Typed>(&saved)) {
    void* tex = cached_texture(ui, cache, saved, texture_name, kTypedW, kTypedH,
                       [&] { return script_preview(t->text, kTypedW, kTypedH); });
    if (tex != nullptr) painter.image(tex, fitted_in(rect, kTypedW, kTypedH));
    return;
  }
  const auto& image = std::get<Image>(saved).image;
  if (void* tex = image_texture(ui, image, cache, texture_name))
    painter.image(tex, fitted_in(rect, static_cast<float>(image.width), static_cast<float>(image.height)));
}

// Strokes are handed on in their own coordinates, without the fitting paint_saved does. Typed text
// gives whatever the engine's call returns, and a picture passes its RGBA pixels rather than its
// PNG bytes.
std::optional<folium_sign::graphic::Graphic> graphic(const SavedSig& saved) {
  if (const auto* d = std::get_if<Drawn>(&saved)) {
    folium_sign::graphic::Strokes out;
    for (const auto& s : d->strokes) {
      std::vector<folium_sign::graphic::Point> stroke;
      stroke.reserve(s.size());
      for (const auto& p : s) stroke.emplace_back(p[0], p[1]);
      out.strokes.push_back(std::move(stroke));
    }
    return folium_sign::graphic::Graphic(std::move(out));
  }
  if (const auto* t = std::get_if<Typed>(&saved)) return folium_engine::typed_signature_graphic(t->text);
  const auto& image = std::get<Image>(saved).image;
  return folium_sign::graphic::Graphic(
      folium_sign::graphic::Image{image.width, image.height, image.rgba});
}

}  // namespace folium_ui::fill_sign
