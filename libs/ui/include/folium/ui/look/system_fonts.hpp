#pragma once
// The system fonts the interface borrows for scripts its built-in faces lack
// (Devanagari, Telugu, Chinese, Japanese and a general fallback that covers Arabic) and
// a serif face for text that a page sets in a serif family,
// found once per process and shared.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace folium_ui::system_fonts {

// A font file read whole, and the face of it to use.
struct FontData {
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  std::filesystem::path path;
  int index = 0;
};

// The Windows font folder: WINDIR, else SystemRoot, else C:\Windows, with "Fonts"
// appended. `getenv` answers a variable's value or null.
std::filesystem::path windows_fonts(const char* (*getenv)(const char*));
std::filesystem::path windows_fonts();

// Reads `path` when it is a regular file (not a symbolic link) of at most `limit`
// bytes, and picks the first of its faces 0..15 that maps `probe` to a glyph (and,
// when `family_suffix` is given, whose family name ends with it). Logs the success.
std::optional<FontData> read(const std::filesystem::path& path, char32_t probe,
                             std::uintmax_t limit, std::string_view family_suffix = {});

// One candidate file of a fallback, relative to the folder searched.
struct Candidate {
  std::string_view file;
  std::string_view family_suffix;  // empty: any face with the probe
};

struct Search {
  std::span<const Candidate> candidates;
  char32_t probe = 0;
  std::uintmax_t limit = 0;
};

// The first candidate in `folder` that `read` accepts; nothing at all when
// `system_fonts_env` is exactly "0" (the value of FOLIUM_SYSTEM_FONTS, null when unset).
std::optional<FontData> find(const Search& search, const std::filesystem::path& folder,
                             const char* system_fonts_env);

// The fallback searches of this platform and the folder they look in.
enum class Fallback { Devanagari, Telugu, Other, Hans, Hant, Japanese, Serif };
const Search& search_for(Fallback which);
std::filesystem::path font_folder();

// How many font files `read` has read whole in this process.
std::size_t files_read();

namespace devanagari_fallback {
// Filled on first use from the platform's folder, read without locks afterwards.
const std::optional<FontData>& CACHE();
}  // namespace devanagari_fallback

namespace telugu_fallback {
const std::optional<FontData>& CACHE();
}  // namespace telugu_fallback

namespace fallback {
const std::optional<FontData>& OTHER();
const std::optional<FontData>& HANS();
const std::optional<FontData>& HANT();
// The Japanese face of the collection, appended for the Japanese interface.
const std::optional<FontData>& JAPANESE();
// A serif text face, for showing a page's Times-like text in the line editor.
const std::optional<FontData>& SERIF();
}  // namespace fallback

}  // namespace folium_ui::system_fonts
