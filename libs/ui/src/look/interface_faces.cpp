// The bytes of the interface's built-in faces, assembled into the program's read-only
// data from the font files the build names.
#include <cstdint>
#include <span>

#include "folium/platform/embedded_file.hpp"
#include "folium/ui/look/fonts.hpp"

FOLIUM_EMBED_FILE(folium_ui_inter_medium, FOLIUM_INTER_MEDIUM_FILE);
FOLIUM_EMBED_FILE(folium_ui_inter_semibold, FOLIUM_INTER_SEMIBOLD_FILE);
FOLIUM_EMBED_FILE(folium_ui_inter_italic, FOLIUM_INTER_ITALIC_FILE);
FOLIUM_EMBED_FILE(folium_ui_mono, FOLIUM_MONO_FILE);

namespace folium_ui::theme {

std::span<const std::uint8_t> inter_medium_face() { return folium_ui_inter_medium(); }
std::span<const std::uint8_t> inter_semibold_face() { return folium_ui_inter_semibold(); }
std::span<const std::uint8_t> inter_italic_face() { return folium_ui_inter_italic(); }
std::span<const std::uint8_t> jetbrains_mono_face() { return folium_ui_mono(); }

}  // namespace folium_ui::theme
