#pragma once
// Proposing fillable fields from what a page draws: runs of underscores, empty boxes and
// horizontal lines become text fields, small square boxes check boxes, each named after
// the label text beside it. Nothing here changes the document or fails; creating the
// fields from the proposals is the caller's business.
//
// All coordinates are in the page's default user space (y up); rectangles are left,
// bottom, right, top.

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/forms/forms.hpp"

namespace folium_forms::detect {

using Rect = std::array<double, 4>;

// The most bytes of decoded content one page's shapes are read from (1 GiB).
inline constexpr std::size_t MAX_JOINED_CONTENT = 0x40000000;

// One word of the page text, in the same space as the shapes.
struct Word {
  std::string text;
  Rect rect{};
  friend bool operator==(const Word&, const Word&) = default;
};

// What a page's content draws: painted rectangles that are not thin, and horizontal
// segments (x0, y, x1, y) with x0 <= x1.
struct Shapes {
  std::vector<Rect> boxes;
  std::vector<std::array<double, 4>> lines;
  friend bool operator==(const Shapes&, const Shapes&) = default;
};

// One proposed field: a text field or a check box.
struct Candidate {
  std::string name;
  Rect rect{};
  FieldKind kind = FieldKind::Text;
  friend bool operator==(const Candidate&, const Candidate&) = default;
};

// The boxes and lines painted by page `page` (from 0); empty lists past the last page.
// The page's content streams are decoded and joined within `budget` bytes: a page that
// names one large stream many times is read up to the budget, the streams past it left
// out. Unreadable content gives fewer shapes, never a failure.
Shapes page_shapes(const Document& doc, std::size_t page,
                   std::size_t budget = MAX_JOINED_CONTENT);

// The fields proposed by a page's words and shapes, in reading order (rows top to bottom,
// left to right within a row). A proposal never overlaps an occupied rectangle or an
// earlier proposal, and its name is none of `taken` nor another proposal's.
std::vector<Candidate> detect(std::span<const Word> words, const Shapes& shapes,
                              std::span<const Rect> occupied, std::span<const std::string> taken);

// The cleaned label of a field at `rect` among `words` (possibly empty): for a check box
// the words to its right, for a text field those to its left or, failing them, above it.
std::string label_for(std::span<const Word> words, const Rect& rect, bool check_box);

// A label made a field name: letters, digits, '-' and '/' kept, anything else a space,
// white space collapsed and trimmed, at most 40 characters.
std::string clean(std::string_view text);

}  // namespace folium_forms::detect
