#pragma once
// What mutool's structured-text XML says each page holds: the text of the c attributes of
// its characters, in order, with the entities the XML uses decoded.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "folium/cos/utf8.hpp"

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
      const std::string v = xml.substr(c, q - c);
      if (v == "&quot;")
        text += '"';
      else if (v == "&amp;")
        text += '&';
      else if (v == "&lt;")
        text += '<';
      else if (v == "&gt;")
        text += '>';
      else if (v == "&apos;")
        text += '\'';
      else if (v.starts_with("&#x"))
        folium_cos::utf8::append_utf8(text,
                                      static_cast<char32_t>(std::stoul(v.substr(3), nullptr, 16)));
      else
        text += v;
      c = q;
    }
    pages.push_back(text);
    pos = end;
  }
  return pages;
}

}  // namespace mutool_stext
