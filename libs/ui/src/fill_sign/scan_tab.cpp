// The signature pad's Scan tab: the photo row, the photo with the frame the user moves
// over the signature, the ink sensitivity and the scanned result.

#include <algorithm>
#include <cmath>
#include <limits>

#include "folium/ui/look/slider.hpp"
#include "folium/ui/fill_sign/fill_sign.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "loom/ui/gui/context.hpp"
#include "loom/ui/gui/cursor_images.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::fill_sign {

namespace {

using loom_ui::gui::Shape;

// Draws the tab from top to bottom on each pass and turns quarter turns, frame drags and slider
// moves into scan requests. A finished scan is collected before the result box is painted, so it
// shows in the same pass. While a drag goes on the requests are not final; letting go asks for the
// final one. The frame is kept in photo pixels, and the screen position is p0 plus the pixel times
// the scale s, which painting and input must share. The draft's version number ties the uploaded
// texture to the photo as it is now turned.
constexpr float kPhotoAreaH = 230;
constexpr float kResultH = 110;
// Measured on screen, not in photo pixels, so a corner is equally easy to grab at any scale. It
// reaches further than the painted handle, which extends 4.5 from the corner.
constexpr float kHandleReach = 10;
constexpr std::string_view kPhotoTexture = "signature-photo";
constexpr loom_ui::gui::Color kDim{0, 0, 0, 120};
constexpr loom_ui::gui::Color kAmber{138, 90, 0, 255};

// std::clamp lets NaN through, so coordinates pass here first.
float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }

std::uint32_t whole(double v) {
  if (!(v > 0)) return 0;
  // The negated test above also catches NaN. Together with the upper limit below it keeps the cast
  // in range, since converting a double that does not fit is undefined. 2.5 becomes 3.
  const double r = std::round(v);
  if (r >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
    return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(r);
}

// Uploads the photo's thumbnail once per version and reuses it afterwards. Version 0 marks an
// empty cache, which works because photo versions count from 1. Returns null when the thumbnail is
// empty or the upload fails.
void* photo_texture(Ui& ui, const ScanDraft& scan, PhotoTexture& cache) {
  auto& textures = ui.ctx().textures();
  const std::string name(kPhotoTexture);
  if (cache.version == scan.version)
    if (auto h = textures.get(name, cache.width, cache.height)) return *h;
  // Also reached when the version matches but the texture is no longer found; it is then uploaded
  // afresh. The old size is needed to name the texture, so this comes before the cache is cleared.
  if (cache.version != 0) textures.retire(name, cache.width, cache.height);
  cache = {};
  const auto thumb = scan.photo.thumbnail(1024);
  if (thumb.width == 0 || thumb.height == 0) return nullptr;
  std::vector<std::uint8_t> rgba = thumb.rgba;
  // Sets every alpha byte to opaque.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  const loom_ui::gui::Image image{static_cast<int>(thumb.width), static_cast<int>(thumb.height),
                                  std::move(rgba)};
  void* tex = textures.put(name, image);
  // Recorded only after a successful upload, so a failed one is tried again on the next pass.
  if (tex != nullptr) cache = {scan.version, image.width, image.height};
  return tex;
}

// The photo row: choose, and the quarter turns once a photo is there.
void photo_row(Ui& ui, float y, SigDraft& draft, const std::function<void()>& wake,
               PadOutcome& out) {
  const auto chosen =
      widgets::ghost_button_sized(ui, {ui.rect().x0, y}, "camera", i18n::t("Choose photo\u2026"), 30);
  // Only raises a flag; opening the file dialog is left to the caller.
  if (chosen.clicked) out.browse = true;
  if (!draft.scan) return;
  float x = chosen.rect.x1 + 8;
  struct Turn {
    const char* icon;
    std::string_view tip;
    bool counter_clockwise;
  };
  const Turn turns[] = {{"rotate-ccw", i18n::t("Rotate counterclockwise"), true},
                        {"rotate-cw", i18n::t("Rotate clockwise"), false}};
  for (const Turn& turn : turns) {
    if (icons::button(ui, {x, y + 1}, turn.icon, 28, false, turn.tip).clicked) {
      ScanDraft& scan = *draft.scan;
      // The frame goes in as it lay on the photo before the turn and comes back placed for the
      // turned one, so it must be stored together with the turn.
      scan.frame = scan.photo.turn(turn.counter_clockwise, scan.frame);
      // Without a new version photo_texture would find its cache matching and keep showing the
      // photo as it stood before the turn.
      scan.version = next_photo_version();
      scan.rescan_in_background(draft.image, true, wake);
    }
    x += 28 + 4;
  }
}

