// The OpenGL renderer's textures: a large picture freed is filled again with the next
// picture of its size, which then shows its own pixels, not the old ones. Needs a display:
// run under one by its own display test.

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

loom_ui::gui::Image picture(int width, int height, std::uint8_t seed) {
  loom_ui::gui::Image image{width, height, {}};
  image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < image.rgba.size(); ++i)
    image.rgba[i] = static_cast<std::uint8_t>(i * 7 + seed);
  return image;
}

TEST(GlTextures, AFreedPictureIsFilledAgainOnlyWithTheNextPictureOfItsSize) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  folium::gl_test::GlRendererRig rig(32, 32, "textures", false);
  if (rig.window() == nullptr) GTEST_SKIP() << rig.skip();
  ASSERT_NE(rig.renderer(), nullptr) << rig.failure();
  folium::Renderer& renderer = *rig.renderer();
  rig.end_pause();
  struct Case {
    const char* what;
    int width, height;            // the picture freed
    int next_width, next_height;  // the one uploaded after it
    bool filled_again;            // the freed texture holds the next picture
  };
  const Case cases[] = {
      {"a page's picture, then the next page's of the same size", 320, 410, 320, 410, true},
      {"a page's picture, then one of another size", 320, 410, 330, 420, false},
      {"a page's picture, then one as large but of another shape", 320, 410, 410, 320, false},
      {"an icon, then another of its size", 24, 24, 24, 24, false},
  };
  std::uint8_t seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto first = picture(c.width, c.height, seed++);
    void* freed = renderer.upload(first);
    ASSERT_NE(freed, nullptr);
    EXPECT_EQ(folium::gl_test::texture_bytes(freed, c.width, c.height, true), first.rgba);
    renderer.free(freed);
    const auto next = picture(c.next_width, c.next_height, seed++);
    void* handle = renderer.upload(next);
    ASSERT_NE(handle, nullptr);
    if (c.filled_again) {
      EXPECT_EQ(handle, freed);
    }
    EXPECT_EQ(folium::gl_test::texture_bytes(handle, c.next_width, c.next_height, true), next.rgba);
    renderer.free(handle);
  }
  // Two pictures freed, then two of their sizes uploaded: each is filled into its own.
  const auto a = picture(400, 300, 40), b = picture(300, 400, 41);
  void* ha = renderer.upload(a);
  void* hb = renderer.upload(b);
  renderer.free(ha);
  renderer.free(hb);
  const auto b2 = picture(300, 400, 42), a2 = picture(400, 300, 43);
  void* hb2 = renderer.upload(b2);
  void* ha2 = renderer.upload(a2);
  EXPECT_EQ(hb2, hb);
  EXPECT_EQ(ha2, ha);
  EXPECT_EQ(folium::gl_test::texture_bytes(hb2, 300, 400, true), b2.rgba);
  EXPECT_EQ(folium::gl_test::texture_bytes(ha2, 400, 300, true), a2.rgba);
  // A picture uploaded while none of its size is free gets a texture of its own.
  const auto c2 = picture(400, 300, 44);
  void* hc = renderer.upload(c2);
  EXPECT_NE(hc, ha2);
  EXPECT_EQ(folium::gl_test::texture_bytes(ha2, 400, 300, true), a2.rgba);
  EXPECT_EQ(folium::gl_test::texture_bytes(hc, 400, 300, true), c2.rgba);
  renderer.free(ha2);
  renderer.free(hb2);
  renderer.free(hc);
}

}  // namespace
