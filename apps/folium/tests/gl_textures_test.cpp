// The OpenGL renderer's textures: a large picture freed is filled again with the next
// picture of its size, which then shows its own pixels, not the old ones; a picture with a
// side of a power of two gets a texture whose sides are not, and draws as from a texture of
// its own size. Needs a display: run under one by its own display test.

#include <gtest/gtest.h>
#include <imgui.h>

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "gl_test_window.hpp"
#include "loom/ui/gui/gl_textures.hpp"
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

// A picture premultiplied and partly see-through, different at every pixel.
loom_ui::gui::Image see_through(int width, int height) {
  loom_ui::gui::Image image = picture(width, height, 5);
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    const std::uint8_t alpha = (i / 4) % 3 == 0 ? 255 : 96;
    for (std::size_t c = 0; c < 3; ++c)
      image.rgba[i + c] = static_cast<std::uint8_t>(image.rgba[i + c] * alpha / 255);
    image.rgba[i + 3] = alpha;
  }
  return image;
}

// `image` in a texture of exactly its size, made as every picture's texture was before
// textures were made longer.
GLuint texture_of_its_size(const loom_ui::gui::Image& image) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.rgba.data());
  return tex;
}

constexpr int kFrame = 160;

// The frame of `texture` drawn as a picture from `at`, `size` large, with its premultiplied
// blend, over an opaque background.
loom_ui::gui::Image drawn(folium::Renderer& renderer, ImTextureID texture, ImVec2 at, ImVec2 size) {
  ImDrawList list(ImGui::GetDrawListSharedData());
  list._ResetForNewFrame();
  list.PushClipRectFullScreen();
  list.PushTextureID(ImGui::GetIO().Fonts->TexID);
  list.AddRectFilled({0, 0}, {kFrame, kFrame}, IM_COL32(40, 120, 200, 255));
  const auto blend = renderer.premultiplied_blend();
  list.AddCallback(blend, nullptr);
  list.AddImage(texture, at, {at.x + size.x, at.y + size.y});
  list.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
  ImDrawList* lists[] = {&list};
  ImDrawData data;
  data.Valid = true;
  data.CmdLists = lists;
  data.CmdListsCount = 1;
  data.TotalVtxCount = list.VtxBuffer.Size;
  data.TotalIdxCount = list.IdxBuffer.Size;
  data.DisplayPos = {0, 0};
  data.DisplaySize = {kFrame, kFrame};
  data.FramebufferScale = {1, 1};
  std::optional<loom_ui::gui::Image> shot;
  renderer.render(&data, {0, 0, 0, 1}, kFrame, kFrame, folium::Repaint{}, &shot);
  EXPECT_TRUE(shot.has_value());
  return shot.value_or(loom_ui::gui::Image{});
}

