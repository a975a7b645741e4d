#pragma once
// A file the build names, assembled into the program's read-only data: the faces and
// texts the program cannot do without are never looked up on the disk, so a broken or
// partial installation still draws and speaks.
//
//   FOLIUM_EMBED_FILE(folium_inter_regular, FOLIUM_INTER_FILE);  // at namespace scope
//   std::span<const std::uint8_t> bytes = folium_inter_regular();
//
// `path` is a string literal (the build passes it quoted); `name` becomes the two
// symbols `name_begin` and `name_end` around the bytes and a function `name` that gives
// them. Names are global symbols, so each one is used once in the program.

#include <cstddef>
#include <cstdint>
#include <span>

// Each file starts on a 16-byte boundary, so its bytes may be read as wider words in place.
#define FOLIUM_EMBED_FILE(name, path)                                           \
  __asm__(                                                                      \
      ".section .rodata\n"                                                      \
      ".balign 16\n" #name                                                      \
      "_begin:\n"                                                               \
      ".incbin \"" path "\"\n" #name                                            \
      "_end:\n"                                                                 \
      ".previous\n");                                                           \
  extern "C" const std::uint8_t name##_begin[] __asm__(#name "_begin");         \
  extern "C" const std::uint8_t name##_end[] __asm__(#name "_end");             \
  [[maybe_unused]] static std::span<const std::uint8_t> name() {                \
    return {name##_begin, static_cast<std::size_t>(name##_end - name##_begin)}; \
  }                                                                             \
  static_assert(true, "")
