#pragma once
// The installed font files the text editor may embed: found under the given folders within
// fixed bounds, so that a huge or looping font tree can neither stall nor exhaust the scan.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace folium_engine::text_fonts {

// The bounds of one scan.
inline constexpr std::size_t MAX_ROOTS = 16;
inline constexpr std::size_t MAX_ENTRIES = 4096;
inline constexpr std::size_t MAX_DEPTH = 3;
inline constexpr std::size_t MAX_FILE = 16777216;
inline constexpr std::size_t MAX_TOTAL = 67108864;

// One installed font file.
struct FontFile {
  std::filesystem::path path;
  std::string family;
  std::string postscript_name;  // the family without spaces when the name table has none
  friend bool operator==(const FontFile&, const FontFile&) = default;
};

// The TrueType and OpenType files under `folders` (the first 16, three levels deep, links
// not followed) that a user may embed, sorted by PostScript name, then by path. Never fails:
// unreadable folders and files, and anything past the bounds, are left out.
std::vector<FontFile> discover(const std::vector<std::filesystem::path>& folders);

}  // namespace folium_engine::text_fonts
