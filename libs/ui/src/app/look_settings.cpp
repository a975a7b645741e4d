// The look's settings: theme, scrolling, motion, units, reading colours and the
// interface scale.

#include <cmath>

#include <nlohmann/json.hpp>

#include "folium/render/reading/reading_colors.hpp"
#include "folium/ui/look/theme.hpp"
#include "folium/ui/app.hpp"
#include "folium/ui/app/settings.hpp"

namespace folium_ui::settings {

namespace {

using nlohmann::json;

json byte_rgb(const folium_render::reading::Rgb& c) { return json::array({c[0], c[1], c[2]}); }

std::optional<folium_render::reading::Rgb> byte_triple(const json* v) {
  if (v == nullptr || !v->is_array() || v->size() != 3) return std::nullopt;
  folium_render::reading::Rgb out{};
  for (std::size_t i = 0; i < 3; ++i) {
    auto n = read::non_negative_integer(&(*v)[i]);
    if (!n || *n > 255) return std::nullopt;
    out[i] = static_cast<std::uint8_t>(*n);
  }
  return out;
}

// {"params": null | parameters}.
json write_reading_colors(const FoliumApp& app) {
  json params = nullptr;
  if (const auto& c = app.reading_colors) {
    params = json{{"background", byte_rgb(c->background)},
                  {"line_art", c->line_art},
                  {"only_black", c->only_black},
                  {"text", byte_rgb(c->text)}};
  }
  return json{{"params", std::move(params)}};
}

// A record without "params" is null; parameters with any member wrong change nothing.
void read_reading_colors(FoliumApp& app, const Saved& saved) {
  const json* rc = saved.member("reading_colors");
  if (rc == nullptr) return;
  auto outer = read::record(*rc, {"params"});
  if (outer.empty()) return;
  const json* params = outer[0];
  if (params == nullptr || params->is_null()) {
    app.reading_colors.reset();
    return;
  }
  auto m = read::record(*params, {"text", "background", "only_black", "line_art"});
  if (m.empty()) return;
  auto text = byte_triple(m[0]);
  auto background = byte_triple(m[1]);
  auto only_black = read::boolean(m[2]);
  auto line_art = read::boolean(m[3]);
  if (!text || !background || !only_black || !line_art) return;
  folium_render::reading::ReadingColors colors;
  colors.text = *text;
  colors.background = *background;
  colors.only_black = *only_black;
  colors.line_art = *line_art;
  app.reading_colors = colors;
}

constexpr Setting kLookSettings[] = {
    {.key = "theme",
     .fresh = R"("Light")",
     .write = [](const FoliumApp& a) { return theme::to_json(a.prefs.theme); },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (const json* t = s.member("theme"))
             if (auto pref = theme::theme_preference_from_json(*t)) a.set_theme_preference(*pref);
         }},
    {.key = "scroll_speed",
     .fresh = R"("normal")",
     .write = [](const FoliumApp& a) { return json(std::string(a.prefs.scroll_speed.name())); },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto n = read::enum_name(s.member("scroll_speed")))
             if (auto v = scroll_speed::ScrollSpeed::parse(*n)) a.prefs.scroll_speed = *v;
         }},
    {.key = "animation_effects",
     .fresh = R"("system")",
     .write =
         [](const FoliumApp& a) { return json(std::string(a.prefs.animation_effects.name())); },
     // Exactly a value's name, in its case.
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto n = read::enum_name(s.member("animation_effects"))) {
             for (auto value : {motion::AnimationEffects::System, motion::AnimationEffects::On,
                                motion::AnimationEffects::Off})
               if (motion::AnimationEffects(value).name() == *n) a.prefs.animation_effects = value;
           }
         }},
    {.key = "units",
     .fresh = "",
     .write = [](const FoliumApp& a) { return json(std::string(a.prefs.units.name())); },
     .read =
         [](FoliumApp& a, const Saved& s) {
           if (auto n = read::enum_name(s.member("units")))
             if (auto v = units::Unit::parse(*n)) a.prefs.units = *v;
         }},
    {.key = "reading_colors",
     .fresh = R"({"params":null})",
     .write = write_reading_colors,
     .read = read_reading_colors},
    {.key = "ui_scale",
     .fresh = "null",
     .write =
         [](const FoliumApp& a) {
           return a.prefs.ui_scale ? json(static_cast<double>(*a.prefs.ui_scale)) : json(nullptr);
         },
     // Always assigned: none unless 0.5 to 3.
     .read =
         [](FoliumApp& a, const Saved& s) {
           a.prefs.ui_scale.reset();
           if (auto n = read::number(s.member("ui_scale"))) {
             const float f = static_cast<float>(*n);
             if (std::isfinite(f) && f >= 0.5f && f <= 3.0f) a.prefs.ui_scale = f;
           }
         }},
};

}  // namespace

void register_look(Registry& registry) { registry.add(kLookSettings); }

}  // namespace folium_ui::settings
