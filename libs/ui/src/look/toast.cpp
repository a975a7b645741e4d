/*
 * Draws two notices at the bottom centre of the window: a short message that expires and a
 * progress bar with an optional Cancel button. Both paint on layers kept above the others and use
 * colours inverted against the theme. They share one value through the context's memory:
 * `progress_notice` stores its height, and `toast` reads it to sit above the bar. Each asks for
 * repaints while it is shown, so expiry and movement go on without input.
 */
#include "folium/ui/look/toast.hpp"

#include <algorithm>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/widgets_wrapped.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::widgets {


namespace {

constexpr Id kHeightId = 0x6e6f'7469'6365'6864ULL;
constexpr Id kShownId = 0x6e6f'7469'6365'7376ULL;

// Height of the progress notice when it was last drawn. It is not cleared when the notice goes, so
// a reader must also check that progress is still present.
struct NoticeHeight {
  float value = 0;
};

// A value that moves linearly to its target over `seconds`, or jumps.
struct Animated {
  // While false, the next call jumps to its target instead of moving there from 0.
  bool started = false;
  float from = 0;
  float target = 0;
  double since = 0;
};

// Keeps the start value and start time of the current move per id. A new target halfway starts
// from the value now shown: going from 0 to 1 in 0.3 s, a change to 0.8 after 0.15 s continues
// from 0.5 and takes another 0.3 s.
float animate_linear(Context& ctx, Id id, float target, float seconds, bool animate) {
  Animated& a = ctx.memory<Animated>(id);
  double now = ctx.time();
  auto value_at = [&](double t) {
    // A duration of zero counts as finished, which also avoids dividing by it.
    double k = seconds > 0 ? std::clamp((t - a.since) / seconds, 0.0, 1.0) : 1.0;
    return static_cast<float>(a.from + (a.target - a.from) * k);
  };
  if (!animate || !a.started) {
    a = {true, target, target, now};
    return target;
  }
  // `value_at` reads the old move here, as the new record is complete before it is assigned.
  if (target != a.target) a = {true, value_at(now), target, now};
  float v = value_at(now);
  if (v != a.target) ctx.request_repaint();
  return v;
}

// A layer above every other but the notices' own.
Ui top_layer(Context& ctx, const char* name) {
  Ui ui = ctx.layer_ui(name, ctx.content_rect());
  // Two visible notices would otherwise raise themselves over each other in every frame. When
  // either is already in front, the order is left alone.
  if (!is_notice_layer(ctx.layer_order().back())) ctx.raise_layer(ui.layer());
  return ui;
}

}  // namespace

// These names must stay equal to the ones passed to `top_layer`; a renamed layer would no longer
// be recognised here.
bool is_notice_layer(Id layer) {
  return layer == loom_ui::gui::derive_id(0, "toast") ||
         layer == loom_ui::gui::derive_id(0, "progress-notice");
}

// Inverted on purpose of contrast: a light fill in the dark theme and a dark one in the light
// theme. `notice_text` switches on the same flag, so the two must be changed together.
theme::Color notice_fill(const theme::Tokens& t) {
  return t.dark ? theme::rgb(0xECECEF) : theme::rgb(0x2A2A2F);
}
theme::Color notice_text(const theme::Tokens& t) {
  return t.dark ? theme::rgb(0x222226) : theme::rgb(0xFFFFFF);
}

float progress_notice_height(Context& ctx) { return ctx.memory<NoticeHeight>(kHeightId).value; }

// A tie goes to the even neighbour: 0.125 gives 12 and 0.375 gives 38.
int percent_of(float shown) {
  // nearbyint follows the rounding mode, whose default rounds halves to even.
  return static_cast<int>(std::nearbyint(static_cast<double>(shown) * 100.0));
}

