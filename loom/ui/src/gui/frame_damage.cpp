#include "loom/ui/gui/frame_damage.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace loom_ui::gui {

std::uint64_t UploadNumbers::of(ImTextureID id) const {
  auto it = numbers_.find(reinterpret_cast<void*>(id));
  return it == numbers_.end() ? 0 : it->second;
}

namespace {

// The parts of `box` outside `hole`: none, `box` itself, or up to four boxes.
void cut_out(const PixelBox& box, const PixelBox& hole, std::vector<PixelBox>& out) {
  const PixelBox h = meet(box, hole);
  if (box.empty()) return;
  if (h.empty()) {
    out.push_back(box);
    return;
  }
  const PixelBox parts[4] = {{box.x0, box.y0, box.x1, h.y0},
                             {box.x0, h.y1, box.x1, box.y1},
                             {box.x0, h.y0, h.x0, h.y1},
                             {h.x1, h.y0, box.x1, h.y1}};
  for (const PixelBox& part : parts)
    if (!part.empty()) out.push_back(part);
}

// `boxes` less every one of `holes`.
void cut_holes(std::vector<PixelBox>& boxes, const std::vector<PixelBox>& holes) {
  for (const PixelBox& hole : holes) {
    std::vector<PixelBox> left;
    for (const PixelBox& b : boxes) cut_out(b, hole, left);
    boxes = std::move(left);
  }
}

std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= h >> 31;
  h *= 0xbf58476d1ce4e5b9ull;
  return h ^ (h >> 27);
}

std::uint64_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

std::uint64_t bits(float a, float b) { return (bits(a) << 32) | bits(b); }

// The pixels a command may draw: the union of the scissors both renderers cut from its
// clip rectangle (OpenGL's measured from the bottom, Vulkan's clamped to the framebuffer),
// and whether they are the same.
struct Scissor {
  PixelBox any;
  bool exact = false;
};

Scissor scissor_of(const ImDrawCmd& cmd, ImVec2 off, ImVec2 scale, int w, int h) {
  const float x0 = (cmd.ClipRect.x - off.x) * scale.x, y0 = (cmd.ClipRect.y - off.y) * scale.y;
  const float x1 = (cmd.ClipRect.z - off.x) * scale.x, y1 = (cmd.ClipRect.w - off.y) * scale.y;
  if (!(x1 > x0) || !(y1 > y0)) return {};
  const float fh = static_cast<float>(h);
  const int gx = static_cast<int>(x0), gw = static_cast<int>(x1 - x0);
  const int gy = static_cast<int>(fh - y1), gh = static_cast<int>(y1 - y0);
  const PixelBox gl{gx, h - gy - gh, gx + gw, h - gy};
  const float vx0 = std::max(x0, 0.0f), vy0 = std::max(y0, 0.0f);
  const float vx1 = std::min(x1, static_cast<float>(w)), vy1 = std::min(y1, fh);
  PixelBox vk{};
  if (vx1 > vx0 && vy1 > vy0) {
    vk = {static_cast<int>(vx0), static_cast<int>(vy0),
          static_cast<int>(vx0) + static_cast<int>(vx1 - vx0),
          static_cast<int>(vy0) + static_cast<int>(vy1 - vy0)};
  }
  const PixelBox frame{0, 0, w, h};
  const PixelBox g = meet(gl, frame);
  if (vk.empty()) return {g, g.empty()};
  if (g.empty()) return {vk, false};
  return {join(g, vk), g == vk};
}

