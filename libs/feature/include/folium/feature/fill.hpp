#pragma once
// The one "{name}" filler of the program: the libraries fill their errors' English
// templates with it and the screens fill the translated ones. Header only, so that every
// library may use it.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace folium_feature {

// One named value: the placeholder's name without braces, and the text that fills it.
using Named = std::pair<std::string_view, std::string_view>;

// Fills each "{name}" of `templ` with the first value of that name. A filled-in value is
// never scanned again, so a value holding "{x}" or "%s" stays as it is; a placeholder with
// no value stays as written.
inline std::string fill(std::string_view templ, std::span<const Named> named) {
  std::string out;
  out.reserve(templ.size());
  std::size_t at = 0;
  while (at < templ.size()) {
    const std::size_t open = templ.find('{', at);
    if (open == std::string_view::npos) break;
    const std::size_t close = templ.find('}', open + 1);
    if (close == std::string_view::npos) break;
    out.append(templ.substr(at, open - at));
    const std::string_view name = templ.substr(open + 1, close - open - 1);
    const Named* value = nullptr;
    for (const auto& pair : named)
      if (pair.first == name) {
        value = &pair;
        break;
      }
    if (value) {
      out.append(value->second);
      at = close + 1;
    } else {
      // Not a known name: the brace stays and the scan goes on inside, so that "{a{b}"
      // still fills "{b}".
      out += '{';
      at = open + 1;
    }
  }
  out.append(templ.substr(at < templ.size() ? at : templ.size()));
  return out;
}

}  // namespace folium_feature
