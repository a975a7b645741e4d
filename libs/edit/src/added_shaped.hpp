#pragma once
// The shaped lines of added text boxes: Arabic and Thai runs shaped into glyph clusters,
// everything else left as text for the box's standard font.

#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/edit/added.hpp"
#include "folium/fonts/shaping.hpp"

namespace folium_edit::added {

bool is_thai(char32_t c);
bool is_arabic_range(char32_t c);
bool is_bidi_control(char32_t c);
bool is_arabic_letter(char32_t c);

// The code points of a box's text, a malformed byte read as the UTF-8 reader reads it.
std::vector<char32_t> code_points_of(std::string_view text);
// A colour channel within 0..1, 0 where it is not finite.
double unit_clamped(double v);

// Text for the standard font; in a right-to-left run already reversed, brackets mirrored.
struct PlainPiece {
  std::string text;
};
struct ShapedPiece {
  std::vector<folium_fonts::shaping::ShapedCluster> clusters;
};
using Piece = std::variant<PlainPiece, ShapedPiece>;

// One line of a box laid out in visual order, with its width in points.
struct LaidLine {
  std::string text;
  bool right_to_left = false;
  std::vector<Piece> pieces;
  double width = 0;
};

struct Laid {
  std::vector<Piece> pieces;
  double width = 0;
};

// One line in visual order: bidirectional runs, Arabic and Thai segments shaped.
std::expected<Laid, EditError> shaped_layout(const TextContent& content, std::string_view line,
                                             bool right_to_left);

// Draws laid-out lines: the distinct clusters become the glyphs of Type3 fonts of at most
// 240 glyphs each, registered in `item_fonts` under names that `page_fonts` and the item
// do not use yet; the text operators are appended to `data`. Nothing changes on failure.
std::expected<void, EditError> draw_laid_shaped(folium_cos::document::Document& doc,
                                                const TextContent& content,
                                                const std::vector<LaidLine>& lines,
                                                const folium_cos::object::Dict& page_fonts,
                                                folium_cos::object::Dict& item_fonts,
                                                std::string& data);

}  // namespace folium_edit::added
