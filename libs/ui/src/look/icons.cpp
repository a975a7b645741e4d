#include "folium/ui/look/icons.hpp"

#include <mupdf/fitz.h>

#include <cmath>
#include <string>

#include "folium/ui/look/widgets.hpp"
#include "look/gui_names.hpp"
#include "look/straight_pixels.hpp"
#include "loom/ui/gui/context.hpp"
#include "loom/ui/gui/window_metrics.hpp"

namespace folium_ui::icons {

using loom_ui::gui::Color;

namespace {

// Shared by the icon set, which builds its addresses with it, and by the decoder, which is
// registered for it and strips it again, so both must use this one constant.
constexpr std::string_view kPrefix = "bytes://icons/";

// An unknown name becomes the plain square, so a misspelt icon shows as a shape instead of leaving
// a gap.
std::string_view known_or_square(std::string_view name) {
  const auto& set = white_icons::MAP();
  if (auto n = set.canonical_name(name)) return *n;
  return "square";
}

}  // namespace

// Built on the first call and kept for the rest of the program. The strokes are white so that the
// tint given when painting decides the colour.
const loom_ui::icons::SvgIconSet& white_icons::MAP() {
  static const loom_ui::icons::SvgIconSet set(builtin_icons(), "#ffffff", "1.75",
                                              std::string(kPrefix), "square");
  return set;
}

// Gives an image of exactly `width` × `height`, or nothing for an empty source, a side outside 1
// to 4096, or a MuPDF error. Each call makes and drops its own MuPDF context, so calls share no
// MuPDF state.
std::optional<loom_ui::gui::Image> rasterize_svg(std::string_view svg, int width, int height) {
  if (svg.empty() || width < 1 || height < 1 || width > 4096 || height > 4096) return std::nullopt;
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_UNLIMITED);
  if (ctx == nullptr) return std::nullopt;
  std::optional<loom_ui::gui::Image> out;
  fz_buffer* buf = nullptr;
  fz_document* doc = nullptr;
  fz_page* page = nullptr;
  fz_pixmap* pix = nullptr;
  // `fz_try` is built on setjmp: without `fz_var`, a pointer assigned inside the block could have
  // a stale value when the cleanup below reads it after an error.
  fz_var(buf);
  fz_var(doc);
  fz_var(page);
  fz_var(pix);
  fz_try(ctx) {
    fz_register_document_handlers(ctx);
    buf = fz_new_buffer_from_copied_data(ctx, reinterpret_cast<const unsigned char*>(svg.data()),
                                         svg.size());
    fz_stream* stm = fz_open_buffer(ctx, buf);
    // The inner try drops our stream reference whether or not opening succeeds; the document holds
    // its own. An error is then passed on to the outer block.
    fz_try(ctx) { doc = fz_open_document_with_stream(ctx, "image/svg+xml", stm); }
    fz_always(ctx) { fz_drop_stream(ctx, stm); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    page = fz_load_page(ctx, doc, 0);
    fz_rect bounds = fz_bound_page(ctx, page);
    float bw = bounds.x1 - bounds.x0, bh = bounds.y1 - bounds.y0;
    if (bw > 0 && bh > 0) {
      // Moves the page's corner to the origin, then scales each axis by itself, so the proportions
      // follow the requested size. With bounds from 10 to 34 and a width of 48 the scale is 2: 10
      // lands on 0 and 34 on 48.
      fz_matrix m =
          fz_concat(fz_translate(-bounds.x0, -bounds.y0), fz_scale(width / bw, height / bh));
      pix = fz_new_pixmap(ctx, fz_device_rgb(ctx), width, height, nullptr, 1);
      // A new pixmap's samples are not initialised; clearing makes them transparent before
      // drawing.
      fz_clear_pixmap(ctx, pix);
      fz_device* dev = fz_new_draw_device(ctx, fz_identity, pix);
      fz_try(ctx) {
        fz_run_page(ctx, page, dev, m, nullptr);
        // Closing completes the drawing; dropping the device alone does not, so it comes before
        // the pixels are read.
        fz_close_device(ctx, dev);
      }
      fz_always(ctx) { fz_drop_device(ctx, dev); }
      fz_catch(ctx) { fz_rethrow(ctx); }
      out = look::straight_rgba(ctx, pix);
    }
  }
  // Runs after success and after an error alike. Pointers still null are accepted by the drop
  // functions.
  fz_always(ctx) {
    fz_drop_pixmap(ctx, pix);
    fz_drop_page(ctx, page);
    fz_drop_document(ctx, doc);
    fz_drop_buffer(ctx, buf);
  }
  fz_catch(ctx) { out.reset(); }
  fz_drop_context(ctx);
  return out;
}

void install_decoder(loom_ui::gui::Context& ctx) {
  // The icons may wait: a frame that puts them off lays itself out first.
  ctx.textures().add_decoder(
      std::string(kPrefix),
      [](const std::string& address, int w, int h) {
        std::string_view name(address);
        name.remove_prefix(kPrefix.size());
        if (name.ends_with(".svg")) name.remove_suffix(4);
        auto source = white_icons::MAP().source(name);
        return rasterize_svg(*source.bytes, w, h);
      },
      true);
}

// Centres the icon in `rect` and rounds its edges to whole device pixels, which keeps it sharp.
// For a rect from 0 to 25, size 16 and `ppp` 1.5, the edges 4.5 and 20.5 become pixels 7 and 31,
// 24 pixels apart. `ppp` must be above zero, as it is divided by.
Rect icon_square(Rect rect, float size, float ppp) {
  float cx = (rect.x0 + rect.x1) / 2, cy = (rect.y0 + rect.y1) / 2;
  auto snap = [ppp](float v) { return std::round(v * ppp) / ppp; };
  return {snap(cx - size / 2), snap(cy - size / 2), snap(cx + size / 2), snap(cy + size / 2)};
}

namespace {

// Falls back to 1 when there are no metrics or the scale is unusable, since `icon_square` divides
// by it.
float context_pixels_per_point(loom_ui::gui::Context& ctx) {
  const auto metrics = loom_ui::gui::window_metrics(ctx);
  const float ppp = metrics ? metrics->pixels_per_point : 1.0f;
  return ppp > 0 && std::isfinite(ppp) ? ppp : 1.0f;
}

void paint_into(loom_ui::gui::Context& ctx, const loom_ui::gui::Painter& painter, Rect rect,
                std::string_view name, float size, Color tint) {
  // Written as a negation so that NaN is turned away as well.
  if (!(size > 0) || !std::isfinite(size)) return;
  const std::string* uri = white_icons::MAP().uri(known_or_square(name));
  if (uri == nullptr) return;
  float ppp = context_pixels_per_point(ctx);
  Rect sq = icon_square(rect, size, ppp);
  // Measured from the snapped square, so that one texel falls on one device pixel.
  int w = static_cast<int>(std::lround(sq.width() * ppp));
  int h = static_cast<int>(std::lround(sq.height() * ppp));
  if (w < 1 || h < 1) return;
  auto tex = ctx.textures().get(*uri, w, h);
  // There may be no texture yet, as icon decoding can be put off; nothing is drawn in that case.
  if (!tex) return;
  auto p = painter;
  p.image(*tex, sq, tint);
}

}  // namespace

void paint(Ui& ui, Rect rect, std::string_view name, float size, Color tint) {
  paint_into(ui.ctx(), ui.painter(), rect, name, size, tint);
}

void paint_in_window(loom_ui::gui::Context& ctx, Rect rect, std::string_view name, float size,
                     Color tint) {
  paint_into(ctx, loom_ui::gui::Painter::current_window(), rect, name, size, tint);
}

// The fills stay transparent because `button` paints its own background; only the icon colour
// differs when active.
loom_ui::buttons::IconButtonStyle button_style(const theme::Tokens& t) {
  loom_ui::buttons::IconButtonStyle s;
  s.pressed_look = true;
  s.idle = {0, theme::kTransparent, theme::kTransparent, t.icon};
  s.hovered = s.idle;
  s.pressed = s.idle;
  s.active = {0, theme::kTransparent, theme::kTransparent, t.accent_text};
  s.radius = t.radius;
  s.focus_width = 1;
  s.focus = t.accent;
  return s;
}

theme::Color button_fill(const theme::Tokens& t, bool active, float hover, float press) {
  return theme::Press::wash_color(t, hover, press, active);
}

theme::Color button_outline(const theme::Tokens& t) { return theme::scale(t.accent, 0.45f); }

Response button(Ui& ui, Vec2 at, std::string_view name, float size, bool active,
                std::string_view tooltip) {
  const theme::Tokens t = theme::Tokens::get(ui.ctx());
  const auto style = button_style(t);
  bool usable = size > 0 && std::isfinite(size) && size <= 4096;
  std::string label(tooltip.empty() ? name : tooltip);
  loom_ui::gui::WidgetFlags flags;
  flags.selected = active;
  // A size that cannot be drawn still yields a response: an empty, disabled rect that senses
  // nothing.
  if (!usable) {
    flags.disabled = true;
    widgets::Salt salt("icon-button", name, tooltip);
    return ui.interact(salt.c_str(), Rect{at.x, at.y, at.x, at.y}, loom_ui::gui::Role::Button,
                       label, loom_ui::gui::Sense{false, false, false}, flags);
  }
  Rect r{at.x, at.y, at.x + size, at.y + size};
  // The position is not part of the salt, so a button that moves keeps the same one.
  widgets::Salt salt("icon-button", name, tooltip);
  Response resp = ui.interact(salt.c_str(), r, loom_ui::gui::Role::Button, label, {}, flags);
  auto [h, p] = theme::Press::track(ui.ctx(), resp);
  auto painter = ui.painter();
  // The background first, so that it lies beneath the icon and the focus ring.
  Color fill = button_fill(t, active, h, p);
  if (fill.a != 0) painter.rect_filled(r, fill, style.radius);
  if (active) {
    // The half-point inset keeps the one-point stroke, centred on its path, inside the button.
    painter.rect_stroke(Rect{r.x0 + 0.5f, r.y0 + 0.5f, r.x1 - 0.5f, r.y1 - 0.5f}, button_outline(t),
                        1, style.radius);
  }
  if (resp.has_focus && size > 4) {
    Rect inset{r.x0 + 2, r.y0 + 2, r.x1 - 2, r.y1 - 2};
    // Caps the ring at half the inset's side. A size of 5 leaves an inset of 1, so the width drops
    // from 1 to 0.5.
    float w = std::min(style.focus_width, std::min(inset.width(), inset.height()) / 2);
    painter.rect_stroke(
        Rect{inset.x0 + w / 2, inset.y0 + w / 2, inset.x1 - w / 2, inset.y1 - w / 2}, style.focus,
        w, style.radius);
  }
  auto look = style.visuals(active, resp.hovered, resp.pointer_down);
  // Pressing shrinks the icon by up to 8% and moves it down by up to one point: at size 28 the
  // side goes from 14 to 12.88.
  float side = std::round(size / 2) * (1 - 0.08f * p);
  paint(ui, Rect{r.x0, r.y0 + p, r.x1, r.y1 + p}, name, side, look.icon);
  if (resp.hovered) ui.ctx().set_cursor(loom_ui::gui::Cursor::PointingHand);
  if (!tooltip.empty()) widgets::hover_text(ui, resp, tooltip);
  return resp;
}

}  // namespace folium_ui::icons
