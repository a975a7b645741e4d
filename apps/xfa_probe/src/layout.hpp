#pragma once
// The probe's view of a laid-out form and of a picture's header.

#include "folium/probe/probe.hpp"

namespace xfa_probe {

int layout(const folium_probe::Words& words);
int image(const folium_probe::Words& words);

}  // namespace xfa_probe
