#pragma once
// What the document area keeps under an open line editor: the page drawn with the edited
// paragraph taken off (by a render pool of its own, over the preview copy), painted in
// place of the page image so that the old glyphs vanish under the editor, and the bounds
// of the edited text as the page would lay it out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "folium/edit/text.hpp"
#include "folium/edit/text_paragraph.hpp"
#include "folium/engine/edit_error.hpp"
#include "folium/render/raster/render_pool.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::edit_text_ui {

struct LineEditor;

// The texture's address in the toolkit's registry.
inline constexpr std::string_view kBackgroundTexture = "text-editor-background";
// The longest side a background is drawn at, in pixels.
inline constexpr float kBackgroundSide = 2048;

// The key of a background render at `scale` pixels per point: the scale × 1000,
// truncated, saturating; 0 for a negative or not-a-number scale.
std::uint64_t background_key(double scale);

struct TextBackground {
  bool active = false;  // it belongs to an open line editor
  std::uint64_t doc_revision = 0;
  std::size_t edit_page = 0;
  std::size_t edit_block = 0;
  std::optional<std::uint64_t> requested_key;
  std::optional<std::uint64_t> shown_key;
  std::optional<folium_edit::text::Box> layout_rect;  // user space; none when the layout failed
  // Shared so that a copy of the view shares the worker; the last owner stops it.
  std::shared_ptr<folium_render::raster::RenderPool> preview_pool;
  struct Texture {
    int width = 0;
    int height = 0;
    void* handle = nullptr;
  };
  std::optional<Texture> texture;
  std::optional<std::pair<std::string, folium_edit::text::BlockStyle>> layout_input;
};

// The pool over the preview of (page, block) with that paragraph cleared; null when no
// preview can be made.
using PreviewPool = std::function<std::shared_ptr<folium_render::raster::RenderPool>(
    std::size_t page, std::size_t block)>;
// The bounds of the text laid out in the block with the style, or the layout's error.
using LayoutText = std::function<std::expected<folium_edit::text::TextEditLayout, folium_engine::EditError>(
    const std::string& text, const folium_edit::text::BlockStyle& style)>;

// Follows the view's editor: an editor opened, moved to another page or block, a new
// revision or a closed editor reset the background (its pool and texture go with it); a
// reset under an open editor makes the preview's pool.
void follow_editor(TextBackground& bg, loom_ui::gui::Context& ctx,
                   const std::optional<LineEditor>& editor, std::uint64_t revision,
                   const PreviewPool& preview);
// Lays the editor's text out again only when its text or style changed since the last time.
void follow_layout(TextBackground& bg, const LineEditor& editor, const LayoutText& layout);
// Asks the pool once per key for the page at the view's render scale (at most 2048 pixels
// and the renderer's limit on the longer side), takes one finished render a frame (one of
// another key is dropped, an error gives the background up) and asks for frames until the
// wanted one shows. `page_size` is the page as displayed, in points.
void follow_image(TextBackground& bg, loom_ui::gui::Context& ctx, std::array<float, 2> page_size,
                  double render_scale, std::uint32_t max_texture_side);
// The background's texture when it is shown for `page` under the open editor.
void* background_for(const TextBackground& bg, const std::optional<LineEditor>& editor,
                     std::size_t page);

}  // namespace folium_ui::edit_text_ui
