/*
 * Draws the buttons, tabs, menu entries, toggles and tips of the interface in the colours of the
 * current theme. The button-like widgets follow one path: measure the text, size the rectangle,
 * register it under a Salt id, get animated hover and press amounts from `Press::track`, then
 * paint. Menu entries and toggles pick a ready-made state from the style instead. The size and
 * fill functions are separate from the drawing, and their numbers must agree with the offsets used
 * there.
 */
#include "folium/ui/look/widgets.hpp"

#include <algorithm>
#include <cmath>

#include "folium/ui/i18n/bidi.hpp"
#include "folium/ui/look/icons.hpp"
#include "look/gui_names.hpp"
#include "loom/ui/gui/fonts.hpp"
#include "loom/ui/gui/imgui_windows.hpp"

namespace folium_ui::widgets {

using theme::Color;
using theme::mix;
using theme::Tokens;

namespace {

constexpr std::uint64_t kHoverStartSalt = 0x746f6f6c746970ULL;  // "tooltip"

Response interact_button(Ui& ui, const Salt& salt, Rect r, std::string_view label, bool selected,
                         Role role = Role::Button) {
  loom_ui::gui::WidgetFlags flags;
  flags.selected = selected;
  return ui.interact(salt.c_str(), r, role, std::string(label), {}, flags);
}

// Text centred vertically in `r`, left edge at x (or centred horizontally when x is NaN).
void text_in(Ui& ui, Rect r, float x, const theme::FontId& font, Color color, std::string_view text,
             float dy) {
  if (text.empty()) return;
  Vec2 s = theme::text_size(ui.ctx(), font, text);
  float left = std::isnan(x) ? r.x0 + (r.width() - s.x) / 2 : x;
  // `dy` is added after centring. The buttons pass their press amount, so a pressed label sinks by
  // up to one unit.
  theme::paint_text(ui, {left, r.y0 + (r.height() - s.y) / 2 + dy}, font, color, text);
}

// Moves the path in by half the stroke width, so that a stroke centred on it stays within `r` and
// is not cut off at the edge.
void stroke_inside(Ui& ui, Rect r, Color c, float width, float rounding) {
  float h = width / 2;
  ui.painter().rect_stroke({r.x0 + h, r.y0 + h, r.x1 - h, r.y1 - h}, c, width, rounding);
}

void finish(Ui& ui, const Response& r) {
  if (r.hovered) ui.ctx().set_cursor(loom_ui::gui::Cursor::PointingHand);
}

}  // namespace

// Builds a widget id from a readable start and an FNV-1a hash of all three parts. Long labels that
// agree in their first 40 bytes still get different ids, and so do equal labels with a different
// `b`, which appears only in the hash.
Salt::Salt(std::string_view kind, std::string_view a, std::string_view b) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (std::string_view part : {kind, a, b}) {
    for (char c : part) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    // Ends each part with a byte that valid UTF-8 never contains, so "ab" + "c" and "a" + "bc"
    // hash differently.
    h = (h ^ 0xFF) * 0x100000001b3ULL;
  }
  // kind ":" up to 40 bytes of `a` ":" 16 hex digits; NUL bytes of the text stop nothing
  // because the hash covers all of it.
  std::size_t n = 0;
  // Stops 18 bytes before the end of the buffer, which leaves room for the last colon, the 16
  // digits and the closing NUL.
  auto put = [&](std::string_view s, std::size_t max) {
    for (std::size_t i = 0; i < s.size() && i < max && n < sizeof(buf_) - 18; ++i)
      buf_[n++] = s[i] == 0 ? '?' : s[i];
  };
  put(kind, 16);
  buf_[n++] = ':';
  put(a, 40);
  buf_[n++] = ':';
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 15; i >= 0; --i) buf_[n++] = kHex[(h >> (i * 4)) & 0xF];
  buf_[n] = 0;
}

