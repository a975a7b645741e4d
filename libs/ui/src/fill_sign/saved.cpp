// The saved signature and initials on screen: their previews fitted into a rectangle
// through textures cached by value, the graphic a digital signature draws, and the two
// entries of the tool panel and the quick bar.

#include <algorithm>
#include <cmath>
#include <limits>

#include "folium/engine/typed_signature.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::fill_sign {

namespace {

using loom_ui::gui::Rect;
using loom_ui::gui::Role;
using loom_ui::gui::Ui;
using loom_ui::gui::Vec2;

constexpr std::uint32_t kTypedW = 480;
constexpr std::uint32_t kTypedH = 104;

// The texture held under the cache's name, uploaded from `pixels` when the cache holds
// another value or the registry let it go.
void* cached_preview(Ui& ui, PreviewCache& cache, const SavedSig& value, std::string_view name,
             int width, int height, const std::function<std::vector<std::uint8_t>()>& pixels) {
  auto& textures = ui.ctx().textures();
  if (cache && cache->value == value && cache->name == name && cache->width == width &&
      cache->height == height)
    if (auto handle = textures.get(cache->name, width, height)) return *handle;
  if (cache) textures.retire(cache->name, cache->width, cache->height);
  cache.reset();
  if (width <= 0 || height <= 0) return nullptr;
  loom_ui::gui::Image image;
  image.width = width;
  image.height = height;
  image.rgba = pixels();
  void* handle = textures.put(std::string(name), image);
  if (handle != nullptr) cache = Preview{value, std::string(name), width, height};
  return handle;
}

Rect fitted_rect(Rect r, float w, float h) {
  const float s = std::min(r.width() / std::max(w, 1e-6f), r.height() / std::max(h, 1e-6f));
  const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
  return {cx - w * s / 2, cy - h * s / 2, cx + w * s / 2, cy + h * s / 2};
}

}  // namespace

void* image_texture(Ui& ui, const folium_engine::signature_image::SignatureImage& image,
                    PreviewCache& cache, std::string_view name) {
  if (!image.rgba) return nullptr;
  const auto w = static_cast<int>(std::min<std::uint32_t>(image.width, 1u << 30));
  const auto h = static_cast<int>(std::min<std::uint32_t>(image.height, 1u << 30));
  if (image.rgba->size() != static_cast<std::size_t>(w) * h * 4) return nullptr;
  return cached_preview(ui, cache, SavedSig(Image{image}), name, w, h, [&] {
    return std::vector<std::uint8_t>(image.rgba->data(), image.rgba->data() + image.rgba->size());
  });
}

void paint_saved(Ui& ui, Rect rect, const SavedSig& saved, PreviewCache& cache,
                 std::string_view texture_name) {
  auto painter = ui.painter();
  if (const auto* d = std::get_if<Drawn>(&saved)) {
    float x0 = std::numeric_limits<float>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const auto& s : d->strokes)
      for (const auto& p : s)
        if (std::isfinite(p[0]) && std::isfinite(p[1])) {
          x0 = std::min(x0, p[0]), x1 = std::max(x1, p[0]);
          y0 = std::min(y0, p[1]), y1 = std::max(y1, p[1]);
        }
    if (!std::isfinite(x0)) return;
    const float s = std::min(rect.width() / std::max(x1 - x0, 0.01f),
                             rect.height() / std::max(y1 - y0, 0.01f));
    const float cx = (rect.x0 + rect.x1) / 2, cy = (rect.y0 + rect.y1) / 2;
    const float bx = (x0 + x1) / 2, by = (y0 + y1) / 2;
    std::vector<Vec2> line;
    for (const auto& stroke : d->strokes) {
      line.clear();
      for (const auto& p : stroke)
        if (std::isfinite(p[0]) && std::isfinite(p[1]))
          line.push_back({cx + (p[0] - bx) * s, cy + (by - p[1]) * s});
      if (line.size() == 1) line.push_back({line[0].x + 0.01f, line[0].y});
      painter.polyline(line, {0, 0, 0, 255}, 1.5f);
    }
    return;
  }
  if (const auto* t = std::get_if<Typed>(&saved)) {
    void* tex = cached_preview(ui, cache, saved, texture_name, kTypedW, kTypedH,
                       [&] { return script_preview(t->text, kTypedW, kTypedH); });
    if (tex != nullptr) painter.image(tex, fitted_rect(rect, kTypedW, kTypedH));
    return;
  }
  const auto& image = std::get<Image>(saved).image;
  if (void* tex = image_texture(ui, image, cache, texture_name))
    painter.image(tex, fitted_rect(rect, static_cast<float>(image.width), static_cast<float>(image.height)));
}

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

std::optional<std::string> signature_entries(Ui& ui, float y, FillSignState& state,
                                             const theme::Tokens& tokens, float* bottom) {
  const float width = std::clamp(ui.rect().width(), 240.0f, 248.0f);
  const float x = ui.rect().x0;
  std::optional<std::string> chosen;
  struct Entry {
    const char* word;
    const char* place;
    const char* change;
    const char* remove;
    std::optional<SavedSig>* saved;
    PreviewCache* cache;
  };
  const Entry entries[] = {
      {i18n::en("signature"), "sign.fill.signature", "sign.fill.signature.change",
       "sign.fill.signature.remove", &state.signature, &state.previews[0]},
      {i18n::en("initials"), "sign.fill.initials", "sign.fill.initials.change",
       "sign.fill.initials.remove", &state.initials, &state.previews[1]},
  };
  for (const Entry& e : entries) {
    const std::string what(i18n::t(e.word));
    Ui row = ui.child(e.word, {x, y, x + width, ui.rect().y1});
    if (!*e.saved) {
      const std::string text = i18n::fmt(i18n::t("Add {what}"), {{"what", what}});
      if (widgets::ghost_button_sized(row, {x, y}, "plus", text, 30).clicked) chosen = e.place;
      y += 30 + 4;
      continue;
    }
    const float card_w = std::max(width - 68, 140.0f);
    const Rect card{x, y, x + card_w, y + 52};
    const std::string use = i18n::fmt(i18n::t("Use {what}"), {{"what", what}});
    const auto r = row.interact("card", card, Role::Button, use, {true, false, true},
                                {.clickable = true, .focusable = true});
    auto painter = row.painter();
    painter.rect_filled(card, theme::kWhite, 4);
    painter.rect_stroke(card, r.hovered ? tokens.accent : tokens.border, 1, 4);
    paint_saved(row, {card.x0 + 8, card.y0 + 8, card.x1 - 8, card.y1 - 8}, **e.saved, *e.cache,
                std::string("saved-") + e.word);
    widgets::hover_text(row, r, i18n::fmt(i18n::t("Place saved {what}"), {{"what", what}}));
    if (r.clicked) chosen = e.place;
    const float by = y + (52 - 26) / 2.0f;
    if (icons::button(row, {card.x1 + 6, by}, "pencil", 26, false,
                      i18n::fmt(i18n::t("Change {what}"), {{"what", what}}))
            .clicked)
      chosen = e.change;
    if (icons::button(row, {card.x1 + 6 + 30, by}, "x", 26, false,
                      i18n::fmt(i18n::t("Remove saved {what}"), {{"what", what}}))
            .clicked)
      chosen = e.remove;
    y += 52 + 4;
  }
  if (bottom != nullptr) *bottom = y;
  return chosen;
}

}  // namespace folium_ui::fill_sign
