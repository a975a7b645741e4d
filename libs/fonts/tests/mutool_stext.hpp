#pragma once
// What mutool's structured-text XML says each page holds: the text of the c attributes of
// its characters, in order, with the entities the XML uses decoded.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "folium/testing/xml_attribute.hpp"

namespace mutool_stext {

inline std::vector<std::string> page_texts(const std::string& xml) {
  std::vector<std::string> pages;
  std::size_t pos = 0;
  while ((pos = xml.find("<page", pos)) != std::string::npos) {
    const std::size_t end = std::min(xml.find("</page>", pos), xml.size());
    std::string text;
    for (std::size_t c = xml.find(" c=\"", pos); c < end; c = xml.find(" c=\"", c)) {
      c += 4;
      const std::size_t q = xml.find('"', c);
      text += folium_testing::xml_attribute_text(std::string_view(xml).substr(c, q - c));
      c = q;
    }
    pages.push_back(text);
    pos = end;
  }
  return pages;
}

}  // namespace mutool_stext
