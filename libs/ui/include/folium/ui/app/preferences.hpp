#pragma once
// The user's preferences the application state keeps: what the Preferences dialog sets
// and the settings text carries between runs.

#include <optional>
#include <string>
#include <string_view>

#include "folium/ui/app/app_types.hpp"
#include "folium/ui/app/state_names.hpp"
#include "folium/ui/look/display_prefs.hpp"
#include "folium/ui/look/regional.hpp"

namespace folium_engine {
struct Session;
}  // namespace folium_engine

namespace folium_ui {

struct Preferences {
  Theme theme = Theme::Light;
  scroll_speed::ScrollSpeed scroll_speed = scroll_speed::ScrollSpeed::Normal;
  motion::AnimationEffects animation_effects = motion::AnimationEffects::System;
  units::Unit units = units::Unit::Inches;
  // Numbers shown and typed with a decimal comma ("2,5") rather than a point.
  bool decimal_comma = false;
  // The mode a newly opened document starts in.
  Mode default_mode = Mode::All;
  // The interface scale the user chose; none follows the display.
  std::optional<float> ui_scale;
  // The interface language.
  std::string language = "pt-br";
  // Fill & Sign: the text size of new marks and whether saving flattens them.
  double fill_text_size = 10.0;
  bool flatten_fill_sign = false;
  bool reopen_last_session = false;
  bool reload_changed_files = true;
  bool windows_store_ids = false;
  // The date pattern document scripts format dates with; none uses the locale's.
  std::optional<std::string> js_date_pattern;
};

// The date pattern, units and decimal separator that still hold the defaults of the
// language `from` move to those of `to`; a value the user chose stays.
void follow_language(Preferences& prefs, folium_engine::Session& session, std::string_view from,
                     std::string_view to, units::Unit system_units);

}  // namespace folium_ui
