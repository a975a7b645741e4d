// The capture bar floating over a camera page: before the page is enhanced "Enhance page"
// and "Cancel"; after it the four levels, the clean-up strength, the quarter turns, the
// shortcuts to cropping and organising the pages, and "Done". The bar changes nothing
// itself: it leaves at most one request a frame in the tab's camera record.

#include <algorithm>
#include <array>
#include <cmath>

#include "folium/ui/camera/capture.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/slider.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/widgets.hpp"

namespace folium_ui::camera_ui {

namespace {

using loom_ui::gui::Ui;
using K = CameraRequest::Kind;

constexpr float kGap = 8;
constexpr float kBarHeight = 48;

constexpr std::array<std::string_view, 4> kLevels{
    i18n::en("Original"), i18n::en("Colour"), i18n::en("Greyscale"), i18n::en("Black and white")};

void leave_request(CameraTab& tab, K kind, bool clockwise = false, std::string then = {}) {
  tab.request = CameraRequest{kind, clockwise, std::move(then)};
}

float pill_width(Ui& ui, std::string_view text) {
  return widgets::pill_size(theme::text_size(ui.ctx(), theme::medium(12.5f), text).x).x;
}

// A pill button that may be drawn disabled; true when clicked while enabled.
bool pill(Ui& row, float& x, std::string_view english, bool primary, bool enabled) {
  const std::string label(i18n::t(english));
  Ui scope = row.child(widgets::Salt("camera-pill", english).c_str(), row.rect());
  scope.set_enabled(enabled);
  const float y = row.rect().y0 + (kBarHeight - 28) / 2;
  const bool clicked = widgets::pill_button(scope, {x, y}, label, primary).clicked && enabled;
  x += pill_width(row, label) + kGap;
  return clicked;
}

void separator(Ui& row, float& x) {
  const auto tokens = theme::Tokens::get(row.ctx());
  row.painter().line({x, row.rect().y0 + 12}, {x, row.rect().y1 - 12}, tokens.border, 1);
  x += kGap + 1;
}

void before_enhancing(Ui& row, CameraTab& tab, bool enabled) {
  float x = row.rect().x0;
  const bool has_corners = tab.corners.state != CameraCorners::State::Unset;
  if (pill(row, x, i18n::en("Enhance page"), true, enabled && has_corners))
    leave_request(tab, K::Enhance);
  if (pill(row, x, i18n::en("Cancel"), false, true)) leave_request(tab, K::Leave);
}

// The levels; true when one other than the current one was chosen.
bool level_buttons(Ui& row, float& x, CameraPage& camera, bool enabled) {
  bool changed = false;
  for (std::uint8_t level = 0; level < kLevels.size(); ++level) {
    const std::string label(i18n::t(kLevels[level]));
    Ui scope = row.child(widgets::Salt("camera-level", kLevels[level]).c_str(), row.rect());
    scope.set_enabled(enabled);
    const auto r = widgets::mode_tab(scope, {x, row.rect().y0}, label, camera.level == level);
    if (r.clicked && enabled && camera.level != level) {
      camera.level = level;
      changed = true;
    }
    x += widgets::mode_tab_size(theme::text_size(row.ctx(), theme::semibold(13.5f), label).x).x + 2;
  }
  return changed;
}

// The clean-up slider; true when it asks for the page again: its drag ended, or the
// keyboard changed it.
bool strength_slider(Ui& row, float& x, CameraPage& camera, bool enabled) {
  const auto tokens = theme::Tokens::get(row.ctx());
  const std::string label(i18n::t("Clean-up"));
  theme::paint_text(row, {x, row.rect().y0 + 15}, theme::proportional(13), tokens.text_muted, label);
  x += theme::text_size(row.ctx(), theme::proportional(13), label).x + kGap;
  const Rect track{x, row.rect().y0 + 12, x + 150, row.rect().y0 + 36};
  x = track.x1 + kGap;
  Ui scope = row.child("camera-strength", row.rect());
  const bool usable = enabled && camera.level != 0;
  scope.set_enabled(usable);
  double value = camera.strength;
  const bool changed = widgets::slider(scope, track, label, value, 0, 100, 1, 0, "") && usable;
  // A change while the button is held is the mouse's: it asks once, on release.
  const bool dragging = row.ctx().frame_input().buttons[0];
  if (changed) camera.strength = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0l, 100l));
  const bool released = camera.slider_held && !dragging;
  const bool keyed = changed && !dragging;
  camera.slider_held = (changed && dragging) || (camera.slider_held && dragging);
  return released || keyed;
}

