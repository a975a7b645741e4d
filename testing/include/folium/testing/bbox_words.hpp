#pragma once
// The words `pdftotext -bbox` finds, with their boxes in its top-down coordinates.

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace folium_testing {

struct BoxWord {
  std::string text;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // xMin, yMin, xMax, yMax
};

// Each <word> element of `html` in order; a missing coordinate reads 0.
inline std::vector<BoxWord> bbox_words(const std::string& html) {
  std::vector<BoxWord> out;
  for (auto at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
    const auto open = html.find('>', at);
    if (open == std::string::npos) break;
    const auto number = [&](const char* key) {
      const auto k = html.find(key, at);
      return k == std::string::npos || k > open ? 0.0 : std::stod(html.substr(k + std::strlen(key)));
    };
    BoxWord w{"", number("xMin=\""), number("yMin=\""), number("xMax=\""), number("yMax=\"")};
    w.text = html.substr(open + 1, html.find("</word>", open) - open - 1);
    out.push_back(std::move(w));
  }
  return out;
}

}  // namespace folium_testing
