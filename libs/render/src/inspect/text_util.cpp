#include "text_util.hpp"

#include "folium/cos/utf8.hpp"

namespace folium_render::inspect::detail {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

bool in(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

// Length of the valid sequence at `at`, or the number of bytes (at least 1) that form
// the invalid subpart to replace.
std::size_t sequence(std::string_view s, std::size_t at, bool& valid) {
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
  std::size_t left = s.size() - at;
  unsigned char c = b(0);
  valid = true;
  if (c < 0x80) return 1;
  std::size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (in(c, 0xC2, 0xDF)) {
    need = 1;
  } else if (in(c, 0xE0, 0xEF)) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (in(c, 0xF0, 0xF4)) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    valid = false;
    return 1;
  }
  for (std::size_t i = 1; i <= need; ++i) {
    bool ok = i < left && (i == 1 ? in(b(i), lo, hi) : in(b(i), 0x80, 0xBF));
    if (!ok) {
      valid = false;
      return i;
    }
  }
  return need + 1;
}

char32_t decode_at(std::string_view s, std::size_t at, std::size_t len) {
  auto b = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(s[at + i]));
  };
  switch (len) {
    case 1:
      return b(0);
    case 2:
      return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

bool trimmed(char32_t c) { return c == 0 || folium_cos::utf8::is_white_space(c); }

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  // ASCII, by far the common case for names, is valid as it stands.
  bool ascii = true;
  for (const char ch : bytes) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  if (ascii) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    bool valid = false;
    std::size_t len = sequence(bytes, at, valid);
    if (valid) {
      out.append(bytes.substr(at, len));
    } else {
      out.append(REPLACEMENT);
    }
    at += len;
  }
  return out;
}

std::string_view trim_text(std::string_view text) {
  // Leading characters: walk forward sequence by sequence.
  std::size_t start = 0;
  while (start < text.size()) {
    bool valid = false;
    std::size_t len = sequence(text, start, valid);
    if (!valid || !trimmed(decode_at(text, start, len))) break;
    start += len;
  }
  // Trailing characters: step back over continuation bytes to each sequence start.
  std::size_t end = text.size();
  while (end > start) {
    std::size_t lead = end - 1;
    while (lead > start && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
    bool valid = false;
    std::size_t len = sequence(text, lead, valid);
    if (!valid || lead + len != end || !trimmed(decode_at(text, lead, len))) break;
    end = lead;
  }
  return text.substr(start, end - start);
}

}  // namespace folium_render::inspect::detail
