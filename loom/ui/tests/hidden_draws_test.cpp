// Dropping hidden triangles must never change a pixel: each scene is drawn by a small
// reference rasteriser (pixel centres, the top-left rule, whole-pixel scissors as the
// Vulkan renderer cuts them, straight alpha blending) before and after the pass.

#include "loom/ui/gui/hidden_draws.hpp"
#include "reference_triangles.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

// A namespace of its own: the unity build puts this file beside the toolkit's other tests.
namespace loom_ui::gui::hidden_draws_tests {
namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 72;
const ImVec2 kWhite{0.25f, 0.25f};
const auto kAtlas = reinterpret_cast<ImTextureID>(std::uintptr_t{0x100});
const auto kPicture = reinterpret_cast<ImTextureID>(std::uintptr_t{0x200});  // opaque
const auto kGlass = reinterpret_cast<ImTextureID>(std::uintptr_t{0x300});    // see-through

using Pixels = std::vector<std::array<float, 4>>;

// What the stand-in textures give: the atlas is white at the white texel and half
// transparent elsewhere (glyph edges); the picture is opaque and varies with u, v.
std::array<float, 4> sample(ImTextureID tex, ImVec2 uv) {
  if (tex == kAtlas)
    return uv.x == kWhite.x && uv.y == kWhite.y ? std::array{1.0f, 1.0f, 1.0f, 1.0f}
                                                : std::array{1.0f, 1.0f, 1.0f, 0.5f};
  if (tex == kPicture) return {uv.x, uv.y, 0.5f, 1.0f};
  return {0.2f, 0.4f, 0.6f, 0.4f};
}


// Draws `data` into `px`, within `only` and from the command `first` on (counted over all
// lists) when given.
void draw(const ImDrawData& data, Pixels& px, PixelBox only = {0, 0, kWidth, kHeight},
          std::size_t first = 0) {
  std::size_t command = 0;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (command++ < first) continue;
      if (cmd.UserCallback != nullptr) continue;
      const float cx0 = std::max(cmd.ClipRect.x, 0.0f), cy0 = std::max(cmd.ClipRect.y, 0.0f);
      const float cx1 = std::min(cmd.ClipRect.z, float(kWidth));
      const float cy1 = std::min(cmd.ClipRect.w, float(kHeight));
      if (cx1 <= cx0 || cy1 <= cy0) continue;
      const int sx0 = std::max(int(cx0), only.x0), sy0 = std::max(int(cy0), only.y0);
      const int sx1 = std::min(int(cx0) + int(cx1 - cx0), only.x1);
      const int sy1 = std::min(int(cy0) + int(cy1 - cy0), only.y1);
      if (sx1 <= sx0 || sy1 <= sy0) continue;
      for (unsigned e = 0; e + 2 < cmd.ElemCount; e += 3) {
        reference::cover(list, cmd, e, sx0, sy0, sx1, sy1, [&](int x, int y, const ImDrawVert* v,
                                                               const float* w, float area) {
            ImVec2 uv{0, 0};
            float col[4] = {0, 0, 0, 0};
            for (int i = 0; i < 3; ++i) {
              const float k = w[i] / area;
              uv.x += k * v[i].uv.x;
              uv.y += k * v[i].uv.y;
              const ImVec4 c = ImGui::ColorConvertU32ToFloat4(v[i].col);
              col[0] += k * c.x;
              col[1] += k * c.y;
              col[2] += k * c.z;
              col[3] += k * c.w;
            }
            // The solid texel is hit exactly only by a quad whose corners all carry it.
            const bool same_uv = v[0].uv.x == v[1].uv.x && v[0].uv.x == v[2].uv.x &&
                                 v[0].uv.y == v[1].uv.y && v[0].uv.y == v[2].uv.y;
            const auto t = sample(cmd.GetTexID(), same_uv ? v[0].uv : uv);
            // Corners of one colour give that colour (a renderer's interpolation of equal
            // values cannot stray past the framebuffer's eight bits).
            if (v[0].col == v[1].col && v[0].col == v[2].col) {
              const ImVec4 c = ImGui::ColorConvertU32ToFloat4(v[0].col);
              col[0] = c.x, col[1] = c.y, col[2] = c.z, col[3] = c.w;
            }
            const float a = col[3] * t[3];
            auto& dst = px[std::size_t(y) * kWidth + std::size_t(x)];
            const auto eight_bits = [](float value) { return std::round(value * 255.0f) / 255.0f; };
            for (int c = 0; c < 3; ++c) dst[c] = eight_bits(col[c] * t[c] * a + dst[c] * (1 - a));
            dst[3] = eight_bits(a + dst[3] * (1 - a));
        });
      }
    }
  }
}