int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// A rectangle the toolkit writes as four vertices of its own in two triangles, filled in
// one opaque colour from the atlas's white texel: what lies below it does not show.
bool opaque_fill_at(const ImDrawList& list, const ImDrawCmd& cmd, unsigned at, unsigned end,
                    ImTextureID atlas, ImVec2 white, ImVec2 off, ImVec2 scale, PixelBox& box_out,
                    std::uint32_t& colour) {
  const auto& idx = list.IdxBuffer;
  if (at + 6 > end || cmd.GetTexID() != atlas) return false;
  const ImDrawIdx v = idx[static_cast<int>(at)];
  if (idx[static_cast<int>(at + 1)] != v + 1 || idx[static_cast<int>(at + 2)] != v + 2 ||
      idx[static_cast<int>(at + 3)] != v || idx[static_cast<int>(at + 4)] != v + 2 ||
      idx[static_cast<int>(at + 5)] != v + 3)
    return false;
  const std::size_t first = static_cast<std::size_t>(v) + cmd.VtxOffset;
  if (first + 3 >= static_cast<std::size_t>(list.VtxBuffer.Size)) return false;
  const ImDrawVert* c = &list.VtxBuffer[static_cast<int>(first)];
  for (int i = 0; i < 4; ++i)
    if (c[i].col != c[0].col || c[i].uv.x != white.x || c[i].uv.y != white.y) return false;
  if ((c[0].col & IM_COL32_A_MASK) != IM_COL32_A_MASK) return false;
  const bool across = c[1].pos.y == c[0].pos.y && c[1].pos.x == c[2].pos.x &&
                      c[3].pos.x == c[0].pos.x && c[3].pos.y == c[2].pos.y;
  const bool down = c[1].pos.x == c[0].pos.x && c[1].pos.y == c[2].pos.y &&
                    c[3].pos.y == c[0].pos.y && c[3].pos.x == c[2].pos.x;
  if (!across && !down) return false;
  // The pixels whose centres lie inside (or on the top-left edges of) the rectangle.
  const auto first_centre = [](float v) { return static_cast<int>(std::ceil(v - 0.5f)); };
  const float x0 = (std::min(c[0].pos.x, c[2].pos.x) - off.x) * scale.x;
  const float x1 = (std::max(c[0].pos.x, c[2].pos.x) - off.x) * scale.x;
  const float y0 = (std::min(c[0].pos.y, c[2].pos.y) - off.y) * scale.y;
  const float y1 = (std::max(c[0].pos.y, c[2].pos.y) - off.y) * scale.y;
  box_out = {first_centre(x0), first_centre(y0), first_centre(x1), first_centre(y1)};
  colour = c[0].col;
  return true;
}

