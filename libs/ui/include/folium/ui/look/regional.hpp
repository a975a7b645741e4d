#pragma once
// What the speakers of an interface language expect of the program until they choose
// otherwise: how a date is written, the length unit and the paper.

#include <optional>
#include <string_view>

#include "folium/ui/look/display_prefs.hpp"

namespace folium_ui {

// A Brazilian reads "1/3/2027" as the first of March.
struct RegionalDefaults {
  // None: the program's own "m/d/yyyy".
  std::optional<std::string_view> date_pattern;
  units::Unit units = units::Unit::Inches;
  bool a4_paper = false;
};

// The defaults of the language setting `language` ("auto" and unknown codes resolve as
// the interface does); `system_units` is the unit of the machine's locale, which the
// languages without a unit of their own keep.
RegionalDefaults regional_defaults(std::string_view language, units::Unit system_units);

}  // namespace folium_ui
