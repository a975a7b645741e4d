#pragma once
// The application's store of the settings kept between runs: the registry of every
// family's keys (folium/ui/shared/settings_registry.hpp says how a family registers them), which
// `FoliumApp::persist` writes and `FoliumApp::restore` reads back by one loop, and the keys
// of the look and the languages, which the composition root keeps itself.

#include <functional>
#include <optional>
#include <span>

#include "folium/ui/forward.hpp"
#include "folium/ui/look/theme_names.hpp"
#include "folium/ui/shared/settings_registry.hpp"

namespace folium_ui {
struct Preferences;
}  // namespace folium_ui

namespace folium_render::reading {
struct ReadingColors;
}  // namespace folium_render::reading

namespace folium_ui {
// The registry of `app`, bound when the application is made (app/app.cpp).
const settings::Registry& settings_registry(const FoliumApp& app);
}  // namespace folium_ui

namespace folium_ui::settings {

// Every family's keys, bound to nothing, made once: what a fresh state writes and what a
// session alone reads. An application copies it and has its families bind it.
const Registry& registered();

// The look's and the languages' keys are the application's own preferences and the
// session's date words, so the composition root keeps them (app/look_settings.cpp,
// app/language_settings.cpp): the base every screen stands on sees no application. Each
// family's keys are declared beside its own registration.
std::span<const Key> look_keys();
std::span<const Key> language_keys();

// The look (the theme changed through `set_theme`) and the languages.
void bind_look(Registry& registry, Preferences& prefs,
               std::optional<folium_render::reading::ReadingColors>& reading_colors,
               std::function<void(theme::ThemePreference)> set_theme);
void bind_languages(Registry& registry, Preferences& prefs, folium_engine::Session& session);

}  // namespace folium_ui::settings