// A convex polygon filled in one opaque colour from the atlas's white texel, as the toolkit
// writes one (a rounded rectangle, a plain one): a fan of triangles around its first
// vertex, each the next point on. Gives the number of indices the fan takes and a box of
// whole pixels inside it, whose every pixel the fan's triangles alone cover; 0 when the
// triangles at `at` are no such fan.
unsigned opaque_fan_at(const ImDrawList& list, const ImDrawCmd& cmd, unsigned at, unsigned end,
                       ImTextureID atlas, ImVec2 white, ImVec2 off, ImVec2 scale,
                       PixelBox& inside) {
  const auto& idx = list.IdxBuffer;
  const auto& vtx = list.VtxBuffer;
  if (at + 6 > end || cmd.GetTexID() != atlas) return 0;
  const ImDrawIdx v = idx[static_cast<int>(at)];
  std::vector<ImDrawIdx> order{v, idx[static_cast<int>(at + 1)], idx[static_cast<int>(at + 2)]};
  unsigned next = at + 3;
  while (next + 3 <= end && idx[static_cast<int>(next)] == v &&
         idx[static_cast<int>(next + 1)] == order.back()) {
    order.push_back(idx[static_cast<int>(next + 2)]);
    next += 3;
  }
  std::vector<ImVec2> p;
  p.reserve(order.size());
  std::uint32_t colour = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::size_t at_vertex = static_cast<std::size_t>(order[i]) + cmd.VtxOffset;
    if (at_vertex >= static_cast<std::size_t>(vtx.Size)) return 0;
    const ImDrawVert& w = vtx[static_cast<int>(at_vertex)];
    if (i == 0) colour = w.col;
    // The fan ends at the first point of another colour: the see-through fringe around an
    // anti-aliased fill begins with a triangle that would continue it.
    if (w.col != colour || w.uv.x != white.x || w.uv.y != white.y) break;
    const ImVec2 q{(w.pos.x - off.x) * scale.x, (w.pos.y - off.y) * scale.y};
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || std::abs(q.x) > 1e6f || std::abs(q.y) > 1e6f)
      return 0;
    p.push_back(q);
  }
  if (p.size() < 4 || (colour & IM_COL32_A_MASK) != IM_COL32_A_MASK) return 0;
  // Convex, wound one way and around once: then the fan covers the polygon exactly once.
  const std::size_t n = p.size();
  double turned = 0;
  int sign = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const ImVec2 a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
    const double ux = b.x - a.x, uy = b.y - a.y, wx = c.x - b.x, wy = c.y - b.y;
    const double cross = ux * wy - uy * wx, dot = ux * wx + uy * wy;
    if (ux == 0 && uy == 0) return 0;
    const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
    if (s != 0 && sign != 0 && s != sign) return 0;
    if (s != 0) sign = s;
    turned += std::atan2(cross, dot);
  }
  if (sign == 0 || std::abs(std::abs(turned) - 2 * std::numbers::pi) > 1e-3) return 0;
  // The rows a vertical line crosses the polygon in, and the columns a horizontal one.
  const auto span = [&](float at_v, bool vertical) {
    float lo = INFINITY, hi = -INFINITY;
    for (std::size_t i = 0; i < n; ++i) {
      const ImVec2 a = p[i], b = p[(i + 1) % n];
      const float a0 = vertical ? a.x : a.y, b0 = vertical ? b.x : b.y;
      const float a1 = vertical ? a.y : a.x, b1 = vertical ? b.y : b.x;
      if ((a0 < at_v && b0 < at_v) || (a0 > at_v && b0 > at_v)) continue;
      const float t = b0 == a0 ? 0 : (at_v - a0) / (b0 - a0);
      const float cross_at = a1 + t * (b1 - a1);
      lo = std::min({lo, cross_at, b0 == a0 ? b1 : cross_at});
      hi = std::max({hi, cross_at, b0 == a0 ? b1 : cross_at});
    }
    return std::pair{lo, hi};
  };
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const ImVec2& q : p) {
    x0 = std::min(x0, q.x), y0 = std::min(y0, q.y), x1 = std::max(x1, q.x), y1 = std::max(y1, q.y);
  }
  // Boxes whose corners lie on the polygon (so that, it being convex, they lie inside):
  // wide ones between two columns near its sides, tall ones between two rows near its top
  // and bottom, at a few depths (a rounded corner's rows are lost nearer the sides); the
  // largest is taken, less half a pixel all round (the rasteriser's snapping and the edges'
  // own pixels).
  constexpr float kMargin = 0.5f;
  float box[4] = {0, 0, 0, 0};
  float best = 0;
  for (const float in : {1.5f, 3.0f, 5.0f, 8.0f, 12.0f}) {
    if (2 * in >= x1 - x0 || 2 * in >= y1 - y0) break;
    const auto [l0, l1] = span(x0 + in, true);
    const auto [r0, r1] = span(x1 - in, true);
    const auto [t0, t1] = span(y0 + in, false);
    const auto [b0, b1] = span(y1 - in, false);
    const float wide[4] = {x0 + in, std::max(l0, r0), x1 - in, std::min(l1, r1)};
    const float tall[4] = {std::max(t0, b0), y0 + in, std::min(t1, b1), y1 - in};
    for (const float* b : {wide, tall}) {
      const float a = b[2] > b[0] && b[3] > b[1] ? (b[2] - b[0]) * (b[3] - b[1]) : 0.0f;
      if (a > best) {
        best = a;
        std::copy(b, b + 4, box);
      }
    }
  }
  if (best <= 0) return 0;
  // The pixels whose centres lie in the box less the margin.
  const auto first = [](float v) { return static_cast<int>(std::ceil(v - 0.5f)); };
  const auto past = [](float v) { return static_cast<int>(std::floor(v - 0.5f)) + 1; };
  inside = {first(box[0] + kMargin), first(box[1] + kMargin), past(box[2] - kMargin),
            past(box[3] - kMargin)};
  return static_cast<unsigned>(3 * (n - 2));
}

struct Grid {
  int tiles_x, tiles_y;
  // The tiles a pixel box overlaps (clamped to the grid).
  void each(const PixelBox& b, auto&& f) const {
    if (b.empty()) return;
    const int tx0 = std::max(0, b.x0 / FrameDamage::kTile);
    const int ty0 = std::max(0, b.y0 / FrameDamage::kTile);
    const int tx1 = std::min(tiles_x - 1, (b.x1 - 1) / FrameDamage::kTile);
    const int ty1 = std::min(tiles_y - 1, (b.y1 - 1) / FrameDamage::kTile);
    for (int ty = ty0; ty <= ty1; ++ty)
      for (int tx = tx0; tx <= tx1; ++tx) f(ty * tiles_x + tx, tx, ty);
  }
  PixelBox box(int tx, int ty, int w, int h) const {
    return {tx * FrameDamage::kTile, ty * FrameDamage::kTile,
            std::min(w, (tx + 1) * FrameDamage::kTile), std::min(h, (ty + 1) * FrameDamage::kTile)};
  }
};

// More boxes than this are drawn as the one box around them.
constexpr std::size_t kMaxBoxes = 24;
// An opaque fill over the scrolled area smaller than this is not kept apart from the
// moving pixels (each costs copies of its own).
constexpr long kLeastOpaqueOver = 16 * 16;
constexpr std::size_t kMostStaying = 4;

