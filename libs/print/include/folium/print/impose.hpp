#pragma once
// The print-ready document: a new PDF whose pages are the physical sheets, each drawing
// the chosen source pages as the sheet layout placed them, with the annotation
// appearances the content choice keeps, plus borders and cut marks. Colours, copies and
// two-sided printing are the print job's, not this file's.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/print/error.hpp"
#include "folium/print/layout.hpp"

namespace folium_print {

// The bytes of the print-ready file for the settings, written in the clear and without
// the source's information dictionary; `doc` is the caller's copy and is used up. Layout
// refusals come back unchanged, a failed write as Cos.
std::expected<std::vector<std::uint8_t>, PrintError> impose(folium_cos::document::Document doc,
                                                            const Settings& settings);

// A number for a content stream: four decimals at most, no trailing zeros or point, never
// "-0"; what is not finite is written 0.
std::string n(double value);

}  // namespace folium_print
