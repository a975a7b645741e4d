#pragma once
// The text of an XML attribute value as the outside judges write it (mutool's structured
// text and trace output): the five predefined entities and decimal and hexadecimal
// character references decoded. An entity it does not know reads as nothing; an "&"
// without its ";" ends the text. Header-only and free of GoogleTest; the test binary links
// the object layer for the UTF-8 writer.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "folium/cos/utf8.hpp"

namespace folium_testing {

inline std::string xml_attribute_text(std::string_view v) {
  static constexpr std::array<std::pair<std::string_view, char>, 5> PREDEFINED{
      {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}}};
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '&') {
      out += v[i];
      continue;
    }
    const auto semi = v.find(';', i);
    if (semi == std::string_view::npos) break;
    const auto entity = v.substr(i + 1, semi - i - 1);
    const auto named = std::find_if(PREDEFINED.begin(), PREDEFINED.end(),
                                    [&](const auto& e) { return e.first == entity; });
    if (named != PREDEFINED.end())
      out += named->second;
    else if (entity.size() > 2 && entity[0] == '#' && entity[1] == 'x')
      folium_cos::utf8::append_utf8(
          out, static_cast<char32_t>(std::stoul(std::string(entity.substr(2)), nullptr, 16)));
    else if (entity.size() > 1 && entity[0] == '#')
      folium_cos::utf8::append_utf8(
          out, static_cast<char32_t>(std::stoul(std::string(entity.substr(1)))));
    i = semi;
  }
  return out;
}

}  // namespace folium_testing