// Boxes of one span that overlap or touch, and boxes inside others, become one: each box is
// one more pass over the frame's draw lists.
void join_touching(std::vector<PixelBox>& boxes) {
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < boxes.size() && !joined; ++i)
      for (std::size_t j = i + 1; j < boxes.size() && !joined; ++j) {
        PixelBox& a = boxes[i];
        const PixelBox& b = boxes[j];
        const bool stacked = a.x0 == b.x0 && a.x1 == b.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
        const bool side = a.y0 == b.y0 && a.y1 == b.y1 && a.x0 <= b.x1 && b.x0 <= a.x1;
        const bool inside = b.x0 >= a.x0 && b.x1 <= a.x1 && b.y0 >= a.y0 && b.y1 <= a.y1;
        if (stacked || side || inside) {
          a = join(a, b);
          boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
        }
      }
  }
}

}  // namespace

// One frame on its way through the comparison: what it draws, read stage by stage into
// `now`, and then what of it differs from the frame before.
struct FrameDamage::Compare {
  const ImDrawData& data;
  const UploadNumbers& uploads;
  const FrameCallbacks& callbacks;
  ImVec2 off, scale;
  Seen now{};
  Grid grid{0, 0};
  std::size_t tiles = 0;
  // A callback the comparison does not know, or content drawn outside the scrolled area's
  // clip: the frame is drawn whole.
  bool untracked = false;
  int mark_list = -1, mark_begin = -1, mark_end = -1;
  ImVec2 origin{0, 0};

  // One draw command as its triangles are read: where it draws, what every triangle's hash
  // starts from, and what of it lies over the scrolled area.
  struct Command {
    const ImDrawList& list;
    const ImDrawCmd& cmd;
    int phase = 0;  // 0 below the scrolled area, 1 in it, 2 over it
    Scissor s;
    std::uint64_t head = 0;
    unsigned end = 0;
    PixelBox drawn_over{};  // what the command draws over the scrolled area
    unsigned fan_end = 0;
  };

  // The frame's size and its grid of tiles; false when it has no pixels.
  bool size_up(std::array<float, 4> clear) {
    now.width = static_cast<int>(data.DisplaySize.x * scale.x);
    now.height = static_cast<int>(data.DisplaySize.y * scale.y);
    now.clear = clear;
    if (now.width <= 0 || now.height <= 0 || !(scale.x > 0) || !(scale.y > 0)) return false;
    now.tiles_x = (now.width + kTile - 1) / kTile;
    now.tiles_y = (now.height + kTile - 1) / kTile;
    grid = Grid{now.tiles_x, now.tiles_y};
    tiles = static_cast<std::size_t>(now.tiles_x) * now.tiles_y;
    now.tile_hash.assign(tiles, 0);
    now.base_known.assign(tiles, 1);
    now.base_colour.assign(tiles, 0);
    now.base_filled.assign(tiles, 0);
    return true;
  }

  // The scrolled area: the first begin mark and the end mark after it in the same list.
  void find_area() {
    for (int n = 0; n < data.CmdListsCount && !untracked; ++n) {
      const ImDrawList& list = *data.CmdLists[n];
      for (int k = 0; k < list.CmdBuffer.Size; ++k) {
        const ImDrawCmd& cmd = list.CmdBuffer[k];
        const auto cb = cmd.UserCallback;
        if (cb == nullptr || cb == ImDrawCallback_ResetRenderState ||
            (callbacks.premultiplied != nullptr && cb == callbacks.premultiplied))
          continue;
        if (callbacks.marks.begin != nullptr && cb == callbacks.marks.begin) {
          if (mark_list < 0) {
            mark_list = n;
            mark_begin = k;
            const auto [ox, oy] = loom_ui::gui::content_origin(cmd.UserCallbackData);
            origin = {ox, oy};
            const Scissor s = scissor_of(cmd, off, scale, now.width, now.height);
            now.area = s.any;
            if (!s.exact || s.any.empty()) untracked = true;
          }
          continue;
        }
        if (callbacks.marks.end != nullptr && cb == callbacks.marks.end) {
          if (n == mark_list && mark_end < 0) mark_end = k;
          continue;
        }
        untracked = true;
        break;
      }
    }
    now.has_area = mark_list >= 0 && mark_end > mark_begin;
    const float origin_x = (origin.x - off.x) * scale.x, origin_y = (origin.y - off.y) * scale.y;
    if (now.has_area) {
      now.whole_pixels = origin_x == std::round(origin_x) && origin_y == std::round(origin_y) &&
                         std::abs(origin_y) < 1e7f;
      now.offset_y = now.whole_pixels ? static_cast<int>(origin_y) : 0;
      now.origin_x = origin_x;
    }
  }

