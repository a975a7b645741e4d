// The look's settings: theme, scrolling, motion, units, reading colours and the
// interface scale.

#include <cmath>

#include <nlohmann/json.hpp>

#include "folium/render/reading/reading_colors.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/app/preferences.hpp"
#include "folium/ui/app/settings.hpp"

namespace folium_ui::settings {

namespace {

using nlohmann::json;

// Channels go out in index order, the same order byte_triple reads them back in.
json byte_rgb(const folium_render::reading::Rgb& c) { return json::array({c[0], c[1], c[2]}); }

// Takes exactly three integers from 0 to 255 and otherwise gives nothing: [255, 0, 256] fails at
// its third element, and a null pointer for an absent member fails at once.
std::optional<folium_render::reading::Rgb> byte_triple(const json* v) {
  if (v == nullptr || !v->is_array() || v->size() != 3) return std::nullopt;
  folium_render::reading::Rgb out{};
  for (std::size_t i = 0; i < 3; ++i) {
    auto n = read::non_negative_integer(&(*v)[i]);
    // The range is tested before the cast, which would otherwise wrap 256 round to 0.
    if (!n || *n > 255) return std::nullopt;
    out[i] = static_cast<std::uint8_t>(*n);
  }
  return out;
}

// {"params": null | parameters}.
json write_reading_colors(const std::optional<folium_render::reading::ReadingColors>& colors) {
  // Without colours the params stay null, which read_reading_colors turns back into no colours.
  json params = nullptr;
  if (const auto& c = colors) {
    params = json{{"background", byte_rgb(c->background)},
                  {"line_art", c->line_art},
                  {"only_black", c->only_black},
                  {"text", byte_rgb(c->text)}};
  }
  return json{{"params", std::move(params)}};
}

// A record without "params" is null; parameters with any member wrong change nothing.
void read_reading_colors(std::optional<folium_render::reading::ReadingColors>& colors,
                         const Saved& saved) {
  const json* rc = saved.member("reading_colors");
  // An absent key keeps the present colours, unlike a present record whose params are null, which
  // clears them.
  if (rc == nullptr) return;
  auto outer = read::record(*rc, {"params"});
  if (outer.empty()) return;
  const json* params = outer[0];
  if (params == nullptr || params->is_null()) {
    colors.reset();
    return;
  }
  // The results are used by position, so this list of names and the indexes m[0] to m[3] below
  // must change together.
  auto m = read::record(*params, {"text", "background", "only_black", "line_art"});
  if (m.empty()) return;
  auto text = byte_triple(m[0]);
  auto background = byte_triple(m[1]);
  auto only_black = read::boolean(m[2]);
  auto line_art = read::boolean(m[3]);
  // All four members are checked before anything is assigned, so the caller's colours are replaced
  // whole or not at all.
  if (!text || !background || !only_black || !line_art) return;
  folium_render::reading::ReadingColors read_back;
  read_back.text = *text;
  read_back.background = *background;
  read_back.only_black = *only_black;
  read_back.line_art = *line_art;
  colors = read_back;
}

constexpr Key kLookKeys[] = {
    {.key = "theme", .fresh = R"("Light")"},
    {.key = "scroll_speed", .fresh = R"("normal")"},
    {.key = "animation_effects", .fresh = R"("system")"},
    {.key = "units", .fresh = ""},
    {.key = "decimal_separator", .fresh = ""},
    {.key = "reading_colors", .fresh = R"({"params":null})"},
    {.key = "ui_scale", .fresh = "null"},
};

}  // namespace

std::span<const Key> look_keys() { return kLookKeys; }

// The bindings refer to prefs and reading_colors, which must live as long as the registry can call
// them; set_theme is moved into its binding and owned there.
void bind_look(Registry& r, Preferences& prefs,
               std::optional<folium_render::reading::ReadingColors>& reading_colors,
               std::function<void(theme::ThemePreference)> set_theme) {
  r.bind(
      "theme", [&prefs] { return theme::to_json(prefs.theme); },
      [set_theme = std::move(set_theme)](const Saved& s) {
        // A theme that parses goes through set_theme rather than straight into prefs; one that
        // does not parse never reaches the callback.
        if (const json* t = s.member("theme"))
          if (auto pref = theme::theme_preference_from_json(*t)) set_theme(*pref);
      });
  bind_named(r, "scroll_speed", prefs.scroll_speed);
  // Exactly a value's name, in its case: the settings text is stricter than `parse`.
  bind_name(
      r, "animation_effects", [&prefs] { return prefs.animation_effects.name(); },
      [&prefs](std::string_view name) {
        // Comparing with name() turns away any other spelling that parse might accept, and the
        // current value then stays.
        if (auto value = motion::AnimationEffects::parse(name); value && value->name() == name)
          prefs.animation_effects = *value;
      });
  bind_named(r, "units", prefs.units);
  bind_name(
      r, "decimal_separator", [&prefs] { return prefs.decimal_comma ? "comma" : "point"; },
      [&prefs](std::string_view name) {
        // Any other word leaves the separator as it is, instead of falling back to the point.
        if (name == "comma" || name == "point") prefs.decimal_comma = name == "comma";
      });
  r.bind(
      "reading_colors", [&reading_colors] { return write_reading_colors(reading_colors); },
      [&reading_colors](const Saved& s) { read_reading_colors(reading_colors, s); });
  // Always assigned: none unless 0.5 to 3.
  r.bind(
      "ui_scale",
      [&prefs] {
        return prefs.ui_scale ? json(static_cast<double>(*prefs.ui_scale)) : json(nullptr);
      },
      [&prefs](const Saved& s) {
        // Clearing first means that an absent, non-numeric or out-of-range value removes an
        // earlier scale rather than keeping it.
        prefs.ui_scale.reset();
        if (auto n = read::number(s.member("ui_scale"))) {
          const float f = static_cast<float>(*n);
          // The test runs on the narrowed float, the very value that is stored. Both bounds are
          // included: 0.5 and 3 are kept, while 3.5 leaves no scale.
          if (std::isfinite(f) && f >= 0.5f && f <= 3.0f) prefs.ui_scale = f;
        }
      });
}

}  // namespace folium_ui::settings
