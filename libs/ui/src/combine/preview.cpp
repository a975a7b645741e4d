// The page preview window of the combine workspace: one taken page of a file shown large
// in a modal over the workspace, stepped with its buttons and the arrow keys, its picture
// from the thumbnail cache under the preview's key, the card's picture meanwhile.

#include <algorithm>
#include <cmath>

#include "folium/ui/combine/grid.hpp"
#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/widgets.hpp"
#include "look/modifiers.hpp"

namespace folium_ui::combine_grid {

// Named, not anonymous: the files of this folder are compiled together in batches.
namespace preview_detail {

using i18n::fmt;
using i18n::t;
using namespace loom_ui::gui;

// Fixed rather than taken from the theme tokens, because the placeholder icon and the failure text
// are drawn on a page that is filled white under every theme.
constexpr theme::Color kPreviewGrey{94, 94, 102, 255};

// Rounds up to a whole pixel and then to a multiple of 16, so a slight resize of the window mostly
// keeps the same picture size and asks for no new picture: 795.6 becomes 796, then 800. Anything
// below 1 gives 16, and the cap at 1e9 keeps the result within 32 bits.
std::uint32_t preview_up16(float v) {
  const double c = std::ceil(std::max(static_cast<double>(v), 1.0));
  const auto n = static_cast<std::uint64_t>(std::min(c, 1e9));
  return static_cast<std::uint32_t>((n + 15) / 16 * 16);
}

// Tells preview() to leave the arrow and page keys alone while a text field has the focus. A focus
// id of 0 counts as no focus.
bool preview_text_focus(Context& ctx) {
  const auto focus = ctx.focused();
  if (!focus || *focus == 0) return false;
  const auto node = ctx.registry().node(*focus);
  return node && node->role == Role::TextField;
}

// The preview's header at `y`: the file's name, the page counter and the close button;
// true when that was clicked.
bool preview_header(Ui& win, const theme::Tokens& tk, const std::string& file_name,
                    std::uint64_t position, std::size_t count, float left, float right, float y) {
  Context& ctx = win.ctx();
  const std::string name(bidi::visual(file_name).view());
  const theme::FontId font = theme::semibold(15);
  const Vec2 ns = theme::text_size(ctx, font, name);
  theme::paint_text(win, {left, y + (30 - ns.y) / 2}, font, tk.text, name);
  (void)win.interact("name", Rect{left, y, left + ns.x, y + 30}, Role::Label, name, loom_ui::gui::Sense{false, false, false});
  const bool close = icons::button(win, {right - 30, y}, "x", 30, false, t("Close")).clicked;
  // The position counts from 0 within the taken pages, so this isn't the page's number in the
  // file: with three pages taken, position 1 reads "Page 2 of 3".
  const std::string counter = fmt(t("Page {p} of {n}"), {{"p", std::to_string(position + 1)}, {"n", std::to_string(count)}});
  const theme::FontId cf = theme::proportional(13);
  const Vec2 cs = theme::text_size(ctx, cf, counter);
  const Rect cr{right - 30 - 8 - cs.x, y + (30 - cs.y) / 2, right - 38, y + (30 + cs.y) / 2};
  theme::paint_text(win, {cr.x0, cr.y0}, cf, tk.text_muted, counter);
  (void)win.interact("counter", cr, Role::Label, counter, loom_ui::gui::Sense{false, false, false});
  return close;
}

// The page's picture in `pr`: from the cache under the preview's key, the card's picture
// meanwhile, or why there is none.
void preview_image(Ui& win, Painter& p, const Rect& pr, const combine_ui::CombineFile& file,
                   std::uint64_t page, const std::optional<std::pair<float, float>>& size,
                   Thumbs& thumbnails, std::uint32_t max_texture_side, float pixels_per_point) {
  Context& ctx = win.ctx();
  const float w = size ? size->first : 612, h = size ? size->second : 792;
  if (!size) {
    const float cx = (pr.x0 + pr.x1) / 2, cy = (pr.y0 + pr.y1) / 2;
    icons::paint(win, Rect{cx - 18, cy - 18, cx + 18, cy + 18}, "eye-off", 36, kPreviewGrey);
  } else {
    // The longest side a picture may have. entry_of() turns down a preview picture larger than
    // this, so the scale below has to respect it.
    const float side = static_cast<float>(std::min<std::uint32_t>(max_texture_side, kPreviewSide));
    // Pixels per page unit, the smallest of the fit by width, the fit by height and the side
    // limit. A 600 by 800 page shown at 450 by 600 with 2 pixels per point gives 1.5 both ways; if
    // the limit is higher, r is 1.5.
    const float r = std::min({pr.width() * pixels_per_point / w, pr.height() * pixels_per_point / h, side / std::max(w, h)});
    // Only the ident carries the rounded size, 912 by 1200 for r = 1.5 on a 600 by 800 page; the
    // request below passes r itself. The size serves to tell whether a cached picture still fits
    // the window.
    const ThumbIdent ident{data_of(file.bytes), file.auth, page, {preview_up16(w * r), preview_up16(h * r)}};
    const Look seen = thumbnails.look(kPreviewKey, ident);
    if (const auto* ready = std::get_if<look::Ready>(&seen)) {
      p.image(ready->texture, pr);
    } else if (const auto* failed = std::get_if<look::Failed>(&seen)) {
      // A failed page is not wanted again from this branch, so the message stays for as long as
      // the cache keeps the entry.
      const std::string text = fmt(t("Preview unavailable: {e}"), {{"e", failed->message}});
      const Vec2 ts = theme::text_size(ctx, theme::proportional(13), text);
      theme::paint_text(win, {(pr.x0 + pr.x1 - ts.x) / 2, (pr.y0 + pr.y1 - ts.y) / 2}, theme::proportional(13), kPreviewGrey, text);
      (void)win.interact("failed", pr, Role::Label, text, loom_ui::gui::Sense{false, false, false});
    } else {
      const auto& waiting = std::get<look::Waiting>(seen);
      // The same page drawn at another size, stretched into place until the new size arrives, so a
      // resize doesn't blank the page.
      if (waiting.older) {
        p.image(*waiting.older, pr);
      } else if (const auto card = thumbnails.entries.find({file.source, page});
                 card != thumbnails.entries.end() && card->second.texture && card->second.ident.auth == file.auth) {
        p.image(*card->second.texture, pr);
      }
      // Repeated in each frame that still waits. Thumbs::finish() skips the request while a job
      // for the preview's key is running.
      thumbnails.want(file, kPreviewKey, ident, r, true);
    }
  }
}

}  // namespace preview_detail
using namespace preview_detail;

// Draws one frame of the window from tab.preview. It records the page shown in pv.page, from which
// Thumbs::pass() works out which preview picture to keep, and applies a step only at the end, so
// the new page appears in the next frame.
void preview(Ui& ui, combine_ui::CombineTab& tab, std::vector<combine_ui::CombineFile>& files,
             const theme::Tokens& tk, Thumbs& thumbnails, bool palette_open,
             std::uint32_t max_texture_side, float pixels_per_point) {
  // 1.
  if (palette_open || !tab.preview) return;
  Context& ctx = ui.ctx();
  auto& pv = *tab.preview;
  // 2.
  const auto file_it = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.id == pv.id; });
  if (file_it == files.end() || file_it->lock != combine_ui::Lock::None || file_it->problem) {
    tab.preview.reset();
    return;
  }
  combine_ui::CombineFile& file = *file_it;
  // 3. The taken pages, cached by range text and page count.
  if (!pv.cached || !pv.cached_range || *pv.cached_range != file.range || pv.cached_count != file.page_count) {
    auto pages = file.pages_taken();
    if (!pages) {
      tab.preview.reset();
      return;
    }
    pv.cached = std::make_shared<const combine_ui::PageIndices>(std::move(*pages));
    pv.cached_range = file.range;
    pv.cached_count = file.page_count;
  }
  // Lives inside tab.preview, as pv does, so neither may be touched after a reset; that is why
  // each reset is followed by a return.
  const auto& taken = *pv.cached;
  if (taken.empty()) {
    tab.preview.reset();
    return;
  }
  // The range may have shrunk since the last frame: position 7 with four pages left becomes 3. The
  // check for an empty list has to come first, or size() - 1 would wrap.
  pv.position = std::min<std::uint64_t>(pv.position, taken.size() - 1);
  const std::uint64_t page = taken[pv.position];
  pv.page = page;
  // 4. Keys.
  using modifiers::kControl;
  // The counts are thrown away: the zoom keys are consumed so that nothing reading keys later in
  // the frame acts on them behind the window.
  for (const Key key : {Key::Equal, Key::KeypadAdd, Key::Minus, Key::KeypadSubtract, Key::Num0})
    (void)ctx.count_and_consume(key, kControl);
  int step = 0;
  if (!preview_text_focus(ctx)) {
    bool back = false, next = false;
    // The call stands before the "or", so the second key is consumed even when the first was
    // already pressed.
    for (const Key key : {Key::Left, Key::PageUp}) back = ctx.count_and_consume(key) > 0 || back;
    for (const Key key : {Key::Right, Key::PageDown}) next = ctx.count_and_consume(key) > 0 || next;
    // Several presses in one frame make one step, and presses in both directions cancel out.
    step = (next ? 1 : 0) - (back ? 1 : 0);
  }
  // 5. The window.
  const Rect screen = ctx.content_rect();
  const float width = std::max(0.86f * screen.width(), 320.0f);
  const float image_h = std::max(0.86f * screen.height() - 110, 200.0f);
  const float pad = 16;
  // Header, gap, image, gap, footer and padding. On a screen 1000 high the image gets 750 and the
  // frame 858.
  const float height = 30 + 8 + image_h + 8 + 30 + 2 * pad;
  const float x0 = screen.x0 + (screen.width() - width - 2 * pad) / 2;
  const float y0 = screen.y0 + (screen.height() - height) / 2;
  const Rect frame{x0, y0, x0 + width + 2 * pad, y0 + height};
  Ui dim = ctx.layer_ui("combine-preview-backdrop", screen);
  // Raised before the window's own layer, so that the dimming ends up beneath the window.
  ctx.raise_layer(dim.id());
  dim.painter().rect_filled(screen, theme::Color{0, 0, 0, 100});
  Ui win = ctx.layer_ui("combine-preview", frame);
  ctx.raise_layer(win.id());
  (void)win.interact("window", frame, Role::Window, "combine-preview", loom_ui::gui::Sense{false, false, false});
  win.painter().rect_filled(frame, tk.raised, 12);
  win.painter().rect_stroke(frame, tk.border, 1, 12);
  const float left = frame.x0 + pad, right = frame.x1 - pad;
  float y = frame.y0 + pad;
  bool close = false;
  // 5.1 The header: the name, the page counter and the close button.
  if (preview_header(win, tk, file.name, pv.position, taken.size(), left, right, y)) close = true;
  y += 30;
  // 5.2, 5.3 The image area and the page.
  y += 8;
  const Rect area{left, y, right, y + image_h};
  // Empty when the sizes are not there, the list is too short for this page, or a side is zero,
  // negative, infinite or not a number; the page then shows the placeholder icon.
  const std::optional<std::pair<float, float>> size = [&]() -> std::optional<std::pair<float, float>> {
    if (!file.sizes || page >= file.sizes->size()) return std::nullopt;
    const auto [w, h] = (*file.sizes)[page];
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
    return std::pair{w, h};
  }();
  // Without a usable size the blank sheet still needs proportions for the icon to stand on.
  const float w = size ? size->first : 612, h = size ? size->second : 792;
  // Leaves 4 free on each side of the tighter direction. An area of 808 by 608 and a page of 600
  // by 800 give 0.75, so the page is shown at 450 by 600.
  const float s = std::min((area.width() - 8) / w, (area.height() - 8) / h);
  Rect pr = area;
  if (std::isfinite(s)) {
    const float cx = (area.x0 + area.x1) / 2, cy = (area.y0 + area.y1) / 2;
    pr = Rect{cx - w * s / 2, cy - h * s / 2, cx + w * s / 2, cy + h * s / 2};
  }
  auto p = win.painter();
  // The page's own rectangle moved down by 2 and painted first, so only a thin strip shows below
  // the white sheet.
  p.rect_filled(Rect{pr.x0, pr.y0 + 2, pr.x1, pr.y1 + 2}, tk.shadow, 1);
  p.rect_filled(pr, theme::kWhite);
  // 6. The image.
  preview_image(win, p, pr, file, page, size, thumbnails, max_texture_side, pixels_per_point);
  // 5.5 The outline.
  p.rect_stroke(pr, tk.border, 1);
  y = area.y1 + 8;
  // 5.6 The footer: Previous and Next.
  {
    const float x = left + std::round(((right - left) - 66) * 0.5f * 32) / 32;
    Ui back = win.child("combine-preview-back", Rect{x, y, x + 30, y + 30});
    back.set_enabled(pv.position > 0);
    // A click replaces whatever step the keys gave in this frame.
    if (icons::button(back, {x, y}, "chevron-left", 30, false, t("Previous page")).clicked && pv.position > 0) step = -1;
    Ui next = win.child("combine-preview-next", Rect{x + 36, y, x + 66, y + 30});
    next.set_enabled(pv.position + 1 < taken.size());
    if (icons::button(next, {x + 36, y}, "chevron-right", 30, false, t("Next page")).clicked &&
        pv.position + 1 < taken.size())
      step = 1;
  }
  // 7. After the window: Escape or a press outside closes it, else the step applies.
  if (ctx.consume_key(Key::Escape)) close = true;
  // Only presses count, of any button; a release outside leaves the window open.
  for (auto [button, down] : ctx.frame_input().button_changes)
    if (down && !frame.contains(ctx.mouse())) close = true;
  // Closing wins over a step made in the same frame.
  if (close) {
    tab.preview.reset();
    return;
  }
  // The step from the keys has not been checked against the ends yet, so both limits are tested
  // here.
  if (step < 0 && pv.position > 0) --pv.position;
  if (step > 0 && pv.position + 1 < taken.size()) ++pv.position;
}

}  // namespace folium_ui::combine_grid
