/*
 * Reads the outer structure of a font file: big-endian numbers, the table directory, single tables
 * and checksums, plus UTF-8 text as characters. Reads past the end give 0 instead of failing, so
 * code that must tell a real zero from missing data checks the size first, as table_records()
 * does.
 */
#include "folium/fonts/sfnt.hpp"

#include "folium/cos/utf8.hpp"

namespace folium_fonts::sfnt {

std::uint16_t u16(Bytes b, std::size_t at) {
  // Written as a subtraction after the first test so that a huge offset cannot overflow at + 2.
  if (at > b.size() || b.size() - at < 2) return 0;
  return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

std::uint32_t u32(Bytes b, std::size_t at) {
  if (at > b.size() || b.size() - at < 4) return 0;
  return (static_cast<std::uint32_t>(b[at]) << 24) | (static_cast<std::uint32_t>(b[at + 1]) << 16) |
         (static_cast<std::uint32_t>(b[at + 2]) << 8) | static_cast<std::uint32_t>(b[at + 3]);
}

std::vector<char32_t> chars(std::string_view utf8) {
  std::vector<char32_t> out;
  for (auto [c, at] : char_offsets(utf8)) out.push_back(c);
  return out;
}

std::vector<std::pair<char32_t, std::size_t>> char_offsets(std::string_view utf8) {
  std::vector<std::pair<char32_t, std::size_t>> out;
  out.reserve(utf8.size());
  // The byte-wise reading: each byte of a broken sequence is a U+FFFD of its own.
  std::size_t i = 0;
  while (i < utf8.size()) {
    // Saved first because next_char moves i on to the next character.
    const std::size_t at = i;
    out.emplace_back(folium_cos::utf8::next_char(utf8, i), at);
  }
  return out;
}

bool is_single_font(Bytes file) {
  if (file.size() < 12) return false;
  const std::uint32_t v = u32(file, 0);
  return v == 0x00010000u || v == tag("true") || v == tag("OTTO");
}

std::vector<TableRecord> table_records(Bytes file) {
  std::vector<TableRecord> out;
  if (file.size() < 12) return out;
  const std::size_t count = u16(file, 4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 12 + 16 * i;
    // A directory cut short keeps its whole records.
    if (at + 16 > file.size()) break;
    out.push_back({u32(file, at), u32(file, at + 4), u32(file, at + 8), u32(file, at + 12)});
  }
  return out;
}

std::optional<Bytes> table(Bytes file, std::uint32_t t) {
  for (const auto& r : table_records(file)) {
    if (r.tag != t) continue;
    // The first record with the tag decides. If it points outside the file, a later duplicate is
    // not tried.
    if (r.offset > file.size() || file.size() - r.offset < r.length) return std::nullopt;
    return file.subspan(r.offset, r.length);
  }
  return std::nullopt;
}

// Adds big-endian words modulo 2^32, with a short last word filled up with zeros. The bytes 00 00
// 00 01 02 give 1 + 0x02000000 = 0x02000001.
std::uint32_t checksum(Bytes b) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < b.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      word = (word << 8) | (i + k < b.size() ? b[i + k] : 0u);
    }
    sum += word;
  }
  return sum;
}

}  // namespace folium_fonts::sfnt
