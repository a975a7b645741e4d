/*
 * Makes the application's logo in code and draws section titles. The artwork is computed pixel by
 * pixel, encoded as a PNG once and kept. `easelry_mark` registers a texture decoder on its first
 * use in a context, then asks for the logo's address at its size in device pixels; the decoder
 * reads the kept PNG back and resamples it when the size differs. Section titles are separate from
 * this: they are translated, uppercased and drawn with letter spacing.
 */
#include "folium/ui/look/logo.hpp"

#include <mupdf/fitz.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

#include "folium/codec/png.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/theme.hpp"
#include "i18n/utf8.hpp"
#include "look/gui_names.hpp"
#include "look/straight_pixels.hpp"

namespace folium_ui::widgets {

using loom_ui::gui::Image;

namespace {

// The artwork: a rounded blue square with a white page whose corner is folded, and
// three lines of text on it; anti-aliased by 4 × 4 supersampling.
Image draw_logo() {
  // The buffer starts as zeros, so pixels outside the square stay transparent. The shapes below
  // use fixed pixel coordinates that do not follow `n`; only the gradient does.
  constexpr int n = kLogoSide;
  Image img{n, n, std::vector<std::uint8_t>(static_cast<std::size_t>(n) * n * 4, 0)};
  // Finds the nearest point of the rectangle shrunk by `r` and tests the distance to it. For the
  // square from 8 to 248 with radius 52, the point (8, 8) is measured from (60, 60): 5408 exceeds
  // 2704, so it lies outside. The point (8, 128) is measured from (60, 128) and is just inside.
  auto rounded = [](float x, float y, float x0, float y0, float x1, float y1, float r) {
    float cx = std::clamp(x, x0 + r, x1 - r), cy = std::clamp(y, y0 + r, y1 - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r && x >= x0 && x <= x1 && y >= y0 &&
           y <= y1;
  };
  for (int py = 0; py < n; ++py) {
    for (int px = 0; px < n; ++px) {
      float acc[4] = {0, 0, 0, 0};
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          // Samples sit at the centres of a 4 × 4 grid, at 0.125, 0.375, 0.625 and 0.875 of the
          // pixel.
          float x = px + (sx + 0.5f) / 4, y = py + (sy + 0.5f) / 4;
          if (!rounded(x, y, 8, 8, 248, 248, 52)) continue;
          float r = 38, g = 99 + 60 * (y / n), b = 235;  // the blue, lighter towards the bottom
          bool in_sheet = x >= 76 && x <= 180 && y >= 56 && y <= 200;
          bool corner = x > 150 && y < 86;
          // The diagonal splits the 30 × 30 corner. (155, 70) gives 5 <= 14 and belongs to the
          // fold; (175, 60) gives 25 <= 4, which fails, so the blue shows there.
          bool fold = in_sheet && corner && (x - 150) <= (y - 56);
          bool page = in_sheet && !corner;
          bool line = page && x >= 96 && x <= 160 &&
                      ((y >= 110 && y <= 118) || (y >= 134 && y <= 142) ||
                       (y >= 158 && y <= 166 && x <= 136));
          if (fold) {
            r = 190, g = 210, b = 250;
          } else if (line) {
            r = 38, g = 99, b = 235;
          } else if (page) {
            r = 255, g = 255, b = 255;
          }
          acc[0] += r, acc[1] += g, acc[2] += b, acc[3] += 255;
        }
      }
      std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(py) * n + px) * 4];
      // `acc[3] / 255` is the number of samples that hit the square. Colour is averaged over those
      // alone, so edges do not darken, while alpha is averaged over all 16: four hits give 1020 /
      // 16, rounded to 64.
      if (acc[3] > 0) {
        for (int c = 0; c < 3; ++c)
          p[c] = static_cast<std::uint8_t>(std::lround(acc[c] / (acc[3] / 255)));
      }
      p[3] = static_cast<std::uint8_t>(std::lround(acc[3] / 16));
    }
  }
  return img;
}