// Leaves 13 on either side of the text, which `pill_like` centres.
Vec2 pill_size(float w) { return {w + 26, 28}; }
// The 46 is the 34 before the text, icon included, plus 12 after it.
Vec2 icon_pill_size(float w) { return {w + 46, 30}; }
// The 38 is the 30 before the text, icon included, plus 8 after it.
Vec2 ghost_size(float w, float height) { return {w + 38, height}; }
Vec2 mode_tab_size(float w) { return {w + 22, 48}; }

// Hover is blended first and press over it, so a full press looks the same whether or not the
// hover has finished.
Color pill_fill(const Tokens& t, bool primary, float h, float p) {
  if (primary) return mix(mix(t.accent, t.accent_text, h), theme::darken22(t.accent), p);
  return mix(mix(t.raised, t.hover, h), t.pressed, p);
}

// Starts from transparent, so at rest the alpha is 0 and the callers skip the fill.
Color ghost_fill(const Tokens& t, float h, float p) {
  return mix(mix(theme::kTransparent, t.hover, h), t.pressed, p);
}

// A selected tab shows no hover, only a press that fades in. The threshold drops the barely
// visible end of that fade.
Color mode_tab_fill(const Tokens& t, bool selected, float h, float p) {
  if (selected) return p > 0.01f ? theme::scale(t.pressed, p) : theme::kTransparent;
  return ghost_fill(t, h, p);
}

namespace {

Response pill_like(Ui& ui, Vec2 at, std::string_view icon, std::string_view text, bool primary,
                   bool with_icon) {
  const Tokens t = Tokens::get(ui.ctx());
  const theme::FontId font = theme::medium(12.5f);
  float tw = theme::text_size(ui.ctx(), font, text).x;
  Vec2 size = with_icon ? icon_pill_size(tw) : pill_size(tw);
  Rect r{at.x, at.y, at.x + size.x, at.y + size.y};
  Response resp =
      interact_button(ui, Salt(with_icon ? "icon-pill" : "pill", text, icon), r, text, false);
  auto [h, p] = theme::Press::track(ui.ctx(), resp);
  // Half of the height given by the size functions, which makes the ends full half circles.
  float radius = with_icon ? 15 : 14;
  // A pill that does not react looks it: faded fill, faint text, no hover or press.
  const bool on = ui.enabled();
  const Color fill = on ? pill_fill(t, primary, h, p)
                        : (primary ? mix(t.accent, t.panel, 0.55f) : t.raised);
  ui.painter().rect_filled(r, fill, radius);
  if (!primary) stroke_inside(ui, r, on ? t.border_strong : t.border, 1, radius);
  Color fg = primary ? theme::kWhite : (on ? t.text : t.text_faint);
  if (with_icon) {
    // A square of 16 with 7 free above and below in the height of 30; `p` moves it down together
    // with the text.
    Rect sq{r.x0 + 12, r.y0 + 7 + p, r.x0 + 28, r.y0 + 23 + p};
    icons::paint(ui, sq, icon, 15, fg);
    text_in(ui, r, r.x0 + 34, font, fg, text, p);
  } else {
    text_in(ui, r, NAN, font, fg, text, p);
  }
  finish(ui, resp);
  return resp;
}

}  // namespace

Response pill_button(Ui& ui, Vec2 at, std::string_view text, bool primary) {
  return pill_like(ui, at, {}, text, primary, false);
}

Response icon_pill(Ui& ui, Vec2 at, std::string_view icon, std::string_view text, bool primary) {
  return pill_like(ui, at, icon, text, primary, true);
}

Response ghost_button_sized(Ui& ui, Vec2 at, std::string_view icon, std::string_view text,
                            float height) {
  const Tokens t = Tokens::get(ui.ctx());
  const theme::FontId font = theme::medium(13);
  float tw = theme::text_size(ui.ctx(), font, text).x;
  Vec2 size = ghost_size(tw, height);
  Rect r{at.x, at.y, at.x + size.x, at.y + size.y};
  Response resp = interact_button(ui, Salt("ghost", text, icon), r, text, false);
  auto [h, p] = theme::Press::track(ui.ctx(), resp);
  Color fill = ghost_fill(t, h, p);
  if (fill.a != 0) ui.painter().rect_filled(r, fill, 6);
  float top = r.y0 + (height - 18) / 2 + p;
  icons::paint(ui, Rect{r.x0 + 6, top, r.x0 + 24, top + 18}, icon, 17, t.icon);
  text_in(ui, r, r.x0 + 30, font, t.text, text, p);
  finish(ui, resp);
  return resp;
}

