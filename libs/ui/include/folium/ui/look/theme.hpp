#pragma once
// The program's palette: the light and dark colour tokens, the style derived from them
// and installed in the toolkit's context, the theme preference with its JSON form, and
// the eased hover and press amounts the program's own widgets paint with.

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "folium/ui/look/theme_names.hpp"
#include "loom/ui/gui/context.hpp"

namespace folium_ui::theme {

using loom_ui::gui::Color;

// Opaque colour from 0xRRGGBB.
constexpr Color rgb(std::uint32_t hex) {
  return {static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8),
          static_cast<std::uint8_t>(hex), 255};
}

// A tool group's colour as the catalogue stores it, red in the low byte (0x5B9D2D is the
// green #2D9D5B), opaque: the tools panel and the home screen draw it so.
constexpr Color group_colour(std::uint32_t stored) {
  return {static_cast<std::uint8_t>(stored), static_cast<std::uint8_t>(stored >> 8),
          static_cast<std::uint8_t>(stored >> 16), 255};
}

// Per channel, alpha included: (1 − t)·a + t·b + 0.5, clamped to 0..255 and truncated.
Color mix(Color a, Color b, float t);
// All four channels times `f`, rounded the same way.
Color scale(Color c, float f);
// mix(c, opaque black, 0.22): an opaque colour stays opaque.
Color darken22(Color c);
inline constexpr Color kTransparent{0, 0, 0, 0};
inline constexpr Color kWhite{255, 255, 255, 255};

struct Tokens {
  Color canvas, panel, surface, sunken, raised, border_strong, border, text, text_muted, text_faint,
      icon, hover, pressed, accent_tint, accent, accent_text, selection, field, focus, shadow;
  std::uint8_t radius = 6;
  bool dark = false;

  static Tokens light_set();
  static Tokens dark_set();
  // The tokens last installed by `apply`; the light set before the first.
  static Tokens get(loom_ui::gui::Context& ctx);
  friend bool operator==(const Tokens&, const Tokens&) = default;
};

std::string_view debug_name(ThemeKind kind);

// Light and Dark as they say; System follows what the window system reports, light when
// it reports nothing.
ThemeKind resolve(ThemePreference preference, std::optional<ThemeKind> reported);
// The same with the desktop's theme as the context's shell reported it.
ThemeKind resolve(const loom_ui::gui::Context& ctx, ThemePreference preference);
// "System", "Light" or "Dark".
nlohmann::json to_json(ThemePreference preference);
// The string, or an object with one member of that name and a null value; names are
// case-sensitive.
std::expected<ThemePreference, std::string> theme_preference_from_json(const nlohmann::json& value);

// The look of widgets, windows and text that `apply` derives from the tokens.
struct Stroke {
  float width = 0;
  Color color;
  bool empty() const { return !(width > 0) || color.a == 0; }
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

struct Shadow {
  loom_ui::gui::Vec2 offset;
  float blur = 0;
  float spread = 0;
  Color color;
  friend bool operator==(const Shadow&, const Shadow&) = default;
};

struct WidgetVisuals {
  Color bg_fill;
  Color weak_bg_fill;
  Stroke bg_stroke;
  float rounding = 0;  // all four corners
  Stroke fg_stroke;
  friend bool operator==(const WidgetVisuals&, const WidgetVisuals&) = default;
};

struct Visuals {
  bool dark_mode = false;
  std::optional<Color> override_text;
  WidgetVisuals noninteractive, inactive, hovered, active, open;
  Color selection_bg;
  Stroke selection_stroke;
  Color hyperlink;
  Color faint_bg, extreme_bg, panel_fill, window_fill;
  Stroke window_stroke;
  float window_rounding = 0;
  Shadow window_shadow, popup_shadow;
  float menu_rounding = 0;
  // Anti-aliasing coverage becomes opacity through this gamma (1 = linear).
  float text_gamma = 1;

  static Visuals stock(bool dark);
  friend bool operator==(const Visuals&, const Visuals&) = default;
};

// A font by family name ("proportional", "monospace", "medium", "semibold", "italic") and size in
// points.
struct FontId {
  std::string family;
  float size = 13;
  friend auto operator<=>(const FontId&, const FontId&) = default;
};

enum class TextStyle { Small, Body, Button, Heading, Monospace };

struct Style {
  Visuals visuals;
  loom_ui::gui::Vec2 item_spacing{8, 3};
  loom_ui::gui::Vec2 button_padding{4, 1};
  float scroll_bar_width = 10;
  float floating_scroll_idle_width = 2;
  // The least height of an interactive widget such as a check box.
  float interact_min_height = 18;
  std::map<TextStyle, FontId> text_styles;

  static Style stock(bool dark);
};

// Installs the light or dark theme: the tokens, the visuals, spacing, scroll bars, the
// tooltip delay and the text styles, for both of the toolkit's theme slots.
void apply(loom_ui::gui::Context& ctx, bool dark);
// The style `apply` installed (the stock light style before).
const Style& style(loom_ui::gui::Context& ctx);

// Installs `style` for as long as it lives and then puts back the one installed before,
// Dear ImGui's mirror included: the looks of the widgets inside one container, such as a
// dialog. Scopes nest and end in reverse order.
class ScopedStyle {
 public:
  ScopedStyle(loom_ui::gui::Context& ctx, Style style);
  ~ScopedStyle();
  ScopedStyle(const ScopedStyle&) = delete;
  ScopedStyle& operator=(const ScopedStyle&) = delete;

 private:
  loom_ui::gui::Context* ctx_;
  std::shared_ptr<const Style> previous_;
};

struct Press {
  // The hover amount (0.12 s) and the press amount (0.06 s), quadratic ease-out, keyed
  // by the widget's id; they jump when the style's animation time is 0 or less.
  static std::pair<float, float> track(loom_ui::gui::Context& ctx,
                                       const loom_ui::gui::Response& response);
  // The colour `wash` paints (may be transparent).
  static Color wash_color(const Tokens& tokens, float hover, float press, bool selected);
  // Fills `rect` with the press highlight; nothing when it is fully transparent.
  static void wash(float hover, float press, loom_ui::gui::Ui& ui, loom_ui::gui::Rect rect,
                   std::uint8_t radius, bool selected);
};

}  // namespace folium_ui::theme
