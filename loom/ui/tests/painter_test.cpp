// The painter's shapes: drawn inside its clip only, a turn and a fade of what was painted
// since a mark (the fade scales the alpha exactly as the disabled groups of the chrome need
// it); the clip an enclosing push set, and channels that put a later one above.

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "loom/ui/gui/harness.hpp"

namespace loom_ui::gui {
namespace {

// Every command drawn since `from` went in under a clip inside `clip`.
void expect_drawn_inside(const ImDrawList& list, int from, Rect clip) {
  for (int i = from; i < list.CmdBuffer.Size; ++i) {
    const ImVec4 c = list.CmdBuffer[i].ClipRect;
    if (list.CmdBuffer[i].ElemCount == 0) continue;
    EXPECT_GE(c.x, clip.x0);
    EXPECT_GE(c.y, clip.y0);
    EXPECT_LE(c.z, clip.x1);
    EXPECT_LE(c.w, clip.y1);
  }
}

// A frame whose painter has drawn one rectangle, then `body(p, list, mark)`, the mark being
// the vertex count after it: what a change since the mark does, and what it leaves before.
void after_a_marked_rect(const std::function<void(Painter&, ImDrawList*, int)>& body) {
  Harness h;
  h.frame(0, [&](Ui& ui) {
    Painter p = ui.painter();
    p.rect_filled({0, 0, 10, 10}, {200, 100, 50, 255});
    body(p, p.draw_list(), p.vertex_count());
  });
}

TEST(Painter, ShapesDrawInTheirClipAndDegenerateOnesDrawNothing) {
  Harness h;
  h.frame(0, [](Ui& ui) {
    Painter p = ui.painter().with_clip({10, 10, 50, 50});
    EXPECT_EQ(p.clip(), (Rect{10, 10, 50, 50}));
    ImDrawList* list = p.draw_list();
    const int before = p.vertex_count();
    const int commands = list->CmdBuffer.Size;
    p.circle_filled({30, 30}, 8, {255, 0, 0, 255}, 12);
    p.circle_stroke({30, 30}, 8, {0, 0, 255, 255}, 1, 12);
    p.triangle_filled({12, 12}, {20, 12}, {12, 20}, {0, 255, 0, 255});
    const std::array<Vec2, 4> quad{{{12, 40}, {20, 40}, {20, 48}, {12, 48}}};
    p.convex_filled(quad, {0, 0, 0, 255});
    EXPECT_GT(p.vertex_count(), before);
    // Each shape went in under the painter's clip.
    expect_drawn_inside(*list, commands, {10, 10, 50, 50});
    const int drawn = p.vertex_count();
    const std::array<Vec2, 2> line{{{0, 0}, {5, 5}}};
    p.convex_filled(line, {0, 0, 0, 255});
    p.convex_filled({}, {0, 0, 0, 255});
    EXPECT_EQ(p.vertex_count(), drawn);
  });
}

TEST(Painter, FadeScalesOnlyTheAlphaOfWhatCameAfterTheMark) {
  after_a_marked_rect([](Painter& p, ImDrawList* list, int mark) {
    // Every alpha (Dear ImGui skips the transparent one), then faded to two fifths.
    for (int a = 0; a < 256; ++a) {
      const auto v = static_cast<std::uint8_t>(a);
      p.rect_filled({0, 0, 4, 4}, {v, v, v, v});
    }
    std::vector<ImU32> colours;
    for (int i = mark; i < list->VtxBuffer.Size; ++i) colours.push_back(list->VtxBuffer[i].col);
    const ImU32 kept = list->VtxBuffer[0].col;
    p.fade_since(mark, 0.4f);
    EXPECT_EQ(list->VtxBuffer[0].col, kept);
    for (int i = mark; i < list->VtxBuffer.Size; ++i) {
      const ImU32 old = colours[static_cast<std::size_t>(i - mark)];
      const ImU32 a = (old >> IM_COL32_A_SHIFT) & 0xFF;
      const ImU32 now = list->VtxBuffer[i].col;
      EXPECT_EQ(now & ~IM_COL32_A_MASK, old & ~IM_COL32_A_MASK);
      EXPECT_EQ((now >> IM_COL32_A_SHIFT) & 0xFF, (a * 2) / 5) << a;
    }
  });
}

// A turn moves only what came after the mark, about the centre, and a positive angle goes
// counter-clockwise on the screen, whose y grows downwards.
TEST(Painter, TurnMovesOnlyWhatCameAfterTheMark) {
  after_a_marked_rect([](Painter& p, ImDrawList* list, int mark) {
    const ImVec2 kept = list->VtxBuffer[0].pos;
    // A bar from the centre to the right.
    p.rect_filled({100, 99, 120, 101}, {0, 0, 0, 255});
    std::vector<ImVec2> start;
    for (int i = mark; i < list->VtxBuffer.Size; ++i) start.push_back(list->VtxBuffer[i].pos);
    const struct {
      float degrees;
      float cos, sin;
    } rows[] = {{90, 0, 1}, {-90, 0, -1}, {180, -1, 0}, {45, 0.70710678f, 0.70710678f}};
    for (const auto& row : rows) {
      p.turn_since(mark, {100, 100}, row.degrees * 3.14159265f / 180);
      for (int i = mark; i < list->VtxBuffer.Size; ++i) {
        const ImVec2 b = start[static_cast<std::size_t>(i - mark)];
        const ImVec2 v = list->VtxBuffer[i].pos;
        const float dx = b.x - 100, dy = b.y - 100;
        // Counter-clockwise as seen: a point right of the centre rises (its y falls).
        EXPECT_NEAR(v.x, 100 + dx * row.cos + dy * row.sin, 1e-3) << row.degrees;
        EXPECT_NEAR(v.y, 100 - dx * row.sin + dy * row.cos, 1e-3) << row.degrees;
      }
      p.turn_since(mark, {100, 100}, -row.degrees * 3.14159265f / 180);
    }
    // The bar's far end after a quarter turn stands above the centre.
    p.turn_since(mark, {100, 100}, 3.14159265f / 2);
    float top = 100;
    for (int i = mark; i < list->VtxBuffer.Size; ++i) top = std::min(top, list->VtxBuffer[i].pos.y);
    EXPECT_LT(top, 81);
    EXPECT_EQ(list->VtxBuffer[0].pos.x, kept.x);
    EXPECT_EQ(list->VtxBuffer[0].pos.y, kept.y);
  });
}

TEST(Painter, LinesQuadsAndTextKeepToTheClipAndEmptyOnesDrawNothing) {
  Harness h;
  h.frame(0, [](Ui& ui) {
    Painter p = ui.painter().with_clip({10, 10, 50, 50});
    ImDrawList* list = p.draw_list();
    const int commands = list->CmdBuffer.Size;
    const int before = p.vertex_count();
    const std::array<Vec2, 1> dot{{{20, 20}}};
    p.polyline(dot, {0, 0, 0, 255}, 1);
    p.image_quad(nullptr, {{{12, 12}, {40, 12}, {40, 40}, {12, 40}}}, {255, 255, 255, 255});
    p.text(nullptr, 13, {12, 12}, {0, 0, 0, 255}, "none");
    EXPECT_EQ(p.vertex_count(), before);
    const std::array<Vec2, 3> path{{{0, 0}, {30, 30}, {60, 0}}};
    p.polyline(path, {0, 0, 0, 255}, 2, true);
    p.rect_filled({12, 12, 40, 40}, {0, 255, 0, 255}, 4, Corners::Top);
    p.text(ImGui::GetFont(), 13, {12, 12}, {0, 0, 0, 255}, "Ag");
    EXPECT_GT(p.vertex_count(), before);
    expect_drawn_inside(*list, commands, {10, 10, 50, 50});
  });
}

TEST(Painter, TakesTheEnclosingClipAndPaintsLaterChannelsAbove) {
  Harness h;
  h.frame(0, [](Ui& ui) {
    Painter p = ui.painter();
    ImDrawList* list = p.draw_list();
    list->PushClipRect({20, 20}, {30, 30}, true);
    EXPECT_EQ(p.in_current_clip().clip(), (Rect{20, 20, 30, 30}));
    list->PopClipRect();
    // The fill painted second into the lower channel is drawn first.
    p.split_channels(2);
    p.set_channel(1);
    p.rect_filled({0, 0, 10, 10}, {255, 0, 0, 255});
    p.set_channel(0);
    p.rect_filled({0, 0, 10, 10}, {0, 0, 255, 255});
    p.merge_channels();
    ASSERT_GT(list->IdxBuffer.Size, 0);
    const auto last = list->IdxBuffer[list->IdxBuffer.Size - 1];
    EXPECT_EQ(list->VtxBuffer[last].col, to_straight({255, 0, 0, 255}));
    const auto first = list->IdxBuffer[list->IdxBuffer.Size - 12];
    EXPECT_EQ(list->VtxBuffer[first].col, to_straight({0, 0, 255, 255}));
  });
}

}  // namespace
}  // namespace loom_ui::gui
