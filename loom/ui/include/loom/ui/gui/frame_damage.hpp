#pragma once
// What of a kept picture of the last frame a new frame must draw again. A software
// rasteriser shades every pixel of every frame it is given; most frames change a few
// pixels, and a scroll moves the document area's pixels without changing them. The
// renderer keeps the last frame, moves the scrolled area's pixels by the scroll and draws
// only what this comparison names.
//
// Every frame is compared with the one before it, tile by tile (screen tiles for what is
// fixed on the screen, content bands for what moves with the scroll), by a hash of what
// each draws: vertices, colours, texture coordinates, the texture's upload, the blend and
// the scissor. The scrolled area is the part of a draw list between the two content marks
// (whose data is the content's origin); it may move by whole pixels up or down.

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "loom/ui/gui/textures.hpp"

namespace loom_ui::gui {

// Pixels of the framebuffer, rows from the top; x1 and y1 are past the end.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// The pixels in both boxes.
inline PixelBox meet(const PixelBox& a, const PixelBox& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The least box holding both.
inline PixelBox join(const PixelBox& a, const PixelBox& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// More than `most` boxes become the one box around them all: each box costs a pass or a
// copy of its own.
inline void join_beyond(std::vector<PixelBox>& boxes, std::size_t most) {
  if (boxes.size() <= most) return;
  PixelBox all = boxes.front();
  for (const PixelBox& b : boxes) all = join(all, b);
  boxes = {all};
}

// Before drawing: the kept pixels of `area` move down by `dy` (up when negative); pixels
// whose source lies outside the area are among the boxes drawn again. The pixels of the
// `stay` boxes (inside the area) keep their place: an opaque bar fixed over the moving
// pixels shows the same there before and after.
struct PixelShift {
  PixelBox area;
  int dy = 0;
  std::vector<PixelBox> stay;
};

struct Repaint {
  bool whole = true;
  bool keep = true;  // false: draw straight to the window and keep nothing
  std::optional<PixelShift> shift;
  std::vector<PixelBox> boxes;  // drawn again after the shift: cleared, then drawn
  // Per box: an opaque fill drawn first covers every pixel of it, so that what the box held
  // does not show and the box needs no clearing.
  std::vector<char> covered;
  // Per box (when given): the first command drawn in it, counted over all the frame's lists
  // in order; the commands before it lie under an opaque picture or fill covering the box.
  std::vector<std::size_t> first_command;
};

// Each texture upload gets a number of its own, so that a handle the renderer hands out
// again after a free never passes for the picture it had before.
class UploadNumbers {
 public:
  void uploaded(void* handle) { numbers_[handle] = ++last_; }
  void freed(void* handle) { numbers_.erase(handle); }
  std::uint64_t of(ImTextureID id) const;

 private:
  std::unordered_map<void*, std::uint64_t> numbers_;
  std::uint64_t last_ = 0;
};

// What the comparison knows of a frame's callbacks.
// and of its solid fills: the font atlas and its plain white texel.
struct FrameCallbacks {
  loom_ui::gui::DrawCallback premultiplied = nullptr;
  loom_ui::gui::ContentMarks marks;
  ImTextureID atlas{};
  ImVec2 white_uv{0, 0};
};

class FrameDamage {
 public:
  static constexpr int kTile = 32;

  // What to draw of `data` over the kept picture of the last frame compared. The first
  // frame, a new size or clear colour, a callback other than the blend switches and the
  // marks, and a frame after forget() are drawn whole.
  Repaint compare(const ImDrawData& data, std::array<float, 4> clear, const UploadNumbers& uploads,
                  const FrameCallbacks& callbacks);
  // The kept picture is gone or stale (fonts uploaded again, a frame not drawn).
  void forget() { last_.reset(); }

 private:
  struct Seen {
    int width = 0, height = 0;
    int tiles_x = 0, tiles_y = 0;
    std::array<float, 4> clear{};
    std::vector<std::uint64_t> tile_hash;  // what is fixed on the screen, per tile
    // What is drawn over the scrolled area, and the opaque fills among it (their insides,
    // which hide whatever lies below them), in pixels within the area.
    std::vector<PixelBox> over;
    std::vector<PixelBox> opaque_over;
    std::vector<char> base_known;          // below the scrolled area: one colour, per tile
    std::vector<std::uint32_t> base_colour;
    std::vector<char> base_filled;  // in the scrolled area: covered by an opaque fill, per tile
    bool has_area = false;
    PixelBox area;
    int offset_y = 0;  // screen row = content row + offset_y
    float origin_x = 0;
    bool whole_pixels = false;
    // A content band of kTile rows: the hash of what it draws and the columns it draws in,
    // so that a band that changed (a page's picture arriving) is drawn again only across
    // what it and the band before it covered, not across the whole area.
    struct Band {
      std::uint64_t hash = 0;
      int x0 = 0, x1 = 0;
    };
    std::unordered_map<int, Band> bands;
  };
  std::optional<Seen> last_;
  // One comparison on its way, stage by stage (frame_damage.cpp).
  struct Compare;
};

}  // namespace loom_ui::gui