  // Every command's triangles into the tiles, the content bands and the scrolled area's
  // lists.
  void hash_draws() {
    int blend = 0;
    for (int n = 0; n < data.CmdListsCount && !untracked; ++n) {
      const ImDrawList& list = *data.CmdLists[n];
      for (int k = 0; k < list.CmdBuffer.Size; ++k) {
        const ImDrawCmd& cmd = list.CmdBuffer[k];
        const int phase = !now.has_area                                         ? 0
                          : n < mark_list || (n == mark_list && k < mark_begin) ? 0
                          : n == mark_list && k < mark_end                      ? 1
                                                                                : 2;
        if (cmd.UserCallback != nullptr) {
          if (cmd.UserCallback == ImDrawCallback_ResetRenderState) blend = 0;
          if (callbacks.premultiplied != nullptr && cmd.UserCallback == callbacks.premultiplied)
            blend = 1;
          continue;
        }
        hash_command(list, cmd, phase, blend);
        if (untracked) break;
      }
    }
  }

  void hash_command(const ImDrawList& list, const ImDrawCmd& cmd, int phase, int blend) {
    const Scissor s = scissor_of(cmd, off, scale, now.width, now.height);
    if (s.any.empty()) return;
    const bool own_clip = phase == 1 && s.any == now.area;
    if (phase == 1 && !(meet(s.any, now.area) == s.any)) {
      untracked = true;
      return;
    }
    const ImVec2 content_off{origin.x, origin.y};
    const std::uint64_t texture =
        uploads.of(cmd.GetTexID()) ^ (cmd.GetTexID() == callbacks.atlas ? 0x5a5a5a5aull << 32 : 0);
    std::uint64_t head =
        mix(mix(texture, static_cast<std::uint64_t>(blend)), static_cast<std::uint64_t>(phase));
    if (phase == 1) {
      if (!own_clip)
        head = mix(mix(head, bits(cmd.ClipRect.x - content_off.x, cmd.ClipRect.y - content_off.y)),
                   bits(cmd.ClipRect.z - content_off.x, cmd.ClipRect.w - content_off.y));
    } else {
      head = mix(mix(head, bits(cmd.ClipRect.x, cmd.ClipRect.y)), bits(cmd.ClipRect.z, cmd.ClipRect.w));
    }
    const unsigned first = cmd.IdxOffset;
    const unsigned end = std::min<unsigned>(first + cmd.ElemCount - cmd.ElemCount % 3,
                                            static_cast<unsigned>(list.IdxBuffer.Size));
    Command c{list, cmd, phase, s, head, end};
    for (unsigned at = first; at + 3 <= end; at += 3) at += hash_triangle(c, at);
    if (!c.drawn_over.empty()) now.over.push_back(c.drawn_over);
  }

  // The triangle at `at`; gives how many indices past it it took as well (the second
  // triangle of an opaque fill).
  unsigned hash_triangle(Command& c, unsigned at) {
    const auto& idx = c.list.IdxBuffer;
    const auto& vtx = c.list.VtxBuffer;
    const ImDrawVert* v[3];
    for (int i = 0; i < 3; ++i) {
      const std::size_t vi = static_cast<std::size_t>(idx[static_cast<int>(at + i)]) + c.cmd.VtxOffset;
      if (vi >= static_cast<std::size_t>(vtx.Size)) return 0;
      v[i] = &vtx[static_cast<int>(vi)];
    }
    const float px0 = (std::min({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x}) - off.x) * scale.x;
    const float px1 = (std::max({v[0]->pos.x, v[1]->pos.x, v[2]->pos.x}) - off.x) * scale.x;
    const float py0 = (std::min({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y}) - off.y) * scale.y;
    const float py1 = (std::max({v[0]->pos.y, v[1]->pos.y, v[2]->pos.y}) - off.y) * scale.y;
    if (!std::isfinite(px0) || !std::isfinite(px1) || !std::isfinite(py0) || !std::isfinite(py1))
      return 0;
    const auto clamp_int = [](float f) { return static_cast<int>(std::clamp(f, -1e8f, 1e8f)); };
    const PixelBox extent = meet({clamp_int(std::floor(px0)) - 1, clamp_int(std::floor(py0)) - 1,
                                  clamp_int(std::ceil(px1)) + 1, clamp_int(std::ceil(py1)) + 1},
                                 c.s.any);
    if (extent.empty()) return 0;
    std::uint64_t h = c.head;
    const ImVec2 shift = c.phase == 1 ? ImVec2{origin.x, origin.y} : ImVec2{0, 0};
    for (int i = 0; i < 3; ++i) {
      h = mix(h, bits(v[i]->pos.x - shift.x, v[i]->pos.y - shift.y));
      h = mix(h, bits(v[i]->uv.x, v[i]->uv.y));
      h = mix(h, v[i]->col);
    }
    if (c.phase == 1) {
      band_triangle(extent, h);
      return 0;
    }
    grid.each(extent, [&](int t, int, int) {
      now.tile_hash[static_cast<std::size_t>(t)] = mix(now.tile_hash[static_cast<std::size_t>(t)], h);
    });
    if (c.phase == 2 && now.has_area) {
      over_triangle(c, at, extent);
      return 0;
    }
    if (c.phase != 0 || !now.has_area) return 0;
    return below_triangle(c, at, extent);
  }