// `pills` is the row the shortcuts and "Done" go on: the same row when the bar has room,
// else the second one.
void after_enhancing(Ui& row, Ui* pills, CameraTab& tab, bool enabled) {
  CameraPage& camera = *tab.page;
  float x = row.rect().x0;
  const bool level_changed = level_buttons(row, x, camera, enabled);
  separator(row, x);
  const bool strength_asked = strength_slider(row, x, camera, enabled);
  if ((level_changed || strength_asked) &&
      (camera.level != camera.applied_level || camera.strength != camera.applied_strength))
    leave_request(tab, K::Level);
  separator(row, x);
  const float y = row.rect().y0 + (kBarHeight - 26) / 2;
  for (const bool clockwise : {false, true}) {
    const std::string tip(i18n::t(clockwise ? i18n::en("Rotate clockwise") : i18n::en("Rotate counterclockwise")));
    Ui scope = row.child(clockwise ? "camera-cw" : "camera-ccw", row.rect());
    scope.set_enabled(enabled);
    if (icons::button(scope, {x, y}, clockwise ? "rotate-cw" : "rotate-ccw", 18, false, tip).clicked && enabled)
      leave_request(tab, K::Rotate, clockwise);
    x += 26 + 4;
  }
  x += kGap;
  Ui& second = pills ? *pills : row;
  if (pills) x = pills->rect().x0;
  if (pill(second, x, i18n::en("Crop pages"), false, true)) leave_request(tab, K::Leave, false, "page.crop");
  if (pill(second, x, i18n::en("Organize pages"), false, true)) leave_request(tab, K::Leave, false, "page.organize");
  if (pill(second, x, i18n::en("Done"), true, true)) leave_request(tab, K::Leave);
}

}  // namespace

void capture_bar(Ui& row, CameraTab& tab, bool enabled, loom_ui::gui::Color icon) {
  (void)icon;
  if (!tab.page)
    before_enhancing(row, tab, enabled);
  else
    after_enhancing(row, nullptr, tab, enabled);
}

void floating_bar(loom_ui::gui::Context& ctx, CameraTab& tab, Rect area, bool enabled) {
  const auto tokens = theme::Tokens::get(ctx);
  const float wanted = tab.page ? 900 : 260;
  // The bar stays within the pages' area, clear of the side panels: where the enhanced
  // page's bar has no room for one row, its shortcuts and "Done" go on a second.
  const float room = std::max(0.0f, area.x1 - area.x0 - 24);
  const bool two_rows = tab.page && room < wanted;
  const float width = std::min(room, wanted);
  const float x0 = std::max(area.x0 + 12, (area.x0 + area.x1 - width) / 2);
  const float rows = two_rows ? 2 : 1;
  // At the top of the pages, clear of the notices that rise from the bottom.
  const Rect frame{x0, area.y0 + 12, std::min(area.x1 - 12, x0 + width),
                   area.y0 + 12 + rows * kBarHeight + 16};
  Ui layer = ctx.layer_ui("camera-bar", frame);
  ctx.raise_layer(layer.id());
  layer.painter().rect_filled(frame, tokens.raised, 10);
  layer.painter().rect_stroke(frame, tokens.border, 1, 10);
  (void)layer.interact("camera-bar-frame", frame, loom_ui::gui::Role::Group, "", {false, false, false});
  const float x1 = frame.x1 - 10;
  Ui row = layer.child("camera-row", {frame.x0 + 10, frame.y0 + 4, x1, frame.y0 + 4 + kBarHeight + 8});
  if (!tab.page) {
    before_enhancing(row, tab, enabled);
  } else if (!two_rows) {
    after_enhancing(row, nullptr, tab, enabled);
  } else {
    Ui second = layer.child("camera-row-2", {frame.x0 + 10, frame.y0 + 4 + kBarHeight, x1, frame.y1 - 4});
    after_enhancing(row, &second, tab, enabled);
  }
}

}  // namespace folium_ui::camera_ui
