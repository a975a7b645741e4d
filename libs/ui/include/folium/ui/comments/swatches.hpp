#pragma once
// The colour choosers of the comment tools: the shared swatches (look/swatches.hpp) under
// the names the comments family uses.

#include "folium/ui/comments/prefs.hpp"
#include "folium/ui/look/swatches.hpp"

namespace folium_ui::comments {

using swatches::NamedColour;
using swatches::PALETTE;
using swatches::kCloseColour;
using swatches::close_colours;
using swatches::palette_colour;
using swatches::to_rgb8;
using swatches::from_rgb8;
using swatches::to_color;
using swatches::hex_name;
using swatches::kSwatchCell;
using swatches::kSwatchGap;
using swatches::kMarkRing;
using swatches::swatch;
using swatches::SwatchPick;
using swatches::swatch_grid;
using swatches::NoFill;
using swatches::FillChoice;
using swatches::FillPick;
using swatches::fill_picker;
using swatches::recent_custom_colours;
using swatches::remember_custom_colour;

}  // namespace folium_ui::comments
