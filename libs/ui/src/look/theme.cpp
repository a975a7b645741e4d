/*
 * Keeps the colour tokens and widget style of a context and mirrors them into Dear ImGui. `apply`
 * picks the light or dark tokens, derives a Style from the stock one, stores both in a single
 * Installed record and pushes the result to the toolkit. Readers go through `Tokens::get` and
 * `style`, which fall back to light values while nothing is stored, and ScopedStyle swaps the
 * style for its own lifetime. The rest turns a preference and the desktop's theme into light or
 * dark, and computes hover and press colours from animated amounts.
 */
#include "folium/ui/look/theme.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>
#include "look/gui_names.hpp"
#include "loom/ui/gui/imgui_windows.hpp"

namespace folium_ui::theme {


namespace {

// Rounds to the nearest byte by adding a half before the cast drops the fraction: 174.72 becomes
// 175.22 and gives 175. The clamp holds an overshoot such as 300 at 255, since casting a float
// outside the byte's range is undefined.
std::uint8_t channel(float v) {
  return static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

// The fixed ids under which the tokens and the style live in the context's memory.
constexpr Id kTokensSlot = 0x70b3'7e4f'a11c'0001ULL;
constexpr Id kStyleSlot = 0x70b3'7e4f'a11c'0002ULL;

// Both members start empty: the tokens stay unset until `apply` runs, while the style is filled in
// by the first code that needs it. The style is shared and const, so installing another one leaves
// a Style held elsewhere unchanged.
struct Installed {
  std::optional<Tokens> tokens;
  std::shared_ptr<const Style> style;
};

Installed& installed(Context& ctx) { return ctx.memory<Installed>(kTokensSlot); }

// Mirrors the style into Dear ImGui's own, for the toolkit widgets that draw through it
// (menus, check boxes, radio buttons, tooltips).
void install_imgui(Context& ctx, const Style& s, const Tokens& t) {
  const Visuals& v = s.visuals;
  loom_ui::gui::WindowLook look;
  look.dark = v.dark_mode;
  look.window_rounding = v.window_rounding;
  look.child_rounding = v.window_rounding;
  look.popup_rounding = v.menu_rounding;
  look.frame_rounding = v.inactive.rounding;
  look.grab_rounding = v.inactive.rounding;
  look.tab_rounding = v.inactive.rounding;
  look.scrollbar_rounding = v.inactive.rounding;
  look.window_border = v.window_stroke.width;
  look.popup_border = v.window_stroke.width;
  look.frame_border = v.inactive.bg_stroke.width;
  look.item_spacing = {s.item_spacing.x, s.item_spacing.y};
  look.frame_padding = {s.button_padding.x, s.button_padding.y};
  look.scrollbar_size = s.scroll_bar_width;
  // The style's override wins over the token, so a ScopedStyle that changes the text colour
  // reaches the toolkit's widgets too.
  look.text = v.override_text.value_or(t.text);
  look.text_disabled = t.text_faint;
  look.window_bg = v.window_fill;
  look.child_bg = v.panel_fill;
  look.popup_bg = v.window_fill;
  look.border = v.window_stroke.color;
  look.frame_bg = v.inactive.bg_fill;
  look.frame_bg_hovered = v.hovered.bg_fill;
  look.frame_bg_active = v.active.bg_fill;
  // Buttons take the weak fills, frames the full ones. After `apply` the weak fill at rest is
  // transparent, so a button gets no background colour until it is hovered or pressed.
  look.button = v.inactive.weak_bg_fill;
  look.button_hovered = v.hovered.weak_bg_fill;
  look.button_active = v.active.weak_bg_fill;
  look.header = v.selection_bg;
  look.header_hovered = v.hovered.bg_fill;
  look.header_active = v.active.bg_fill;
  look.check_mark = t.accent;
  look.text_selected_bg = v.selection_bg;
  look.separator = v.noninteractive.bg_stroke.color;
  look.scrollbar_bg = kTransparent;
  look.nav_highlight = t.focus;
  look.modal_dim = Color{0, 0, 0, 100};
  loom_ui::gui::set_window_look(ctx, look);
}

}  // namespace

// Blends all four channels, alpha included; t = 0 gives `a` and t = 1 gives `b`. Blending from a
// transparent colour therefore fades the other one in.
Color mix(Color a, Color b, float t) {
  auto m = [t](std::uint8_t x, std::uint8_t y) { return channel((1 - t) * x + t * y); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// Scales alpha along with the colour, as premultiplied colours need: opaque white at 0.18 becomes
// 46 in all four channels. A factor of 0 gives alpha 0, which the painting code takes as a sign to
// draw nothing.
Color scale(Color c, float f) {
  return {channel(c.r * f), channel(c.g * f), channel(c.b * f), channel(c.a * f)};
}

// Keeps 78% of each colour channel and leaves an opaque alpha at 255: 0x1B63E0 becomes 0x154DAF.
Color darken22(Color c) { return mix(c, Color{0, 0, 0, 255}, 0.22f); }

// Here hover and pressed step darker from the white surface, while in the dark set they step
// lighter. Code that blends towards them thus works in both sets without asking which one is on.
Tokens Tokens::light_set() {
  Tokens t;
  t.canvas = rgb(0xE9E9EB);
  t.panel = rgb(0xFFFFFF);
  t.surface = rgb(0xFFFFFF);
  t.sunken = rgb(0xF1F1F3);
  t.raised = rgb(0xFFFFFF);
  t.border_strong = rgb(0xDADADE);
  t.border = rgb(0xE8E8EB);
  t.text = rgb(0x222226);
  t.text_muted = rgb(0x5E5E66);
  t.text_faint = rgb(0x6B6B73);
  t.icon = rgb(0x44444B);
  t.hover = rgb(0xF0F0F3);
  t.pressed = rgb(0xE4E4E9);
  t.accent_tint = rgb(0xE6EEFD);
  t.accent = rgb(0x1B63E0);
  t.accent_text = rgb(0x1755C4);
  t.selection = rgb(0xE3ECFD);
  t.field = rgb(0xFFFFFF);
  t.focus = rgb(0x1B63E0);
  t.shadow = Color{0, 0, 0, 34};
  t.radius = 6;
  t.dark = false;
  return t;
}

Tokens Tokens::dark_set() {
  Tokens t;
  t.canvas = rgb(0x1B1B1E);
  t.panel = rgb(0x26262A);
  t.surface = rgb(0x26262A);
  t.sunken = rgb(0x19191C);
  t.raised = rgb(0x2E2E33);
  t.border_strong = rgb(0x3C3C43);
  t.border = rgb(0x333339);
  t.text = rgb(0xECECEF);
  t.text_muted = rgb(0xAEAEB6);
  t.text_faint = rgb(0x97979E);
  t.icon = rgb(0xD4D4DA);
  t.hover = rgb(0x34343A);
  t.pressed = rgb(0x3E3E45);
  t.accent_tint = rgb(0x233A63);
  t.accent = rgb(0x4B8BF5);
  t.accent_text = rgb(0x8CB6FA);
  t.selection = rgb(0x243657);
  t.field = rgb(0x1E1E22);
  t.focus = rgb(0x3D7DEE);
  // Black shows less on dark surfaces, so the shadow is much denser here: 120 of 255 against 34 in
  // the light set.
  t.shadow = Color{0, 0, 0, 120};
  t.radius = 6;
  t.dark = true;
  return t;
}

// Returns a copy, so tokens a caller holds do not change when `apply` runs later. Before the first
// `apply` the light set is returned and nothing is stored.
Tokens Tokens::get(Context& ctx) {
  const auto& slot = installed(ctx).tokens;
  return slot ? *slot : light_set();
}

std::string_view debug_name(ThemeKind kind) { return kind == ThemeKind::Dark ? "Dark" : "Light"; }

// Translates the toolkit's theme and leaves the decision to the overload below. A desktop that
// reports nothing is passed on as an empty optional, not as Light, so that the default is chosen
// in one place.
ThemeKind resolve(const Context& ctx, ThemePreference preference) {
  std::optional<ThemeKind> reported;
  if (auto t = ctx.system_theme())
    reported = *t == loom_ui::gui::Theme::Dark ? ThemeKind::Dark : ThemeKind::Light;
  return resolve(preference, reported);
}

// A fixed preference ignores the desktop; System takes what was reported, or Light when that is
// empty.
ThemeKind resolve(ThemePreference preference, std::optional<ThemeKind> reported) {
  switch (preference) {
    case ThemePreference::Light:
      return ThemeKind::Light;
    case ThemePreference::Dark:
      return ThemeKind::Dark;
    case ThemePreference::System:
      break;
  }
  return reported.value_or(ThemeKind::Light);
}

namespace {
// The order must match the numeric values of ThemePreference, because the index is cast to the
// enum when reading and the enum to the index when writing.
constexpr std::string_view kPreferenceNames[] = {"System", "Light", "Dark"};

// The match is exact, case included: "dark" is refused as an unknown variant.
std::expected<ThemePreference, std::string> preference_named(const std::string& name) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (name == kPreferenceNames[i]) return static_cast<ThemePreference>(i);
  }
  return std::unexpected("unknown variant `" + name +
                         "`, expected one of `System`, `Light`, `Dark`");
}
}  // namespace

nlohmann::json to_json(ThemePreference preference) {
  return std::string(kPreferenceNames[static_cast<std::size_t>(preference)]);
}

// Accepts a plain string or an object with a single key and a null value, so "Dark" and {"Dark":
// null} mean the same. An empty object, one with two keys or another JSON type gets the last
// error, which names the type found.
std::expected<ThemePreference, std::string> theme_preference_from_json(
    const nlohmann::json& value) {
  if (value.is_string()) return preference_named(value.get<std::string>());
  if (value.is_object() && value.size() == 1) {
    auto it = value.begin();
    auto named = preference_named(it.key());
    // The name is judged before the value: {"dark": 1} reports the unknown variant, {"Dark": 1}
    // the wrong type "number".
    if (!named) return named;
    if (!it.value().is_null()) {
      return std::unexpected("invalid type: " + std::string(it.value().type_name()) +
                             ", expected unit variant");
    }
    return named;
  }
  return std::unexpected("invalid type: " + std::string(value.type_name()) +
                         ", expected one of `System`, `Light`, `Dark`");
}

// The base that `apply` builds on. Whatever `apply` does not overwrite, such as the outline of the
// active state, keeps the value given here.
Visuals Visuals::stock(bool dark) {
  Visuals v;
  v.dark_mode = dark;
  // Each colour is given as it is in the dark set, then in the light set.
  const auto pick = [dark](std::uint32_t on_dark, std::uint32_t on_light) {
    return rgb(dark ? on_dark : on_light);
  };
  const auto shadow = [dark](std::uint8_t on_dark, std::uint8_t on_light) {
    return Color{0, 0, 0, dark ? on_dark : on_light};
  };
  v.noninteractive = {pick(0x1B1B1B, 0xF8F8F8), pick(0x1B1B1B, 0xF8F8F8),
                      {1, pick(0x3C3C3C, 0xBEBEBE)}, 2, {1, pick(0x8C8C8C, 0x505050)}};
  v.inactive = {pick(0x3C3C3C, 0xE6E6E6), pick(0x3C3C3C, 0xE6E6E6),
                {0, kTransparent}, 2, {1, pick(0xB4B4B4, 0x3C3C3C)}};
  v.hovered = {pick(0x464646, 0xDCDCDC), pick(0x464646, 0xDCDCDC),
               {1, pick(0x969696, 0x696969)}, 3, {1.5f, pick(0xF0F0F0, 0x000000)}};
  v.active = {pick(0x373737, 0xA5A5A5), pick(0x373737, 0xA5A5A5),
              {1, pick(0xFFFFFF, 0x000000)}, 2, {2, pick(0xFFFFFF, 0x000000)}};
  v.open = {pick(0x1B1B1B, 0xDCDCDC), pick(0x2D2D2D, 0xDCDCDC),
            {1, pick(0x3C3C3C, 0xA0A0A0)}, 2, {1, pick(0xD2D2D2, 0x000000)}};
  v.selection_bg = pick(0x00335C, 0x90D1FF);
  v.selection_stroke = {1, pick(0xC0DEFF, 0x003C64)};
  v.hyperlink = pick(0x5AAAFF, 0x009BFF);
  v.faint_bg = pick(0x050505, 0xF8F8F8);
  v.extreme_bg = pick(0x0A0A0A, 0xFFFFFF);
  v.panel_fill = pick(0x1B1B1B, 0xF8F8F8);
  v.window_fill = pick(0x1B1B1B, 0xF8F8F8);
  v.window_stroke = {1, pick(0x3C3C3C, 0xBEBEBE)};
  v.window_shadow = {{10, 20}, 15, 0, shadow(96, 25)};
  v.popup_shadow = {{6, 10}, 8, 0, shadow(96, 25)};
  v.window_rounding = 6;
  v.menu_rounding = 6;
  v.text_gamma = 1;
  return v;
}

Style Style::stock(bool dark) {
  Style s;
  s.visuals = Visuals::stock(dark);
  // Widgets look sizes up with `at`, so a style must hold an entry for the text styles they use.
  // `apply` replaces four of these; Monospace stays at 12.
  s.text_styles = {{TextStyle::Small, {"proportional", 9}},
                   {TextStyle::Body, {"proportional", 12.5f}},
                   {TextStyle::Button, {"proportional", 12.5f}},
                   {TextStyle::Heading, {"proportional", 18}},
                   {TextStyle::Monospace, {"monospace", 12}}};
  return s;
}

// Stores the light stock style on first use, so that a reference can be returned. That reference
// lasts while the style is installed or someone else shares it; do not keep it across an `apply`.
const Style& style(Context& ctx) {
  auto& slot = installed(ctx).style;
  if (!slot) slot = std::make_shared<const Style>(Style::stock(false));
  return *slot;
}

ScopedStyle::ScopedStyle(Context& ctx, Style style) : ctx_(&ctx) {
  Installed& slot = installed(ctx);
  // Filling an empty slot first means `previous_` is never null, which the destructor relies on
  // when it dereferences the restored style.
  if (!slot.style) slot.style = std::make_shared<const Style>(Style::stock(false));
  previous_ = slot.style;
  slot.style = std::make_shared<const Style>(std::move(style));
  // Dear ImGui's style only mirrors an applied theme; before `apply` it is left alone.
  if (slot.tokens) install_imgui(ctx, *slot.style, *slot.tokens);
}

// Puts back the style found at construction, whatever is installed by now. Nested scopes must
// therefore end in reverse order, and the context must outlive them.
ScopedStyle::~ScopedStyle() {
  Installed& slot = installed(*ctx_);
  slot.style = previous_;
  if (slot.tokens) install_imgui(*ctx_, *slot.style, *slot.tokens);
}

void apply(Context& ctx, bool dark) {
  // The toolkit's own theme follows the desktop; the same style fills both of its slots.
  ctx.set_theme(ctx.system_theme().value_or(loom_ui::gui::Theme::Light));
  const Tokens t = dark ? Tokens::dark_set() : Tokens::light_set();

  Style s = Style::stock(dark);
  Visuals& v = s.visuals;
  v.override_text = t.text;
  // Gives all five states the same rounding and text colour first; the lines below then set only
  // what differs between them.
  for (WidgetVisuals* w : {&v.noninteractive, &v.inactive, &v.hovered, &v.active, &v.open}) {
    w->rounding = 6;
    w->fg_stroke.color = t.text;
  }
  v.noninteractive.bg_stroke = {1, t.border};
  // Frames have no outline at rest. `toggle_visuals` puts one back for check boxes and radio
  // buttons, whose box would otherwise be hard to see.
  v.inactive.bg_stroke = {0, kTransparent};
  v.inactive.bg_fill = t.field;
  v.inactive.weak_bg_fill = kTransparent;
  v.hovered.bg_stroke = {0, kTransparent};
  v.hovered.bg_fill = t.hover;
  v.hovered.weak_bg_fill = t.hover;
  v.active.bg_fill = t.pressed;
  v.active.weak_bg_fill = t.pressed;
  v.open.weak_bg_fill = t.hover;
  v.window_rounding = 10;
  v.window_fill = t.raised;
  v.window_stroke = {1, t.border_strong};
  v.window_shadow = {{0, 8}, 28, 0, Color{0, 0, 0, static_cast<std::uint8_t>(dark ? 110 : 38)}};
  v.popup_shadow = {{0, 4}, 16, 0, Color{0, 0, 0, static_cast<std::uint8_t>(dark ? 90 : 30)}};
  v.menu_rounding = 8;
  v.panel_fill = t.panel;
  v.faint_bg = t.hover;
  v.extreme_bg = t.field;
  v.selection_bg = t.selection;
  v.selection_stroke = {1, t.accent};
  v.hyperlink = t.accent_text;
  v.text_gamma = dark ? 1.0f : 0.75f;

  s.item_spacing = {8, 6};
  s.button_padding = {10, 5};
  s.scroll_bar_width = 8;
  s.floating_scroll_idle_width = 3;
  s.text_styles[TextStyle::Small] = {"proportional", 11};
  s.text_styles[TextStyle::Body] = {"proportional", 13};
  s.text_styles[TextStyle::Button] = {"proportional", 13};
  s.text_styles[TextStyle::Heading] = {"semibold", 17};

  Installed& slot = installed(ctx);
  slot.tokens = t;
  // Copies `s` rather than moving it, because `install_imgui` still reads it on the next line.
  slot.style = std::make_shared<const Style>(s);
  install_imgui(ctx, s, t);
  // The same style serves both of the toolkit's theme slots, so its own light and dark
  // switching changes nothing.
  ctx.with_styles([](loom_ui::gui::UiStyle& light, loom_ui::gui::UiStyle& dark_slot) {
    // `hover_text` reads this delay from the current style, so both slots need it for tips to wait
    // equally long in either theme.
    light.tooltip_delay = 0.35f;
    dark_slot.tooltip_delay = 0.35f;
  });
}

namespace {
constexpr std::uint64_t kHoverSalt = 0x686f766572ULL;  // "hover"
constexpr std::uint64_t kPressSalt = 0x7072657373ULL;  // "press"

// Starts fast and settles slowly: 0 stays 0, 0.5 becomes 0.75 and 1 stays 1.
float ease_out(float t) { return 1 - (1 - t) * (1 - t); }
}  // namespace

// Returns the hover amount, then the press amount, both from 0 to 1. The two salts derive separate
// ids from the widget's own, so the animations do not overwrite each other.
std::pair<float, float> Press::track(Context& ctx, const loom_ui::gui::Response& r) {
  // Written as a negated comparison so that a NaN animation time also counts as reduced motion.
  bool reduced = !(ctx.current_style().animation_time > 0);
  // A held pointer counts as hovering even after it has left the widget, so the hover part does
  // not fade out under the press.
  bool hover_on = r.hovered || r.pointer_down;
  bool press_on = r.pointer_down;
  float h = ctx.animate_bool_with_time(loom_ui::gui::derive_id(r.id, kHoverSalt), hover_on,
                                       reduced ? 0 : 0.12f);
  float p = ctx.animate_bool_with_time(loom_ui::gui::derive_id(r.id, kPressSalt), press_on,
                                       reduced ? 0 : 0.06f);
  return {ease_out(h), ease_out(p)};
}

// Applies the hover first and blends the press over it, so at press = 1 the hover no longer shows.
// Unselected and at rest the result is fully transparent; selected and at rest it is the plain
// selection colour.
Color Press::wash_color(const Tokens& t, float hover, float press, bool selected) {
  Color base;
  Color target;
  if (selected) {
    // Full hover moves the selection 16% towards the accent: in the light set 0xE3ECFD becomes
    // 0xC3D6F8.
    Color m = mix(t.selection, t.accent, 0.16f);
    base = mix(t.selection, m, hover);
    target = t.accent_tint;
  } else {
    base = scale(t.hover, hover);
    target = t.pressed;
  }
  return mix(base, target, press);
}

void Press::wash(float hover, float press, loom_ui::gui::Ui& ui, loom_ui::gui::Rect rect,
                 std::uint8_t radius, bool selected) {
  Color c = wash_color(Tokens::get(ui.ctx()), hover, press, selected);
  if (c.a == 0) return;
  ui.painter().rect_filled(rect, c, radius);
}

}  // namespace folium_ui::theme
