// The OpenGL renderer drawing a frame again in boxes over the one it keeps: inside each box
// the pixels are those of the frame drawn whole, outside them the kept frame's (a mark put
// into the kept frame stays), whatever the boxes (next to each other, covered or not) and
// the lists hold (lists of more vertices than 16-bit indices reach, lists that draw in no box,
// pictures with their blend switch, commands clipped across a box's edge). Needs a display:
// run under one by its own display test.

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
#include <string>
#include <vector>

#include "gl_test_window.hpp"
#include "imgui_impl_opengl3_boxes.h"
#include "renderer.hpp"

namespace folium::gl_boxes_test {

constexpr int kWidth = 240, kHeight = 180;
constexpr int kCovered = 170;  // the rows the opaque background covers

loom_ui::gui::Image picture(int width, int height, std::uint8_t seed) {
  loom_ui::gui::Image image{width, height, {}};
  image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    const auto p = static_cast<std::uint8_t>(i / 4 * 13 + seed);
    // Premultiplied, partly see-through.
    const std::uint8_t alpha = (i / 4) % 3 == 0 ? 255 : 128;
    image.rgba[i] = static_cast<std::uint8_t>(p * alpha / 255);
    image.rgba[i + 1] = static_cast<std::uint8_t>((255 - p) * alpha / 255);
    image.rgba[i + 2] = static_cast<std::uint8_t>((p * 3) * alpha / 255);
    image.rgba[i + 3] = alpha;
  }
  return image;
}

// The draw data of a frame of the test's size made of `lists`.
void frame_of(ImDrawData& data, std::vector<ImDrawList*>& lists) {
  data.Valid = true;
  data.CmdLists = lists.data();
  data.CmdListsCount = static_cast<int>(lists.size());
  for (ImDrawList* l : lists) {
    data.TotalVtxCount += l->VtxBuffer.Size;
    data.TotalIdxCount += l->IdxBuffer.Size;
  }
  data.DisplayPos = {0, 0};
  data.DisplaySize = {kWidth, kHeight};
  data.FramebufferScale = {1, 1};
}

// The renderer's first frame, which makes the backend's objects and the atlas's texture,
// and the toolkit's frame that gives the lists their shared data (the full-screen clip, the
// white texel).
void begin_frames(folium::Renderer& renderer) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = {kWidth, kHeight};
  io.Fonts->Build();
  renderer.new_frame();
  ImGui::NewFrame();
}

// The pixels of `data` drawn as `repaint` says.
loom_ui::gui::Image drawn(folium::Renderer& renderer, ImDrawData& data,
                          const std::array<float, 4>& clear, const folium::Repaint& repaint) {
  std::optional<loom_ui::gui::Image> shot;
  renderer.render(&data, clear, kWidth, kHeight, repaint, &shot);
  EXPECT_TRUE(shot.has_value());
  return shot.value_or(loom_ui::gui::Image{});
}

// The lists of one frame; `variant` changes every colour, so that two variants differ at
// every pixel a list draws.
struct Scene {
  std::vector<std::unique_ptr<ImDrawList>> lists;
  std::vector<ImDrawList*> pointers;
  ImDrawData data;

