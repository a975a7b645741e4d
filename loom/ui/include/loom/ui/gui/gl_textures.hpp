#pragma once
// Pictures as OpenGL textures and the back buffer as a picture, for what draws through
// OpenGL: the program's renderer and the real-window tests. Each call needs a current
// OpenGL context.

#include <array>
#include <cstdint>

#include "loom/ui/gui/textures.hpp"

namespace loom_ui::gui::gl {

// A linearly filtered RGBA texture of `image`, clamped at its edges; its handle is what
// draw commands carry. A side of a power of two is made one texel longer (repeating the
// picture's last column or row), so that a software rasteriser draws every texture with
// one compiled kind; the renderer reads the picture's part through `uv_scale`.
void* upload_texture(const ImageView& image);
// A texture of the same kind, white with `coverage` (`width` × `height` bytes) as its alpha,
// as the font atlas is drawn.
void* upload_coverage(int width, int height, const std::uint8_t* coverage);
// Puts `image` into a texture upload_texture made for a picture of the same size.
void fill_texture(void* handle, const ImageView& image);
void free_texture(void* handle);
// The share of the texture's width and height the picture covers, by which the renderer
// multiplies the draw's texture coordinates: (1, 1) but for a texture made longer.
std::array<float, 2> uv_scale(unsigned texture);

// The back buffer's `width` by `height` pixels, rows top to bottom (OpenGL's run bottom to
// top).
Image read_back(int width, int height);

}  // namespace loom_ui::gui::gl
