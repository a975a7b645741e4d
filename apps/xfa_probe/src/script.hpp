#pragma once
// The probe's `script` command.

#include "folium/probe/probe.hpp"

namespace xfa_probe {

// `script [--formcalc] [--event NAME] FORM SOM FILE`: runs FILE as the script of node SOM of
// the form's live form through the XFA script session and prints one JSON line.
int script(const folium_probe::Words& words);

}  // namespace xfa_probe
