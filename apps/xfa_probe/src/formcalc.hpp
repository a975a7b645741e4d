#pragma once
// The probe's `formcalc` command.

#include <nlohmann/json.hpp>

#include "folium/js/xfa_host.hpp"
#include "folium/probe/probe.hpp"

namespace xfa_probe {

// `formcalc [--event NAME] FILE`: runs the FormCalc source in FILE and prints one JSON line.
int formcalc(const folium_probe::Words& words);

// One effect as the probe prints it: "kind" and the effect's members.
nlohmann::json effect_json(const folium_js::xfa::XfaEffect& e);

}  // namespace xfa_probe
