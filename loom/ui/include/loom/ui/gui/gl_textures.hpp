#pragma once
// Pictures as OpenGL textures and the back buffer as a picture, for what draws through
// OpenGL: the program's renderer and the real-window tests. Each call needs a current
// OpenGL context.

#include "loom/ui/gui/textures.hpp"

namespace loom_ui::gui::gl {

// A linearly filtered RGBA texture of `image`, clamped at its edges; its handle is what
// draw commands carry.
void* upload_texture(const ImageView& image);
void free_texture(void* handle);

// The back buffer's `width` by `height` pixels, rows top to bottom (OpenGL's run bottom to
// top).
Image read_back(int width, int height);

}  // namespace loom_ui::gui::gl