// One frame of draw lists made through the toolkit's own drawing calls.
struct Scene {
  ImDrawListSharedData shared;
  std::vector<std::unique_ptr<ImDrawList>> lists;
  std::vector<ImDrawList*> pointers;
  ImDrawData data;

  Scene() {
    shared.TexUvWhitePixel = kWhite;
    shared.ClipRectFullscreen = {0, 0, float(kWidth), float(kHeight)};
    shared.InitialFlags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill;
    shared.SetCircleTessellationMaxError(0.3f);
  }
  ImDrawList& list() {
    lists.push_back(std::make_unique<ImDrawList>(&shared));
    ImDrawList& l = *lists.back();
    l._ResetForNewFrame();
    l.PushClipRectFullScreen();
    l.PushTextureID(kAtlas);
    return l;
  }
  ImDrawData& finish() {
    data.Valid = true;
    data.TotalIdxCount = data.TotalVtxCount = 0;
    pointers.clear();
    for (auto& l : lists) {
      l->PopTextureID();
      l->PopClipRect();
      pointers.push_back(l.get());
      data.TotalIdxCount += l->IdxBuffer.Size;
      data.TotalVtxCount += l->VtxBuffer.Size;
    }
    data.CmdLists = pointers.data();
    data.CmdListsCount = int(pointers.size());
    data.DisplayPos = {0, 0};
    data.DisplaySize = {float(kWidth), float(kHeight)};
    data.FramebufferScale = {1, 1};
    return data;
  }
};

Pixels drawn(const ImDrawData& data) {
  Pixels px(std::size_t(kWidth) * kHeight, {0, 0, 0, 0});
  draw(data, px);
  return px;
}

// A renderer's textures, with a switch to premultiplied blending when given one.
class FakeTextures final : public loom_ui::gui::TextureBackend {
 public:
  explicit FakeTextures(loom_ui::gui::DrawCallback blend = nullptr) : blend_(blend) {}
  void* upload(const loom_ui::gui::ImageView&) override { return reinterpret_cast<void*>(next_ += 0x100); }
  void free(void*) override {}
  loom_ui::gui::DrawCallback premultiplied_blend() const override { return blend_; }

 private:
  loom_ui::gui::DrawCallback blend_;
  std::uintptr_t next_ = 0x100;  // the first upload is the picture at 0x200
};

const SolidFill kSolid{kAtlas, kWhite};

int indices(const ImDrawData& data) {
  int total = 0;
  for (int n = 0; n < data.CmdListsCount; ++n) total += data.CmdLists[n]->IdxBuffer.Size;
  return total;
}

TEST(HiddenDraws, OpaqueTexturesAreTheFullyOpaqueUploads) {
  FakeTextures backend;
  OpaqueTextures textures(backend);
  loom_ui::gui::Image opaque{1, 2, {1, 2, 3, 255, 4, 5, 6, 255}};
  loom_ui::gui::Image clear{1, 2, {1, 2, 3, 255, 4, 5, 6, 254}};
  void* a = textures.upload(opaque);
  void* b = textures.upload(clear);
  EXPECT_TRUE(textures.opaque(reinterpret_cast<ImTextureID>(a)));
  EXPECT_FALSE(textures.opaque(reinterpret_cast<ImTextureID>(b)));
  textures.free(a);
  EXPECT_FALSE(textures.opaque(reinterpret_cast<ImTextureID>(a)));
}

// A page-sized picture is opaque only when every one of its pixels is, wherever the one
// see-through pixel lies.
TEST(HiddenDraws, APagesPictureIsOpaqueOnlyWhenEveryPixelIs) {
  constexpr int kSide = 301;
  constexpr std::size_t kPixels = std::size_t(kSide) * kSide;
  const std::optional<std::size_t> see_through[] = {std::nullopt, 0, 255, 256, kPixels / 2,
                                                    kPixels - 1};
  for (const auto& at : see_through) {
    SCOPED_TRACE(at ? std::to_string(*at) : "none");
    FakeTextures backend;
    OpaqueTextures textures(backend);
    loom_ui::gui::Image picture{kSide, kSide, std::vector<std::uint8_t>(kPixels * 4, 255)};
    if (at) picture.rgba[*at * 4 + 3] = 128;
    void* handle = textures.upload(picture);
    EXPECT_EQ(textures.opaque(reinterpret_cast<ImTextureID>(handle)), !at.has_value());
  }
}

