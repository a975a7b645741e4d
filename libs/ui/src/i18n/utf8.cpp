/*
 * Trims in two forward passes: past the leading white space, then noting where the last other
 * character ends, so inner spaces stay.
 */
#include "i18n/utf8.hpp"

namespace folium_ui::i18n::utf8 {

std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t i = begin;
    if (!is_space(next(text, i))) break;
    begin = i;
  }
  std::size_t end = begin;
  std::size_t i = begin;
  while (i < text.size()) {
    if (!is_space(next(text, i))) end = i;
  }
  return text.substr(begin, end - begin);
}

}  // namespace folium_ui::i18n::utf8
