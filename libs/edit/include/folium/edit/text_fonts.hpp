#pragma once
// The fonts a page offers the text editor for previewing edited text in the page's own
// faces: the page fonts that embed a program, and the built-in approved faces matching them.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/edit/error.hpp"
#include "folium/fonts/embedding.hpp"

namespace folium_edit::text {

// The fonts of one page examined, and the bytes their programs may take together.
inline constexpr std::size_t EDITOR_FONT_ENTRIES = 128;
inline constexpr std::size_t EDITOR_FONT_BUDGET = 33554432;

struct TextEditorFont {
  // The page font's /Font resource name, or "FLApproved" + family + " " + style.
  std::string resource;
  // The page font's own name without a subset prefix.
  std::string display_name;
  std::vector<std::uint8_t> data;
  friend bool operator==(const TextEditorFont&, const TextEditorFont&) = default;
};

// The page's fonts with an embedded TrueType or OpenType program, then the approved faces
// that match them; fails only when the page does not exist.
std::expected<std::vector<TextEditorFont>, EditError> text_editor_fonts(
    const folium_cos::document::Document& doc, std::size_t page);

// The refusal of a font the embedding checks turn down, of the kind for their reason, in
// the same words.
EditError embedding_refusal(folium_fonts::embedding::EmbedError reason);

// The largest font file a user may load into a page.
inline constexpr std::size_t FONT_FILE_LIMIT = 16777216;

// Embeds the font file `font` into page `page` under its PostScript name and gives the
// resource name it got. The page's resources become a direct dictionary. A file larger than
// FONT_FILE_LIMIT, or one the checks for user-chosen fonts refuse, changes nothing.
std::expected<std::string, EditError> register_text_font(folium_cos::document::Document& doc, std::size_t page,
                                                         std::span<const std::uint8_t> font);

}  // namespace folium_edit::text
