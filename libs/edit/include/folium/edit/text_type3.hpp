#pragma once
// Type3 fonts built from the outlines of a Japanese face, for replacement text that neither
// the page's own font nor a standard WinAnsi font can show. The glyphs become path
// procedures, so no font file is embedded, and each font maps its codes back to Unicode so
// that the text stays searchable.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"
#include "folium/edit/error.hpp"
#include "folium/edit/text.hpp"
#include "folium/fonts/loom.hpp"
#include "folium/fonts/script.hpp"

namespace folium_edit::text {

// The most glyphs one Type3 font holds: codes 0x01 to 0xF0.
inline constexpr std::size_t TYPE3_GLYPHS = 240;

// Whether some character other than TAB has no WinAnsi byte.
bool needs_type3(std::string_view text);

// The refusal for text that needs a Japanese face when there is none.
EditError no_japanese_font();

// The faces Type3 glyphs are drawn from: the built-in Japanese faces; when the build has none
// (and no test installed a table of its own), the machine's Noto Sans CJK JP Regular.
std::vector<folium_fonts::loom::LoomFont> japanese_faces();
// Noto Sans CJK JP Regular as fontconfig finds it, read once and cut out of its collection;
// none when it is not installed or cannot be read.
std::optional<folium_fonts::loom::LoomFont> system_japanese_face();

// Builds the Type3 fonts for the distinct characters of `text` and puts them into `fonts`
// (the page's /Font entries) under free names FLJp, FLJp1, ... Every glyph is built before
// anything is added, so a refusal leaves the document and `fonts` as they were.
std::expected<Type3Fallback, EditError> type3_font(Document& doc, Dict& fonts, std::string_view text);

// The glyph procedure of an outline (its d1 line, the contours, the fill) and its advance;
// Greek and Cyrillic get proportional spacing.
std::pair<std::string, double> type3_procedure(const folium_fonts::script::GlyphOutline& outline,
                                               char32_t c);
// The glyph procedure of `c` in `face`, and its advance as a fraction of the em.
std::expected<std::pair<std::string, double>, EditError> type3_path(const folium_fonts::loom::LoomFont& face,
                                                                    char32_t c);

// One run of text in one Type3 font: its resource name and its code bytes.
using Type3Run = std::pair<std::string, std::string>;
// The runs that show `text`; none when some character has no glyph in the fallback.
std::optional<std::vector<Type3Run>> type3_encode(const Type3Fallback& fallback, std::string_view text);

}  // namespace folium_edit::text
