#pragma once
// Drops from a frame's draw lists the triangles that opaque rectangles drawn after them
// cover completely. The toolkit paints a window background, a panel background, the
// document area, a page's shadow, its paper and its picture one over the other; a GPU
// shrugs that off, but a software rasteriser shades every layer of every pixel, and a
// scrolled frame then costs several times what it shows.

#include <imgui.h>

#include <cstdint>
#include <unordered_set>

#include "loom/ui/gui/frame_damage.hpp"
#include "loom/ui/gui/textures.hpp"

namespace loom_ui::gui {

// The textures whose every pixel is opaque, noted as they are uploaded: a rectangle drawn
// with one of them in an opaque colour hides what lies below it.
class OpaqueTextures final : public loom_ui::gui::TextureBackend {
 public:
  explicit OpaqueTextures(loom_ui::gui::TextureBackend& backend) : backend_(backend) {}
  using loom_ui::gui::TextureBackend::upload;
  void* upload(const loom_ui::gui::ImageView& image) override;
  void free(void* handle) override;
  loom_ui::gui::DrawCallback premultiplied_blend() const override {
    return backend_.premultiplied_blend();
  }
  loom_ui::gui::ContentMarks content_marks() const override { return backend_.content_marks(); }
  bool opaque(ImTextureID id) const;
  const UploadNumbers& uploads() const { return uploads_; }

 private:
  loom_ui::gui::TextureBackend& backend_;
  std::unordered_set<void*> opaque_;
  UploadNumbers uploads_;
};

// What a frame's solid fills are drawn with: the font atlas and the texel of it that is
// plain white.
struct SolidFill {
  ImTextureID atlas = 0;
  ImVec2 white_uv{0, 0};
};

// Takes the switches to premultiplied blending, each with the reset after it, out of the
// draw lists where every draw between the two shows an opaque texture in opaque colours:
// under either blend those give the same pixels, and a software rasteriser compiles its
// drawing code once for every blend a texture is drawn with, on the thread that draws,
// which a first start with an empty shader cache pays for in its first frame. Gives how
// many switches went.
std::size_t drop_needless_blend_switches(ImDrawData& data, const OpaqueTextures& textures);

// Removes the hidden triangles of `data` in place (index buffers, command ranges and the
// total index count); gives how many triangles went. A triangle goes only when its extent
// within its clip rectangle lies inside an axis-aligned quad drawn later whose four
// colours are opaque and which is a solid fill or an opaque texture, within that quad's
// clip rectangle shrunk by two pixels (the scissor is whole pixels). Callbacks stop the
// search, except the two blend switches, under both of which an opaque colour replaces
// what is below it, and the content marks, which draw nothing.
std::size_t drop_hidden_triangles(ImDrawData& data, const SolidFill& solid,
                                  const OpaqueTextures* textures);

// Splits the boxes of `repaint` where an opaque rectangle (a page's picture, a fill) covers
// most of one: the part it covers becomes a box of its own drawn from that rectangle's
// command on (what is drawn before lies under it) and needing no clearing; the rest of the
// box stays as it was. A rows' strip that came into view then draws the page's picture
// alone over most of its width instead of the area's background and the picture. Covers of
// fewer than `min_pixels` are not worth a box of their own (each box is one more pass over
// the frame's draw lists).
void draw_boxes_from_cover(const ImDrawData& data, const SolidFill& solid,
                           const OpaqueTextures* textures, Repaint& repaint,
                           int min_pixels = 4096);

}  // namespace loom_ui::gui
