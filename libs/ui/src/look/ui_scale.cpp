/*
 * Turns the interface scale setting into a zoom factor and hands it to the toolkit between frames.
 * `parse` reads the setting, `frame_step` works out the wanted factor from it and the window's
 * native scale, and `sync` queues a change in ToolkitZoom. `begin_frame` then makes the queued
 * factor current, so it stays the same throughout a frame.
 */
#include "folium/ui/look/ui_scale.hpp"
#include "look/ascii_text.hpp"
#include "folium/ui/look/ui_scale_window.hpp"

#include <cmath>

#include "folium/ui/look/number_text.hpp"
#include "loom/ui/gui/context.hpp"
#include "loom/ui/gui/window_metrics.hpp"

namespace folium_ui::ui_scale {

namespace {

// Ignores ASCII case but not spaces, so the caller trims first.
bool is_auto(std::string_view s) {
  if (s.size() != 4) return false;
  constexpr std::string_view kAuto = "auto";
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] + 32) : s[i];
    if (c != kAuto[i]) return false;
  }
  return true;
}

constexpr loom_ui::gui::Id kZoomId = 0x5ca1e'200f'0001ULL;
constexpr loom_ui::gui::Id kNativeId = 0x5ca1e'200f'0003ULL;

struct NativeScale {
  std::optional<float> ppp;
};

}  // namespace

// Reads a percentage with or without its sign: "150%", "150 %" and "150" all give 1.5. A value
// written as a factor, such as "1.5", becomes 0.015 and gets the range error.
std::expected<Setting, std::string> parse(std::string_view text) {
  const std::string_view trimmed = ascii::trim(text);
  if (is_auto(trimmed)) return Setting{};
  std::string_view rest = trimmed;
  while (!rest.empty() && rest.back() == '%') rest.remove_suffix(1);
  rest = ascii::trim(rest);
  const auto number = number_text::parse_f32(rest);
  if (!number)
    return std::unexpected("ui-scale must be auto or a percentage, not " + std::string(trimmed));
  const float factor = static_cast<float>(static_cast<double>(*number) / 100.0);
  // A NaN fails both comparisons and so gets the range error.
  if (!(std::isfinite(factor) && factor >= 0.5f && factor <= 3.0f))
    return std::unexpected("ui-scale must be between 50% and 300%");
  return Setting{factor};
}

ToolkitZoom& toolkit_zoom(loom_ui::gui::Context& ctx) { return ctx.memory<ToolkitZoom>(kZoomId); }

// Returns true only when the queued factor differs from the current one; the queue is emptied
// either way.
bool begin_frame(loom_ui::gui::Context& ctx) {
  ToolkitZoom& zoom = toolkit_zoom(ctx);
  if (!zoom.next) return false;
  const bool changed = zoom.factor != *zoom.next;
  zoom.factor = *zoom.next;
  zoom.next.reset();
  return changed;
}

void set_native_pixels_per_point(loom_ui::gui::Context& ctx, std::optional<float> native) {
  ctx.memory<NativeScale>(kNativeId).ppp = native;
}

std::optional<float> native_pixels_per_point(loom_ui::gui::Context& ctx) {
  return ctx.memory<NativeScale>(kNativeId).ppp;
}

float pixels_per_point(loom_ui::gui::Context& ctx, float native) {
  if (!std::isfinite(native) || native <= 0) native = 1.0f;
  const float factor = toolkit_zoom(ctx).factor;
  return native * (std::isfinite(factor) && factor > 0 ? factor : 1.0f);
}

void sync(loom_ui::gui::Context& ctx, float wanted, SyncState& state) {
  // Remembering the last wanted value means a factor changed elsewhere is not overwritten until
  // the wanted value itself changes.
  if (state && *state == wanted) return;
  ToolkitZoom& zoom = toolkit_zoom(ctx);
  if (!state) zoom.keyboard_zoom = false;
  if (zoom.factor != wanted) {
    zoom.next = wanted;
    ctx.request_repaint();
  }
  state = wanted;
}

// A fixed setting is divided by the native scale because `pixels_per_point` multiplies by it
// again: 1.5 on a native 2 gives 0.75, and 0.75 * 2 is 1.5.
float wanted_factor(const Setting& setting, float zoom, std::optional<float> native_ppp) {
  if (!setting.factor) return std::isfinite(zoom) && zoom >= 0.5f && zoom <= 3.0f ? zoom : 1.0f;
  float ppp = native_ppp.value_or(1.0f);
  if (!std::isfinite(ppp) || ppp <= 0) ppp = 1.0f;
  return *setting.factor / ppp;
}

void frame_step(const Setting& setting, float zoom, SyncState& state, loom_ui::gui::Context& ctx) {
  // The window's own scale, not the one the frame is drawn at: that one already holds
  // the zoom handed over here.
  std::optional<float> native = native_pixels_per_point(ctx);
  if (!native)
    if (const auto metrics = loom_ui::gui::window_metrics(ctx)) native = metrics->pixels_per_point;
  const float wanted = wanted_factor(setting, zoom, native);
  sync(ctx, wanted, state);
}

}  // namespace folium_ui::ui_scale