Response mode_tab(Ui& ui, Vec2 at, std::string_view text, bool selected, Role role) {
  const Tokens t = Tokens::get(ui.ctx());
  const theme::FontId font = selected ? theme::semibold(13.5f) : theme::medium(13.5f);
  // Measured in the font actually drawn: a selected tab uses the heavier weight, so its width can
  // change with the selection.
  float tw = theme::text_size(ui.ctx(), font, text).x;
  Vec2 size = mode_tab_size(tw);
  Rect r{at.x, at.y, at.x + size.x, at.y + size.y};
  Response resp = interact_button(ui, Salt("mode-tab", text), r, text, selected, role);
  auto [h, p] = theme::Press::track(ui.ctx(), resp);
  // The fill covers the middle 30 of the 48 and so stays clear of the accent line along the
  // bottom.
  Rect inner{r.x0 + 2, r.y0 + 9, r.x1 - 2, r.y1 - 9};
  Color fill = mode_tab_fill(t, selected, h, p);
  if (fill.a != 0) ui.painter().rect_filled(inner, fill, 6);
  text_in(ui, r, NAN, font, selected ? t.text : t.text_muted, text, p);
  if (selected) {
    ui.painter().rect_filled({r.x0 + 10, r.y1 - 2, r.x1 - 10, r.y1}, t.accent, 1,
                             loom_ui::gui::Corners::Top);
  }
  finish(ui, resp);
  return resp;
}

Response menu_item(Ui& ui, Rect rect, std::string_view text, std::string_view shortcut) {
  const theme::Style& style = theme::style(ui.ctx());
  const theme::Visuals& v = style.visuals;
  const theme::FontId font = style.text_styles.at(theme::TextStyle::Button);
  Salt salt("menu-item", text, shortcut);
  Response resp = ui.interact(salt.c_str(), rect, Role::MenuItem, std::string(text));
  const bool enabled = ui.enabled();
  // The order matters: a disabled entry ignores the pointer, and a pressed one is usually hovered
  // as well, so the press is tested first.
  const theme::WidgetVisuals& w = !enabled            ? v.inactive
                                  : resp.pointer_down ? v.active
                                  : resp.hovered      ? v.hovered
                                                      : v.inactive;
  if (w.weak_bg_fill.a != 0) ui.painter().rect_filled(rect, w.weak_bg_fill, w.rounding);
  Color text_color = v.override_text.value_or(w.fg_stroke.color);
  // An entry that cannot be chosen is drawn faint, so that it does not read as one that can.
  if (!enabled) text_color = mix(text_color, v.window_fill, 0.6f);
  float pad = style.button_padding.x;
  text_in(ui, rect, rect.x0 + pad, font, text_color, text, 0);
  if (!shortcut.empty()) {
    // The toolkit's weak text: the text colour halfway to the window fill.
    Color weak = mix(text_color, v.window_fill, 0.5f);
    float sw = theme::text_size(ui.ctx(), font, shortcut).x;
    text_in(ui, rect, rect.x1 - pad - sw, font, weak, shortcut, 0);
  }
  return resp;
}

void paint_popup_frame(Ui& ui, const Tokens& t, Rect frame) {
  ui.painter().rect_filled(frame, t.raised, 8);
  ui.painter().rect_stroke(frame, t.border, 1, 8);
}

// Paints the frame before returning, so whatever the caller draws on the layer lies over it.
Ui popup_layer(loom_ui::gui::Context& ctx, const Tokens& t, const char* name, Rect frame) {
  Ui layer = ctx.layer_ui(name, frame);
  ctx.raise_layer(layer.id());
  paint_popup_frame(layer, t, frame);
  return layer;
}

