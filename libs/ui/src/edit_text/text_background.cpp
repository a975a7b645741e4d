// The page under an open line editor without the edited paragraph, and the edited text's
// laid-out bounds.

#include "folium/ui/edit_text/text_background.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "folium/ui/edit_text/line_editor.hpp"

namespace folium_ui::edit_text_ui {

namespace gui = loom_ui::gui;

namespace {

// Keeps one background picture for the block open in the line editor, rendered by a preview pool
// and held under a single texture name. follow_editor resets the state when the editor, block or
// revision changes and fetches the pool; follow_image then requests a picture for the current
// scale, polls for it and uploads it. background_for hands the texture out only for the matching
// page and block. follow_layout separately remembers the text's bounds for the last text and
// style.
const std::string& texture_name() {
  static const std::string name(kBackgroundTexture);
  return name;
}

// Drops the texture from the registry; the renderer frees it after the frame.
void drop_texture(TextBackground& bg, gui::Context& ctx) {
  if (bg.texture) ctx.textures().retire(texture_name(), bg.texture->width, bg.texture->height);
  bg.texture.reset();
  bg.shown_key.reset();
}

}  // namespace

std::uint64_t background_key(double scale) {
  if (!(scale > 0)) return 0;
  const double k = scale * 1000;
  // Converting a double too large for the integer type is undefined, so it is capped first.
  if (k >= static_cast<double>(std::numeric_limits<std::uint64_t>::max()))
    return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(k);
}

void follow_editor(TextBackground& bg, gui::Context& ctx, const std::optional<LineEditor>& editor,
                   std::uint64_t revision, const PreviewPool& preview) {
  if (editor) {
    if (bg.active && bg.doc_revision == revision && bg.edit_page == editor->page &&
        bg.edit_block == editor->block)
      return;
  } else if (!bg.active) {
    return;
  }
  // Must precede the reset below, which would lose the size needed to retire the texture.
  drop_texture(bg, ctx);
  bg = TextBackground{};
  if (!editor) return;
  bg.active = true;
  bg.doc_revision = revision;
  bg.edit_page = editor->page;
  bg.edit_block = editor->block;
  // Without a preview source the pool stays empty and follow_image requests nothing.
  if (preview) bg.preview_pool = preview(editor->page, editor->block);
}

void follow_layout(TextBackground& bg, const LineEditor& editor, const LayoutText& layout) {
  folium_edit::text::BlockStyle style = editor.style();
  if (bg.layout_input && bg.layout_input->first == editor.text && bg.layout_input->second == style)
    return;
  // A failed layout leaves the bounds empty, yet its input is still recorded below, so it is not
  // retried until the text or style changes.
  bg.layout_rect.reset();
  if (layout) {
    if (auto laid = layout(editor.text, style)) bg.layout_rect = laid->bounds;
  }
  bg.layout_input = std::pair{editor.text, std::move(style)};
}

void follow_image(TextBackground& bg, gui::Context& ctx, std::array<float, 2> page_size,
                  double render_scale, std::uint32_t max_texture_side) {
  // A texture no frame asked for is gone: draw it again.
  if (bg.texture && !ctx.textures().get(texture_name(), bg.texture->width, bg.texture->height)) {
    bg.texture.reset();
    bg.shown_key.reset();
    bg.requested_key.reset();
  }
  if (!bg.active || !bg.preview_pool) return;
  // The floor of 1.0 keeps the division below from meeting a zero page size.
  const double longest =
      std::max({static_cast<double>(page_size[0]), static_cast<double>(page_size[1]), 1.0});
  // Limits the longer side to the smaller of the two maxima: for a page 1000 long and a limit of
  // 2000, the scale is at most 2.
  const double cap =
      std::min(static_cast<double>(max_texture_side), static_cast<double>(kBackgroundSide)) /
      longest;
  const double scale = std::fmin(render_scale, cap);  // a NaN on one side takes the other
  const std::uint64_t key = background_key(scale);
  if (key == 0) return;  // no scale yet (the view has not laid its pages out)
  // Each key is queued once, not every frame. The earlier texture stays in use until the new
  // picture arrives.
  if (bg.requested_key != key) {
    folium_render::raster::RenderRequest request;
    request.page = bg.edit_page;
    request.scale = static_cast<float>(scale);
    request.generation = key;
    bg.preview_pool->set_queue({request});
    bg.requested_key = key;
  }
  if (auto done = bg.preview_pool->try_recv()) {
    if (done->error) {
      // Dropping the pool stops further attempts; follow_editor fetches another when the editor or
      // revision changes.
      bg.preview_pool.reset();
      drop_texture(bg, ctx);
      return;
    }
    // A result for an earlier scale carries another generation and is ignored.
    if (done->key.generation == key && done->width > 0 && done->height > 0 &&
        done->width <= max_texture_side && done->height <= max_texture_side) {
      gui::Image image;
      image.width = static_cast<int>(done->width);
      image.height = static_cast<int>(done->height);
      const auto bytes = done->pixels.bytes();
      image.rgba.assign(bytes.begin(), bytes.end());
      drop_texture(bg, ctx);
      if (void* handle = ctx.textures().put(texture_name(), image)) {
        bg.texture = TextBackground::Texture{image.width, image.height, handle};
        bg.shown_key = key;
      }
    }
  }
  // The result is polled, so frames must keep coming until the wanted picture is shown.
  if (bg.shown_key != key) ctx.request_repaint_after(0.016);
}

void* background_for(const TextBackground& bg, const std::optional<LineEditor>& editor,
                     std::size_t page) {
  if (!editor || !bg.active || !bg.texture || editor->page != page || bg.edit_page != page ||
      bg.edit_block != editor->block)
    return nullptr;
  return bg.texture->handle;
}

}  // namespace folium_ui::edit_text_ui
