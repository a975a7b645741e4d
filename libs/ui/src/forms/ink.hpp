#pragma once
// What the form editors and the marks over the fields share: the paper and ink a field is
// drawn in whatever the theme, and character counts of UTF-8 text.

#include <cstddef>
#include <string_view>

#include "loom/ui/gui/types.hpp"

namespace folium_ui::forms_ui::ink {

inline constexpr loom_ui::gui::Color kPaper{255, 255, 244, 255};
inline constexpr loom_ui::gui::Color kInk{0, 0, 0, 255};
inline constexpr loom_ui::gui::Color kSelectionBlue{20, 115, 230, 255};

inline std::size_t characters(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace folium_ui::forms_ui::ink
