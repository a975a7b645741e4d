#pragma once
// Text inside the XML packets a PDF carries (its XMP metadata): the characters an element's
// text or a double-quoted attribute must not hold written as entities, and back. One pass
// each way; an entity that is not one of the five stays as it is.

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace folium_cos::xml_text {

// "&", "<", ">" and '"' as their entities.
inline std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The five predefined entities as their characters; "&amp;lt;" reads "&lt;".
inline std::string unescaped(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, char>, 5> kEntities{{
      {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&amp;", '&'}}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool matched = false;
    if (text[i] == '&')
      for (const auto& [entity, c] : kEntities)
        if (text.substr(i, entity.size()) == entity) {
          out += c;
          i += entity.size();
          matched = true;
          break;
        }
    if (!matched) out += text[i++];
  }
  return out;
}

}  // namespace folium_cos::xml_text
