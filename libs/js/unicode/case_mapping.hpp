#pragma once
// Unicode properties and full case mapping for util.printx, from the system's ICU. Kept
// apart from the engine's sources: the engine's headers carry an ICU of their own.

#include <string>

namespace folium_js::unicode {

bool is_alphabetic(char32_t c);
bool is_numeric(char32_t c);
// One character's full upper- or lower-case mapping, which may be several (ß gives SS).
std::u32string case_mapped(char32_t c, bool upper);

}  // namespace folium_js::unicode
