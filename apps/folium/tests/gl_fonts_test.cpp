// The OpenGL renderer's font texture: once the atlas's coverage is in the texture the atlas
// lets its own copy go and stays built, and a rebuilt atlas is uploaded whole again; the
// texture is of the pictures' kind, white with the coverage as its alpha. Needs a display:
// run under one by its own display test.

#include <gtest/gtest.h>
#include <imgui.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gl_test_window.hpp"
#include "renderer.hpp"

namespace {

// The texels of a texture of the pictures' kind holding `coverage` as white: `width` ×
// `height` of it, its last column and row repeated up to sides that are not powers of two.
std::vector<std::uint8_t> white_with(const std::vector<std::uint8_t>& coverage, int width,
                                     int height, int tw, int th) {
  std::vector<std::uint8_t> texels;
  texels.reserve(static_cast<std::size_t>(tw) * th * 4);
  for (int y = 0; y < th; ++y)
    for (int x = 0; x < tw; ++x) {
      texels.insert(texels.end(), {255, 255, 255});
      texels.push_back(coverage[static_cast<std::size_t>(std::min(y, height - 1)) * width +
                                std::min(x, width - 1)]);
    }
  return texels;
}

std::vector<std::uint8_t> coverage_of(const ImFontAtlas& atlas) {
  if (atlas.TexPixelsAlpha8 == nullptr) return {};
  return {atlas.TexPixelsAlpha8,
          atlas.TexPixelsAlpha8 + static_cast<std::size_t>(atlas.TexWidth) * atlas.TexHeight};
}

TEST(GlFonts, TheAtlasLetsItsCoverageGoOnceUploadedAndARebuiltAtlasIsUploadedAgain) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  folium::gl_test::GlRendererRig rig(32, 32, "fonts", false);
  if (rig.window() == nullptr) GTEST_SKIP() << rig.skip();
  ASSERT_NE(rig.renderer(), nullptr) << rig.failure();
  folium::Renderer& renderer = *rig.renderer();
  rig.end_pause();
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  // The first upload, at the first frame; then a rebuild at another size, as a change of
  // the interface's size or language makes, uploaded by the reload.
  const float sizes[] = {13.0f, 21.0f};
  for (const float size : sizes) {
    SCOPED_TRACE(size);
    atlas.Clear();
    ImFontConfig config;
    config.SizePixels = size;
    atlas.AddFontDefault(&config);
    ASSERT_TRUE(atlas.Build());
    const std::vector<std::uint8_t> built = coverage_of(atlas);
    ASSERT_FALSE(built.empty());
    if (size == sizes[0]) {
      renderer.new_frame();
    } else {
      renderer.reload_fonts();
    }
    EXPECT_EQ(atlas.TexPixelsAlpha8, nullptr);
    EXPECT_EQ(atlas.TexPixelsRGBA32, nullptr);
    EXPECT_TRUE(atlas.IsBuilt());
    ASSERT_NE(atlas.TexID, nullptr);
    glBindTexture(GL_TEXTURE_2D,
                  static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(atlas.TexID)));
    GLint tw = 0, th = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
    EXPECT_EQ(tw,
              folium::gl_test::power_of_two(atlas.TexWidth) ? atlas.TexWidth + 1 : atlas.TexWidth);
    EXPECT_EQ(
        th, folium::gl_test::power_of_two(atlas.TexHeight) ? atlas.TexHeight + 1 : atlas.TexHeight);
    EXPECT_EQ(folium::gl_test::texture_bytes(atlas.TexID, tw, th, true),
              white_with(built, atlas.TexWidth, atlas.TexHeight, tw, th));
  }
}

}  // namespace
