// The OpenGL renderer's font texture: once the atlas's coverage is in the texture the atlas
// lets its own copy go and stays built, and a rebuilt atlas is uploaded whole again. Needs a
// display: run under one by its own display test.

#include <gtest/gtest.h>
#include <imgui.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gl_test_window.hpp"
#include "renderer.hpp"

namespace {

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
    EXPECT_EQ(folium::gl_test::texture_bytes(atlas.TexID, atlas.TexWidth, atlas.TexHeight, false),
              built);
  }
}

}  // namespace
