#pragma once
// The interface-size setting: automatic or a percentage (held as a factor 0.5..3.0),
// read from text, and the per-frame hand-over of the wanted zoom factor to the toolkit.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "folium/ui/forward.hpp"

namespace folium_ui::ui_scale {

// Automatic, or the factor of a percentage (1.0 for 100 %).
struct Setting {
  std::optional<float> factor;  // none: automatic
  friend bool operator==(const Setting&, const Setting&) = default;
};

// "auto" in any letter case, or a decimal number with optional trailing "%" signs.
// Errors: "ui-scale must be auto or a percentage, not {text}", "ui-scale must be between
// 50% and 300%".
std::expected<Setting, std::string> parse(std::string_view text);

// The zoom factor the toolkit draws with. Dear ImGui has no zoom of its own: the value
// asked for takes effect at the start of the next frame (`begin_frame`); the window then
// draws at its own pixels per point times the factor (ui_scale_window.hpp), with the
// fonts built again for that scale.
struct ToolkitZoom {
  float factor = 1.0f;
  std::optional<float> next;
  // The toolkit's own zoom shortcuts, switched off at the first sync. Dear ImGui 1.86 has
  // no keyboard zoom, so switching it off only records the choice.
  bool keyboard_zoom = true;
};
// The context's zoom record (kept in its memory under a fixed id).
ToolkitZoom& toolkit_zoom(loom_ui::gui::Context& ctx);
// Applies a zoom asked for in the previous frame; true when the factor changed.
bool begin_frame(loom_ui::gui::Context& ctx);

// What `sync` last handed over; none before its first call.
using SyncState = std::optional<float>;

// Hands `wanted` to the toolkit once per change; returns at once when nothing changed.
void sync(loom_ui::gui::Context& ctx, float wanted, SyncState& state);

// The factor the frame wants: with automatic, `zoom` when it is a number in 0.5..3.0,
// else 1.0; with a percentage, its factor divided by the native pixels per point (1.0
// when that is unknown, not positive or not finite).
float wanted_factor(const Setting& setting, float zoom, std::optional<float> native_ppp);

// The interface-size step of the frame logic: the wanted factor from the setting, the
// application's interface zoom and this frame's native pixels per point, then `sync`.
void frame_step(const Setting& setting, float zoom, SyncState& state, loom_ui::gui::Context& ctx);

}  // namespace folium_ui::ui_scale
