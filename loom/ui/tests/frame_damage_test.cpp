// Drawing only what the comparison names over the kept last frame (after moving the
// scrolled pixels) must give the pixels of the new frame drawn whole. Each scene is drawn
// by a small reference rasteriser (pixel centres, the top-left rule, whole-pixel scissors,
// straight alpha at eight bits).

#include "loom/ui/gui/frame_damage.hpp"
#include "loom/ui/gui/hidden_draws.hpp"
#include "reference_triangles.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

// A namespace of its own: the unity build puts this file beside the hidden-draws tests.
namespace loom_ui::gui::frame_damage_tests {

constexpr int kWidth = 96;
constexpr int kHeight = 80;
const ImVec2 kWhite{0.25f, 0.25f};
const auto kPicture = reinterpret_cast<ImTextureID>(std::uintptr_t{0x200});
constexpr std::array<float, 4> kClear{0.1f, 0.2f, 0.3f, 1.0f};

void begin_mark(const ImDrawList*, const ImDrawCmd*) {}
void end_mark(const ImDrawList*, const ImDrawCmd*) {}
void other_callback(const ImDrawList*, const ImDrawCmd*) {}

const FrameCallbacks kCallbacks{nullptr, {begin_mark, end_mark}, ImTextureID{}, kWhite};

using Pixels = std::vector<std::array<float, 4>>;


Pixels cleared() { return Pixels(std::size_t(kWidth) * kHeight, kClear); }

// Draws `data` into `px` within `only` (the whole frame by default).
void draw(const ImDrawData& data, Pixels& px, PixelBox only = {0, 0, kWidth, kHeight}) {
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback != nullptr) continue;
      const int sx0 = std::max({int(cmd.ClipRect.x), 0, only.x0});
      const int sy0 = std::max({int(cmd.ClipRect.y), 0, only.y0});
      const int sx1 = std::min({int(cmd.ClipRect.z), kWidth, only.x1});
      const int sy1 = std::min({int(cmd.ClipRect.w), kHeight, only.y1});
      for (unsigned e = 0; e + 2 < cmd.ElemCount; e += 3) {
        reference::cover(list, cmd, e, sx0, sy0, sx1, sy1, [&](int x, int y, const ImDrawVert* v,
                                                               const float* w, float area) {
            ImVec4 c = ImGui::ColorConvertU32ToFloat4(v[0].col);
            if (cmd.GetTexID() == kPicture) {
              // A picture that varies across the frame's pixels, by its coordinates.
              float u = 0, t = 0;
              for (int i = 0; i < 3; ++i) {
                u += w[i] / area * v[i].uv.x;
                t += w[i] / area * v[i].uv.y;
              }
              c = {std::round(u * 16) / 16, std::round(t * 16) / 16, 0.5f, c.w};
            }
            auto& dst = px[std::size_t(y) * kWidth + std::size_t(x)];
            const auto eight = [](float value) { return std::round(value * 255.0f) / 255.0f; };
            for (int k = 0; k < 3; ++k) dst[k] = eight((&c.x)[k] * c.w + dst[k] * (1 - c.w));
            dst[3] = eight(c.w + dst[3] * (1 - c.w));
        });
      }
    }
  }
}

// The kept pixels after `repaint` with the new frame `data`.
Pixels repainted(const Pixels& kept, const Repaint& repaint, const ImDrawData& data) {
  if (repaint.whole) {
    Pixels px = cleared();
    draw(data, px);
    return px;
  }
  Pixels px = kept;
  if (repaint.shift) {
    const PixelBox& a = repaint.shift->area;
    for (int y = a.y0; y < a.y1; ++y) {
      const int from = y - repaint.shift->dy;
      if (from < a.y0 || from >= a.y1) continue;
      for (int x = a.x0; x < a.x1; ++x)
        px[std::size_t(y) * kWidth + std::size_t(x)] =
            kept[std::size_t(from) * kWidth + std::size_t(x)];
    }
    for (const PixelBox& b : repaint.shift->stay) {
      EXPECT_EQ(meet(b, a), b);
      for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x)
          px[std::size_t(y) * kWidth + std::size_t(x)] = kept[std::size_t(y) * kWidth + std::size_t(x)];
    }
  }
  EXPECT_EQ(repaint.covered.size(), repaint.boxes.size());
  for (std::size_t i = 0; i < repaint.boxes.size(); ++i) {
    const PixelBox& b = repaint.boxes[i];
    // A box said to be covered is not cleared: what it held (here a colour no scene draws)
    // must not show.
    const bool covered = i < repaint.covered.size() && repaint.covered[i];
    const std::array<float, 4> under = covered ? std::array<float, 4>{1, 0, 1, 0.5f} : kClear;
    for (int y = b.y0; y < b.y1; ++y)
      for (int x = b.x0; x < b.x1; ++x) px[std::size_t(y) * kWidth + std::size_t(x)] = under;
    draw(data, px, b);
  }
  return px;
}