// The window as it is drawn under the pages: backgrounds over backgrounds, a page's shadow,
// its paper and its picture, a rounded panel, text-like glyph quads, a see-through tint.
TEST(HiddenDraws, ALayeredWindowLosesItsHiddenLayersAndNotAPixel) {
  FakeTextures backend;
  OpaqueTextures textures(backend);
  (void)textures.upload({1, 1, {9, 9, 9, 255}});  // kPicture
  (void)textures.upload({1, 1, {9, 9, 9, 9}});    // kGlass
  Scene f;
  ImDrawList& l = f.list();
  l.AddRectFilled({0, 0}, {96, 72}, IM_COL32(235, 233, 233, 255));  // window
  l.AddRectFilled({0, 10}, {90, 72}, IM_COL32(243, 241, 241, 255));  // body
  l.PushClipRect({20, 10}, {90, 70}, false);
  l.AddRectFilled({20, 10}, {90, 70}, IM_COL32(255, 255, 255, 255));  // document area
  l.AddRectFilled({20, 10}, {90, 70}, IM_COL32(243, 241, 241, 255));
  l.AddImage(kGlass, {28, 4}, {86, 80}, {0, 0}, {1, 1}, IM_COL32(0, 0, 0, 34));  // shadow
  l.AddRectFilled({30, 6}, {84, 76}, IM_COL32(255, 255, 255, 255));             // paper
  l.AddImage(kPicture, {30, 6}, {84, 76}, {0, 0}, {1, 1});                      // picture
  l.AddImage(kAtlas, {40, 20}, {44, 26}, {0.5f, 0.5f}, {0.6f, 0.6f});          // a glyph
  l.PopClipRect();
  l.AddRectFilled({2, 12}, {18, 60}, IM_COL32(255, 255, 255, 255), 4.0f);  // rounded panel
  l.AddRectFilled({0, 0}, {96, 8}, IM_COL32(20, 20, 200, 128));          // see-through bar
  ImDrawData& data = f.finish();
  const Pixels before = drawn(data);
  const int was = indices(data);
  const std::size_t gone = drop_hidden_triangles(data, kSolid, &textures);
  EXPECT_GT(gone, 0u);
  EXPECT_LT(indices(data), was);
  EXPECT_EQ(data.TotalIdxCount, indices(data));
  EXPECT_EQ(drawn(data), before);
}

// Random scenes, with clips that fall between pixels, where nothing is known in advance.
TEST(HiddenDraws, RandomScenesDrawTheSamePixels) {
  FakeTextures backend;
  OpaqueTextures textures(backend);
  (void)textures.upload({1, 1, {9, 9, 9, 255}});
  (void)textures.upload({1, 1, {9, 9, 9, 9}});
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> at(-8.0f, 104.0f);
  std::uniform_int_distribution<int> pick(0, 9);
  std::size_t total_gone = 0;
  for (int scene = 0; scene < 300; ++scene) {
    Scene f;
    const int lists = 1 + pick(rng) % 3;
    for (int n = 0; n < lists; ++n) {
      ImDrawList& l = f.list();
      const int items = 3 + pick(rng);
      for (int i = 0; i < items; ++i) {
        const bool clipped = pick(rng) < 3;
        if (clipped) {
          const float x = at(rng) * 0.8f, y = at(rng) * 0.6f;
          // Whole or half points: the scissor's cut to whole pixels matters.
          const float half = pick(rng) < 5 ? 0.5f : 0.0f;
          l.PushClipRect({std::round(x) + half, std::round(y)},
                         {std::round(x) + 30 + half, std::round(y) + 25 - half}, pick(rng) < 5);
        }
        float x0 = std::round(at(rng)), y0 = std::round(at(rng) * 0.75f);
        float x1 = x0 + 4 + std::round(at(rng) * 0.6f), y1 = y0 + 4 + std::round(at(rng) * 0.5f);
        if (pick(rng) < 3) {
          x0 += 0.5f;
          y1 -= 0.25f;
        }
        const int alpha = pick(rng) < 7 ? 255 : 90;
        const ImU32 col = IM_COL32(pick(rng) * 25, pick(rng) * 25, pick(rng) * 25, alpha);
        switch (pick(rng) % 5) {
          case 0:
          case 1:
            l.AddRectFilled({x0, y0}, {x1, y1}, col);
            break;
          case 2:
            l.AddImage(pick(rng) < 6 ? kPicture : kGlass, {x0, y0}, {x1, y1}, {0, 0}, {1, 1}, col);
            break;
          case 3:
            l.AddRectFilled({x0, y0}, {x1, y1}, col, 3.0f);
            break;
          default:
            l.AddTriangleFilled({x0, y0}, {x1, y0 + 2}, {x0 + 3, y1}, col);
            break;
        }
        if (clipped) l.PopClipRect();
      }
    }
    ImDrawData& data = f.finish();
    const Pixels before = drawn(data);
    total_gone += drop_hidden_triangles(data, kSolid, &textures);
    ASSERT_EQ(data.TotalIdxCount, indices(data)) << "scene " << scene;
    ASSERT_EQ(drawn(data), before) << "scene " << scene;
  }
  EXPECT_GT(total_gone, 100u);
}

