#pragma once
// A small ICC version 2 display profile for sRGB, made from constants and the sRGB transfer
// function on every call (no profile file is read or shipped): the profile a PDF/A output
// intent carries. Multi-byte numbers are big-endian.

#include <string>

namespace folium_preflight::icc {

// The whole profile: a 128-byte header, a table of nine tags and their data, 2520 bytes.
// The three tone-curve tags share one copy of the curve. The same bytes on every call.
std::string srgb();

// The data of one tag, each beginning with its type signature and four zero bytes:
// the description "sRGB (Folium)" (textDescriptionType), the copyright text (textType), an
// XYZType of three s15Fixed16 numbers, and the sRGB tone curve sampled at 1024 points.
std::string desc();
std::string text();
std::string xyz(double x, double y, double z);
std::string curve();

}  // namespace folium_preflight::icc
