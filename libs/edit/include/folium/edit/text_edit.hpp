#pragma once
// Rewriting page text in place: one line given new text, and paragraphs moved by an offset.
// Both change only the byte ranges of the operators they rewrite, so everything else the
// page draws stays byte for byte as it was, and both leave the page untouched when they fail.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "folium/cos/document.hpp"
#include "folium/edit/error.hpp"

namespace folium_edit::text {

// Gives line `line` (an index into `text_lines` of the page) the text `text`: in the line's
// own font when it encodes the text, else in the nearest standard font, else in Type3 fonts
// made from a Japanese face. Gives the name of the font that had to stand in ("Helvetica-Bold",
// "Noto Sans CJK JP Type3"), none when the line's own font was used. Type3 objects a refusal
// leaves behind are referenced by nothing.
std::expected<std::optional<std::string>, EditError> replace_line(folium_cos::document::Document& doc,
                                                                  std::size_t page, std::size_t line,
                                                                  std::string_view text);

// Moves the paragraphs (indices into the page's paragraphs as the editor lists them) by
// (dx, dy) in user space, each show operator wrapped in rise and position adjustments so that
// the text around it stays where it was.
std::expected<void, EditError> translate_blocks(folium_cos::document::Document& doc, std::size_t page,
                                                std::span<const std::size_t> blocks, double dx, double dy);

}  // namespace folium_edit::text