TEST(GlTextures,
     APictureWithASideOfAPowerOfTwoDrawsFromATextureWhoseSidesAreNotAsFromOneOfItsSize) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  folium::gl_test::GlRendererRig rig(kFrame, kFrame, "textures", true);
  if (rig.window() == nullptr) GTEST_SKIP() << rig.skip();
  ASSERT_NE(rig.renderer(), nullptr) << rig.failure();
  folium::Renderer& renderer = *rig.renderer();
  ImGui::GetIO().DisplaySize = {kFrame, kFrame};
  ImGui::GetIO().Fonts->Build();
  renderer.new_frame();
  ImGui::NewFrame();
  (void)drawn(renderer, ImGui::GetIO().Fonts->TexID, {0, 0}, {1, 1});
  rig.end_pause();
  struct Case {
    const char* what;
    int width, height;
  };
  const Case pictures[] = {
      {"an icon of 16 pixels", 16, 16},
      {"one pixel", 1, 1},
      {"one side a power of two", 64, 48},
      {"the other side", 30, 32},
      {"neither side", 30, 20},
  };
  struct Draw {
    const char* what;
    float x, y, scale;
  };
  const Draw draws[] = {
      {"at its size", 10, 12, 1.0f},
      {"twice its size", 7, 3, 2.0f},
      {"one and a half times its size, between pixels", 5.5f, 9.25f, 1.5f},
      {"two thirds of its size", 20, 20, 2.0f / 3.0f},
  };
  for (const Case& c : pictures) {
    SCOPED_TRACE(c.what);
    const loom_ui::gui::Image image = see_through(c.width, c.height);
    void* handle = renderer.upload(image);
    ASSERT_NE(handle, nullptr);
    // The texture's sides are the picture's where they are not a power of two, else one
    // texel longer, repeating the picture's last column or row.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(handle)));
    GLint tw = 0, th = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
    EXPECT_EQ(tw, folium::gl_test::power_of_two(c.width) ? c.width + 1 : c.width);
    EXPECT_EQ(th, folium::gl_test::power_of_two(c.height) ? c.height + 1 : c.height);
    const auto texels = folium::gl_test::texture_bytes(handle, tw, th, true);
    bool repeated = true;
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x)
        for (int k = 0; k < 4; ++k)
          repeated = repeated &&
                     texels[(static_cast<std::size_t>(y) * tw + x) * 4 + k] ==
                         image.rgba[(static_cast<std::size_t>(std::min(y, c.height - 1)) * c.width +
                                     std::min(x, c.width - 1)) *
                                        4 +
                                    k];
    EXPECT_TRUE(repeated);
    const GLuint reference = texture_of_its_size(image);
    for (const Draw& d : draws) {
      SCOPED_TRACE(d.what);
      const ImVec2 at{d.x, d.y}, size{c.width * d.scale, c.height * d.scale};
      const auto ours = drawn(renderer, handle, at, size);
      const auto theirs =
          drawn(renderer, reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(reference)), at,
                size);
      int differ = 0, most = 0;
      for (std::size_t i = 0; i < ours.rgba.size() && i < theirs.rgba.size(); ++i) {
        const int gap = std::abs(static_cast<int>(ours.rgba[i]) - static_cast<int>(theirs.rgba[i]));
        differ += gap != 0;
        most = std::max(most, gap);
      }
      EXPECT_EQ(ours.rgba.size(), theirs.rgba.size());
      EXPECT_EQ(differ, 0) << "largest difference " << most;
    }
    glDeleteTextures(1, &reference);
    renderer.free(handle);
  }
}

// A texture's name is its context's: one of a later context may be a grown texture's of a
// context gone since, whose end deleted it without the renderer.
TEST(GlTextures, ATextureNamedAsAGrownOneOfAContextGoneSinceIsReadWhole) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  const auto name_of = [](void* handle) {
    return static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(handle));
  };
  GLuint name = 0;
  {
    folium::gl_test::GlRendererRig rig(32, 32, "textures", false);
    if (rig.window() == nullptr) GTEST_SKIP() << rig.skip();
    ASSERT_NE(rig.renderer(), nullptr) << rig.failure();
    rig.end_pause();
    name = name_of(loom_ui::gui::gl::upload_texture(see_through(16, 16)));
    EXPECT_EQ(loom_ui::gui::gl::uv_scale(name),
              (std::array<float, 2>{16.0f / 17.0f, 16.0f / 17.0f}));
  }
  folium::gl_test::GlRendererRig rig(32, 32, "textures", false);
  ASSERT_NE(rig.renderer(), nullptr) << rig.failure();
  rig.end_pause();
  std::vector<void*> made;
  for (int i = 0; i < 64 && (made.empty() || name_of(made.back()) != name); ++i)
    made.push_back(loom_ui::gui::gl::upload_texture(see_through(30, 20)));
  ASSERT_EQ(name_of(made.back()), name);
  EXPECT_EQ(loom_ui::gui::gl::uv_scale(name), (std::array<float, 2>{1.0f, 1.0f}));
  for (void* handle : made) loom_ui::gui::gl::free_texture(handle);
}

}  // namespace