// The frame dragged over the photo shown at `p0` scaled by `s`.
void frame_input(Ui& ui, const loom_ui::gui::Response& r, SigDraft& draft, Vec2 p0, float s,
                 const std::function<void()>& wake) {
  // A drag runs in three steps: the start picks the mode and its drag_point, each movement
  // computes a new frame from them, and the stop clears the mode and asks for the final scan.
  ScanDraft& scan = *draft.scan;
  const float pw = static_cast<float>(scan.photo.width()), ph = static_cast<float>(scan.photo.height());
  // From screen to photo pixels, held to the photo's edges so that a drag may leave the picture.
  // With p0.x at 100 and s at 0.5, a mouse at 300 gives pixel 400.
  const auto to_photo = [&](Vec2 p) {
    return std::array<float, 2>{std::clamp(finite_or_zero((p.x - p0.x) / s), 0.0f, pw),
                                std::clamp(finite_or_zero((p.y - p0.y) / s), 0.0f, ph)};
  };
  const PhotoRect f = scan.frame;
  const float fx0 = static_cast<float>(f.x), fy0 = static_cast<float>(f.y);
  const float fx1 = fx0 + static_cast<float>(f.width), fy1 = fy0 + static_cast<float>(f.height);
  // Top left, top right, bottom left, bottom right. The opposite table, inside and the cursor
  // shapes all depend on this order.
  const Vec2 corners[4] = {{p0.x + fx0 * s, p0.y + fy0 * s},
                           {p0.x + fx1 * s, p0.y + fy0 * s},
                           {p0.x + fx0 * s, p0.y + fy1 * s},
                           {p0.x + fx1 * s, p0.y + fy1 * s}};
  const auto near = [&](Vec2 p, int i) {
    return std::hypot(p.x - corners[i].x, p.y - corners[i].y) <= kHandleReach;
  };
  const auto inside = [&](Vec2 p) {
    return p.x >= corners[0].x && p.x <= corners[3].x && p.y >= corners[0].y && p.y <= corners[3].y;
  };
  auto& ctx = ui.ctx();
  const Vec2 mouse = ctx.mouse();
  const bool known = std::isfinite(mouse.x) && std::isfinite(mouse.y);
  if (r.drag_started) {
    Vec2 p = mouse;
    // The drag's origin decides what was grabbed, since the mouse may have moved on by now.
    if (const auto drag = ctx.drag()) p = drag->origin;
    if (std::isfinite(p.x) && std::isfinite(p.y)) {
      const int opposite[4] = {3, 2, 1, 0};
      scan.drag = FrameDragMode::None;
      // Corners are tried before the inside because their reach overlaps it. On a tiny frame
      // several may be in reach, and the first in the order wins.
      for (int i = 0; i < 4; ++i)
        if (near(p, i)) {
          scan.drag = FrameDragMode::Resize;
          // The opposite corner is the anchor that stays put while the grabbed one follows the
          // mouse.
          scan.drag_point = to_photo(corners[opposite[i]]);
          break;
        }
      if (scan.drag == FrameDragMode::None) {
        const auto q = to_photo(p);
        if (inside(p)) {
          scan.drag = FrameDragMode::Move;
          // In a move drag_point is the grip's offset within the frame, not a point on the photo.
          // Grabbing pixel 150 of a frame starting at 100 stores 50, and a mouse at 170 then puts
          // the frame at 120.
          scan.drag_point = {q[0] - fx0, q[1] - fy0};
        } else {
          // A press outside the frame starts a new one, anchored where the press was.
          scan.drag = FrameDragMode::Resize;
          scan.drag_point = q;
        }
      }
    }
  }
  if ((r.drag_started || r.dragged) && known && scan.drag != FrameDragMode::None) {
    const auto q = to_photo(mouse);
    double x0, y0, w, h;
    if (scan.drag == FrameDragMode::Move) {
      x0 = std::min(std::max(0.0f, q[0] - scan.drag_point[0]), pw - static_cast<float>(f.width));
      y0 = std::min(std::max(0.0f, q[1] - scan.drag_point[1]), ph - static_cast<float>(f.height));
      w = f.width;
      h = f.height;
    } else {
      // Taking the smaller and larger value lets the mouse cross the anchor: anchor 400 and mouse
      // 250 give a start of 250 and a width of 150.
      x0 = std::min(scan.drag_point[0], q[0]);
      y0 = std::min(scan.drag_point[1], q[1]);
      w = std::round(std::max(scan.drag_point[0], q[0]) - x0);
      h = std::round(std::max(scan.drag_point[1], q[1]) - y0);
    }
    // The smallest side is 12 on screen but at least one photo pixel: 48 pixels at a scale of
    // 0.25. It holds for moves too.
    const double m = std::max(12.0 / s, 1.0);
    const std::uint32_t W = std::max(scan.photo.width(), 1u), H = std::max(scan.photo.height(), 1u);
    PhotoRect next;
    // Size is settled before position, so the unsigned subtractions below cannot wrap. In a photo
    // 1000 wide, a frame 48 wide asked to start at 990 starts at 952.
    next.width = std::clamp(whole(std::max(w, m)), 1u, W);
    next.height = std::clamp(whole(std::max(h, m)), 1u, H);
    next.x = std::min(whole(x0), W - next.width);
    next.y = std::min(whole(y0), H - next.height);
    // A mouse that moves without changing the whole-pixel frame asks for no scan.
    if (next != scan.frame) {
      scan.frame = next;
      scan.rescan_in_background(draft.image, false, wake);
    }
  }
  if (r.drag_stopped) {
    const bool was = scan.drag != FrameDragMode::None;
    scan.drag = FrameDragMode::None;
    // Asked even if the frame did not change since the last movement, because the scans asked for
    // during the drag were not final.
    if (was) scan.rescan_in_background(draft.image, true, wake);
  } else if (scan.drag == FrameDragMode::None && r.hovered) {
    Shape shape = Shape::Crosshair;
    if (known) {
      if (near(mouse, 0) || near(mouse, 3)) shape = Shape::ResizeNwse;
      else if (near(mouse, 1) || near(mouse, 2)) shape = Shape::ResizeNesw;
      else if (inside(mouse)) shape = Shape::OpenHand;
    }
    loom_ui::gui::set_shape(ctx, shape);
  }
}