struct Rect {
  float x0, y0, x1, y1;
  ImU32 col;
  bool picture = false;
  float rounding = 0;  // fills only
};

// One frame: fills below the scrolled area, the area's content at its origin, fills over
// it, and a second list over everything.
struct Frame {
  std::vector<Rect> below;
  ImVec4 area{8, 6, 80, 70};
  ImVec2 origin{0, 0};
  std::vector<Rect> content;  // in content coordinates
  std::vector<Rect> over;
  std::vector<Rect> popup;
  bool marks = true;
  bool stray_callback = false;
};

struct Scene {
  ImDrawListSharedData shared;
  std::unique_ptr<ImDrawList> main, top;
  std::vector<ImDrawList*> pointers;
  ImDrawData data;

  explicit Scene(const Frame& f) {
    shared.TexUvWhitePixel = kWhite;
    shared.ClipRectFullscreen = {0, 0, float(kWidth), float(kHeight)};
    // As the toolkit draws: rounded fills as fans with a see-through fringe.
    shared.InitialFlags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill;
    shared.SetCircleTessellationMaxError(0.3f);
    main = std::make_unique<ImDrawList>(&shared);
    top = std::make_unique<ImDrawList>(&shared);
    for (ImDrawList* l : {main.get(), top.get()}) {
      l->_ResetForNewFrame();
      l->PushClipRectFullScreen();
      l->PushTextureID(ImTextureID{});
    }
    const auto fill = [](ImDrawList& l, const Rect& r, ImVec2 at) {
      if (r.picture) {
        l.AddImage(kPicture, {r.x0 + at.x, r.y0 + at.y}, {r.x1 + at.x, r.y1 + at.y}, {0, 0}, {1, 1},
                   r.col);
      } else {
        l.AddRectFilled({r.x0 + at.x, r.y0 + at.y}, {r.x1 + at.x, r.y1 + at.y}, r.col,
                        r.rounding);
      }
    };
    for (const Rect& r : f.below) fill(*main, r, {0, 0});
    main->PushClipRect({f.area.x, f.area.y}, {f.area.z, f.area.w}, true);
    if (f.marks) {
      main->AddCallback(begin_mark, loom_ui::gui::pack_content_origin(f.origin.x, f.origin.y));
    }
    for (const Rect& r : f.content) fill(*main, r, f.origin);
    if (f.marks) main->AddCallback(end_mark, nullptr);
    main->PopClipRect();
    if (f.stray_callback) main->AddCallback(other_callback, nullptr);
    for (const Rect& r : f.over) fill(*main, r, {0, 0});
    for (const Rect& r : f.popup) fill(*top, r, {0, 0});
    pointers = {main.get(), top.get()};
    data.Valid = true;
    data.CmdLists = pointers.data();
    data.CmdListsCount = 2;
    data.DisplayPos = {0, 0};
    data.DisplaySize = {float(kWidth), float(kHeight)};
    data.FramebufferScale = {1, 1};
  }
};

Pixels whole(const Frame& f) {
  Scene s(f);
  Pixels px = cleared();
  draw(s.data, px);
  return px;
}

// Compares `b` with `a` after `a` was kept, and checks the repainted pixels.
Repaint check_pair(const Frame& a, const Frame& b, const UploadNumbers& uploads = {}) {
  FrameDamage damage;
  Scene sa(a);
  (void)damage.compare(sa.data, kClear, uploads, kCallbacks);
  const Pixels kept = whole(a);
  Scene sb(b);
  const Repaint r = damage.compare(sb.data, kClear, uploads, kCallbacks);
  EXPECT_EQ(repainted(kept, r, sb.data), whole(b));
  return r;
}