  Scene(int variant, void* picture_texture, void* icon_texture,
        loom_ui::gui::DrawCallback premultiplied) {
    const auto colour = [&](int r, int g, int b, int a) {
      return IM_COL32((r + variant * 70) % 256, (g + variant * 40) % 256, (b + variant * 90) % 256,
                      a);
    };
    const ImTextureID atlas = ImGui::GetIO().Fonts->TexID;
    const auto list = [&]() -> ImDrawList& {
      auto& l = lists.emplace_back(std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData()));
      l->_ResetForNewFrame();
      l->PushClipRectFullScreen();
      l->PushTextureID(atlas);
      return *l;
    };
    // The background, opaque, but for the last rows, where the clear colour shows.
    list().AddRectFilled({0, 0}, {kWidth, kCovered}, colour(30, 60, 90, 255));
    // Translucent fills under clips that cross the boxes' edges, and a picture drawn with
    // its premultiplied blend, then the blend put back.
    {
      ImDrawList& l = list();
      l.PushClipRect({10, 10}, {150, 120});
      l.AddRectFilled({0, 0}, {200, 200}, colour(200, 20, 20, 140));
      l.PopClipRect();
      l.PushClipRect({40, 30}, {230, 170});
      l.AddCircleFilled({120, 90}, 60, colour(20, 200, 60, 120), 40);
      l.AddLine({0, 0}, {kWidth, kHeight}, colour(250, 250, 10, 200), 3.0f);
      l.PopClipRect();
      l.AddCallback(premultiplied, nullptr);
      l.AddImage(reinterpret_cast<ImTextureID>(picture_texture), {60, 20}, {60 + 64, 20 + 48});
      l.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
      l.AddRectFilled({100, 100}, {220, 160}, colour(90, 20, 220, 100));
      // Over the edge of the background, into the rows only the clear colour is under.
      l.AddRectFilled({0, kCovered - 5}, {kWidth, kHeight}, colour(200, 100, 0, 120));
    }
    // More vertices than 16-bit indices reach: the list goes on in commands of their own
    // vertex offset.
    {
      ImDrawList& l = list();
      for (int i = 0; i < 24000; ++i) {
        const float x = static_cast<float>((i * 7) % kWidth),
                    y = static_cast<float>((i * 11) % kHeight);
        l.AddRectFilled({x, y}, {x + 3, y + 2}, colour(i % 256, (i / 3) % 256, 128, 60));
      }
    }
    // Commands of one texture in a row, the middle one clipped to a corner: in a box away
    // from the corner the first and the last go to the same scissor, and the middle one
    // must still draw nothing there.
    {
      ImDrawList& l = list();
      l.PushClipRect({30, 20}, {200, 130});
      l.AddRectFilled({0, 0}, {kWidth, kHeight}, colour(120, 120, 20, 70));
      l.PopClipRect();
      l.PushClipRect({225, 165}, {kWidth, kHeight});
      l.AddRectFilled({0, 0}, {kWidth, kHeight}, colour(250, 0, 250, 255));
      l.PopClipRect();
      l.PushClipRect({20, 25}, {210, 140});
      l.AddRectFilled({0, 0}, {kWidth, kHeight}, colour(0, 90, 200, 70));
      l.PopClipRect();
    }
    // A list that draws in none of the boxes, then one that draws in them after it.
    list().AddRectFilled({200, 4}, {236, 16}, colour(255, 255, 255, 255));
    {
      ImDrawList& l = list();
      l.PushClipRect({0, 0}, {kWidth, 90});
      l.AddRectFilled({5, 5}, {235, 175}, colour(10, 240, 240, 90));
      l.PopClipRect();
    }
    // Pictures of two textures between fills of the atlas's, as icons between a bar's
    // labels: some apart from what is drawn between them, some under or over it.
    {
      ImDrawList& l = list();
      const auto pic = reinterpret_cast<ImTextureID>(picture_texture);
      const auto icon = reinterpret_cast<ImTextureID>(icon_texture);
      l.AddRectFilled({150, 20}, {200, 40}, colour(240, 200, 20, 150));
      l.AddImage(pic, {150, 45}, {170, 60});
      l.AddRectFilled({175, 45}, {200, 60}, colour(20, 200, 240, 150));  // apart from it
      l.AddRectFilled({160, 50}, {180, 70}, colour(200, 40, 120, 130));  // over it
      l.AddImage(icon, {185, 62}, {200, 74});
      l.AddImage(pic, {150, 75}, {170, 90});                            // apart from both fills
      l.AddRectFilled({155, 80}, {190, 95}, colour(90, 220, 90, 140));  // over it
      l.AddImage(icon, {165, 85}, {185, 100});                          // over that fill
      l.AddImage(pic, {186, 22}, {198, 34});                            // over the first fill
      l.AddRectFilled({152, 22}, {160, 30}, colour(250, 250, 250, 200));
    }
    for (auto& l : lists) pointers.push_back(l.get());
    frame_of(data, pointers);
  }
};

bool inside(const folium::PixelBox& b, int x, int y) {
  return x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1;
}