  // In the scrolled area: content bands, counted from the content's origin in pixels.
  void band_triangle(const PixelBox& extent, std::uint64_t h) {
    const int c0 = now.whole_pixels ? extent.y0 - now.offset_y : extent.y0;
    const int c1 = now.whole_pixels ? extent.y1 - now.offset_y : extent.y1;
    for (int b = floor_div(c0, kTile); b <= floor_div(c1 - 1, kTile); ++b) {
      auto [at_band, first_in_band] = now.bands.try_emplace(b);
      Seen::Band& band = at_band->second;
      band.hash = mix(band.hash, h);
      band.x0 = first_in_band ? extent.x0 : std::min(band.x0, extent.x0);
      band.x1 = first_in_band ? extent.x1 : std::max(band.x1, extent.x1);
    }
  }

  // Over the scrolled area: what is drawn there, and the insides of opaque fans.
  void over_triangle(Command& c, unsigned at, const PixelBox& extent) {
    const PixelBox in_area = meet(extent, now.area);
    if (in_area.empty()) return;
    c.drawn_over = c.drawn_over.empty() ? in_area : join(c.drawn_over, in_area);
    PixelBox inside;
    if (at >= c.fan_end && c.s.exact) {
      if (const unsigned taken = opaque_fan_at(c.list, c.cmd, at, c.end, callbacks.atlas,
                                               callbacks.white_uv, off, scale, inside)) {
        c.fan_end = at + taken;
        const PixelBox hides = meet(meet(inside, c.s.any), now.area);
        if (!hides.empty() &&
            static_cast<long>(hides.x1 - hides.x0) * (hides.y1 - hides.y0) >= kLeastOpaqueOver)
          now.opaque_over.push_back(hides);
      }
    }
  }

  // Below the scrolled area: which tiles show one colour there. Gives 3 when the triangle
  // began an opaque fill, whose second triangle it then took too.
  unsigned below_triangle(Command& c, unsigned at, const PixelBox& extent) {
    const auto& idx = c.list.IdxBuffer;
    const auto& vtx = c.list.VtxBuffer;
    const Scissor& s = c.s;
    PixelBox fill;
    std::uint32_t colour = 0;
    if (!opaque_fill_at(c.list, c.cmd, at, c.end, callbacks.atlas, callbacks.white_uv, off, scale,
                        fill, colour)) {
      grid.each(meet(extent, now.area),
                [&](int t, int, int) { now.base_known[static_cast<std::size_t>(t)] = 0; });
      return 0;
    }
    // Both triangles of the rectangle at once.
    const PixelBox covered = meet(fill, s.any);
    const PixelBox quad_extent =
        meet({covered.x0 - 1, covered.y0 - 1, covered.x1 + 1, covered.y1 + 1}, s.any);
    grid.each(meet(quad_extent, now.area), [&](int t, int tx, int ty) {
      const PixelBox need = meet(grid.box(tx, ty, now.width, now.height), now.area);
      const auto tt = static_cast<std::size_t>(t);
      if (s.exact && meet(need, covered) == need) {
        now.base_known[tt] = 1;
        now.base_colour[tt] = colour;
        now.base_filled[tt] = 1;
      } else {
        now.base_known[tt] = 0;
      }
    });
    // The second triangle's hash still goes into the tiles.
    const unsigned second = at + 3;
    std::uint64_t h2 = c.head;
    for (int i = 0; i < 3; ++i) {
      const ImDrawVert& w = vtx[static_cast<int>(
          static_cast<std::size_t>(idx[static_cast<int>(second + i)]) + c.cmd.VtxOffset)];
      h2 = mix(h2, bits(w.pos.x, w.pos.y));
      h2 = mix(h2, bits(w.uv.x, w.uv.y));
      h2 = mix(h2, w.col);
    }
    grid.each(quad_extent, [&](int t, int, int) {
      now.tile_hash[static_cast<std::size_t>(t)] = mix(now.tile_hash[static_cast<std::size_t>(t)], h2);
    });
    return 3;
  }

