#pragma once
// Fonts as the screens hold them: handles into Dear ImGui's font atlas, their glyphs and
// text extents, and the atlas's build from font files (FreeType, borrowed bytes).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "loom/ui/gui/types.hpp"

struct ImFont;
struct ImFontAtlas;

namespace loom_ui::gui {

class Context;

// One font of an atlas at one pixel size; valid until the atlas is built again.
using Font = ::ImFont;
using FontAtlas = ::ImFontAtlas;

// Whether the font itself (not its fallback) has a glyph for `c`.
bool has_glyph(const Font& font, char32_t c);
// The extent of `text` in `font` scaled to `size` pixels, wrapped at `wrap_width` pixels
// when that is positive, in pixels.
Vec2 text_extent(const Font& font, float size, std::string_view text, float wrap_width = 0);

// One face of a font file to add at a pixel size, for the characters of `ranges` (pairs
// of first and last code points, ending with 0).
struct FontFace {
  std::span<const std::uint8_t> bytes;
  int index = 0;
  float size = 0;
  const std::uint16_t* ranges = nullptr;
  bool hinting = true;
};

// Empties the atlas; what is added next is built by FreeType.
void clear_atlas(FontAtlas& atlas);
// Adds `face`, merged into the font added before it when `merge`. The bytes stay the
// caller's: the atlas reads them only while it builds and never frees them.
Font* add_font(FontAtlas& atlas, const FontFace& face, bool merge);
// Dear ImGui's own small font, for an atlas that would otherwise be empty.
void add_default_font(FontAtlas& atlas);
void build_atlas(FontAtlas& atlas);
// Gives `to` the glyphs of `codes` that `from`, built in the same atlas, has: the same
// pixels of the atlas, placed on `to`'s own baseline, as when both took one face at one
// size; then indexes `to` again. A code `from` lacks or `to` has already is left alone.
void share_glyphs(Font& to, const Font& from, std::span<const char32_t> codes);
// An atlas of its own, outside any context (built on another thread, then swapped in).
struct AtlasDeleter {
  void operator()(FontAtlas* atlas) const;
};
using OwnAtlas = std::unique_ptr<FontAtlas, AtlasDeleter>;
OwnAtlas make_atlas();
// While one lives on a thread, the toolkit's allocations and frees made on that thread are
// not counted in the current context: its counters belong to the window's thread, which
// writes them without a lock, so a thread building an atlas of its own beside it (see
// `make_atlas`) must leave them alone. The memory comes from the toolkit's allocator as
// before; a block freed later by the window's thread is counted off there.
class UncountedAllocations {
 public:
  UncountedAllocations();
  ~UncountedAllocations();
  UncountedAllocations(const UncountedAllocations&) = delete;
  UncountedAllocations& operator=(const UncountedAllocations&) = delete;

 private:
  bool was_;
};
// Exchanges what two atlases hold, their fonts with them (the fonts stay where they are).
void swap_atlases(FontAtlas& a, FontAtlas& b);
// The built atlas's coverage, one byte a pixel; empty before a build.
std::span<std::uint8_t> atlas_coverage(FontAtlas& atlas);

// What Dear ImGui's own windows draw with after a rebuild.
struct FontSetup {
  Font* default_font = nullptr;
  float global_scale = 1;
};
// Runs `rebuild` on the context's atlas; when it answers a setup (it rebuilt), the atlas
// keeps the id of its texture, which the window then uploads again.
bool rebuild_atlas(Context& ctx, const std::function<std::optional<FontSetup>(FontAtlas&)>& rebuild);

// The font Dear ImGui's own windows draw with now in the context.
Font* current_font(Context& ctx);

}  // namespace loom_ui::gui
