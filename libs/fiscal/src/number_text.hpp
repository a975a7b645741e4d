#pragma once
// The number formats of the content operators: two decimals, one decimal, and the
// shortest text that reads back as the same value (no exponent, no trailing zeros).

#include <string>

namespace folium_fiscal::danfe_pdf::number_text {

std::string d2(double v);
std::string d1(double v);
std::string shortest(double v);

}  // namespace folium_fiscal::danfe_pdf::number_text
