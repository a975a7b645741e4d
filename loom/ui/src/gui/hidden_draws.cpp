#include "loom/ui/gui/hidden_draws.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace loom_ui::gui {

void* OpaqueTextures::upload(const loom_ui::gui::ImageView& image) {
  void* handle = backend_.upload(image);
  if (handle == nullptr) return handle;
  uploads_.uploaded(handle);
  // A page's picture is millions of pixels: their alphas are read a block at a time, in a
  // loop the compiler can widen, stopping at the first block with one below 255.
  bool all_opaque = !image.rgba.empty();
  const std::uint8_t* px = image.rgba.data();
  const std::size_t count = image.rgba.size() / 4;
  constexpr std::size_t kBlock = 256;
  for (std::size_t at = 0; all_opaque && at < count; at += kBlock) {
    std::uint8_t alphas = 255;
    const std::size_t end = std::min(count, at + kBlock);
    for (std::size_t i = at; i < end; ++i) alphas &= px[i * 4 + 3];
    all_opaque = alphas == 255;
  }
  // A handle the renderer hands out again after a free must not keep the old answer.
  if (all_opaque) {
    opaque_.insert(handle);
  } else {
    opaque_.erase(handle);
  }
  return handle;
}

void OpaqueTextures::free(void* handle) {
  opaque_.erase(handle);
  uploads_.freed(handle);
  backend_.free(handle);
}

bool OpaqueTextures::opaque(ImTextureID id) const {
  return opaque_.contains(reinterpret_cast<void*>(id));
}

