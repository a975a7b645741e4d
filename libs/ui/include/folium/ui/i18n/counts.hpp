#pragma once
// Counts said in the current language, for every screen that tells a size.

#include <cstdint>
#include <string>

namespace folium_ui::i18n {

// "{n} byte" / "{n} bytes", translated.
std::string byte_count(std::uint64_t n);

}  // namespace folium_ui::i18n
