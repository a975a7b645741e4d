/*
 * Turns drags, arrow keys, step requests and typed values on a splitter handle into one signed
 * change along its axis. show validates the handle first, then registers the interaction, sums the
 * change and paints. It does not store the new size: the change goes back to the caller with the
 * response. Unusable settings give a disabled handle and a change of zero.
 */
#include "loom/ui/layout/resize.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace loom_ui::layout::resize {
namespace {

bool finite_rect(const gui::Rect& r) {
  return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1) &&
         r.width() >= 0 && r.height() >= 0;
}

// The whole text must be one finite number: "12px", " 12" and "inf" are all refused.
std::optional<float> parse_number(const std::string& text) {
  float v = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, v);
  if (ec != std::errc{} || ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

// %g keeps six significant digits, so 1234567 reads as 1.23457e+06.
std::string number_text(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

}  // namespace

std::pair<gui::Response, float> ResizeHandle::show(gui::Ui& ui) const {
  const bool horizontal = axis == SplitAxis::Horizontal;
  // The grab area grows across the handle while painting keeps to rect: with margin 4, a handle
  // from 48 to 52 reacts from 44 to 56.
  gui::Rect wide = rect;
  if (horizontal) {
    wide.x0 -= margin;
    wide.x1 += margin;
  } else {
    wide.y0 -= margin;
    wide.y1 += margin;
  }
  bool value_ok = !value || (std::isfinite(value->current) && std::isfinite(value->minimum) &&
                             std::isfinite(value->maximum) && value->maximum >= value->minimum);
  bool usable = finite_rect(rect) && finite_rect(wide) && std::isfinite(margin) && margin >= 0 &&
                margin <= 4096 && std::isfinite(step) && step > 0 && value_ok;

  gui::Ui scope(ui.ctx(), id, ui.rect(), ui.clip(), ui.layer());
  scope.set_enabled(ui.enabled());
  if (!usable) {
    // A point at the corner of ui keeps the widget registered under the same name, but it senses
    // nothing.
    gui::Rect at{ui.rect().x0, ui.rect().y0, ui.rect().x0, ui.rect().y0};
    gui::Response r =
        scope.interact("handle", at, gui::Role::Splitter, label, gui::Sense{false, false, false},
                       gui::WidgetFlags{.disabled = true});
    return {r, 0.0f};
  }

  gui::WidgetFlags flags;
  std::string value_text = value ? number_text(value->current) : std::string{};
  gui::Response r = scope.interact("handle", wide, gui::Role::Splitter, label,
                                   gui::Sense{true, true, true}, flags, value_text);
  gui::Context& ctx = ui.ctx();
  float change = 0;
  bool enabled = ui.enabled();
  if (enabled) {
    if (r.drag_started) ctx.request_focus(r.id);
    if (r.dragged) change += horizontal ? r.drag_delta.x : r.drag_delta.y;
    if (r.has_focus) {
      ctx.lock_arrow_keys(r.id);
      int less = ctx.count_and_consume(horizontal ? gui::Key::Left : gui::Key::Up);
      int more = ctx.count_and_consume(horizontal ? gui::Key::Right : gui::Key::Down);
      // However many presses were consumed, a direction adds one step; both directions together
      // cancel out.
      if (less > 0) change -= step;
      if (more > 0) change += step;
    }
    change += static_cast<float>(r.steps) * step;
    if (r.value_set && value) {
      if (auto v = parse_number(*r.value_set)) {
        // The target is clamped, then expressed relative to current: at 100 with a maximum of 200,
        // a request for 500 adds 100.
        float target = std::min(std::max(*v, value->minimum), value->maximum);
        change += target - value->current;
      }
    }
    r.changed = change != 0;
  }

  auto painter = ui.painter();
  // Dragging is tested first because a drag also requests focus, and its colour has to win.
  if (r.dragged) {
    painter.rect_filled(rect, drag_color);
  } else if (r.has_focus) {
    painter.rect_filled(rect, focus_color);
  } else if (r.hovered) {
    painter.rect_filled(rect, hover_color);
  }
  if (r.hovered || r.dragged)
    ctx.set_cursor(horizontal ? gui::Cursor::ResizeHorizontal : gui::Cursor::ResizeVertical);
  return {r, change};
}

}  // namespace loom_ui::layout::resize