// The artwork as a PNG, compressed hardest: it is made once, at first use.
std::vector<std::uint8_t> encode_png(const Image& img) {
  auto png = folium_codec::encode_png(img.rgba, static_cast<std::uint32_t>(img.width),
                                      static_cast<std::uint32_t>(img.height), 4,
                                      {.level = 9, .every_filter = true, .srgb = false});
  // Only memory can fail it; without the bytes the logo is simply not drawn.
  return png ? std::move(*png) : std::vector<std::uint8_t>{};
}

// Box-filtered scaling of straight-alpha RGBA, weighting colour by alpha.
Image resample(const Image& src, int w, int h) {
  Image out{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 0)};
  for (int y = 0; y < h; ++y) {
    // The source rows that fall on this output row. Ten rows scaled to four split as 0–2, 2–5, 5–7
    // and 7–10, the end excluded. When enlarging, the `max` keeps at least one row in the span, so
    // `count` is never zero.
    int sy0 = y * src.height / h, sy1 = std::max(sy0 + 1, (y + 1) * src.height / h);
    for (int x = 0; x < w; ++x) {
      int sx0 = x * src.width / w, sx1 = std::max(sx0 + 1, (x + 1) * src.width / w);
      double acc[4] = {0, 0, 0, 0};
      int count = 0;
      for (int yy = sy0; yy < sy1; ++yy) {
        for (int xx = sx0; xx < sx1; ++xx) {
          const std::uint8_t* p = &src.rgba[(static_cast<std::size_t>(yy) * src.width + xx) * 4];
          double a = p[3];
          // Without the weight, the colour stored in transparent pixels would bleed into the
          // edges. One opaque red and one transparent pixel average to full red at alpha 128.
          acc[0] += p[0] * a, acc[1] += p[1] * a, acc[2] += p[2] * a, acc[3] += a;
          ++count;
        }
      }
      std::uint8_t* q = &out.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      if (acc[3] > 0) {
        for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>(std::lround(acc[c] / acc[3]));
      }
      q[3] = static_cast<std::uint8_t>(std::lround(acc[3] / count));
    }
  }
  return out;
}

}  // namespace

// The artwork is drawn and encoded on the first call; the reference stays valid for the rest of
// the program.
const std::vector<std::uint8_t>& logo_png() {
  static const std::vector<std::uint8_t> bytes = encode_png(draw_logo());
  return bytes;
}

// Gives an image of exactly the requested size, or nothing for a side outside 1 to 4096,
// undecodable bytes or an unsupported pixel layout.
std::optional<Image> decode_png(const std::vector<std::uint8_t>& png, int width, int height) {
  if (width < 1 || height < 1 || width > 4096 || height > 4096) return std::nullopt;
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_UNLIMITED);
  if (ctx == nullptr) return std::nullopt;
  std::optional<Image> decoded;
  fz_buffer* buf = nullptr;
  fz_image* image = nullptr;
  fz_pixmap* pix = nullptr;
  // These are assigned inside `fz_try` and read after a possible longjmp, so they must be marked
  // to keep their values.
  fz_var(buf);
  fz_var(image);
  fz_var(pix);
  fz_try(ctx) {
    buf = fz_new_buffer_from_copied_data(ctx, png.data(), png.size());
    image = fz_new_image_from_buffer(ctx, buf);
    pix = fz_get_pixmap_from_image(ctx, image, nullptr, nullptr, nullptr, nullptr);
    const int w = fz_pixmap_width(ctx, pix), h = fz_pixmap_height(ctx, pix),
              nc = fz_pixmap_components(ctx, pix);
    // The component count includes alpha, so grey images, with one or two components, are turned
    // away. The size limit applies to the source here, not to the result.
    if (w > 0 && h > 0 && w <= 4096 && h <= 4096 && (nc == 4 || nc == 3)) {
      Image img = look::straight_rgba(ctx, pix);
      decoded = (w == width && h == height) ? std::move(img) : resample(img, width, height);
    }
  }
  fz_always(ctx) {
    fz_drop_pixmap(ctx, pix);
    fz_drop_image(ctx, image);
    fz_drop_buffer(ctx, buf);
  }
  // A MuPDF error ends here and becomes an empty result.
  fz_catch(ctx) { decoded.reset(); }
  fz_drop_context(ctx);
  return decoded;
}

