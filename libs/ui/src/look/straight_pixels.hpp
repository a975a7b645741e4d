#pragma once
// MuPDF keeps a pixmap's colours premultiplied by its alpha; the interface's images hold them
// straight. One conversion for every picture the interface draws through MuPDF.

#include <mupdf/fitz.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "loom/ui/gui/textures.hpp"

namespace folium_ui::look {

// `pix` (RGB, with or without an alpha component) as straight-alpha RGBA, each colour rounded
// to the nearest value; a pixmap without alpha comes out opaque. The caller checks the
// pixmap's size and components first.
inline loom_ui::gui::Image straight_rgba(fz_context* ctx, fz_pixmap* pix) {
  const int w = fz_pixmap_width(ctx, pix);
  const int h = fz_pixmap_height(ctx, pix);
  const int nc = fz_pixmap_components(ctx, pix);
  const bool alpha = fz_pixmap_alpha(ctx, pix) != 0;
  const unsigned char* samples = fz_pixmap_samples(ctx, pix);
  const auto stride = static_cast<std::size_t>(fz_pixmap_stride(ctx, pix));
  loom_ui::gui::Image img{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4)};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned char* s = samples + y * stride + static_cast<std::size_t>(x) * nc;
      const unsigned a = alpha ? s[nc - 1] : 255u;
      std::uint8_t* d = &img.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      for (int c = 0; c < 3; ++c)
        d[c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (s[c] * 255u + a / 2) / a));
      d[3] = static_cast<std::uint8_t>(a);
    }
  }
  return img;
}

}  // namespace folium_ui::look
