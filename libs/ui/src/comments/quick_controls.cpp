// The comment tool's controls in the quick bar and their popups. Which popup is open
// lives in the toolkit's memory under one key: opening one closes any other, and a popup
// whose control was not drawn in the last frame is gone.

#include "folium/ui/comments/quick_controls.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "folium/ui/comments/swatches.hpp"
#include "folium/ui/comments/tools.hpp"
#include "folium/ui/i18n/translate.hpp"
#include "folium/ui/look/fonts.hpp"
#include "folium/ui/look/icons.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/look/slider.hpp"
#include "folium/ui/look/widgets.hpp"
#include "look/gui_names.hpp"

namespace folium_ui::comments {

namespace {

using loom_ui::gui::Color;

// Draws a tool's quick-bar buttons from top to bottom and, beside the one that was clicked, its
// popup, whose picks go directly into the tool's stored style. Each button first toggles the
// shared OpenPopup record and then calls popup(), which draws only if the record names that
// control; this order lets a popup appear in the frame of its click. Control values start at 1
// because an owner of 0 means that no popup is open.
enum Control : int { kColour = 1, kFill, kOpacity, kThickness };

constexpr float kPad = 8;
constexpr float kSliderMinW = 180;
constexpr float kSliderH = 22;

// The two frame numbers do different work: opened keeps the opening click from closing the popup
// at once, and drawn shows whether the popup is still being drawn. The size is a first guess until
// the content has been measured.
struct OpenPopup {
  int owner = 0;
  std::uint64_t opened = 0;
  std::uint64_t drawn = 0;
  Rect anchor;
  Vec2 size{180, 80};
};
constexpr Id kOpenId = 0x7162'6374'6c70'6f70ULL;

OpenPopup& open_popup(Context& ctx) {
  auto& open = ctx.memory<OpenPopup>(kOpenId);
  // One frame of delay is allowed. A popup last drawn in frame 10 survives the check in frame 11,
  // since 11 is not below 11, and is cleared in frame 12.
  if (open.owner != 0 && open.drawn + 1 < ctx.frame_number()) open = {};
  return open;
}

// Closes the popup if this control already owns it; otherwise it takes the record over from
// whichever control had it.
void toggle_popup(Context& ctx, int control, Rect anchor) {
  OpenPopup& open = open_popup(ctx);
  if (open.owner == control) {
    open = {};
    return;
  }
  const Vec2 size = open.size;
  // Counting the current frame as drawn keeps the new popup from expiring before its first
  // drawing. The size carried over is the previous popup's, or the default if none was open.
  open = {control, ctx.frame_number(), ctx.frame_number(), anchor, size};
}

bool released_now(Context& ctx) {
  for (auto [button, down] : ctx.frame_input().button_changes)
    if (!down) return true;
  return false;
}

// Takes two areas so that the popup's own control can be excluded. If a press there closed the
// popup, the click that follows would open it again.
bool pressed_outside(Context& ctx, Rect a, Rect b) {
  for (auto [button, down] : ctx.frame_input().button_changes)
    if (down && !a.contains(ctx.mouse()) && !b.contains(ctx.mouse())) return true;
  return false;
}

// The popup's frame: its top left at the control's top right, or another side when it
// does not fit there.
Rect popup_frame(Context& ctx, Rect anchor, Vec2 size) {
  const Rect all = ctx.content_rect();
  float x = anchor.x1;
  // With content from 0 to 1000 and a control from 900 to 932, a popup 180 wide would end at 1112,
  // so it goes to the left and starts at 720. The max keeps the left edge in view when neither
  // side has room.
  if (x + size.x > all.x1) x = std::max(all.x0, anchor.x0 - size.x);
  float y = anchor.y0;
  // Moves up just enough to fit: 80 high at 560 in a height of 600 starts at 520.
  if (y + size.y > all.y1) y = std::max(all.y0, all.y1 - size.y);
  return {x, y, x + size.x, y + size.y};
}

// Reports the text's lower edge through bottom, so the caller can place its content below whatever
// height the font gives.
void heading(Ui& ui, Vec2 at, std::string_view text, float* bottom) {
  auto& ctx = ui.ctx();
  const theme::FontId font = theme::semibold(12);
  const Vec2 size = theme::text_size(ctx, font, text);
  (void)ui.interact("heading", {at.x, at.y, at.x + size.x, at.y + size.y}, Role::Label,
                    std::string(text), loom_ui::gui::Sense{false, false, false});
  theme::paint_text(ui, at, font, theme::Tokens::get(ctx).text, text);
  *bottom = at.y + size.y;
}

}  // namespace

namespace {

// The colour dot and the fill swatch: a 32 × 32 focusable cell labelled `tip`.
Response control_cell(Ui& ui, const char* salt, Vec2 at, const std::string& tip) {
  const Rect r{at.x, at.y, at.x + kControlSide, at.y + kControlSide};
  Response resp = ui.interact(salt, r, Role::Button, tip);
  if (resp.hovered) ui.ctx().set_cursor(loom_ui::gui::Cursor::PointingHand);
  widgets::hover_text(ui, resp, tip);
  return resp;
}

void paint_dot(Ui& ui, Rect r, const Rgb& colour) {
  auto painter = ui.painter().with_clip(ui.ctx().content_rect());
  const Vec2 c{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
  painter.circle_filled(c, 9, to_color(colour), 32);
  painter.circle_stroke(c, 9, Color{0, 0, 0, 50}, 1, 32);
}

void paint_fill(Ui& ui, Rect r, const std::optional<Rgb>& fill, bool hovered) {
  auto painter = ui.painter();
  const Vec2 c{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
  const Rect inner{c.x - 8, c.y - 8, c.x + 8, c.y + 8};
  if (fill)
    painter.rect_filled(inner, to_color(*fill), 2);
  else
    painter.line({inner.x0, inner.y1}, {inner.x1, inner.y0}, Color{211, 47, 47, 255}, 1.5f);
  // Strokes lie inside the edges: half their width in.
  painter.rect_stroke({inner.x0 + 0.5f, inner.y0 + 0.5f, inner.x1 - 0.5f, inner.y1 - 0.5f},
                      Color{0, 0, 0, 90}, 1, 2);
  if (hovered)
    painter.rect_stroke({r.x0 + 2.5f, r.y0 + 2.5f, r.x1 - 2.5f, r.y1 - 2.5f}, Color{0, 0, 0, 40},
                        1, 6);
}

// Draws the open popup of `control`; the body draws from a top-left point and gives its
// size. Closes on Escape, and on a click (`click_closes`) or a press outside it.
template <class Body>
void popup(Context& ctx, int control, bool click_closes, Body&& body) {
  OpenPopup& open = open_popup(ctx);
  if (open.owner != control) return;
  // Renewed at each drawing; without it open_popup() would drop the record two frames later.
  open.drawn = ctx.frame_number();
  const Rect frame = popup_frame(ctx, open.anchor, open.size);
  Ui layer = widgets::popup_layer(ctx, theme::Tokens::get(ctx), "quick-bar-popup", frame);
  (void)layer.interact("quick-popup-frame", frame, Role::Group, "", {false, false, false});
  Ui inner = layer.child(static_cast<std::uint64_t>(control), frame);
  bool done = false;
  const Vec2 size = body(inner, Vec2{frame.x0 + kPad, frame.y0 + kPad}, done);
  const Rect anchor = open.anchor;
  // Fetched again and checked because the body ran in between: if the record has changed owner,
  // its size and state belong to another popup.
  OpenPopup& after = open_popup(ctx);
  if (after.owner != control) return;
  // The padding is added on both sides: slider content 164 wide gives a popup of 180.
  after.size = {size.x + 2 * kPad, size.y + 2 * kPad};
  bool close = done || ctx.consume_key(loom_ui::gui::Key::Escape);
  // The release that opened the popup is still among this frame's button changes and would close
  // it again at once.
  if (ctx.frame_number() != after.opened) {
    // Swatch popups close on any release, inside or out. Slider popups close only on a press
    // outside, so that a drag can end without closing them.
    if (click_closes && released_now(ctx)) close = true;
    if (!click_closes && pressed_outside(ctx, frame, anchor)) close = true;
  }
  if (close) after = {};
}

}  // namespace

bool fill_tool(CommentTool tool) {
  return tool == CommentTool::Square || tool == CommentTool::Circle ||
         tool == CommentTool::Polygon || tool == CommentTool::Cloud;
}

// Contains the four fill tools as well, so a tool with a fill control has a thickness control too.
bool line_tool(CommentTool tool) {
  switch (tool) {
    case CommentTool::Ink:
    case CommentTool::Line:
    case CommentTool::Arrow:
    case CommentTool::Square:
    case CommentTool::Circle:
    case CommentTool::Polygon:
    case CommentTool::Polyline:
    case CommentTool::Cloud:
      return true;
    default:
      return false;
  }
}

std::size_t control_count(CommentTool tool) {
  return 3 + (fill_tool(tool) ? 1 : 0) + (line_tool(tool) ? 1 : 0);
}

bool quick_popup_open(Context& ctx) { return open_popup(ctx).owner != 0; }

// The finite test comes first because std::clamp passes NaN through unchanged. So 0.05 becomes
// 0.1, while NaN or infinity becomes 1.
double clamp_opacity(double v) { return std::isfinite(v) ? std::clamp(v, 0.1, 1.0) : 1.0; }
double clamp_width(double v) { return std::isfinite(v) ? std::clamp(v, 0.5, 12.0) : 1.0; }

// Returns a colour only in the frame in which one is picked. Changes to fill, opacity and
// thickness show up in prefs alone, and the pin flips the caller's flag.
std::optional<Rgb> quick_bar_controls(Ui& ui, Vec2 at, CommentTool tool, CommentPrefs& prefs,
                                      bool& keep_tool_selected) {
  auto& ctx = ui.ctx();
  // A copy made before any control runs, so a change made in this frame is painted in the next
  // one.
  const ToolStyle shown = style_for(prefs, tool);
  // Looked up anew at each write. It is null if prefs has no style for the tool; the write is then
  // skipped, though a picked colour is still returned.
  const auto entry = [&] { return prefs.style(command(tool)); };
  std::optional<Rgb> result;
  const auto next = [&] { at.y += kControlSide + kControlGap; };
  // 1. The pin.
  {
    const std::string tip(keep_tool_selected ? i18n::t("Keep tool selected: on")
                                             : i18n::t("Keep tool selected"));
    if (icons::button(ui, at, "pin", kControlSide, keep_tool_selected, tip).clicked)
      keep_tool_selected = !keep_tool_selected;
    next();
  }
  // 2. The colour.
  {
    const Response r = control_cell(ui, "colour-dot", at, std::string(i18n::t("Colour")));
    paint_dot(ui, r.rect, shown.color);
    if (r.clicked) toggle_popup(ctx, kColour, r.rect);
    popup(ctx, kColour, true, [&](Ui& p, Vec2 from, bool& done) {
      const SwatchPick pick = swatch_grid(p, from, shown.color);
      if (pick.chosen) {
        if (ToolStyle* s = entry()) s->color = *pick.chosen;
        result = *pick.chosen;
        done = true;
      }
      return pick.size;
    });
    next();
  }
  // 3. The fill, for closed shapes.
  if (fill_tool(tool)) {
    const std::string tip(shown.fill ? i18n::t("Fill colour") : i18n::t("Fill colour: none"));
    const Response r = control_cell(ui, "fill-swatch", at, tip);
    paint_fill(ui, r.rect, shown.fill, r.hovered);
    if (r.clicked) toggle_popup(ctx, kFill, r.rect);
    popup(ctx, kFill, true, [&](Ui& p, Vec2 from, bool& done) {
      float y = 0;
      heading(p, from, i18n::t("Fill colour"), &y);
      const FillPick pick = fill_picker(p, {from.x, y + 6}, shown.fill);
      if (const auto* c = std::get_if<Rgb>(&pick.choice)) {
        std::optional<Rgb> fill;
        // A colour with a component that isn't finite leaves fill empty and so stores no fill;
        // otherwise each component is limited to 0 to 1, so 1.2 becomes 1.
        if (std::isfinite((*c)[0]) && std::isfinite((*c)[1]) && std::isfinite((*c)[2]))
          fill = Rgb{std::clamp((*c)[0], 0.0, 1.0), std::clamp((*c)[1], 0.0, 1.0),
                     std::clamp((*c)[2], 0.0, 1.0)};
        if (ToolStyle* s = entry()) s->fill = fill;
        done = true;
      } else if (std::holds_alternative<NoFill>(pick.choice)) {
        if (ToolStyle* s = entry()) s->fill.reset();
        done = true;
      }
      // Measured from the starting point, so the heading and the gap of 6 count towards the
      // popup's height.
      return Vec2{pick.size.x, y + 6 + pick.size.y - from.y};
    });
    next();
  }
  // 4. The opacity, in per cent.
  {
    const Response r = icons::button(ui, at, "blend", kControlSide, false, i18n::t("Opacity"));
    if (r.clicked) toggle_popup(ctx, kOpacity, r.rect);
    popup(ctx, kOpacity, false, [&](Ui& p, Vec2 from, bool&) {
      float y = 0;
      heading(p, from, i18n::t("Opacity"), &y);
      // Rounded for display only: 0.333 shows as 33 and stays stored as it is until the slider
      // reports a change. The lower end of 10 matches the 0.1 of clamp_opacity().
      double percent = std::round(shown.opacity * 100);
      const Rect track{from.x, y + 6, from.x + kSliderMinW - 2 * kPad, y + 6 + kSliderH};
      if (slider(p, track, i18n::t("Opacity"), percent, 10, 100, 5, 0, " %"))
        if (ToolStyle* s = entry()) s->opacity = clamp_opacity(percent / 100);
      return Vec2{kSliderMinW - 2 * kPad, track.y1 - from.y};
    });
    next();
  }
  // 5. The line thickness, for line tools.
  if (line_tool(tool)) {
    const Response r =
        icons::button(ui, at, "sliders-horizontal", kControlSide, false, i18n::t("Line thickness"));
    if (r.clicked) toggle_popup(ctx, kThickness, r.rect);
    popup(ctx, kThickness, false, [&](Ui& p, Vec2 from, bool&) {
      float y = 0;
      heading(p, from, i18n::t("Line thickness"), &y);
      double width = shown.width;
      const Rect track{from.x, y + 6, from.x + kSliderMinW - 2 * kPad, y + 6 + kSliderH};
      // The slider's range is the one clamp_width() enforces, so the clamp doesn't alter a value
      // picked here.
      if (slider(p, track, i18n::t("Line thickness"), width, 0.5, 12.0, 0.5, 1, " pt"))
        if (ToolStyle* s = entry()) s->width = clamp_width(width);
      return Vec2{kSliderMinW - 2 * kPad, track.y1 - from.y};
    });
    next();
  }
  return result;
}

}  // namespace folium_ui::comments