  // ---- What differs from the frame before ----

  Repaint damage(const Seen& was) const {
    Repaint out;
    out.whole = false;
    std::vector<char> dirty(tiles, 0);
    for (std::size_t t = 0; t < tiles; ++t) dirty[t] = now.tile_hash[t] != was.tile_hash[t];
    // Tiles whose moved pixels are wrong: only their part inside the scrolled area is drawn
    // again (the rest did not move).
    std::vector<char> moved_dirty(tiles, 0);
    std::vector<PixelBox> boxes;
    const bool same_area = now.has_area && was.has_area && now.area == was.area;
    if ((now.has_area || was.has_area) && !same_area) {
      if (now.has_area) boxes.push_back(now.area);
      if (was.has_area) boxes.push_back(was.area);
    }
    if (same_area) scrolled(was, out, boxes, moved_dirty);
    for (std::size_t t = 0; t < tiles; ++t)
      if (dirty[t]) moved_dirty[t] = 0;
    add_runs(dirty, {0, 0, now.width, now.height}, boxes);
    if (out.shift) add_runs(moved_dirty, out.shift->area, boxes);
    const PixelBox frame{0, 0, now.width, now.height};
    for (PixelBox& b : boxes) b = meet(b, frame);
    std::erase_if(boxes, [](const PixelBox& b) { return b.empty(); });
    join_touching(boxes);
    join_beyond(boxes, kMaxBoxes);
    // A box inside the scrolled area whose every tile there is covered by a fill below the
    // area: an opaque colour replaces what the box held under either blend.
    for (const PixelBox& b : boxes) {
      bool filled = now.has_area && meet(b, now.area) == b;
      if (filled)
        grid.each(b, [&](int t, int, int) {
          if (!now.base_filled[static_cast<std::size_t>(t)]) filled = false;
        });
      out.covered.push_back(filled ? 1 : 0);
    }
    out.boxes = std::move(boxes);
    return out;
  }

  // The scrolled area, the same as in the frame before: its moved pixels, the content that
  // changed and what stays under opaque fills over it.
  void scrolled(const Seen& was, Repaint& out, std::vector<PixelBox>& boxes,
                std::vector<char>& moved_dirty) const {
    const PixelBox& area = now.area;
    // Content that moved sideways, by part of a pixel or too far to keep anything is drawn
    // again in the whole area.
    bool comparable = now.whole_pixels && was.whole_pixels && now.origin_x == was.origin_x;
    const int dy = comparable ? now.offset_y - was.offset_y : 0;
    if (comparable && std::abs(dy) >= area.y1 - area.y0) comparable = false;
    if (!comparable) {
      boxes.push_back(area);
      return;
    }
    std::vector<PixelBox> content;  // drawn again for the content's sake
    const std::vector<PixelBox> stay = staying();
    if (dy != 0) {
      out.shift = PixelShift{area, dy, stay};
      content.push_back(dy > 0 ? PixelBox{area.x0, area.y0, area.x1, area.y0 + dy}
                               : PixelBox{area.x0, area.y1 + dy, area.x1, area.y1});
      moved_tiles(was, dy, moved_dirty);
      std::vector<PixelBox> under = now.over;
      for (const PixelBox& b : was.over) {
        const PixelBox moved = meet({b.x0, b.y0 + dy, b.x1, b.y1 + dy}, area);
        if (!moved.empty()) under.push_back(moved);
      }
      cut_holes(under, stay);
      boxes.insert(boxes.end(), under.begin(), under.end());
    }
    changed_bands(was, content);
    cut_holes(content, stay);
    boxes.insert(boxes.end(), content.begin(), content.end());
  }

  // The insides of opaque fills over the area show the same as in the last frame wherever
  // the tiles (which compare what is drawn over the area) did not change: the pixels there
  // stay where they are, and what the content draws below them is not drawn again. Fills
  // inside others add nothing.
  std::vector<PixelBox> staying() const {
    std::vector<PixelBox> stay;  // opaque over the area, unchanged
    for (std::size_t i = 0; i < now.opaque_over.size(); ++i) {
      const PixelBox& b = now.opaque_over[i];
      bool within = false;
      for (std::size_t j = 0; j < now.opaque_over.size() && !within; ++j) {
        const PixelBox& o = now.opaque_over[j];
        within = j != i && meet(b, o) == b && (!(b == o) || j < i);
      }
      if (!within) stay.push_back(b);
    }
    if (stay.size() > kMostStaying) stay.resize(kMostStaying);
    return stay;
  }