// Works on a copy, so the installed style stays as it is. Without a radius the states keep their
// own rounding.
theme::Visuals toggle_visuals(const theme::Visuals& visuals, const Tokens& t,
                              std::optional<std::uint8_t> radius) {
  theme::Visuals v = visuals;
  if (radius) {
    for (theme::WidgetVisuals* w :
         {&v.noninteractive, &v.inactive, &v.hovered, &v.active, &v.open}) {
      w->rounding = *radius;
    }
  }
  // In the light set the field colour equals the panel's white, so an unchecked box would vanish
  // into it. A fill that differs from the field colour is left alone.
  if (!t.dark && v.inactive.bg_fill == t.field) v.inactive.bg_fill = t.hover;
  if (v.inactive.bg_stroke.empty()) v.inactive.bg_stroke = {1, t.border_strong};
  if (v.hovered.bg_stroke.empty()) v.hovered.bg_stroke = {1, t.text_muted};
  return v;
}

// A check box flips the caller's value itself and sets `changed`; a radio button only reports the
// click, and the caller moves the selection.
Response toggle(Ui& outer, Vec2 at, bool enabled, Toggleable widget,
                std::optional<std::uint8_t> radius) {
  // A scope of its own: the restyled looks never reach the surrounding UI.
  Ui ui = outer.child("toggle", outer.rect());
  ui.set_enabled(enabled);
  const Tokens t = Tokens::get(ui.ctx());
  const theme::Style& style = theme::style(ui.ctx());
  const theme::Visuals v = toggle_visuals(style.visuals, t, radius);
  const theme::FontId font = style.text_styles.at(theme::TextStyle::Body);

  bool radio = std::holds_alternative<RadioButton>(widget);
  // A check box is read through its pointer, which must therefore not be null.
  bool checked =
      radio ? std::get<RadioButton>(widget).checked : *std::get<CheckBox>(widget).checked;
  const std::string& label =
      radio ? std::get<RadioButton>(widget).label : std::get<CheckBox>(widget).label;

  constexpr float kBox = 16;
  constexpr float kGap = 6;
  float tw = theme::text_size(ui.ctx(), font, label).x;
  // The largest of the box, the padded text and the style's minimum, so the clickable row never
  // gets lower than the 16 of the box.
  float height =
      std::max({kBox, font.size + 2 * style.button_padding.y, style.interact_min_height});
  Rect r{at.x, at.y, at.x + kBox + (label.empty() ? 0 : kGap + tw), at.y + height};
  loom_ui::gui::WidgetFlags flags;
  flags.toggled = checked;
  flags.selected = checked;
  Salt salt(radio ? "radio" : "check", label);
  Response resp =
      ui.interact(salt.c_str(), r, Role::CheckBox, label, {}, flags, checked ? "true" : "false");
  if (!radio && resp.clicked) {
    *std::get<CheckBox>(widget).checked = !checked;
    // Flipping the local copy too lets the mark painted below show the new state in the same
    // frame.
    checked = !checked;
    resp.changed = true;
  }

  const theme::WidgetVisuals& w = !ui.enabled()       ? v.noninteractive
                                  : resp.pointer_down ? v.active
                                  : resp.hovered      ? v.hovered
                                                      : v.inactive;
  Rect box{r.x0, r.y0 + (height - kBox) / 2, r.x0 + kBox, r.y0 + (height + kBox) / 2};
  float rounding = radio ? kBox / 2 : w.rounding;
  auto painter = ui.painter();
  painter.rect_filled(box, w.bg_fill, rounding);
  if (!w.bg_stroke.empty()) stroke_inside(ui, box, w.bg_stroke.color, w.bg_stroke.width, rounding);
  Color mark = ui.enabled() ? t.accent : t.text_faint;
  if (checked && radio) {
    // A dot 8 wide with a rounding of 4 is a circle, just as the box of 16 with a rounding of 8
    // is.
    painter.rect_filled({box.x0 + 4, box.y0 + 4, box.x1 - 4, box.y1 - 4}, mark, (kBox - 8) / 2);
  } else if (checked) {
    painter.line({box.x0 + 3.5f, box.y0 + 8.5f}, {box.x0 + 6.5f, box.y0 + 11.5f}, mark, 2);
    painter.line({box.x0 + 6.5f, box.y0 + 11.5f}, {box.x0 + 12.5f, box.y0 + 4.5f}, mark, 2);
  }
  Color text_color = v.override_text.value_or(w.fg_stroke.color);
  if (!ui.enabled()) text_color = t.text_faint;
  text_in(ui, r, box.x1 + kGap, font, text_color, label, 0);
  if (resp.hovered) ui.ctx().set_cursor(loom_ui::gui::Cursor::PointingHand);
  return resp;
}

