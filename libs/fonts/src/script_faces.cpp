// The bytes of the two built-in faces, assembled into the program's read-only data
// from the font files that the build names (FOLIUM_INTER_FILE, FOLIUM_HANDWRITING_FILE).
#include <cstdint>
#include <span>

#include "folium/platform/embedded_file.hpp"

FOLIUM_EMBED_FILE(folium_inter_regular, FOLIUM_INTER_FILE);
FOLIUM_EMBED_FILE(folium_handwriting, FOLIUM_HANDWRITING_FILE);

namespace folium_fonts::script {

extern const std::span<const std::uint8_t> INTER_REGULAR(folium_inter_regular());

namespace detail {
std::span<const std::uint8_t> handwriting_face() { return folium_handwriting(); }
}  // namespace detail

}  // namespace folium_fonts::script