// Boxes drawn again over the last frame, split where an opaque picture or fill covers most
// of one: the boxes cover the same pixels as before, and each, drawn from its first command
// over what it held (uncleared when it is said to be covered), gives the pixels of the frame
// drawn whole.
TEST(HiddenDraws, BoxesDrawnFromTheirCoverGiveTheSamePixels) {
  FakeTextures backend;
  OpaqueTextures textures(backend);
  (void)textures.upload({1, 1, {9, 9, 9, 255}});  // kPicture
  (void)textures.upload({1, 1, {9, 9, 9, 9}});    // kGlass
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> pick(0, 9);
  const auto coord = [&](int hi) { return std::uniform_int_distribution<int>(-6, hi)(rng); };
  std::size_t split = 0;
  for (int scene = 0; scene < 200; ++scene) {
    Scene f;
    ImDrawList& l = f.list();
    l.AddRectFilled({0, 0}, {96, 72}, IM_COL32(200, 200, 210, 255));  // the area's background
    const int items = 2 + pick(rng);
    for (int i = 0; i < items; ++i) {
      const float x0 = float(coord(80)), y0 = float(coord(60));
      const float x1 = x0 + 8 + float(pick(rng) * 6), y1 = y0 + 8 + float(pick(rng) * 5);
      const bool clipped = pick(rng) < 3;
      if (clipped) l.PushClipRect({x0 + 2.5f, y0 + 1}, {x1 + 0.5f, y1 - 2}, true);
      const int alpha = pick(rng) < 7 ? 255 : 120;
      const ImU32 col = IM_COL32(pick(rng) * 25, pick(rng) * 25, pick(rng) * 25, alpha);
      switch (pick(rng) % 4) {
        case 0:
          l.AddRectFilled({x0, y0}, {x1, y1}, col);
          break;
        case 1:
          l.AddImage(pick(rng) < 7 ? kPicture : kGlass, {x0 + 0.5f, y0}, {x1, y1 - 0.5f}, {0, 0},
                     {1, 1}, col);
          break;
        case 2:
          l.AddRectFilled({x0, y0}, {x1, y1}, col, 3.0f);
          break;
        default:
          l.AddTriangleFilled({x0, y0}, {x1, y0 + 2}, {x0 + 3, y1}, col);
          break;
      }
      if (clipped) l.PopClipRect();
    }
    ImDrawData& data = f.finish();
    const Pixels whole = drawn(data);
    Repaint r;
    r.whole = false;
    for (int b = 0; b < 1 + pick(rng) % 3; ++b) {
      const int x0 = std::max(0, coord(70)), y0 = std::max(0, coord(50));
      r.boxes.push_back({x0, y0, std::min(kWidth, x0 + 10 + pick(rng) * 8),
                         std::min(kHeight, y0 + 10 + pick(rng) * 6)});
      r.covered.push_back(0);
    }
    std::vector<char> before(std::size_t(kWidth) * kHeight, 0);
    for (const PixelBox& b : r.boxes)
      for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) before[std::size_t(y) * kWidth + x] = 1;
    const std::size_t boxes = r.boxes.size();
    draw_boxes_from_cover(data, kSolid, &textures, r, 64);
    if (r.boxes.size() > boxes) ++split;
    ASSERT_EQ(r.covered.size(), r.boxes.size());
    std::vector<char> after(before.size(), 0);
    Pixels px(whole.size(), {1, 0, 1, 0.5f});  // what the boxes held: no scene draws it
    for (std::size_t i = 0; i < r.boxes.size(); ++i) {
      const PixelBox& b = r.boxes[i];
      const std::size_t first = i < r.first_command.size() ? r.first_command[i] : 0;
      for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
          after[std::size_t(y) * kWidth + x] = 1;
          if (!r.covered[i]) px[std::size_t(y) * kWidth + x] = {0, 0, 0, 0};
        }
      draw(data, px, b, first);
    }
    ASSERT_EQ(after, before) << "scene " << scene;
    for (std::size_t p = 0; p < px.size(); ++p)
      if (before[p]) {
        ASSERT_EQ(px[p], whole[p]) << "scene " << scene << " pixel " << p;
      }
  }
  EXPECT_GT(split, 20u);
}