namespace {

// Boxes in framebuffer pixels.
struct Box {
  float x0, y0, x1, y1;
  bool empty() const { return !(x1 > x0) || !(y1 > y0); }
  bool inside(const Box& o) const { return x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1; }
  float area() const { return (x1 - x0) * (y1 - y0); }
};

Box meet(const Box& a, const Box& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Box join(const Box& a, const Box& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Where a frame's points land in its framebuffer.
struct Space {
  ImVec2 origin;
  ImVec2 scale;
  float width, height;
  float x(float v) const { return (v - origin.x) * scale.x; }
  float y(float v) const { return (v - origin.y) * scale.y; }
  float from_x(float v) const { return v / scale.x + origin.x; }
  float from_y(float v) const { return v / scale.y + origin.y; }
};

// The two scissors the renderers cut from a clip rectangle, whole pixels each: Vulkan's,
// clamped to the framebuffer, and OpenGL's, whose height is measured from the bottom.
// What a command draws lies within their union; what it covers, within their meet.
struct Scissors {
  Box any;   // the union
  Box both;  // the meet
};

Scissors scissors_of(const ImDrawCmd& cmd, const Space& space) {
  float x0 = space.x(cmd.ClipRect.x), y0 = space.y(cmd.ClipRect.y);
  float x1 = space.x(cmd.ClipRect.z), y1 = space.y(cmd.ClipRect.w);
  const auto whole = [](float v) { return static_cast<float>(static_cast<int>(v)); };
  const Box gl{whole(x0), space.height - whole(space.height - y1) - whole(y1 - y0),
               whole(x0) + whole(x1 - x0), space.height - whole(space.height - y1)};
  x0 = std::max(x0, 0.0f);
  y0 = std::max(y0, 0.0f);
  x1 = std::min(x1, space.width);
  y1 = std::min(y1, space.height);
  const Box vk{whole(x0), whole(y0), whole(x0) + whole(x1 - x0), whole(y0) + whole(y1 - y0)};
  if (gl.empty() || vk.empty()) return {join(gl, vk), {0, 0, 0, 0}};
  return {join(gl, vk), meet(gl, vk)};
}

// Enough for the few large fills of a frame; the smallest goes when a larger one comes.
constexpr std::size_t kMaxOccluders = 32;

class Occluders {
 public:
  bool hides(const Box& b) const {
    for (const Box& o : boxes_)
      if (b.inside(o)) return true;
    return false;
  }
  // `b` without the bands that a hiding box covers across its whole width or height, as
  // long as one does: what is left is still one box.
  Box trimmed(Box b) const {
    for (bool again = true; again && !b.empty();) {
      again = false;
      for (const Box& o : boxes_) {
        Box t = b;
        if (o.x0 <= b.x0 && o.x1 >= b.x1) {
          if (o.y0 <= b.y0 && o.y1 > b.y0) t.y0 = o.y1;
          if (o.y1 >= b.y1 && o.y0 < b.y1) t.y1 = o.y0;
        }
        if (o.y0 <= b.y0 && o.y1 >= b.y1) {
          if (o.x0 <= b.x0 && o.x1 > b.x0) t.x0 = o.x1;
          if (o.x1 >= b.x1 && o.x0 < b.x1) t.x1 = o.x0;
        }
        if (t.x0 != b.x0 || t.y0 != b.y0 || t.x1 != b.x1 || t.y1 != b.y1) {
          b = t;
          again = true;
          if (b.empty()) break;
        }
      }
    }
    return b;
  }
  void add(const Box& b) {
    if (b.empty()) return;
    if (boxes_.size() < kMaxOccluders) {
      boxes_.push_back(b);
      return;
    }
    auto smallest = std::min_element(boxes_.begin(), boxes_.end(),
                                     [](const Box& a, const Box& c) { return a.area() < c.area(); });
    if (smallest->area() < b.area()) *smallest = b;
  }

 private:
  std::vector<Box> boxes_;
};

bool opaque_colour(ImU32 col) { return (col & IM_COL32_A_MASK) == IM_COL32_A_MASK; }

bool same_uv(const ImDrawVert& a, const ImDrawVert& b) {
  return a.uv.x == b.uv.x && a.uv.y == b.uv.y;
}

// A rectangle or picture as the toolkit writes one: four vertices of its own, v … v + 3,
// in two triangles (v, v+1, v+2) and (v, v+2, v+3), corners in turn round the box.
struct Quad {
  ImDrawIdx first;  // v
  Box box;          // in framebuffer pixels
};

std::optional<Quad> quad_at(const ImVector<ImDrawIdx>& idx, const ImVector<ImDrawVert>& vtx,
                            unsigned at, unsigned vtx_offset, const Space& space) {
  const ImDrawIdx v = idx[at];
  if (idx[at + 1] != v + 1 || idx[at + 2] != v + 2 || idx[at + 3] != v || idx[at + 4] != v + 2 ||
      idx[at + 5] != v + 3)
    return std::nullopt;
  if (static_cast<std::size_t>(v) + vtx_offset + 3 >= static_cast<std::size_t>(vtx.Size))
    return std::nullopt;
  const ImDrawVert* c = &vtx[v + vtx_offset];
  const bool across = c[1].pos.y == c[0].pos.y && c[1].pos.x == c[2].pos.x &&
                      c[3].pos.x == c[0].pos.x && c[3].pos.y == c[2].pos.y;
  const bool down = c[1].pos.x == c[0].pos.x && c[1].pos.y == c[2].pos.y &&
                    c[3].pos.y == c[0].pos.y && c[3].pos.x == c[2].pos.x;
  if (!across && !down) return std::nullopt;
  const float x0 = space.x(std::min(c[0].pos.x, c[2].pos.x));
  const float x1 = space.x(std::max(c[0].pos.x, c[2].pos.x));
  const float y0 = space.y(std::min(c[0].pos.y, c[2].pos.y));
  const float y1 = space.y(std::max(c[0].pos.y, c[2].pos.y));
  return Quad{v, {x0, y0, x1, y1}};
}

// True when a triangle of the command other than the quad's two at `at` uses one of the
// quad's vertices (a fan that starts like a rectangle): moving them would bend it.
bool shared_corner(const ImVector<ImDrawIdx>& idx, unsigned first, unsigned count, unsigned at,
                   ImDrawIdx v) {
  for (unsigned i = first; i < first + count; ++i) {
    if (i == at) {
      i += 5;
      continue;
    }
    if (idx[i] >= v && idx[i] <= v + 3) return true;
  }
  return false;
}

}  // namespace

namespace {

// Whether every vertex `cmd` draws is opaque and its texture too.
bool opaque_draw(const ImDrawList& list, const ImDrawCmd& cmd, const OpaqueTextures& textures) {
  if (!textures.opaque(cmd.GetTexID())) return false;
  const ImVector<ImDrawIdx>& idx = list.IdxBuffer;
  const ImVector<ImDrawVert>& vtx = list.VtxBuffer;
  const unsigned end = std::min<unsigned>(cmd.IdxOffset + cmd.ElemCount,
                                          static_cast<unsigned>(idx.Size));
  for (unsigned i = cmd.IdxOffset; i < end; ++i) {
    const unsigned v = cmd.VtxOffset + idx[static_cast<int>(i)];
    if (v >= static_cast<unsigned>(vtx.Size)) return false;
    if (((vtx[static_cast<int>(v)].col >> IM_COL32_A_SHIFT) & 0xFF) != 0xFF) return false;
  }
  return true;
}

}  // namespace

std::size_t drop_needless_blend_switches(ImDrawData& data, const OpaqueTextures& textures) {
  const loom_ui::gui::DrawCallback premultiplied = textures.premultiplied_blend();
  if (premultiplied == nullptr) return 0;
  std::size_t dropped = 0;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    ImDrawList& list = *data.CmdLists[n];
    ImVector<ImDrawCmd>& cmds = list.CmdBuffer;
    for (int k = 0; k < cmds.Size; ++k) {
      if (cmds[k].UserCallback != premultiplied) continue;
      int end = k + 1;
      bool plain = true;
      for (; end < cmds.Size && cmds[end].UserCallback == nullptr; ++end)
        plain = plain && opaque_draw(list, cmds[end], textures);
      if (!plain || end == cmds.Size || cmds[end].UserCallback != ImDrawCallback_ResetRenderState)
        continue;
      cmds.erase(cmds.Data + end);
      cmds.erase(cmds.Data + k);
      ++dropped;
      --k;
    }
  }
  return dropped;
}

std::size_t drop_hidden_triangles(ImDrawData& data, const SolidFill& solid,
                                  const OpaqueTextures* textures) {
  const Space space{data.DisplayPos, data.FramebufferScale,
                    data.DisplaySize.x * data.FramebufferScale.x,
                    data.DisplaySize.y * data.FramebufferScale.y};
  if (!(space.scale.x > 0) || !(space.scale.y > 0)) return 0;
  Occluders occluders;
  std::size_t dropped = 0;
  const loom_ui::gui::DrawCallback premultiplied =
      textures != nullptr ? textures->premultiplied_blend() : nullptr;
  const loom_ui::gui::ContentMarks marks =
      textures != nullptr ? textures->content_marks() : loom_ui::gui::ContentMarks{};
  bool stopped = false;
  std::vector<char> keep;
  for (int n = data.CmdListsCount - 1; n >= 0 && !stopped; --n) {
    ImDrawList& list = *data.CmdLists[n];
    const ImVector<ImDrawIdx>& idx = list.IdxBuffer;
    ImVector<ImDrawVert>& vtx = list.VtxBuffer;
    keep.assign(static_cast<std::size_t>(idx.Size), 1);
    bool changed = false;
    for (int k = list.CmdBuffer.Size - 1; k >= 0; --k) {
      const ImDrawCmd& cmd = list.CmdBuffer[k];
      if (cmd.UserCallback != nullptr) {
        // Both blends a callback here may switch to let an opaque colour replace what is
        // below it; anything else ends the search.
        if (cmd.UserCallback == ImDrawCallback_ResetRenderState ||
            (premultiplied != nullptr && cmd.UserCallback == premultiplied) ||
            (marks.begin != nullptr && cmd.UserCallback == marks.begin) ||
            (marks.end != nullptr && cmd.UserCallback == marks.end))
          continue;
        stopped = true;
        break;
      }
      const Scissors scissor = scissors_of(cmd, space);
      const bool solid_texture = cmd.GetTexID() == solid.atlas;
      const bool opaque_texture = textures != nullptr && textures->opaque(cmd.GetTexID());
      const unsigned first = cmd.IdxOffset;
      const unsigned count = std::min<unsigned>(cmd.ElemCount - cmd.ElemCount % 3,
                                                static_cast<unsigned>(idx.Size) - first);
      const auto drop = [&](unsigned at) {
        keep[at] = 0;
        changed = true;
        ++dropped;
      };
      for (unsigned t = count; t >= 3;) {
        // A quad is looked at whole, from its first triangle.
        if (t >= 6) {
          const unsigned at = first + t - 6;
          if (auto quad = quad_at(idx, vtx, at, cmd.VtxOffset, space)) {
            t -= 6;
            const Box shown = meet(quad->box, scissor.any);
            if (shown.empty() || occluders.hides(shown)) {
              drop(at);
              drop(at + 3);
              continue;
            }
            ImDrawVert* c = &vtx[quad->first + cmd.VtxOffset];
            const bool uniform = c[0].col == c[1].col && c[0].col == c[2].col &&
                                 c[0].col == c[3].col && same_uv(c[0], c[1]) &&
                                 same_uv(c[0], c[2]) && same_uv(c[0], c[3]);
            const bool opaque =
                opaque_colour(c[0].col) && opaque_colour(c[1].col) && opaque_colour(c[2].col) &&
                opaque_colour(c[3].col) &&
                (opaque_texture ||
                 (solid_texture && uniform && c[0].uv.x == solid.white_uv.x &&
                  c[0].uv.y == solid.white_uv.y));
            // A fill of one colour partly under later boxes draws only the rest, when the
            // rest is one box: the window's and panels' backgrounds below the pages.
            if (uniform) {
              const Box rest = occluders.trimmed(shown);
              if ((rest.x0 != shown.x0 || rest.y0 != shown.y0 || rest.x1 != shown.x1 ||
                   rest.y1 != shown.y1) &&
                  !shared_corner(idx, first, count, at, quad->first)) {
                // An edge the scissor cut and the trim left keeps the fill's own point:
                // nothing past the scissor is drawn, and a fill that scrolls under a clip
                // keeps its points where the content puts them rather than at the clip's
                // edge, so that a frame comparing the scrolled content finds it unchanged.
                const float px0 = std::min(c[0].pos.x, c[2].pos.x);
                const float px1 = std::max(c[0].pos.x, c[2].pos.x);
                const float py0 = std::min(c[0].pos.y, c[2].pos.y);
                const float py1 = std::max(c[0].pos.y, c[2].pos.y);
                const auto edge = [](float trimmed, float clipped, float own, float cut,
                                     float point) {
                  return trimmed == clipped && clipped != own ? point : cut;
                };
                const Box& b = quad->box;
                const float x0 = edge(rest.x0, shown.x0, b.x0, space.from_x(rest.x0), px0);
                const float x1 = edge(rest.x1, shown.x1, b.x1, space.from_x(rest.x1), px1);
                const float y0 = edge(rest.y0, shown.y0, b.y0, space.from_y(rest.y0), py0);
                const float y1 = edge(rest.y1, shown.y1, b.y1, space.from_y(rest.y1), py1);
                const bool across = c[1].pos.y == c[0].pos.y;
                c[0].pos = {x0, y0};
                c[2].pos = {x1, y1};
                c[1].pos = across ? ImVec2{x1, y0} : ImVec2{x0, y1};
                c[3].pos = across ? ImVec2{x0, y1} : ImVec2{x1, y0};
              }
            }
            if (opaque) occluders.add(meet(quad->box, scissor.both));
            continue;
          }
        }
        t -= 3;
        const unsigned at = first + t;
        const ImDrawVert& p = vtx[idx[at] + cmd.VtxOffset];
        const ImDrawVert& q = vtx[idx[at + 1] + cmd.VtxOffset];
        const ImDrawVert& r = vtx[idx[at + 2] + cmd.VtxOffset];
        const Box extent{space.x(std::min({p.pos.x, q.pos.x, r.pos.x})),
                         space.y(std::min({p.pos.y, q.pos.y, r.pos.y})),
                         space.x(std::max({p.pos.x, q.pos.x, r.pos.x})),
                         space.y(std::max({p.pos.y, q.pos.y, r.pos.y}))};
        const Box shown = meet(extent, scissor.any);
        if (shown.empty() || occluders.hides(shown)) drop(at);
      }
    }
    if (!changed) continue;
    // Close the gaps: each command keeps its kept triangles in their order.
    ImVector<ImDrawIdx>& out = list.IdxBuffer;
    unsigned write = 0;
    for (ImDrawCmd& cmd : list.CmdBuffer) {
      const unsigned first = cmd.IdxOffset;
      const unsigned end = std::min<unsigned>(first + cmd.ElemCount, static_cast<unsigned>(out.Size));
      cmd.IdxOffset = write;
      for (unsigned i = first; i < end;) {
        if ((i - first) % 3 == 0 && i + 3 <= end && !keep[i]) {
          i += 3;
          continue;
        }
        out[static_cast<int>(write++)] = out[static_cast<int>(i++)];
      }
      cmd.ElemCount = write - cmd.IdxOffset;
    }
    data.TotalIdxCount -= out.Size - static_cast<int>(write);
    out.resize(static_cast<int>(write));
  }
  return dropped;
}

void draw_boxes_from_cover(const ImDrawData& data, const SolidFill& solid,
                           const OpaqueTextures* textures, Repaint& repaint, int min_pixels) {
  if (repaint.whole || repaint.boxes.empty()) return;
  const Space space{data.DisplayPos, data.FramebufferScale,
                    data.DisplaySize.x * data.FramebufferScale.x,
                    data.DisplaySize.y * data.FramebufferScale.y};
  if (!(space.scale.x > 0) || !(space.scale.y > 0)) return;
  constexpr std::size_t kMaxBoxes = 12;
  struct Cover {
    PixelBox pixels;  // the pixels the rectangle covers whole
    std::size_t command;
  };
  std::vector<Cover> covers;
  std::size_t command = 0;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList& list = *data.CmdLists[n];
    const ImVector<ImDrawIdx>& idx = list.IdxBuffer;
    const ImVector<ImDrawVert>& vtx = list.VtxBuffer;
    for (int k = 0; k < list.CmdBuffer.Size; ++k, ++command) {
      const ImDrawCmd& cmd = list.CmdBuffer[k];
      if (cmd.UserCallback != nullptr) continue;
      const bool solid_texture = cmd.GetTexID() == solid.atlas;
      const bool opaque_texture = textures != nullptr && textures->opaque(cmd.GetTexID());
      if (!solid_texture && !opaque_texture) continue;
      const Box scissor = scissors_of(cmd, space).both;
      if (scissor.empty()) continue;
      const unsigned first = cmd.IdxOffset;
      const unsigned end = std::min<unsigned>(first + cmd.ElemCount - cmd.ElemCount % 3,
                                              static_cast<unsigned>(idx.Size));
      for (unsigned at = first; at + 6 <= end; at += 3) {
        const auto quad = quad_at(idx, vtx, at, cmd.VtxOffset, space);
        if (!quad) continue;
        const ImDrawVert* c = &vtx[quad->first + cmd.VtxOffset];
        bool opaque = true;
        for (int i = 0; i < 4 && opaque; ++i) {
          opaque = opaque_colour(c[i].col) &&
                   (opaque_texture ||
                    (c[i].uv.x == solid.white_uv.x && c[i].uv.y == solid.white_uv.y));
        }
        at += 3;
        if (!opaque) continue;
        // Whole pixels inside both the rectangle and its scissor.
        const Box b = meet(quad->box, scissor);
        const PixelBox whole{static_cast<int>(std::ceil(b.x0)), static_cast<int>(std::ceil(b.y0)),
                             static_cast<int>(std::floor(b.x1)),
                             static_cast<int>(std::floor(b.y1))};
        if (whole.empty() ||
            static_cast<long>(whole.x1 - whole.x0) * (whole.y1 - whole.y0) < min_pixels)
          continue;
        covers.push_back({whole, command});
      }
    }
  }
  if (covers.empty()) return;
  repaint.covered.resize(repaint.boxes.size(), 0);
  repaint.first_command.resize(repaint.boxes.size(), 0);
  const auto area = [](const PixelBox& b) {
    return b.empty() ? 0L : static_cast<long>(b.x1 - b.x0) * (b.y1 - b.y0);
  };
  const std::size_t boxes = repaint.boxes.size();
  for (std::size_t i = 0; i < boxes && repaint.boxes.size() + 4 <= kMaxBoxes; ++i) {
    const PixelBox box = repaint.boxes[i];
    // The last cover drawn that covers half the box or more: what is drawn before it does
    // not show there.
    const Cover* chosen = nullptr;
    PixelBox part{};
    for (const Cover& c : covers) {
      const PixelBox p{std::max(box.x0, c.pixels.x0), std::max(box.y0, c.pixels.y0),
                       std::min(box.x1, c.pixels.x1), std::min(box.y1, c.pixels.y1)};
      if (area(p) < min_pixels || 2 * area(p) < area(box)) continue;
      if (chosen == nullptr || c.command >= chosen->command) {
        chosen = &c;
        part = p;
      }
    }
    if (chosen == nullptr || chosen->command == 0) continue;
    const char covered = repaint.covered[i];
    const PixelBox rest[4] = {{box.x0, box.y0, box.x1, part.y0},
                              {box.x0, part.y1, box.x1, box.y1},
                              {box.x0, part.y0, part.x0, part.y1},
                              {part.x1, part.y0, box.x1, part.y1}};
    repaint.boxes[i] = part;
    repaint.covered[i] = 1;
    repaint.first_command[i] = chosen->command;
    for (const PixelBox& r : rest) {
      if (r.empty()) continue;
      repaint.boxes.push_back(r);
      repaint.covered.push_back(covered);
      repaint.first_command.push_back(0);
    }
  }
}

}  // namespace loom_ui::gui