void paint_frame(Ui& ui, Rect shown, Rect frame, const theme::Tokens& tokens) {
  auto painter = ui.painter();
  const auto band = [&](Rect r) {
    if (r.x1 > r.x0 && r.y1 > r.y0) painter.rect_filled(r, kDim);
  };
  // The top and bottom bands span the full width and the side bands only the frame's height. None
  // overlap, which would darken the translucent dimming twice.
  band({shown.x0, shown.y0, shown.x1, frame.y0});
  band({shown.x0, frame.y1, shown.x1, shown.y1});
  band({shown.x0, frame.y0, frame.x0, frame.y1});
  band({frame.x1, frame.y0, shown.x1, frame.y1});
  painter.rect_stroke(frame, tokens.accent, 2);
  for (const Vec2 c : {Vec2{frame.x0, frame.y0}, Vec2{frame.x1, frame.y0}, Vec2{frame.x0, frame.y1},
                       Vec2{frame.x1, frame.y1}}) {
    const Rect handle{c.x - 4.5f, c.y - 4.5f, c.x + 4.5f, c.y + 4.5f};
    painter.rect_filled(handle, theme::kWhite, 2);
    painter.rect_stroke(handle, tokens.accent, 1.5f, 2);
  }
}

void sensitivity_row(Ui& ui, float y, SigDraft& draft, const theme::Tokens& tokens,
                     const std::function<void()>& wake) {
  ScanDraft& scan = *draft.scan;
  const std::string label(i18n::t("Ink sensitivity"));
  theme::paint_text(ui, {ui.rect().x0, y + 5}, theme::proportional(13), tokens.text, label);
  const float lw = theme::text_size(ui.ctx(), theme::proportional(13), label).x;
  const Rect track{ui.rect().x0 + lw + 12, y, ui.rect().x0 + kPadWidth, y + 24};
  double value = scan.sensitivity;
  const bool changed = widgets::slider(ui, track, label, value, 0, 100, 1, 0, "");
  const auto drag = ui.ctx().drag();
  // A change without a drag under way counts as finished and gets its final scan at once.
  const bool held = changed && drag.has_value();
  if (changed) {
    scan.sensitivity = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0l, 100l));
    scan.rescan_in_background(draft.image, !held, wake);
  } else if (scan.slider_held && !drag) {
    scan.rescan_in_background(draft.image, true, wake);
  }
  // Remembers that a drag changed the value, even through passes where it rests. Dragging from 50
  // to 60, pausing and letting go thus asks for one final scan on release, after which the flag
  // drops.
  scan.slider_held = held || (scan.slider_held && drag.has_value());
}

}  // namespace