Frame page_scene() {
  Frame f;
  f.below = {{0, 0, float(kWidth), float(kHeight), IM_COL32(200, 200, 210, 255)}};
  f.content = {{10, 4, 60, 50, IM_COL32(255, 255, 255, 255)},
               {14, 10, 40, 30, IM_COL32(255, 255, 255, 255), true},
               {20, 60, 70, 120, IM_COL32(255, 255, 255, 255)},
               {24, 70, 50, 80, IM_COL32(200, 20, 20, 128)}};
  f.over = {{76, 10, 80, 20, IM_COL32(90, 90, 90, 255)}};
  return f;
}

TEST(FrameDamage, TheSameFrameDrawsNothingAgain) {
  const Frame f = page_scene();
  const Repaint r = check_pair(f, f);
  EXPECT_FALSE(r.whole);
  EXPECT_FALSE(r.shift);
  EXPECT_TRUE(r.boxes.empty());
}

TEST(FrameDamage, AScrollMovesTheAreaAndDrawsWhatCameIntoView) {
  Frame a = page_scene();
  Frame b = a;
  b.origin.y = -7;                                          // the content moved up by seven pixels
  b.over[0] = {76, 12, 80, 22, IM_COL32(90, 90, 90, 255)};  // the scroll bar followed
  const Repaint r = check_pair(a, b);
  ASSERT_FALSE(r.whole);
  ASSERT_TRUE(r.shift);
  EXPECT_EQ(r.shift->dy, -7);
  EXPECT_EQ(r.shift->area, (PixelBox{8, 6, 80, 70}));
  // Far less than the area is drawn again.
  long drawn = 0;
  for (const PixelBox& b : r.boxes) drawn += long(b.x1 - b.x0) * (b.y1 - b.y0);
  EXPECT_LT(drawn, 72 * 64 / 2);
}

