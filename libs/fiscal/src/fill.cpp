/*
 * Fills the placeholders of a template with ready texts in one pass from left to right, so braces
 * inside an inserted value are never read as placeholders.
 */
#include "folium/fiscal/fill.hpp"

namespace folium_fiscal::fill_detail {

std::string fill_texts(std::string_view templ, const std::vector<std::string>& values) {
  std::string out;
  out.reserve(templ.size() + 16 * values.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < templ.size(); ++i) {
    if (templ[i] != '{') {
      out += templ[i];
      continue;
    }
    std::size_t j = i + 1;
    std::size_t index = 0;
    bool numbered = false;
    while (j < templ.size() && templ[j] >= '0' && templ[j] <= '9') {
      index = index * 10 + static_cast<std::size_t>(templ[j] - '0');
      numbered = true;
      ++j;
    }
    // Not a placeholder: the brace is kept as text and scanning goes on right after it, so "{1x"
    // stays "{1x".
    if (j >= templ.size() || templ[j] != '}') {
      out += templ[i];
      continue;
    }
    // Numbered placeholders do not advance the counter: "{} {0} {}" with a and b gives "a a b".
    if (!numbered) index = next++;
    if (index < values.size()) out += values[index];
    i = j;
  }
  return out;
}

}  // namespace folium_fiscal::fill_detail