TEST(GlBoxes, BoxesDrawnOverTheKeptFrameShowTheWholeFramesPixelsInsideAndTheKeptOnesOutside) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  gl_test::GlRendererRig rig(kWidth, kHeight, "boxes", true);
  if (rig.window() == nullptr) GTEST_SKIP() << rig.skip();
  ASSERT_NE(rig.renderer(), nullptr) << rig.failure();
  folium::Renderer& renderer = *rig.renderer();
  begin_frames(renderer);
  const auto pic = picture(64, 48, 9), small = picture(16, 12, 71);
  void* texture = renderer.upload(pic);
  void* icon = renderer.upload(small);
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(icon, nullptr);
  const auto blend = renderer.premultiplied_blend();

  Scene kept(0, texture, icon, blend), next(1, texture, icon, blend);
  ASSERT_GT(next.data.CmdLists[2]->VtxBuffer.Size, 65536);
  const std::array<float, 4> clear{0.2f, 0.1f, 0.3f, 1.0f};
  folium::Repaint whole;
  const auto draw = [&](Scene& s, const folium::Repaint& repaint) {
    return drawn(renderer, s.data, clear, repaint);
  };
  // The driver's objects for the drawing (its programs, the back buffer's copies) are
  // made in the first frames and kept to the end of the process.
  const auto kept_pixels = draw(kept, whole);
  const auto next_pixels = draw(next, whole);
  draw(kept, whole);
  folium::Repaint one;
  one.whole = false;
  one.boxes = {{0, 0, 8, 8}};
  draw(next, one);
  rig.end_pause();

  struct Case {
    const char* what;
    std::vector<folium::PixelBox> boxes;
    std::vector<char> covered;
  };
  const Case cases[] = {
      {"one box across clips, the picture and the line", {{50, 15, 130, 75}}, {}},
      {"a strip along the top, as a scroll exposes", {{0, 0, kWidth, 23}}, {}},
      {"a box inside several commands' clips", {{60, 40, 120, 90}}, {}},
      {"three boxes, one under the opaque background without a clear",
       {{0, 140, 90, kCovered}, {95, 80, 180, 140}, {190, 0, kWidth, 60}},
       {1, 0, 0}},
      {"boxes of one pixel and one row",
       {{0, 0, 1, 1}, {120, 90, 121, 91}, {3, 170, 237, 171}},
       {}},
      {"a bar's ring around the inside it keeps",
       {{96, 56, 144, 60}, {96, 120, 144, 124}, {96, 60, 100, 120}, {140, 60, 144, 120}},
       {1, 1, 1, 1}},
      {"a strip cut in three",
       {{0, 100, 40, 130}, {40, 100, 200, 130}, {200, 100, kWidth, 130}},
       {}},
      {"a strip cut in three, the middle part covered",
       {{0, 100, 40, 130}, {40, 100, 200, 130}, {200, 100, kWidth, 130}},
       {0, 1, 0}},
      {"the pictures between fills", {{145, 15, 205, 102}}, {}},
      {"the pictures between fills, cut by a box's edge", {{140, 55, 210, 82}}, {}},
      {"a small covered box over one the clear colour shows in",
       {{0, kCovered - 4, 120, kCovered}, {0, kCovered, 120, kHeight}},
       {1, 0}},
  };
  // A mark in the kept frame away from every case's boxes, put straight into the back
  // buffer the renderer keeps (a software rasteriser's): a frame drawn whole instead of in
  // boxes would lose it.
  const folium::PixelBox mark{236, 175, kWidth, kHeight};
  const bool marked = renderer.facts().device_type == "Cpu";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The kept frame first, drawn whole (twice: a frame after a whole one is the first
    // the renderer keeps), then the next frame's boxes over it.
    draw(kept, whole);
    draw(kept, whole);
    auto before = kept_pixels;
    if (marked) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glEnable(GL_SCISSOR_TEST);
      glScissor(mark.x0, kHeight - mark.y1, mark.x1 - mark.x0, mark.y1 - mark.y0);
      glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      glDisable(GL_SCISSOR_TEST);
      for (int y = mark.y0; y < mark.y1; ++y)
        for (int x = mark.x0; x < mark.x1; ++x) {
          unsigned char* p = &before.rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
          p[0] = 255, p[1] = 0, p[2] = 255, p[3] = 255;
        }
    }
    folium::Repaint boxes;
    boxes.whole = false;
    boxes.boxes = c.boxes;
    boxes.covered = c.covered;
    const auto got = draw(next, boxes);
    ASSERT_EQ(got.width, kWidth);
    ASSERT_EQ(got.height, kHeight);
    int wrong = 0, first_x = -1, first_y = -1;
    const auto same = [&](const loom_ui::gui::Image& want, std::size_t at) {
      return std::equal(want.rgba.begin() + static_cast<std::ptrdiff_t>(at),
                        want.rgba.begin() + static_cast<std::ptrdiff_t>(at + 4),
                        got.rgba.begin() + static_cast<std::ptrdiff_t>(at));
    };
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        bool in = false;
        for (const auto& b : c.boxes) in = in || inside(b, x, y);
        const std::size_t at = (static_cast<std::size_t>(y) * kWidth + x) * 4;
        const bool ok = in ? same(next_pixels, at) : same(before, at);
        if (!ok && wrong++ == 0) first_x = x, first_y = y;
      }
    EXPECT_EQ(wrong, 0) << "first at " << first_x << ", " << first_y;
  }
  ImGui::EndFrame();
  renderer.free(texture);
  renderer.free(icon);
}

