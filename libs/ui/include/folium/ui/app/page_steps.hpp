#pragma once
// The families' steps on every painted page, wired into the page surface's places for
// them in the order that decides who gets a click first.

#include "folium/ui/canvas/routing.hpp"

namespace folium_ui {

// Adds every family's page steps and overlays to `steps`.
void install_page_steps(canvas::PageSteps& steps);

}  // namespace folium_ui
