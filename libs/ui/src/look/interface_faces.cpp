// The bytes of the interface's built-in faces, assembled into the program's read-only
// data from the font files the build names.
#include <cstdint>
#include <span>

#include "folium/ui/look/fonts.hpp"

#define FOLIUM_UI_STR2(x) #x
#define FOLIUM_UI_STR(x) FOLIUM_UI_STR2(x)

__asm__(".section .rodata\n"
        ".balign 16\n"
        "folium_ui_inter_medium_begin:\n"
        ".incbin \"" FOLIUM_UI_STR(FOLIUM_INTER_MEDIUM_FILE) "\"\n"
        "folium_ui_inter_medium_end:\n"
        ".balign 16\n"
        "folium_ui_inter_semibold_begin:\n"
        ".incbin \"" FOLIUM_UI_STR(FOLIUM_INTER_SEMIBOLD_FILE) "\"\n"
        "folium_ui_inter_semibold_end:\n"
        ".balign 16\n"
        "folium_ui_inter_italic_begin:\n"
        ".incbin \"" FOLIUM_UI_STR(FOLIUM_INTER_ITALIC_FILE) "\"\n"
        "folium_ui_inter_italic_end:\n"
        ".balign 16\n"
        "folium_ui_mono_begin:\n"
        ".incbin \"" FOLIUM_UI_STR(FOLIUM_MONO_FILE) "\"\n"
        "folium_ui_mono_end:\n"
        ".previous\n");

extern "C" {
extern const std::uint8_t folium_ui_inter_medium_begin[] __asm__("folium_ui_inter_medium_begin");
extern const std::uint8_t folium_ui_inter_medium_end[] __asm__("folium_ui_inter_medium_end");
extern const std::uint8_t folium_ui_inter_semibold_begin[] __asm__(
    "folium_ui_inter_semibold_begin");
extern const std::uint8_t folium_ui_inter_semibold_end[] __asm__("folium_ui_inter_semibold_end");
extern const std::uint8_t folium_ui_inter_italic_begin[] __asm__("folium_ui_inter_italic_begin");
extern const std::uint8_t folium_ui_inter_italic_end[] __asm__("folium_ui_inter_italic_end");
extern const std::uint8_t folium_ui_mono_begin[] __asm__("folium_ui_mono_begin");
extern const std::uint8_t folium_ui_mono_end[] __asm__("folium_ui_mono_end");
}

namespace folium_ui::theme {

std::span<const std::uint8_t> inter_medium_face() {
  return {folium_ui_inter_medium_begin,
          static_cast<std::size_t>(folium_ui_inter_medium_end - folium_ui_inter_medium_begin)};
}
std::span<const std::uint8_t> inter_semibold_face() {
  return {folium_ui_inter_semibold_begin,
          static_cast<std::size_t>(folium_ui_inter_semibold_end - folium_ui_inter_semibold_begin)};
}
std::span<const std::uint8_t> inter_italic_face() {
  return {folium_ui_inter_italic_begin,
          static_cast<std::size_t>(folium_ui_inter_italic_end - folium_ui_inter_italic_begin)};
}
std::span<const std::uint8_t> jetbrains_mono_face() {
  return {folium_ui_mono_begin,
          static_cast<std::size_t>(folium_ui_mono_end - folium_ui_mono_begin)};
}

}  // namespace folium_ui::theme