// One list of fills and pictures, each a command of its own: the texture (0 the atlas's, 1
// and 2 two pictures), its rectangle and clip, or a callback putting the state back.
struct Command {
  int texture;
  ImVec2 a, b;
  ImVec4 clip{0, 0, kWidth, kHeight};
  bool reset = false;
};

struct Commands {
  std::unique_ptr<ImDrawList> list;
  std::vector<ImDrawList*> pointers;
  ImDrawData data;

  Commands(const std::vector<Command>& commands, const std::array<void*, 3>& textures) {
    list = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
    list->_ResetForNewFrame();
    list->PushClipRectFullScreen();
    list->PushTextureID(reinterpret_cast<ImTextureID>(textures[0]));
    list->AddRectFilled({0, 0}, {kWidth, kHeight}, IM_COL32(40, 50, 60, 255));
    int n = 0;
    for (const Command& c : commands) {
      ++n;
      if (c.reset) {
        list->AddCallback(ImDrawCallback_ResetRenderState, nullptr);
        continue;
      }
      list->PushClipRect({c.clip.x, c.clip.y}, {c.clip.z, c.clip.w});
      const ImU32 colour = IM_COL32((n * 70) % 256, (n * 40 + 90) % 256, (n * 110) % 256, 150);
      if (c.texture == 0)
        list->AddRectFilled(c.a, c.b, colour);
      else
        list->AddImage(reinterpret_cast<ImTextureID>(textures[c.texture]), c.a, c.b);
      list->PopClipRect();
    }
    pointers = {list.get()};
    frame_of(data, pointers);
  }
};

TEST(GlBoxes, CommandsOfOneTextureGoAsOneCallWhereNothingDrawnBetweenMeetsThem) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  gl_test::GlRendererRig rig(kWidth, kHeight, "boxes' calls", true);
  if (rig.window() == nullptr) GTEST_SKIP() << rig.skip();
  ASSERT_NE(rig.renderer(), nullptr) << rig.failure();
  folium::Renderer& renderer = *rig.renderer();
  begin_frames(renderer);
  ImGuiIO& io = ImGui::GetIO();
  const auto one = picture(20, 20, 5), two = picture(12, 16, 111);
  void* first = renderer.upload(one);
  void* second = renderer.upload(two);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const std::array<void*, 3> textures{reinterpret_cast<void*>(io.Fonts->TexID), first, second};
  const std::array<float, 4> clear{0.1f, 0.2f, 0.3f, 1.0f};
  const auto draw = [&](Commands& c, const folium::Repaint& repaint) {
    return drawn(renderer, c.data, clear, repaint);
  };

  struct Case {
    const char* what;
    std::vector<Command> commands;
    int calls;  // for the background's fill and the commands
  };
  const ImVec4 left{0, 0, 120, kHeight};
  const Case cases[] = {
      {"pictures between fills, apart from them, as icons between a bar's labels",
       {{0, {10, 10}, {60, 30}},
        {1, {70, 10}, {90, 30}},
        {0, {100, 10}, {150, 30}},
        {2, {160, 10}, {180, 30}},
        {0, {190, 10}, {230, 30}},
        {1, {10, 40}, {30, 60}}},
       3},
      {"a fill over the picture before it stays after it",
       {{0, {10, 10}, {60, 30}}, {1, {20, 15}, {40, 35}}, {0, {30, 20}, {80, 50}}},
       3},
      {"a picture over the fill over a picture stays after the fill",
       {{1, {10, 10}, {40, 40}}, {0, {20, 20}, {60, 60}}, {1, {50, 50}, {80, 80}}},
       4},
      {"a picture over the fill after the fill it could join",
       {{0, {100, 100}, {140, 140}},
        {1, {10, 10}, {40, 40}},
        {0, {30, 30}, {60, 60}},
        {2, {150, 10}, {170, 30}},
        {1, {50, 50}, {80, 80}}},
       5},
      {"fills apart from the picture between them, clipped apart",
       {{0, {10, 10}, {60, 30}, left}, {1, {70, 10}, {90, 30}}, {0, {130, 10}, {150, 30}}},
       3},
      {"a callback between fills apart from the picture",
       {{0, {10, 10}, {60, 30}},
        {1, {70, 10}, {90, 30}},
        {0, {}, {}, {}, true},
        {0, {100, 10}, {150, 30}}},
       3},
  };
  folium::Repaint whole;
  folium::Repaint boxes;
  boxes.whole = false;
  boxes.boxes = {{0, 0, kWidth, kHeight}};
  // The driver's objects for these drawings (its programs for each texture and state) are
  // made in their first frames and kept to the end of the process.
  for (const Case& c : cases) {
    Commands commands(c.commands, textures);
    draw(commands, whole);
    draw(commands, boxes);
  }
  rig.end_pause();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Commands commands(c.commands, textures);
    const auto want = draw(commands, whole);
    draw(commands, whole);
    const auto got = draw(commands, boxes);
    EXPECT_EQ(ImGui_ImplOpenGL3_BoxesDrawCalls(), c.calls);
    ASSERT_EQ(got.rgba.size(), want.rgba.size());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < got.rgba.size(); ++i) wrong += got.rgba[i] != want.rgba[i];
    EXPECT_EQ(wrong, 0u);
  }
  ImGui::EndFrame();
  renderer.free(first);
  renderer.free(second);
}