TEST(FrameDamage, FramesThatCannotBeComparedAreDrawnWholeOrInTheWholeArea) {
  struct Case {
    const char* what;
    void (*change)(Frame&);
    bool whole;
    bool area_again;
  };
  const Case cases[] = {
      {"an unknown callback", [](Frame& f) { f.stray_callback = true; }, true, false},
      {"part of a pixel of scroll", [](Frame& f) { f.origin.y = -2.5f; }, false, true},
      {"a sideways scroll", [](Frame& f) { f.origin.x = 3; }, false, true},
      {"a scroll past the area", [](Frame& f) { f.origin.y = -64; }, false, true},
      {"the area moved",
       [](Frame& f) {
         f.area = {8, 8, 80, 70};
       },
       false, true},
      {"no marks", [](Frame& f) { f.marks = false; }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frame a = page_scene();
    Frame b = a;
    c.change(b);
    const Repaint r = check_pair(a, b);
    EXPECT_EQ(r.whole, c.whole);
    if (c.area_again) {
      const bool covered = std::any_of(r.boxes.begin(), r.boxes.end(), [](const PixelBox& x) {
        return x.x0 <= 8 && x.y0 <= 8 && x.x1 >= 80 && x.y1 >= 70;
      });
      EXPECT_TRUE(covered);
    }
  }
}

TEST(FrameDamage, APictureUploadedAgainUnderTheSameHandleIsDrawnAgain) {
  UploadNumbers uploads;
  uploads.uploaded(reinterpret_cast<void*>(kPicture));
  FrameDamage damage;
  const Frame f = page_scene();
  Scene a(f);
  (void)damage.compare(a.data, kClear, uploads, kCallbacks);
  uploads.freed(reinterpret_cast<void*>(kPicture));
  uploads.uploaded(reinterpret_cast<void*>(kPicture));
  Scene b(f);
  const Repaint r = damage.compare(b.data, kClear, uploads, kCallbacks);
  ASSERT_FALSE(r.whole);
  // The picture's rows (content 10..30 at origin 0) are among the boxes.
  const bool covered = std::any_of(r.boxes.begin(), r.boxes.end(), [](const PixelBox& x) {
    return x.x0 <= 14 && x.y0 <= 10 && x.x1 >= 40 && x.y1 >= 30;
  });
  EXPECT_TRUE(covered);
}

// A page's picture that arrives (drawn where a placeholder was, or uploaded anew under its
// handle), still or during a scroll: drawn again across the page's columns, not across the
// whole area, and the pixels are those of the frame drawn whole.
TEST(FrameDamage, APictureThatArrivesIsDrawnAgainOnlyAcrossItsPage) {
  // A narrow page in a wide area: the page and its picture lie within columns 30..50.
  const auto scene = [](bool picture, float origin_y, bool mark = false) {
    Frame f;
    f.below = {{0, 0, float(kWidth), float(kHeight), IM_COL32(200, 200, 210, 255)}};
    f.origin.y = origin_y;
    f.content = {{30, 2, 50, 90, IM_COL32(255, 255, 255, 255)}};
    if (picture)
      f.content.push_back({32, 20, 48, 60, IM_COL32(255, 255, 255, 255), true});
    else
      f.content.push_back({38, 36, 42, 40, IM_COL32(90, 90, 90, 255)});  // the placeholder
    // A mark beside the page, in the picture's rows.
    if (mark) f.content.push_back({56, 30, 62, 36, IM_COL32(250, 200, 0, 255)});
    return f;
  };
  struct Case {
    const char* what;
    bool picture_before;  // else the placeholder
    bool uploaded_again;
    float dy;
    bool mark_before = false;  // a mark beside the page that goes with the placeholder
  };
  const Case cases[] = {
      {"the picture replaces the placeholder", false, false, 0},
      {"the picture replaces the placeholder during a scroll down", false, false, -7},
      {"the picture replaces the placeholder during a scroll up", false, false, 6},
      {"the picture is uploaded again", true, true, 0},
      {"the picture is uploaded again during a scroll", true, true, -9},
      {"the picture replaces the placeholder and a mark beside the page goes", false, false, 0,
       true},
      {"the picture replaces the placeholder and a mark goes during a scroll", false, false, -5,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UploadNumbers uploads;
    uploads.uploaded(reinterpret_cast<void*>(kPicture));
    FrameDamage damage;
    const Frame a = scene(c.picture_before, -4, c.mark_before);
    Scene sa(a);
    (void)damage.compare(sa.data, kClear, uploads, kCallbacks);
    if (c.uploaded_again) {
      uploads.freed(reinterpret_cast<void*>(kPicture));
      uploads.uploaded(reinterpret_cast<void*>(kPicture));
    }
    const Frame b = scene(true, -4 + c.dy);
    Scene sb(b);
    const Repaint r = damage.compare(sb.data, kClear, uploads, kCallbacks);
    ASSERT_FALSE(r.whole);
    EXPECT_EQ(repainted(whole(a), r, sb.data), whole(b));
    EXPECT_EQ(r.shift.has_value(), c.dy != 0);
    // Every box but the rows that came into view lies within the page's columns (and a
    // pixel round).
    const int dy = static_cast<int>(c.dy);
    const int came_y0 = dy < 0 ? 70 + dy : 6, came_y1 = dy < 0 ? 70 : 6 + dy;
    bool picture_drawn = false;
    for (const PixelBox& x : r.boxes) {
      if (x.y0 >= came_y0 && x.y1 <= came_y1) continue;
      EXPECT_GE(x.x0, 29);
      EXPECT_LE(x.x1, c.mark_before ? 63 : 51);
      if (x.x0 <= 32 && x.x1 >= 48) picture_drawn = true;
    }
    EXPECT_TRUE(picture_drawn);
  }
}

// The rows that come into view over a fill of one colour below the area need no clearing;
// where nothing is drawn below the area, or the fill leaves part of a box bare, they do.
TEST(FrameDamage, ABoxOverAnOpaqueFillIsNotCleared) {
  struct Case {
    const char* what;
    std::vector<Rect> below;
    bool covered;
  };
  const Case cases[] = {
      {"a fill under the whole frame", {{0, 0, float(kWidth), float(kHeight), IM_COL32(200, 200, 210, 255)}},
       true},
      {"a fill under the area alone", {{8, 6, 80, 70, IM_COL32(30, 30, 30, 255)}}, true},
      {"nothing below the area", {}, false},
      {"a see-through fill", {{0, 0, float(kWidth), float(kHeight), IM_COL32(200, 200, 210, 128)}},
       false},
      {"a fill that leaves the bottom rows bare", {{8, 6, 80, 66, IM_COL32(30, 30, 30, 255)}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frame a = page_scene();
    a.below = c.below;
    a.over.clear();
    Frame b = a;
    b.origin.y = -5;
    const Repaint r = check_pair(a, b);
    ASSERT_FALSE(r.whole);
    ASSERT_TRUE(r.shift);
    // The rows that came into view, 65..70.
    bool found = false;
    for (std::size_t i = 0; i < r.boxes.size(); ++i) {
      const PixelBox& x = r.boxes[i];
      if (x.y0 <= 65 && x.y1 >= 70 && x.x0 <= 8 && x.x1 >= 80) {
        found = true;
        EXPECT_EQ(r.covered[i] != 0, c.covered);
      }
    }
    EXPECT_TRUE(found);
  }
}

// A bar over the scrolled area's edge (partly outside it) that stays where it is: during a
// scroll what is drawn again lies inside the area, where pixels moved under the bar.
TEST(FrameDamage, ABarOverTheAreasEdgeIsDrawnAgainOnlyInsideTheArea) {
  for (const float dy : {-7.0f, 5.0f, -20.0f}) {
    SCOPED_TRACE(dy);
    Frame a = page_scene();
    a.over = {{3, 2, 20, 40, IM_COL32(60, 60, 60, 255)}, {12, 30, 24, 44, IM_COL32(0, 0, 0, 90)}};
    Frame b = a;
    b.origin.y = dy;
    const Repaint r = check_pair(a, b);
    ASSERT_FALSE(r.whole);
    ASSERT_TRUE(r.shift);
    for (const PixelBox& x : r.boxes) {
      EXPECT_GE(x.x0, 8);
      EXPECT_GE(x.y0, 6);
      EXPECT_LE(x.x1, 80);
      EXPECT_LE(x.y1, 70);
    }
  }
}

// A bar fixed over the scrolled area with an opaque inside (a rounded fill, a shadow
// around it and marks on it): its inside keeps its pixels while the rows under it move,
// and neither the rows that come into view nor a picture that arrives are drawn again
// there; a see-through bar or one that changes is drawn again.
TEST(FrameDamage, AnOpaqueBarOverTheAreaKeepsItsPixelsWhileTheRowsUnderItMove) {
  const auto scene = [](float origin_y, ImU32 bar, bool picture, ImU32 mark) {
    Frame f = page_scene();
    f.origin.y = origin_y;
    if (!picture) f.content[1].picture = false;
    f.over = {{10, 8, 50, 54, IM_COL32(0, 0, 0, 40), false, 8},  // the shadow
              {12, 10, 48, 50, bar, false, 7},
              {20, 20, 30, 30, mark}};
    return f;
  };
  const ImU32 opaque = IM_COL32(240, 240, 240, 255), mark = IM_COL32(20, 90, 200, 255);
  struct Case {
    const char* what;
    float dy;
    ImU32 bar_before, bar_after, mark_after;
    bool picture_arrives;
    bool stays;  // the bar's inside keeps its pixels and is not drawn
  };
  const Case cases[] = {
      {"a scroll down", -7, opaque, opaque, mark, false, true},
      {"a scroll up, the rows coming in under the bar", 6, opaque, opaque, mark, false, true},
      {"a long scroll", -30, opaque, opaque, mark, false, true},
      {"a picture that arrives under the bar, still", 0, opaque, opaque, mark, true, true},
      {"a picture that arrives under the bar during a scroll", -5, opaque, opaque, mark, true,
       true},
      {"a see-through bar", -7, IM_COL32(240, 240, 240, 200), IM_COL32(240, 240, 240, 200), mark,
       false, false},
      {"a mark on the bar that changes", -7, opaque, opaque, IM_COL32(200, 20, 20, 255), false,
       false},
      {"a bar that turns opaque", -7, IM_COL32(240, 240, 240, 200), opaque, mark, false, false},
  };
  // The bar's inside, less its rounded corners.
  const PixelBox inside{15, 16, 45, 44};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UploadNumbers uploads;
    uploads.uploaded(reinterpret_cast<void*>(kPicture));
    FrameDamage damage;
    const Frame a = scene(-4, c.bar_before, !c.picture_arrives, mark);
    Scene sa(a);
    (void)damage.compare(sa.data, kClear, uploads, kCallbacks);
    const Frame b = scene(-4 + c.dy, c.bar_after, true, c.mark_after);
    Scene sb(b);
    const Repaint r = damage.compare(sb.data, kClear, uploads, kCallbacks);
    ASSERT_FALSE(r.whole);
    EXPECT_EQ(repainted(whole(a), r, sb.data), whole(b));
    EXPECT_EQ(r.shift.has_value(), c.dy != 0);
    long drawn_inside = 0;
    for (const PixelBox& x : r.boxes) {
      const PixelBox m = meet(x, inside);
      if (!m.empty()) drawn_inside += long(m.x1 - m.x0) * (m.y1 - m.y0);
    }
    const bool stayed =
        !r.shift || std::any_of(r.shift->stay.begin(), r.shift->stay.end(),
                                [&](const PixelBox& x) { return meet(x, inside) == inside; });
    if (c.stays) {
      EXPECT_EQ(drawn_inside, 0);
      EXPECT_TRUE(stayed);
    } else {
      EXPECT_GT(drawn_inside, 0);
    }
  }
}

// The window's textures: every upload is the opaque picture, and the marks around the
// scrolled area are known, as the window's renderer has them.
class WindowTextures final : public TextureBackend {
 public:
  void* upload(const ImageView&) override { return reinterpret_cast<void*>(kPicture); }
  void free(void*) override {}
  ContentMarks content_marks() const override { return {begin_mark, end_mark}; }
};

// A page taller than the area scrolls under the area's top edge, its sheet a pixel wider
// than its picture, as the window draws it after dropping what lies hidden (the sheet then
// shows only as the strip beside the picture): each step draws again the rows that came
// into view and not the page's whole height, and the pixels are those of the frame drawn
// whole.
TEST(FrameDamage, APageScrollingUnderTheAreasEdgeIsDrawnAgainOnlyWhereItCameIntoView) {
  WindowTextures backend;
  OpaqueTextures textures(backend);
  ASSERT_EQ(textures.upload(Image{1, 1, {9, 9, 9, 255}}), reinterpret_cast<void*>(kPicture));
  Frame f;
  f.below = {{0, 0, float(kWidth), float(kHeight), IM_COL32(200, 200, 210, 255)}};
  f.content = {{20, -40, 61, 300, IM_COL32(255, 255, 255, 255)},
               {20, -40, 60, 300, IM_COL32(255, 255, 255, 255), true}};
  constexpr int kStep = 5;
  FrameDamage damage;
  Pixels kept = cleared();
  for (int step = 0; step < 8; ++step) {
    SCOPED_TRACE(step);
    Frame next = f;
    next.origin.y = -float(step * kStep);
    Scene s(next);
    (void)drop_hidden_triangles(s.data, {ImTextureID{}, kWhite}, &textures);
    const Repaint r = damage.compare(s.data, kClear, textures.uploads(), kCallbacks);
    kept = repainted(kept, r, s.data);
    ASSERT_EQ(kept, whole(next));
    if (step == 0) continue;
    ASSERT_TRUE(r.shift);
    long drawn = 0;
    for (const PixelBox& b : r.boxes) drawn += long(b.x1 - b.x0) * (b.y1 - b.y0);
    // The area is 72 pixels wide: the rows that came into view, and a tile's rounding.
    EXPECT_LE(drawn, 72L * 2 * kStep);
  }
}

// The random scenes' numbers, from a seed: a whole one from lo to hi, and a colour, opaque or
// see-through.
struct Dice {
  explicit Dice(unsigned seed) : rng(seed) {}
  int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  int operator()(int lo, int hi) { return pick(lo, hi); }
  ImU32 colour(bool opaque) {
    return IM_COL32(pick(0, 255), pick(0, 255), pick(0, 255), opaque ? 255 : pick(40, 220));
  }
  std::mt19937 rng;
};

// Random scenes with rounded bars over the area, opaque or not, that stay, move or change
// while the content scrolls under them: each repainted frame equals the frame drawn whole.
TEST(FrameDamage, RandomScrollsUnderRoundedBarsRepaintTheSamePixelsAsWholeFrames) {
  Dice pick(1050);
  const auto colour = [&](bool opaque) { return pick.colour(opaque); };
  const auto bar = [&] {
    const int x0 = pick(-10, 80), y0 = pick(-10, 60);
    return Rect{float(x0), float(y0), float(x0 + pick(8, 50)), float(y0 + pick(8, 60)),
                colour(pick(0, 3) != 0), false, float(pick(0, 10))};
  };
  int stayed = 0;
  for (int scene = 0; scene < 40; ++scene) {
    Frame f = page_scene();
    f.area = {float(pick(0, 10)), float(pick(0, 10)), float(pick(70, 96)), float(pick(60, 80))};
    f.over = {bar()};
    if (pick(0, 1) == 0) f.over.push_back(bar());
    if (pick(0, 2) == 0) f.over.push_back({f.over[0].x0 + 4, f.over[0].y0 + 4, f.over[0].x0 + 9,
                                           f.over[0].y0 + 9, colour(true)});
    FrameDamage damage;
    Pixels kept = cleared();
    for (int step = 0; step < 6; ++step) {
      Frame next = f;
      next.origin.y = f.origin.y - static_cast<float>(pick(-12, 12));
      if (pick(0, 4) == 0) next.over[0] = bar();
      if (pick(0, 4) == 0) next.content[0].col = colour(true);
      Scene s(next);
      const Repaint r = damage.compare(s.data, kClear, {}, kCallbacks);
      if (r.shift && !r.shift->stay.empty()) ++stayed;
      kept = repainted(kept, r, s.data);
      ASSERT_EQ(kept, whole(next)) << "scene " << scene << " step " << step;
      f = next;
    }
  }
  EXPECT_GT(stayed, 60);
}

// Random scenes: content scrolled by whole pixels with fills, pictures and see-through
// fills, changes to some of it, bars over the area and a popup list; each repainted
// frame equals the frame drawn whole, frame after frame.
TEST(FrameDamage, RandomScrollsRepaintTheSamePixelsAsWholeFrames) {
  Dice pick(105);
  const auto colour = [&](bool opaque) { return pick.colour(opaque); };
  const auto rect = [&](int w, int h, bool opaque) {
    const int x0 = pick(-10, w), y0 = pick(-10, h);
    return Rect{float(x0),      float(y0),      float(x0 + pick(1, 50)), float(y0 + pick(1, 40)),
                colour(opaque), pick(0, 4) == 0};
  };
  int shifted = 0;
  for (int scene = 0; scene < 120; ++scene) {
    Frame f;
    f.below = {{0, 0, float(kWidth), float(kHeight), colour(true)}};
    if (pick(0, 2) == 0) f.below.push_back(rect(kWidth, kHeight, pick(0, 1) == 0));
    f.area = {float(pick(0, 10)), float(pick(0, 10)), float(pick(70, 96)), float(pick(60, 80))};
    for (int i = 0; i < pick(1, 8); ++i) f.content.push_back(rect(90, 200, pick(0, 2) != 0));
    if (pick(0, 1) == 0) f.over.push_back(rect(kWidth, kHeight, pick(0, 1) == 0));
    if (pick(0, 3) == 0) f.popup.push_back(rect(kWidth, kHeight, true));
    FrameDamage damage;
    Pixels kept = cleared();
    for (int step = 0; step < 6; ++step) {
      Frame next = f;
      next.origin.y = f.origin.y - static_cast<float>(pick(-12, 12));
      if (pick(0, 3) == 0 && !next.content.empty())
        next.content[std::size_t(pick(0, int(next.content.size()) - 1))].col = colour(true);
      if (pick(0, 3) == 0) next.over = {rect(kWidth, kHeight, pick(0, 1) == 0)};
      if (pick(0, 5) == 0) next.popup = {};
      Scene s(next);
      const Repaint r = damage.compare(s.data, kClear, {}, kCallbacks);
      if (r.shift) ++shifted;
      kept = repainted(kept, r, s.data);
      ASSERT_EQ(kept, whole(next)) << "scene " << scene << " step " << step;
      f = next;
    }
  }
  // Most steps moved kept pixels rather than drawing the area again.
  EXPECT_GT(shifted, 300);
}

}  // namespace loom_ui::gui::frame_damage_tests
