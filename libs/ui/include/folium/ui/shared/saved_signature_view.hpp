#pragma once
// A saved signature or initials on screen, as Fill & Sign and the digital signature's
// appearance both show it: its preview fitted into a rectangle through a texture cached by
// value, the typed text in the script face, and the graphic a digital signature draws.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "folium/engine/signature_image.hpp"
#include "folium/sign/graphic.hpp"
#include "folium/ui/shared/saved_signature.hpp"
#include "loom/ui/gui/forward.hpp"
#include "loom/ui/gui/types.hpp"

namespace folium_ui::fill_sign {

// 8-bit RGBA premultiplied, every pixel transparent or opaque black: the text in the
// script face centred into width × height with even-odd filling.
std::vector<std::uint8_t> script_preview(std::string_view text, std::uint32_t width,
                                         std::uint32_t height);
// The picture's texture, made once while the cache holds the same picture.
void* image_texture(loom_ui::gui::Ui& ui, const folium_engine::signature_image::SignatureImage& image,
                    PreviewCache& cache, std::string_view name = "signature-image");
// The saved item fitted into `rect`, centred, proportions kept.
void paint_saved(loom_ui::gui::Ui& ui, loom_ui::gui::Rect rect, const SavedSig& saved,
                 PreviewCache& cache, std::string_view texture_name);
// The signing library's graphic: strokes, outline or picture; none for a typed text
// without a drawable contour.
std::optional<folium_sign::graphic::Graphic> graphic(const SavedSig& saved);

}  // namespace folium_ui::fill_sign