// The window's context as the shell makes it (its own, on a window GLFW made without one)
// against GLFW's: the same scene draws the same pixels, whole and in boxes over the kept frame
// and presented by copies, and the framebuffer has no depth or stencil buffer where the
// screen has a configuration without (a software rasteriser would clear and keep one).
TEST(GlBoxes, TheWindowsOwnContextDrawsAsGlfwsWithoutDepthOrStencil) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  struct Drawn {
    loom_ui::gui::Image whole, boxes;
    GLint depth = -1, stencil = -1;
    std::string renderer;
  };
  const auto draw_with = [](bool own) -> std::optional<Drawn> {
    gl_test::GlRendererRig rig(kWidth, kHeight, own ? "own context" : "glfw context", true, own);
    if (rig.window() == nullptr) return std::nullopt;
    EXPECT_NE(rig.renderer(), nullptr) << rig.failure();
    if (rig.renderer() == nullptr) return std::nullopt;
    folium::Renderer& renderer = *rig.renderer();
    begin_frames(renderer);
    void* texture = renderer.upload(picture(64, 48, 9));
    void* icon = renderer.upload(picture(16, 12, 71));
    Scene kept(0, texture, icon, renderer.premultiplied_blend());
    Scene next(1, texture, icon, renderer.premultiplied_blend());
    const std::array<float, 4> clear{0.2f, 0.1f, 0.3f, 1.0f};
    Drawn out;
    folium::Repaint whole;
    drawn(renderer, kept.data, clear, whole);
    renderer.present();
    out.whole = drawn(renderer, kept.data, clear, whole);
    renderer.present();
    folium::Repaint boxes;
    boxes.whole = false;
    boxes.boxes = {{50, 15, 130, 75}, {0, 0, kWidth, 23}};
    out.boxes = drawn(renderer, next.data, clear, boxes);
    renderer.present();
    // The bits of a buffer of the window's framebuffer, 0 where it has none.
    const auto bits = [](GLenum buffer, GLenum size) {
      GLint type = GL_NONE, value = 0;
      glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, buffer,
                                            GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
      if (type != GL_NONE) glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, buffer, size, &value);
      return value;
    };
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    out.depth = bits(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE);
    out.stencil = bits(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE);
    if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) out.renderer = name;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ImGui::EndFrame();
    renderer.free(texture);
    renderer.free(icon);
    return out;
  };
  const auto glfw = draw_with(false);
  if (!glfw) GTEST_SKIP() << "no OpenGL 3.3 window";
  const auto own = draw_with(true);
  ASSERT_TRUE(own.has_value()) << "the program's own context could not be made where GLFW's could";
  EXPECT_EQ(own->renderer, glfw->renderer);
  ASSERT_EQ(own->whole.width, kWidth);
  EXPECT_TRUE(own->whole.rgba == glfw->whole.rgba) << "the frame drawn whole differs";
  EXPECT_TRUE(own->boxes.rgba == glfw->boxes.rgba) << "the frame drawn in boxes differs";
  // The software rasteriser's screens (Xvfb's) list configurations without either buffer.
  if (own->renderer.find("llvmpipe") != std::string::npos) {
    EXPECT_EQ(own->depth, 0);
    EXPECT_EQ(own->stencil, 0);
  }
}

}  // namespace folium::gl_boxes_test
