/*
 * Paints a live preview of a picture stamp while it is moved or resized: a render of its page's
 * background, then the picture at the gesture's rectangle. page_step drives it: rebuild picks the
 * selected stamp, request_background queues a render, take_background polls for it, and the
 * painting comes last. The state between calls lives in one Cache, whose key names the stamp and
 * document generation and whose requested and received scales tell if a render is outstanding.
 * after_edit has to see an applied edit before the next page_step, or the new generation makes
 * rebuild discard the preview.
 */
#include "folium/engine/edit.hpp"
#include "folium/ui/drag_preview.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "folium/engine/document.hpp"
#include "folium/engine/signature_preview.hpp"
#include "folium/render/raster/render_pool.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/page_route.hpp"
#include "folium/ui/page_context.hpp"
#include "loom/ui/gui/context.hpp"
#include "loom/ui/gui/textures.hpp"

namespace folium_ui::drag_preview {

struct Prepared {
  folium_engine::signature_image::SignatureImage image;
  folium_render::raster::RenderPool pool;
  // The background last received, kept so that a texture freed while its page was out
  // of view can be uploaded again.
  std::vector<std::uint8_t> background;
};

namespace {

using folium_render::inspect::Annotation;
using folium_render::inspect::PageInfo;

// The page and index of a move or resize of one comment.
std::optional<std::pair<std::uint64_t, std::uint64_t>> moved_comment(
    const folium_engine::Edit& edit) {
  using E = folium_engine::Edit;
  // Other kinds of edit give nullopt, which makes after_edit drop the preview and page_step ignore
  // the queued edit.
  if (const auto* m = edit.get_if<E::MoveAnnotation>()) return std::pair{m->page, m->index};
  if (const auto* r = edit.get_if<E::ResizeAnnotation>()) return std::pair{r->page, r->index};
  return std::nullopt;
}

// The generation in the key is not compared. The result points into `annotations`, so it holds
// only as long as that vector is unchanged.
const Annotation* stamp_of(const std::vector<Annotation>& annotations, const Key& key) {
  for (const auto& a : annotations)
    if (a.page == key.page && a.index == key.index && !a.in_reply_to && a.subtype != "Popup")
      return &a;
  return nullptr;
}

void* texture(loom_ui::gui::Textures& textures, const std::string& name, int w, int h,
              const std::uint8_t* pixels, std::size_t size) {
  // A texture found under this name and size wins over `pixels`. New content of the same size
  // therefore shows only after the old texture is retired.
  if (auto got = textures.get(name, w, h)) return *got;
  // Four bytes per pixel: 100 by 50 needs exactly 20000 bytes. The sides are widened before
  // multiplying so that the product is not computed in int.
  if (pixels == nullptr || size != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4)
    return nullptr;
  return textures.put(name, loom_ui::gui::Image{w, h, std::vector<std::uint8_t>(pixels, pixels + size)});
}

void* picture_texture(loom_ui::gui::Textures& textures, const Layers& layers) {
  const auto& image = layers.prepared->image;
  if (!image.rgba) return nullptr;
  return texture(textures, layers.image, static_cast<int>(image.width), static_cast<int>(image.height),
                 image.rgba->data(), image.rgba->size());
}

}  // namespace

void after_edit(Cache& cache, const folium_engine::Edit& edit, std::uint64_t generation) {
  const auto moved = moved_comment(edit);
  if (moved && cache.key && cache.layers && cache.key->page == moved->first &&
      cache.key->index == moved->second) {
    // Carrying the key to the new generation makes it equal the next wanted key, so rebuild
    // returns early: {7, page 2, index 5} becomes {8, page 2, index 5} and the layers survive.
    cache.key->generation = generation;
    // Keeps the preview painted once the gesture and the queued edit are gone, until another key
    // replaces it.
    cache.hold = true;
    return;
  }
  cache.key.reset();
  cache.layers.reset();
  cache.ratio_known = false;
}

std::optional<Key> wanted_key(bool tool_fits, bool comments_hidden,
                              std::optional<std::pair<std::uint64_t, std::uint64_t>> selected,
                              std::uint64_t revision) {
  // Without a wanted key, rebuild drops whatever preview exists.
  if (!tool_fits || comments_hidden || !selected) return std::nullopt;
  return Key{revision, selected->first, selected->second};
}

void rebuild(Cache& cache, const std::optional<Key>& wanted, const folium_engine::Document& doc,
             const std::vector<Annotation>& annotations, const std::vector<PageInfo>& pages) {
  if (wanted == cache.key) return;
  // Stored before the checks below, so a stamp that yields no preview is not tried again on every
  // frame; another attempt needs a different key.
  cache.key = wanted;
  cache.ratio_known = false;
  cache.layers.reset();
  if (!wanted) return;
  const Annotation* stamp = nullptr;
  for (const auto& a : annotations)
    if (a.page == wanted->page && a.index == wanted->index && a.subtype == "Stamp" && !a.locked)
      stamp = &a;
  if (stamp == nullptr) return;
  auto made = doc.image_signature_preview(stamp->page, stamp->index);
  // No preview (not a picture signature) or one that cannot be made: the stamp moves
  // with its frame only.
  if (!made || !*made) return;
  auto& preview = **made;
  // Either side being zero would break the divisions below.
  if (preview.image.width == 0 || preview.image.height == 0) return;
  float ratio = static_cast<float>(preview.image.width) / static_cast<float>(preview.image.height);
  const int page_rotation = wanted->page < pages.size() ? pages[wanted->page].rotation : 0;
  // A quarter turn between page and picture swaps the sides: a 400 by 200 picture has ratio 2, and
  // on a page turned by 90 with preview rotation 0 it becomes 0.5. Adding 180 brings a negative
  // difference into range, so -90 counts as 90.
  if (((page_rotation - preview.rotation) % 180 + 180) % 180 != 0) ratio = 1 / ratio;
  cache.ratio = ratio;
  cache.ratio_known = true;
  Layers layers;
  layers.prepared = std::make_shared<Prepared>(Prepared{preview.image, preview.renderer(), {}});
  cache.layers = std::move(layers);
  // The pool is new and has rendered nothing. A scale left over from the previous stamp could
  // equal the current one and keep request_background from asking.
  cache.requested.reset();
  cache.received.reset();
  cache.background.reset();
  cache.rotation = preview.rotation;
  cache.opacity = preview.opacity;
  cache.hold = false;
}

float background_scale(float raster_scale, const PageInfo& page) {
  const float longest = std::max({page.size[0], page.size[1], 1.0f});
  // Caps the longer side at about 2048 pixels: a 612 by 792 page at scale 4 is rendered at about
  // 2.59, while scale 2 passes unchanged. The floor of 1 above prevents division by zero.
  return std::min(raster_scale, 2048.0f / longest);
}

// Compares scales in whole thousandths, cut off rather than rounded, so 1.2345 gives 1234 and tiny
// changes of zoom ask for no new render.
std::uint64_t scale_key(float scale) {
  const double k = static_cast<double>(scale) * 1000.0;
  // Written as a negation so that NaN also lands here; converting it to an integer would be
  // undefined.
  if (!(k > 0)) return 0;
  // As a double this constant is 2 to the 64th, so the test catches infinity and every value too
  // large for the cast.
  if (k >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(k);
}

bool request_background(Cache& cache, const std::vector<PageInfo>& pages, float raster_scale) {
  if (!cache.layers || !cache.key || cache.key->page >= pages.size()) return false;
  const float scale = background_scale(raster_scale, pages[cache.key->page]);
  const std::uint64_t key = scale_key(scale);
  // Already asked for, whether or not it has arrived. The earlier background stays in use until a
  // render at the new scale replaces it.
  if (cache.requested == key) return false;
  folium_render::raster::RenderRequest request;
  request.page = static_cast<std::size_t>(cache.key->page);
  request.scale = scale;
  request.generation = 0;
  cache.layers->prepared->pool.set_queue({request});
  cache.requested = key;
  return true;
}

// Returns whether a preview still exists, not whether a background arrived: true while waiting,
// false once there are no layers.
bool take_background(Cache& cache, loom_ui::gui::Textures& textures) {
  if (!cache.layers || !cache.requested) return cache.layers.has_value();
  auto result = cache.layers->prepared->pool.try_recv();
  if (!result) return true;
  const std::uint64_t key = *cache.requested;
  // Renders of an older scale are dropped; a failed render of this one abandons the preview.
  float scale = 0;
  static_assert(sizeof(scale) == sizeof(result->key.scale_bits));
  // The key carries the scale as raw float bits, so they are copied back rather than converted as
  // a number.
  std::memcpy(&scale, &result->key.scale_bits, sizeof(scale));
  if (scale_key(scale) != key) return true;
  if (result->error || result->pixels.empty()) {
    // The cache key stays set, so rebuild does not start the same failing render again next frame.
    cache.layers.reset();
    return false;
  }
  cache.received = key;
  const auto w = static_cast<int>(result->width), h = static_cast<int>(result->height);
  // Retired first, because texture() would otherwise return the old pixels when the size is the
  // same.
  if (cache.background) textures.retire(cache.layers->background, cache.background->first, cache.background->second);
  const auto bytes = result->pixels.bytes();
  cache.layers->prepared->background.assign(bytes.begin(), bytes.end());
  // The size is set again only if the upload succeeds; until then page_step has no background and
  // paints nothing.
  cache.background.reset();
  if (texture(textures, cache.layers->background, w, h, cache.layers->prepared->background.data(),
              cache.layers->prepared->background.size()) != nullptr)
    cache.background = std::pair{w, h};
  return true;
}

void page_step(loom_ui::gui::Ui& ui, const canvas::RouteInput& in, const canvas::PageTurn& turn,
               const canvas::PageCx& cx, canvas::DocView& view) {
  Cache* const drag = in.signature_drag();
  if (in.document == nullptr || in.pages == nullptr || in.annotations == nullptr ||
      drag == nullptr)
    return;
  using K = canvas::QuickTool::Kind;
  const bool tool_fits = in.tool.is(K::Select) || in.tool.is(K::FillSign);
  Cache& cache = *drag;
  // 1-2: the stamp wanted, and its preview made once.
  rebuild(cache, wanted_key(tool_fits, in.comments_hidden, view.selected_comment, in.document->generation),
          *in.document, *in.annotations, *in.pages);
  if (!cache.layers || !cache.key) return;
  auto& ctx = ui.ctx();
  auto& textures = ctx.textures();
  // Fresh layers still have the default name, so the suffix is added once per preview. Tab 3 gets
  // "#3", which keeps tabs from sharing a texture.
  if (cache.layers->image == Layers{}.image) {
    const std::string tab = "#" + std::to_string(view.doc.value);
    cache.layers->image += tab;
    cache.layers->background += tab;
  }
  // 3: the background at the scale of this frame.
  (void)request_background(cache, *in.pages, view.render.render_scale);
  if (!take_background(cache, textures)) return;
  // The render is collected by polling, so frames have to keep coming until the received scale
  // matches the requested one.
  if (cache.requested && cache.received != cache.requested) ctx.request_repaint_after(0.016);
  // The picture's texture stays alive while the preview does.
  void* picture = picture_texture(textures, *cache.layers);
  void* background = nullptr;
  if (cache.background) {
    const auto& kept = cache.layers->prepared->background;
    background = texture(textures, cache.layers->background, cache.background->first,
                         cache.background->second, kept.data(), kept.size());
  }
  // 4: painted only on the stamp's page while it is moved, resized or held.
  if (turn.page != cache.key->page || !tool_fits || in.comments_hidden) return;
  const canvas::Gesture* gesture = in.live_comment_gesture();
  bool active = cache.hold;
  if (gesture != nullptr) {
    if (const auto* m = gesture->get<canvas::Gesture::Move>())
      active = active || (m->page == cache.key->page && m->index == cache.key->index);
    if (const auto* r = gesture->get<canvas::Gesture::Resize>())
      active = active || (r->page == cache.key->page && r->index == cache.key->index);
  }
  // Covers the time between the end of the gesture and the edit being applied, when neither the
  // gesture nor the hold flag marks the stamp.
  const folium_engine::Edit* waiting = view.queued_edit ? &*view.queued_edit : nullptr;
  if (waiting != nullptr)
    if (const auto moved = moved_comment(*waiting))
      active = active || (moved->first == cache.key->page && moved->second == cache.key->index);
  // Both textures are needed; with one missing the page is left as it was drawn.
  if (!active || picture == nullptr || background == nullptr) return;
  const Annotation* a = stamp_of(*in.annotations, *cache.key);
  if (a == nullptr) return;
  const auto& input = ctx.frame_input();
  std::optional<loom_ui::gui::Vec2> pointer;
  if (input.mouse_known && std::isfinite(input.mouse.x) && std::isfinite(input.mouse.y))
    pointer = input.mouse;
  const auto user = cx.rect_to_user(cx.adjusted_rect(*a, gesture, pointer, waiting));
  const loom_ui::gui::Rect page = turn.xform.rect;
  auto painter = ui.painter();
  const loom_ui::gui::Rect clip = painter.clip();
  // The page intersected with the current clip, so a picture dragged over the edge does not spill
  // outside the page.
  painter = painter.with_clip({std::max(page.x0, clip.x0), std::max(page.y0, clip.y0),
                               std::min(page.x1, clip.x1), std::min(page.y1, clip.y1)});
  // Has to come before the picture, since it covers the whole page.
  turn.xform.paint_image(painter, background, {0, 0, 1, 1});
  const auto alpha = static_cast<std::uint8_t>(
      std::clamp(std::lround(static_cast<double>(cache.opacity) * 255.0), 0l, 255l));
  // Brings the angle into 0 to 359 before the unsigned cast: -90 becomes 270 and 450 becomes 90.
  const int turned = ((cache.rotation % 360) + 360) % 360;
  turn.xform.paint_user_image(painter, picture, (*in.pages)[cache.key->page], user,
                              static_cast<std::uint16_t>(turned), {alpha, alpha, alpha, alpha});
}

}  // namespace folium_ui::drag_preview
