#include "loom/ui/gui/gl_textures.hpp"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace loom_ui::gui::gl {

namespace {

bool power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

// A software rasteriser compiles its drawing code anew for each kind of texture it samples,
// and a texture with a side of a power of two is a kind of its own (about 20 ms of a
// start's first frame with an empty shader cache). So no texture has such a side: one of
// a power of two gets one texel more, and its draws read the picture's part of it (`scale`),
// but for a side already as long as a texture can be, which stays as it is.
int texture_side(int side) {
  static const GLint longest = [] {
    GLint n = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &n);
    return n;
  }();
  return power_of_two(side) && side < longest ? side + 1 : side;
}

// The textures grown by a column or a row: the share of each side the picture covers.
std::unordered_map<GLuint, std::array<float, 2>>& grown() {
  static std::unordered_map<GLuint, std::array<float, 2>> textures;
  return textures;
}

// `image` in a texture of `width` × `height` texels, its last column and row repeated in the
// added ones: a sample at the picture's edge then reads what clamping at that edge would.
std::vector<std::uint8_t> grown_pixels(const ImageView& image, int width, int height) {
  const std::size_t in_row = static_cast<std::size_t>(image.width) * 4;
  const std::size_t out_row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> out(out_row * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* from =
        image.rgba.data() + in_row * static_cast<std::size_t>(std::min(y, image.height - 1));
    std::uint8_t* to = out.data() + out_row * static_cast<std::size_t>(y);
    std::memcpy(to, from, in_row);
    for (int x = image.width; x < width; ++x)
      std::memcpy(to + static_cast<std::size_t>(x) * 4, from + in_row - 4, 4);
  }
  return out;
}

GLuint id_of(void* handle) { return static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(handle)); }

// A new texture of `width` × `height` texels as every texture is drawn: linearly
// filtered, clamped at its edges; bound. With `texels` null its texels are to be filled.
GLuint new_texture(int width, int height, const void* texels) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  return tex;
}

// A texture's name may have been a grown texture's of a context that has gone since, whose
// note then goes too.
void note_grown(GLuint tex, int width, int height, int tw, int th) {
  if (tw != width || th != height)
    grown()[tex] = {static_cast<float>(width) / static_cast<float>(tw),
                    static_cast<float>(height) / static_cast<float>(th)};
  else
    grown().erase(tex);
}

}  // namespace

void* upload_texture(const ImageView& image) {
  const int width = texture_side(image.width), height = texture_side(image.height);
  const bool same = width == image.width && height == image.height;
  const GLuint tex = new_texture(
      width, height, same ? image.rgba.data() : grown_pixels(image, width, height).data());
  note_grown(tex, image.width, image.height, width, height);
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(tex));
}

void* upload_coverage(int width, int height, const std::uint8_t* coverage) {
  const int tw = texture_side(width), th = texture_side(height);
  const GLuint tex = new_texture(tw, th, nullptr);
  // Filled a band of rows at a time from one small buffer, which stays in the cache, rather
  // than from a whole copy four times the coverage's size made for this alone.
  constexpr int kBandRows = 32;
  std::vector<std::uint8_t> band(static_cast<std::size_t>(tw) * kBandRows * 4, 255);
  for (int y0 = 0; y0 < th; y0 += kBandRows) {
    const int rows = std::min(kBandRows, th - y0);
    for (int r = 0; r < rows; ++r) {
      const std::uint8_t* from =
          coverage + static_cast<std::size_t>(std::min(y0 + r, height - 1)) * width;
      std::uint8_t* to = band.data() + static_cast<std::size_t>(r) * tw * 4;
      for (int x = 0; x < tw; ++x)
        to[static_cast<std::size_t>(x) * 4 + 3] = from[std::min(x, width - 1)];
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y0, tw, rows, GL_RGBA, GL_UNSIGNED_BYTE, band.data());
  }
  note_grown(tex, width, height, tw, th);
  return reinterpret_cast<void*>(static_cast<std::uintptr_t>(tex));
}

void fill_texture(void* handle, const ImageView& image) {
  glBindTexture(GL_TEXTURE_2D, id_of(handle));
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const int width = texture_side(image.width), height = texture_side(image.height);
  if (width == image.width && height == image.height) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
                    image.rgba.data());
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                    grown_pixels(image, width, height).data());
  }
}

void free_texture(void* handle) {
  auto tex = id_of(handle);
  grown().erase(tex);
  glDeleteTextures(1, &tex);
}

std::array<float, 2> uv_scale(unsigned texture) {
  const auto& textures = grown();
  if (textures.empty()) return {1.0f, 1.0f};
  const auto it = textures.find(texture);
  return it == textures.end() ? std::array<float, 2>{1.0f, 1.0f} : it->second;
}

Image read_back(int width, int height) {
  Image image{width, height,
              std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  std::vector<std::uint8_t> rows(image.rgba.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    std::copy_n(rows.data() + static_cast<std::size_t>(height - 1 - y) * stride, stride,
                image.rgba.data() + static_cast<std::size_t>(y) * stride);
  }
  return image;
}

}  // namespace loom_ui::gui::gl
