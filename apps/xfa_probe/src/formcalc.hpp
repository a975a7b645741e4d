#pragma once
// The probe's `formcalc` command.

#include "folium/probe/probe.hpp"

namespace xfa_probe {

// `formcalc [--event NAME] FILE`: runs the FormCalc source in FILE and prints one JSON line.
int formcalc(const folium_probe::Words& words);

}  // namespace xfa_probe