float scan_tab(Ui& ui, float y, const theme::Tokens& tokens, SigDraft& draft, PreviewCache& preview,
               PhotoTexture* photo, const std::function<void()>& wake, PadOutcome& out) {
  Ui line = ui.child("instruction", {ui.rect().x0, y, ui.rect().x0 + kPadWidth, ui.rect().y1});
  y = widgets::wrapped_text(line, {ui.rect().x0, y},
                            i18n::t("Sign a sheet of white paper and take a photo of it in bright, even "
                                    "light (use the flash). Choose the photo or drop it here: Folium "
                                    "finds the signature and removes the paper."),
                            theme::proportional(13), tokens.text_muted, false)
          .rect.y1 +
      6;
  photo_row(ui, y, draft, wake, out);
  y += 30 + 6;
  const Rect area{ui.rect().x0, y, ui.rect().x0 + kPadWidth, y + kPhotoAreaH};
  ui.painter().rect_filled(area, tokens.sunken, 6);
  ui.painter().rect_stroke(area, tokens.border, 1, 6);
  const auto r = ui.interact("photo", area, Role::Group, std::string(i18n::t("Photo")), {true, true, false});
  // Comes before the checks and painting below, because it may set or clear both draft.image and
  // the message.
  if (draft.scan) draft.scan->poll(draft.image, wake);
  if (!draft.scan) {
    const theme::FontId font = theme::proportional(13);
    const std::string none(i18n::t("No photo chosen"));
    const Vec2 size = theme::text_size(ui.ctx(), font, none);
    theme::paint_text(ui, {(area.x0 + area.x1 - size.x) / 2, (area.y0 + area.y1 - size.y) / 2}, font,
                      tokens.text_muted, none);
    return area.y1;
  }
  // A scan on its way is looked for again soon, whether or not the worker's wake-up comes.
  if (draft.scan->worker) ui.ctx().request_repaint_after(0.05);
  const ScanDraft& scan = *draft.scan;
  const float pw = static_cast<float>(std::max(scan.photo.width(), 1u));
  const float ph = static_cast<float>(std::max(scan.photo.height(), 1u));
  const Rect inner{area.x0 + 8, area.y0 + 8, area.x1 - 8, area.y1 - 8};
  // The tighter side sets the scale and the photo is centred in the rest. The inner height is 214,
  // so a photo 4000 tall limited by its height is shown at 0.0535.
  const float s = std::min(inner.width() / pw, inner.height() / ph);
  const Vec2 p0{(inner.x0 + inner.x1 - pw * s) / 2, (inner.y0 + inner.y1 - ph * s) / 2};
  const Rect shown{p0.x, p0.y, p0.x + pw * s, p0.y + ph * s};
  if (photo != nullptr)
    if (void* tex = photo_texture(ui, scan, *photo)) ui.painter().image(tex, shown);
  const PhotoRect f = scan.frame;
  const auto edge = [](float base, std::uint32_t a, std::uint32_t b, float scale) {
    // Added in 64 bits and capped, since a start and size near the 32-bit limit would otherwise
    // wrap round to a small number.
    const std::uint64_t sum = std::min<std::uint64_t>(std::uint64_t{a} + b, 0xFFFFFFFFu);
    return base + static_cast<float>(sum) * scale;
  };
  const Rect frame{std::clamp(edge(p0.x, f.x, 0, s), shown.x0, shown.x1),
                   std::clamp(edge(p0.y, f.y, 0, s), shown.y0, shown.y1),
                   std::clamp(edge(p0.x, f.x, f.width, s), shown.x0, shown.x1),
                   std::clamp(edge(p0.y, f.y, f.height, s), shown.y0, shown.y1)};
  paint_frame(ui, shown, frame, tokens);
  // The frame was painted from the copy taken above, so a change made here is seen on the next
  // pass.
  frame_input(ui, r, draft, p0, s, wake);
  y = area.y1 + 8;
  sensitivity_row(ui, y, draft, tokens, wake);
  y += 24 + 8;
  const Rect box{ui.rect().x0, y, ui.rect().x0 + kPadWidth, y + kResultH};
  picture_box(ui, box, tokens, draft, preview);
  // A failed scan clears the picture and leaves its message, which takes the place of the result.
  if (!draft.image && draft.scan && draft.scan->message) {
    Ui msg = ui.child("scan-message", {box.x0 + 12, box.y0 + 12, box.x1 - 12, box.y1 - 12});
    (void)widgets::wrapped_text(msg, {box.x0 + 12, box.y0 + 12}, *draft.scan->message,
                                theme::proportional(13), kAmber, false);
  }
  ui.interact("scan-result", box, Role::Label, draft.scan ? draft.scan->message.value_or("") : "",
              {false, false, false});
  return box.y1;
}

}  // namespace folium_ui::fill_sign