void toast(NoticeFields& app, Context& ctx) {
  if (!app.notification) return;
  double now = ctx.time();
  // Zero means not shown yet, so the time runs from the first frame drawn and not from when the
  // text was set. Code that posts a new text must set this back to 0, since expiry clears only the
  // text.
  if (app.notification_shown_at == 0) app.notification_shown_at = now;
  if (now - app.notification_shown_at > kToastSeconds) {
    app.notification.reset();
    return;
  }
  float offset = 28;
  float h = progress_notice_height(ctx);
  // Leaves a gap of 10 above the progress notice, which itself sits 28 above the bottom: a height
  // of 60 puts the toast 98 up.
  if (app.progress && h > 0) offset = h + 28 + 10;

  const theme::Tokens tokens = theme::Tokens::get(ctx);
  const theme::FontId font = theme::style(ctx).text_styles.at(theme::TextStyle::Body);
  Rect content = ctx.content_rect();
  // The 64 covers the 32 of inner padding and 16 free on either side: a window of 400 gives text
  // up to 336 wide in a frame of 368. The lower bound keeps the wrap width positive in a tiny
  // window.
  float limit = std::clamp(content.width() - 64, 1.0f, 560.0f);
  Ui layer = top_layer(ctx, "toast");
  // Measured first, then placed with its bottom centre at the anchor; the fill goes
  // behind the text once the size is known.
  loom_ui::gui::Painter channels = layer.painter();
  channels.split_channels(2);
  channels.set_channel(1);
  float x_anchor = (content.x0 + content.x1) / 2;
  float bottom = content.y1 - offset;
  // Wrapped within the limit: lay out once at the origin to learn the size.
  Vec2 size_px{0, 0};
  {
    loom_ui::gui::Font* f = theme::interface_fonts(ctx).font(font);
    // The floor keeps the division back from pixels to points away from zero.
    float ppp = std::max(theme::interface_fonts(ctx).pixels_per_point(), 1e-3f);
    if (f != nullptr) {
      size_px = loom_ui::gui::text_extent(*f, font.size * ppp, *app.notification, limit * ppp);
      size_px = {size_px.x / ppp, size_px.y / ppp};
    }
  }
  float w = std::min(size_px.x, limit);
  Rect frame{x_anchor - (w + 32) / 2, bottom - (size_px.y + 20), x_anchor + (w + 32) / 2, bottom};
  // The child gets the full `limit` and not the measured width, so the text wraps at the width it
  // was measured with.
  Ui inner = layer.child("toast",
                         Rect{frame.x0 + 16, frame.y0 + 10, frame.x0 + 16 + limit, frame.y1 - 10});
  wrapped_text(inner, {frame.x0 + 16, frame.y0 + 10}, *app.notification, font, notice_text(tokens),
               false);
  channels.set_channel(0);
  layer.painter().rect_filled(frame, notice_fill(tokens), 8);
  channels.merge_channels();
  layer.interact("toast-area", frame, loom_ui::gui::Role::Group, "",
                 loom_ui::gui::Sense{false, false, false});
  // Wakes the window often enough to notice the expiry when there is no input.
  ctx.request_repaint_after(0.1);
}

