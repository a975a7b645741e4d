#pragma once
// What the speakers of an interface language expect of the program until they choose
// otherwise: how a date is written, the length unit, the decimal separator and the paper.

#include <optional>
#include <string>
#include <string_view>

#include "folium/ui/look/display_prefs.hpp"

namespace folium_ui {

// A Brazilian reads "1/3/2027" as the first of March.
struct RegionalDefaults {
  // None: the program's own "m/d/yyyy".
  std::optional<std::string_view> date_pattern;
  units::Unit units = units::Unit::Inches;
  bool a4_paper = false;
  // "94,00%" rather than "94.00%".
  bool decimal_comma = false;
};

// The defaults of the language setting `language` ("auto" and unknown codes resolve as
// the interface does); `system_units` is the unit of the machine's locale, which the
// languages without a unit of their own keep.
RegionalDefaults regional_defaults(std::string_view language, units::Unit system_units);

// The decimal separator numbers are shown and read with, as the preference in force says.
namespace decimals {

bool comma();
void set_comma(bool comma);
// `text` with each point that stands between two digits made the separator in force
// ("94.00%" becomes "94,00%" with the comma); other points stay ("v1.2" after a letter too).
std::string shown(std::string text);
// A typed number read with the separator in force: with the comma "2,5" and "2.5" both give
// 2.5; with the point only "2.5" does. Surrounding blanks are dropped; nothing for
// anything else or a value that is not finite.
std::optional<double> read(std::string_view text);

}  // namespace decimals

}  // namespace folium_ui