// A callback the pass does not know may draw anything: what comes before it stays.
void premultiplied_switch(const ImDrawList*, const ImDrawCmd*) {}

int callbacks(const ImDrawList& list) {
  int n = 0;
  for (const ImDrawCmd& cmd : list.CmdBuffer) n += cmd.UserCallback != nullptr;
  return n;
}

// A switch to premultiplied blending and its reset go only where everything drawn between
// them is an opaque picture in an opaque colour; the pixels stay what they were.
TEST(HiddenDraws, BlendSwitchesGoOnlyAroundOpaquePicturesInOpaqueColours) {
  struct Case {
    const char* name;
    ImTextureID texture;
    ImU32 colour;
    bool reset;         // the switch is followed by its reset
    bool other_between; // a callback of another kind between the two
    std::size_t dropped;
  };
  const Case cases[] = {
      {"an opaque picture", kPicture, IM_COL32_WHITE, true, false, 1},
      {"a see-through picture", kGlass, IM_COL32_WHITE, true, false, 0},
      {"an opaque picture faded", kPicture, IM_COL32(255, 255, 255, 128), true, false, 0},
      {"no reset after the switch", kPicture, IM_COL32_WHITE, false, false, 0},
      {"another callback between", kPicture, IM_COL32_WHITE, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTextures backend(premultiplied_switch);
    OpaqueTextures textures(backend);
    (void)textures.upload({1, 1, {9, 9, 9, 255}});  // kPicture
    (void)textures.upload({1, 1, {9, 9, 9, 9}});    // kGlass
    Scene f;
    ImDrawList& l = f.list();
    l.AddRectFilled({0, 0}, {96, 72}, IM_COL32(40, 40, 40, 255));
    // Twice over, so that a list holding several pictures loses every needless switch.
    for (int twice = 0; twice < 2; ++twice) {
      l.AddCallback(premultiplied_switch, nullptr);
      l.AddImage(c.texture, {8.0f + 40 * twice, 8}, {40.0f + 40 * twice, 60}, {0, 0}, {1, 1},
                 c.colour);
      if (c.other_between) l.AddCallback([](const ImDrawList*, const ImDrawCmd*) {}, nullptr);
      if (c.reset) l.AddCallback(ImDrawCallback_ResetRenderState, nullptr);
    }
    l.AddRectFilled({30, 30}, {50, 50}, IM_COL32(200, 10, 10, 128));
    ImDrawData& data = f.finish();
    const int before = callbacks(l);
    const Pixels expected = drawn(data);
    EXPECT_EQ(drop_needless_blend_switches(data, textures), 2 * c.dropped);
    EXPECT_EQ(callbacks(l), before - 4 * static_cast<int>(c.dropped));
    EXPECT_EQ(drawn(data), expected);
  }
}

TEST(HiddenDraws, AnUnknownCallbackKeepsEverythingBeforeIt) {
  Scene f;
  ImDrawList& l = f.list();
  l.AddRectFilled({0, 0}, {96, 72}, IM_COL32(10, 10, 10, 255));
  l.AddCallback([](const ImDrawList*, const ImDrawCmd*) {}, nullptr);
  l.AddRectFilled({0, 0}, {96, 72}, IM_COL32(200, 10, 10, 255));
  ImDrawData& data = f.finish();
  EXPECT_EQ(drop_hidden_triangles(data, kSolid, nullptr), 0u);
}

}  // namespace
}  // namespace loom_ui::gui::hidden_draws_tests