// Returns true in the frame in which Cancel is clicked; stopping the work is left to the caller.
bool progress_notice(Context& ctx, const Progress& record, const theme::Tokens& tokens) {
  // A clamp lets NaN through, so a fraction that is not finite is turned into 0 first.
  float target = std::isfinite(record.fraction) ? std::clamp(record.fraction, 0.0f, 1.0f) : 0.0f;
  const bool animate = ctx.current_style().animation_time > 0;
  float s = animate_linear(ctx, kShownId, target, 0.3f, animate);

  const theme::FontId body = theme::style(ctx).text_styles.at(theme::TextStyle::Body);
  const theme::FontId pct_font = theme::medium(12);
  const theme::FontId cancel_font = theme::medium(12.5f);
  const theme::Color fg = notice_text(tokens);
  Rect content = ctx.content_rect();
  float w = std::clamp(content.width() - 64, 160.0f, 340.0f);
  std::string pct = std::to_string(percent_of(s)) + "%";
  Vec2 msg = theme::text_size(ctx, body, record.text);
  Vec2 pcs = theme::text_size(ctx, pct_font, pct);
  float row = std::max({msg.y, pcs.y, body.size});
  std::string_view cancel = i18n::t("Cancel");
  Vec2 cs = theme::text_size(ctx, cancel_font, cancel);
  float button_h = cs.y + 2 * theme::style(ctx).button_padding.y;
  // Must add up to the steps of `y` below: padding, text row, gap, bar, the optional button with
  // its gap, padding. With a row of 16 this is 52 without Cancel, and 81 with a button 25 high.
  float height = 12 + row + 6 + 6 + (record.cancellable ? 4 + button_h : 0) + 12;

  float x_anchor = (content.x0 + content.x1) / 2;
  Rect frame{x_anchor - (w + 32) / 2, content.y1 - 28 - height, x_anchor + (w + 32) / 2,
             content.y1 - 28};
  Ui layer = top_layer(ctx, "progress-notice");
  layer.painter().rect_filled(frame, notice_fill(tokens), 10);
  layer.interact("progress-area", frame, loom_ui::gui::Role::Group, "",
                 loom_ui::gui::Sense{false, false, false});
  float x0 = frame.x0 + 16, x1 = frame.x1 - 16, y = frame.y0 + 12;
  bool rtl = layer.direction() == loom_ui::gui::Direction::RightToLeft;
  float msg_x = rtl ? x1 - msg.x : x0;
  float pct_x = rtl ? x0 : x1 - pcs.x;
  theme::paint_text(layer, {msg_x, y + (row - msg.y) / 2}, body, fg, record.text);
  theme::paint_text(layer, {pct_x, y + (row - pcs.y) / 2}, pct_font, theme::scale(fg, 0.7f), pct);
  y += row + 6;

  Rect bar{x0, y, x0 + w, y + 6};
  char value[32];
  // Reports the real target, while the painted number and bar follow the animated value.
  std::snprintf(value, sizeof value, "%g", static_cast<double>(target * 100));
  layer.interact("progress-bar", bar, loom_ui::gui::Role::Slider, record.text,
                 loom_ui::gui::Sense{false, false, false}, {}, value);
  layer.painter().rect_filled(bar, theme::scale(fg, 0.18f), 3);
  float fill_w = w * s;
  if (fill_w > 0.5f) {
    Rect fill{bar.x0, bar.y0, bar.x0 + fill_w, bar.y1};
    layer.painter().rect_filled(fill, tokens.accent, 3);
    if (animate) {
      double now = ctx.time();
      // Three bands of 16 start just left of the fill and move 160 units a second, wrapping once
      // they have left it on the right. A fill of 112 gives a cycle of (112 + 48) / 160 = 1
      // second.
      float x = fill.x0 - 48 +
                static_cast<float>(std::fmod(now * 160.0, static_cast<double>(fill_w) + 48));
      Ui clipped = layer.child("shimmer", fill);
      const std::uint8_t alphas[3] = {26, 56, 26};
      for (int i = 0; i < 3; ++i) {
        std::uint8_t a = alphas[i];
        Rect band{x + 16.0f * i, fill.y0, x + 16.0f * (i + 1), fill.y1};
        clipped.painter().rect_filled(band.intersect(fill), theme::Color{a, a, a, a});
      }
    }
  }
  y += 6;
  bool cancelled = false;
  if (record.cancellable) {
    y += 4;
    float bw = cs.x + 2 * theme::style(ctx).button_padding.x;
    Rect br = rtl ? Rect{x0, y, x0 + bw, y + button_h} : Rect{x1 - bw, y, x1, y + button_h};
    auto r = layer.interact("progress-cancel", br, loom_ui::gui::Role::Button, std::string(cancel));
    theme::paint_text(layer, {br.x0 + (bw - cs.x) / 2, br.y0 + (button_h - cs.y) / 2}, cancel_font,
                      fg, cancel);
    if (r.hovered) ctx.set_cursor(loom_ui::gui::Cursor::PointingHand);
    cancelled = r.clicked;
  }
  // Stored for `toast`; if that runs earlier in the frame, it works with the height of the frame
  // before.
  ctx.memory<NoticeHeight>(kHeightId).value = frame.height();
  ctx.request_repaint_after(0.033);
  return cancelled;
}

}  // namespace folium_ui::widgets
