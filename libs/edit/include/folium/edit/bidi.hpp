#pragma once
// Right-to-left page text between the order a page draws it in (visual, left to right across
// the page) and the order it is read in (logical). `to_visual` runs the Unicode bidirectional
// algorithm; `to_logical`, its inverse, which that algorithm does not define, builds two
// candidate readings and keeps one that `to_visual` turns back into the page's text.
//
// All of them take and give UTF-8 and cannot fail: a byte sequence that is not UTF-8 is read
// as U+FFFD. Text without a right-to-left letter is returned at once.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace folium_edit::bidi {

// The class of a cluster's base character.
enum : std::uint8_t { kRightToLeft = 0, kLeftToRight = 1, kDigit = 2, kNeutral = 3 };

// One unit of reordering: a base character and the marks after it.
struct Cluster {
  std::string text;
  std::uint8_t cls = kNeutral;

  // A copy whose first character is replaced by its partner when it is one of ( ) < > [ ] { }
  // « »; the marks and the class stay.
  [[nodiscard]] Cluster mirror() const;
  friend bool operator==(const Cluster&, const Cluster&) = default;
};

std::string to_logical(std::string_view visual);
std::string to_visual(std::string_view logical);

// Whether the text has more right-to-left letters than left-to-right ones; digits,
// punctuation and marks are not counted, and a tie is left to right.
bool rtl_base(std::string_view text);

std::vector<Cluster> clusters(std::string_view text);

// Whether ( ), [ ] and { } nest and close; other characters are ignored.
bool balanced(std::string_view text);

// One candidate logical text of visual clusters, read for a right-to-left or a left-to-right
// base. `join_numbers` keeps numbers inside the runs around them: a number between two
// right-to-left words stays in their run, and a left-to-right word and a number with only
// spaces or punctuation between them stay one run.
std::string reading(std::span<const Cluster> clusters, bool rtl, bool join_numbers);

// Whether the character is one of the combining marks that stay with the base before them.
bool is_mark(char32_t c);

}  // namespace folium_edit::bidi