// Returns the text unchanged when it fits, otherwise the longest beginning that fits with an
// ellipsis, found by binary search. If not even the ellipsis fits, it is returned all the same, so
// the result can be wider than `max_width`.
std::string elide(loom_ui::gui::Context& ctx, std::string_view text, const theme::FontId& font,
                  float max_width) {
  max_width = std::max(max_width, 0.0f);
  if (theme::text_size(ctx, font, text).x <= max_width) return std::string(text);
  static constexpr std::string_view kEllipsis = "\xE2\x80\xA6";
  // Code-point boundaries; the longest prefix that fits with the ellipsis wins.
  std::vector<std::size_t> cuts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a cut never splits a
    // character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) cuts.push_back(i);
  }
  std::size_t lo = 0, hi = cuts.size();  // cuts[lo..hi): candidate prefix ends
  std::string best(kEllipsis);
  while (lo < hi) {
    // Rounding up is what ends the loop: with lo = 3 and hi = 4 this tries 4, while rounding down
    // would try 3 for ever. For "héllo" the cuts are 0, 1, 3, 4, 5, and the first try is "hél…".
    std::size_t mid = (lo + hi + 1) / 2;
    std::size_t end = mid < cuts.size() ? cuts[mid] : text.size();
    std::string candidate = std::string(text.substr(0, end)) + std::string(kEllipsis);
    if (theme::text_size(ctx, font, candidate).x <= max_width) {
      best = std::move(candidate);
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return best;
}

// `y` is the vertical middle of the row, not its top, and `x` is the left edge.
void row_text(Ui& ui, float x, float y, std::string_view text, const theme::FontId& font,
              Color color, float max_width) {
  if (text.empty()) return;
  std::string shown = elide(ui.ctx(), text, font, max_width);
  Vec2 s = theme::text_size(ui.ctx(), font, shown);
  theme::paint_text(ui, {x, y - s.y / 2}, font, color, shown);
}

// Call this in every frame for the widget, hovered or not: the call without hover is what resets
// the waiting time.
void hover_text(Ui& ui, const Response& response, std::string_view text) {
  if (text.empty()) return;
  auto& ctx = ui.ctx();
  // The tip is the widget's description whether or not it shows, so that a script finds
  // an icon button by what its tip says.
  ctx.registry().describe(response.id, text);
  struct HoverStart {
    // Negative means the pointer is not over the widget, since 0 could be a real start time.
    double at = -1;
  };
  double& since = ctx.memory<HoverStart>(loom_ui::gui::derive_id(response.id, kHoverStartSalt)).at;
  if (!response.hovered) {
    since = -1;
    return;
  }
  if (since < 0) since = ctx.time();
  double delay = ctx.current_style().tooltip_delay;
  double waited = ctx.time() - since;
  if (waited < delay) {
    // A resting pointer causes no new frames, so the remaining wait is scheduled: with a delay of
    // 0.35 s and 0.1 s waited, the next frame comes after 0.25 s.
    ctx.request_repaint_after(delay - waited);
    return;
  }
  // The tooltip is drawn by Dear ImGui, which shapes nothing: right-to-left words go in
  // glyph order.
  std::string owned(bidi::glyph_order(text).view());
  // Its characters are asked of the atlas like those of every other text drawn.
  theme::interface_fonts(ctx).note_missing(loom_ui::gui::current_font(ctx), owned);
  loom_ui::gui::tooltip(ctx, owned);
}

}  // namespace folium_ui::widgets
