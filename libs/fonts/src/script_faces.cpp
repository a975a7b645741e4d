// The bytes of the two built-in faces, assembled into the program's read-only data
// from the font files that the build names (FOLIUM_INTER_FILE, FOLIUM_HANDWRITING_FILE).
#include <cstdint>
#include <span>

#define FOLIUM_STR2(x) #x
#define FOLIUM_STR(x) FOLIUM_STR2(x)

__asm__(".section .rodata\n"
        ".balign 16\n"
        "folium_inter_regular_begin:\n"
        ".incbin \"" FOLIUM_STR(FOLIUM_INTER_FILE) "\"\n"
        "folium_inter_regular_end:\n"
        ".balign 16\n"
        "folium_handwriting_begin:\n"
        ".incbin \"" FOLIUM_STR(FOLIUM_HANDWRITING_FILE) "\"\n"
        "folium_handwriting_end:\n"
        ".previous\n");

extern "C" {
extern const std::uint8_t folium_inter_regular_begin[] __asm__("folium_inter_regular_begin");
extern const std::uint8_t folium_inter_regular_end[] __asm__("folium_inter_regular_end");
extern const std::uint8_t folium_handwriting_begin[] __asm__("folium_handwriting_begin");
extern const std::uint8_t folium_handwriting_end[] __asm__("folium_handwriting_end");
}

namespace folium_fonts::script {

extern const std::span<const std::uint8_t> INTER_REGULAR(
    folium_inter_regular_begin,
    static_cast<std::size_t>(folium_inter_regular_end - folium_inter_regular_begin));

namespace detail {
std::span<const std::uint8_t> handwriting_face() {
  return {folium_handwriting_begin,
          static_cast<std::size_t>(folium_handwriting_end - folium_handwriting_begin)};
}
}  // namespace detail

}  // namespace folium_fonts::script
