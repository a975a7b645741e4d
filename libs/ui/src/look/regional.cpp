// The defaults of each interface language's speakers.

#include "folium/ui/look/regional.hpp"

#include "folium/ui/i18n/languages.hpp"

namespace folium_ui {

RegionalDefaults regional_defaults(std::string_view language, units::Unit system_units) {
  const std::string_view code = i18n::Lang::from_pref(language).code();
  if (code == "pt-br")
    return {.date_pattern = "dd/mm/yyyy", .units = units::Unit::Centimetres, .a4_paper = true};
  return {.units = system_units};
}

}  // namespace folium_ui
