// Names from the file system shown as text: a Linux file name is any bytes, the
// interface needs UTF-8.

#include <string>
#include <string_view>
#include <utility>

#include "folium/ui/documents/opening.hpp"

namespace folium_ui::files {

namespace {

// The sequence at the start of `s`: its length and whether it is well formed. A sequence
// that is not counts the bytes of its longest well-formed beginning (at least one), which
// are replaced as one character.
std::pair<std::size_t, bool> sequence(std::string_view s) {
  const auto c = static_cast<unsigned char>(s[0]);
  if (c < 0x80) return {1, true};
  std::size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;  // no overlong forms
    if (c == 0xED) hi = 0x9F;  // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return {1, false};
  }
  for (std::size_t i = 1; i < n; ++i) {
    if (i >= s.size()) return {i, false};
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return {i, false};
  }
  return {n, true};
}

}  // namespace

std::string valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto [n, good] = sequence(text);
    if (good)
      out.append(text.substr(0, n));
    else
      out += "\xEF\xBF\xBD";
    text.remove_prefix(n);
  }
  return out;
}

}  // namespace folium_ui::files