  // Moved pixels hold only what the area drew over one colour below it: where something
  // lies over them, now or before, or below them in more than one colour, they are drawn
  // again.
  void moved_tiles(const Seen& was, int dy, std::vector<char>& moved_dirty) const {
    const PixelBox& area = now.area;
    grid.each(area, [&](int t, int tx, int ty) {
      const auto tt = static_cast<std::size_t>(t);
      if (!now.base_known[tt]) {
        moved_dirty[tt] = 1;
        return;
      }
      const PixelBox here = meet(grid.box(tx, ty, now.width, now.height), area);
      const PixelBox source = meet({here.x0, here.y0 - dy, here.x1, here.y1 - dy}, area);
      bool same = true;
      grid.each(source, [&](int s, int, int) {
        const auto ss = static_cast<std::size_t>(s);
        if (!was.base_known[ss] || was.base_colour[ss] != now.base_colour[tt]) same = false;
      });
      if (!same) moved_dirty[tt] = 1;
    });
  }

  // Content bands that changed, where they are now, and where the content that was there
  // before has gone: across the columns either frame's band drew in (the pixels beside them
  // show what lies below the content, compared by the tiles).
  void changed_bands(const Seen& was, std::vector<PixelBox>& content) const {
    const PixelBox& area = now.area;
    const int first_band = floor_div(area.y0 - now.offset_y, kTile);
    const int last_band = floor_div(area.y1 - 1 - now.offset_y, kTile);
    for (int b = first_band; b <= last_band; ++b) {
      auto a = now.bands.find(b);
      auto w = was.bands.find(b);
      const bool in_now = a != now.bands.end(), in_was = w != was.bands.end();
      if (!in_now && !in_was) continue;
      if (in_now && in_was && a->second.hash == w->second.hash) continue;
      const int x0 = in_now && in_was ? std::min(a->second.x0, w->second.x0)
                     : in_now         ? a->second.x0
                                      : w->second.x0;
      const int x1 = in_now && in_was ? std::max(a->second.x1, w->second.x1)
                     : in_now         ? a->second.x1
                                      : w->second.x1;
      content.push_back(meet({x0, b * kTile + now.offset_y, x1, (b + 1) * kTile + now.offset_y}, area));
    }
  }

  // Dirty tiles as boxes: runs along each row, joined with the run above of the same span.
  void add_runs(const std::vector<char>& marked, const PixelBox& within,
                std::vector<PixelBox>& boxes) const {
    std::vector<PixelBox> runs;
    for (int ty = 0; ty < now.tiles_y; ++ty) {
      for (int tx = 0; tx < now.tiles_x;) {
        if (!marked[static_cast<std::size_t>(ty * now.tiles_x + tx)]) {
          ++tx;
          continue;
        }
        int end = tx;
        while (end < now.tiles_x && marked[static_cast<std::size_t>(ty * now.tiles_x + end)]) ++end;
        PixelBox run = grid.box(tx, ty, now.width, now.height);
        run.x1 = grid.box(end - 1, ty, now.width, now.height).x1;
        auto above = std::find_if(runs.begin(), runs.end(), [&](const PixelBox& r) {
          return r.x0 == run.x0 && r.x1 == run.x1 && r.y1 == run.y0;
        });
        if (above != runs.end())
          above->y1 = run.y1;
        else
          runs.push_back(run);
        tx = end;
      }
    }
    for (const PixelBox& r : runs) boxes.push_back(meet(r, within));
  }
};

Repaint FrameDamage::compare(const ImDrawData& data, std::array<float, 4> clear,
                             const UploadNumbers& uploads, const FrameCallbacks& callbacks) {
  Compare c{data, uploads, callbacks, data.DisplayPos, data.FramebufferScale};
  if (!c.size_up(clear)) {
    last_.reset();
    return {};
  }
  c.find_area();
  c.hash_draws();
  if (c.untracked || !last_ || last_->width != c.now.width || last_->height != c.now.height ||
      last_->clear != c.now.clear) {
    last_ = std::move(c.now);
    return {};
  }
  Repaint out = c.damage(*last_);
  last_ = std::move(c.now);
  return out;
}

}  // namespace loom_ui::gui
