// The rail along the window's right edge while a document tab is in front: the inspector
// toggles from the top, with a dot for content of their kind, and from the bottom the
// view's controls with the Page display button, whose menu leaves one command that runs
// after the whole rail is drawn.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "folium/ui/look/line_edit.hpp"
#include "folium/engine/session.hpp"
#include "folium/ui/doc_view.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/chrome/chrome.hpp"
#include "folium/ui/chrome/family.hpp"
#include "folium/ui/chrome/view.hpp"
#include "folium/ui/chrome/hooks.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/widgets.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::chrome {

using loom_ui::gui::derive_id;

namespace {

constexpr float kToggle = 34;
constexpr float kToggleStep = kToggle + 4;
constexpr float kRailPad = 8;  // above the first toggle and below the last control

// How far the rail's column is scrolled, while it does not fit.
struct RailScroll {
  float offset = 0;
};

struct Toggle {
  RightPanel tab;
  std::string_view label;
  std::string_view icon;
};
constexpr std::array<Toggle, 9> kToggles{{
    {RightPanel::Comments, i18n::en("Comments"), "message-square-text"},
    {RightPanel::Bookmarks, i18n::en("Bookmarks"), "bookmark"},
    {RightPanel::Pages, i18n::en("Page thumbnails"), "files"},
    {RightPanel::Fields, i18n::en("Form fields"), "text-cursor-input"},
    {RightPanel::Layers, i18n::en("Layers"), "layers"},
    {RightPanel::Attachments, i18n::en("Attachments"), "paperclip"},
    {RightPanel::Signatures, i18n::en("Signatures"), "signature"},
    {RightPanel::Accessibility, i18n::en("Accessibility Checker"), "accessibility"},
    {RightPanel::Tags, i18n::en("Tags"), "tag"},
}};

}  // namespace

RailDots rail_dots(const folium_engine::Document& doc) {
  RailDots d;
  d.comments = !doc.info.annotations.empty();
  d.bookmarks = !doc.info.outline.empty();
  d.fields = !doc.info.fields.empty();
  d.layers = !doc.info.layers.empty();
  d.attachments = !doc.info.attachments.empty();
  d.signatures = doc.is_signed();
  return d;
}

bool dot_shown(RightPanel tab, const RailDots& dots, bool selected) {
  if (selected) return false;
  switch (tab) {
    case RightPanel::Comments:
      return dots.comments;
    case RightPanel::Bookmarks:
      return dots.bookmarks;
    case RightPanel::Fields:
      return dots.fields;
    case RightPanel::Layers:
      return dots.layers;
    case RightPanel::Attachments:
      return dots.attachments;
    case RightPanel::Signatures:
      return dots.signatures;
    default:
      return false;
  }
}

std::string zoom_text(float zoom) {
  return std::to_string(static_cast<long>(std::lround(zoom * 100))) + "%";
}

void Chrome::right_rail(Ui& ui) {
  const auto active = documents_.active();
  if (!active) return;
  const auto* doc = documents_.document(*active);
  canvas::DocView* shown = documents_.view(*active);
  if (!doc || !shown) return;
  auto& ctx = ui.ctx();
  const auto t = theme::Tokens::get(ctx);
  const Rect area = ui.rect();
  ui.painter().rect_filled(area, t.surface);
  ui.painter().line({area.x0 + 0.5f, area.y0}, {area.x0 + 0.5f, area.y1}, t.border, 1);
  const RailDots dots = rail_dots(*doc);
  const bool checker = hooks().checker_shown(doc->id);
  std::vector<const Toggle*> toggles;
  for (const auto& toggle : kToggles)
    if (toggle.tab != RightPanel::Accessibility || checker) toggles.push_back(&toggle);

  // The toggles hang from the top and the document controls stand on the bottom. A rail
  // too short for both (a large interface size on a low window) holds them as one column
  // that the wheel scrolls, so that every control stays whole and within reach.
  const float controls_h = rail_controls_height(ctx, doc->info.pages.size());
  const float toggles_h = static_cast<float>(toggles.size()) * kToggleStep;
  const float column = kRailPad + toggles_h + controls_h + kRailPad;
  const float overflow = std::max(0.0f, column - area.height());
  float& offset = ctx.memory<RailScroll>(derive_id(ui.id(), "rail-scroll")).offset;
  if (overflow > 0) {
    const auto& input = ctx.frame_input();
    const bool zooming = (input.mods & (static_cast<unsigned>(loom_ui::gui::Modifier::Control) |
                                        static_cast<unsigned>(loom_ui::gui::Modifier::Super))) != 0;
    if (ui.enabled() && !zooming && input.mouse_known && area.contains(input.mouse))
      offset -= ctx.wheel_points().y;
    // "Go to page…" brings the page box into view.
    if (ctx.focused() && *ctx.focused() == page_box_id()) {
      const float box_top = kRailPad + toggles_h;
      offset = std::clamp(offset, box_top + kRailPageBoxHeight - area.height(), box_top);
    }
  }
  offset = std::isfinite(offset) ? std::clamp(offset, 0.0f, overflow) : 0.0f;

  const Rect clip = ui.clip();
  float y = area.y0 + kRailPad - offset;
  const float x = area.x0 + (area.width() - kToggle) / 2;
  std::optional<std::optional<RightPanel>> choice;
  for (const Toggle* toggle : toggles) {
    const float top = y;
    y += kToggleStep;
    if (top < clip.y0 - 0.01f || top + kToggle > clip.y1 + 0.01f) continue;
    const std::optional<RightPanel> right = host_.right_panel();
    const bool selected = right && *right == toggle->tab &&
                          (host_.mode() == Mode::Read || hooks().inspector_on_screen());
    Response r =
        icons::button(ui, {x, top}, toggle->icon, kToggle, selected, i18n::t(toggle->label));
    if (dot_shown(toggle->tab, dots, selected)) {
      ui.painter().with_clip(ui.ctx().content_rect()).circle_filled({r.rect.x1 - 8, r.rect.y0 + 8}, 3, t.accent);
    }
    if (r.clicked) choice = selected ? std::nullopt : std::optional(toggle->tab);
  }

  // The document controls from the bottom upwards; the command chosen in their popup
  // runs once the whole rail is drawn.
  auto& view = *shown;
  std::optional<std::string_view> pending;
  RailInputs inputs{t.border,
                    t.text_muted,
                    t.field,
                    t.accent,
                    doc->info.pages.size(),
                    {},
                    host_.clipboard()};
  inputs.labels.reserve(doc->info.pages.size());
  for (const auto& page : doc->info.pages) inputs.labels.push_back(page.label);
  const float bottom = overflow > 0 ? y + controls_h : area.y1 - kRailPad;
  Ui controls = ui.child("document-controls", {area.x0 + 6, y, area.x1 - 6, bottom});
  rail_document_controls(controls, view, inputs, pending);
  // Where the column stands, as the page area shows its own: a thin bar at the edge.
  if (overflow > 0) {
    const float h = area.height() * area.height() / column;
    const float bar = area.y0 + (area.height() - h) * (offset / overflow);
    ui.painter().rect_filled({area.x1 - 5, bar, area.x1 - 2, bar + h}, t.border_strong, 2);
  }
  if (choice) host_.choose_right_panel(*choice);
  if (pending) host_.execute(*pending);
}

}  // namespace folium_ui::chrome