void install_logo(loom_ui::gui::Context& ctx) {
  ctx.textures().add_decoder(std::string(kLogoAddress),
                             [](const std::string& address, int w, int h) {
                               // Only the exact address is answered; a longer one that merely
                               // begins with it gets no image.
                               if (address != kLogoAddress) return std::optional<Image>{};
                               return decode_png(logo_png(), w, h);
                             });
}

std::string section_title_text(std::string_view english) {
  std::string_view translated = i18n::t(english);
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(
      icu::StringPiece(translated.data(), static_cast<std::int32_t>(translated.size())));
  // The root locale keeps the result independent of the system's language: "i" becomes "I" even on
  // a Turkish system. The text may change length, as "ß" becomes "SS".
  s.toUpper(icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return out;
}

// Draws the title starting 10 points below `at.y` and returns the y at which content may follow, 2
// points under the title. An empty title still takes up the font's height.
float section_title(Ui& ui, Vec2 at, std::string_view english) {
  const theme::Tokens tokens = theme::Tokens::get(ui.ctx());
  const theme::FontId font = theme::semibold(10.5f);
  const std::string title = section_title_text(english);
  float y = at.y + 10;
  // Letter spacing: each character drawn on its own, 0.6 points after the previous one. A
  // title in a right-to-left script is drawn whole, as its text is drawn anywhere else:
  // drawn a character at a time its letters would stand unjoined and left to right (and
  // joined scripts are not letter-spaced).
  float x = at.x, height = font.size;
  const bool whole = bidi::has_rtl(title);
  std::size_t i = 0;
  while (i < title.size()) {
    std::size_t start = i;
    if (whole)
      i = title.size();
    else
      i18n::utf8::next(title, i);
    std::string_view glyph(title.data() + start, i - start);
    Vec2 s = theme::text_size(ui.ctx(), font, glyph);
    theme::paint_text(ui, {x, y}, font, tokens.text_faint, glyph);
    x += s.x + 0.6f;
    height = std::max(height, s.y);
  }
  // Takes off the spacing added after the last character; the outer `max` keeps the width from
  // going negative.
  Rect r{at.x, y, std::max(at.x, x - 0.6f), y + height};
  // Records the whole title as one label, although it may have been drawn in separate characters.
  ui.interact(("section:" + title).c_str(), r, loom_ui::gui::Role::Label, title,
              loom_ui::gui::Sense{false, false, false});
  return r.y1 + 2;
}

loom_ui::gui::Response easelry_mark(Ui& ui, Vec2 at, float side) {
  auto& ctx = ui.ctx();
  struct Installed {
    bool done = false;
  };
  // The fixed id makes all marks in a context share one flag, so the decoder is added once per
  // context and not on each frame.
  auto& installed = ctx.memory<Installed>(0x6c6f'676f'6d61'726bULL);
  if (!installed.done) {
    install_logo(ctx);
    installed.done = true;
  }
  // Clamping would let NaN through, so a side that is not finite becomes 0. The label is still
  // recorded, with an empty rect.
  float s = std::isfinite(side) ? std::clamp(side, 0.0f, 4096.0f) : 0.0f;
  Rect r{at.x, at.y, at.x + s, at.y + s};
  auto resp = ui.interact("easelry-mark", r, loom_ui::gui::Role::Label, std::string(kLogoAltText),
                          loom_ui::gui::Sense{false, false, false});
  // Never below 1, so the texture has at least one pixel per point.
  float ppp = std::max(theme::interface_fonts(ctx).pixels_per_point(), 1.0f);
  int px = static_cast<int>(std::lround(s * ppp));
  if (px >= 1) {
    if (auto texture = ctx.textures().get(std::string(kLogoAddress), px, px))
      ui.painter().image(*texture, r);
  }
  return resp;
}

}  // namespace folium_ui::widgets
