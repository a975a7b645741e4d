// The nesting pre-scan: one pass, no allocation, so that a text nested a million deep is
// refused before a reader walks it.

#include <cstring>

#include "folium/xfa/packets.hpp"

namespace folium_xfa {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// The position after the first `close` that begins at or after `from`, or npos.
std::size_t after(std::string_view text, std::size_t from, std::string_view close) {
  const std::size_t at = text.find(close, from);
  return at == std::string_view::npos ? at : at + close.size();
}

}  // namespace

std::size_t xml_nesting_depth(std::string_view text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const void* found = std::memchr(text.data() + i, '<', n - i);
    if (!found) break;
    i = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    const std::string_view rest = text.substr(i);
    std::size_t next = std::string_view::npos;
    if (rest.size() >= 4 && rest.starts_with("<!--")) {
      next = after(text, i + 4, "-->");
    } else if (rest.size() >= 9 && rest.starts_with("<![CDATA[")) {
      next = after(text, i + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      next = after(text, i + 2, "?>");
    } else if (rest.starts_with("<!")) {
      next = after(text, i + 2, ">");
    } else if (rest.starts_with("</")) {
      if (depth > 0) --depth;
      next = after(text, i + 2, ">");
    } else {
      deepest = std::max(deepest, depth + 1);
      char quote = 0;
      char last = 0;
      std::size_t k = i + 1;
      for (; k < n; ++k) {
        const char c = text[k];
        if (quote) {
          if (c == quote) quote = 0;
          continue;
        }
        if (c == '>') break;
        if (c == '"' || c == '\'') {
          quote = c;
          last = c;
        } else if (!blank(c)) {
          last = c;
        }
      }
      if (last != '/') ++depth;
      next = k < n ? k + 1 : n;
    }
    if (next == std::string_view::npos) break;
    i = next;
  }
  return deepest;
}

}  // namespace folium_xfa
