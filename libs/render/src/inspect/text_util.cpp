#include "src/inspect/text_util.hpp"

#include "folium/cos/utf8.hpp"

namespace folium_render::inspect::detail {

namespace {

bool trimmed(char32_t c) { return c == 0 || folium_cos::utf8::is_white_space(c); }

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  // ASCII, by far the common case for names, is valid as it stands.
  bool ascii = true;
  for (const char ch : bytes) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  if (ascii) return std::string(bytes);
  return folium_cos::utf8::lossy_utf8(bytes);
}

std::string_view trim_text(std::string_view text) {
  using folium_cos::utf8::next_utf8;
  // Leading characters: walk forward sequence by sequence.
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    bool valid = true;
    if (!trimmed(next_utf8(text, next, valid)) || !valid) break;
    start = next;
  }
  // Trailing characters: step back over continuation bytes to each sequence start.
  std::size_t end = text.size();
  while (end > start) {
    std::size_t lead = end - 1;
    while (lead > start && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
    std::size_t next = lead;
    bool valid = true;
    if (!trimmed(next_utf8(text, next, valid)) || !valid || next != end) break;
    end = lead;
  }
  return text.substr(start, end - start);
}

}  // namespace folium_render::inspect::detail
