/*
 * Lists the entries of a font's name table and turns their raw strings into UTF-8. The table bytes
 * go through records(), which notes for each entry whether its string lies inside the table, and
 * text() then decodes by platform. find() joins the two and prefers an English entry. A Record
 * views the table bytes and does not own them, so those bytes must outlive it.
 */
#include "folium/fonts/name_table.hpp"

#include "folium/cos/utf8.hpp"

namespace folium_fonts::name_table {

using sfnt::u16;

namespace {

// Mac Roman bytes 0x80 to 0xFF.
constexpr char16_t MAC_ROMAN[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

// On platform 3 the low ten bits hold the primary language, so regional forms all match: 0x0409
// and 0x0809 both leave 0x09.
std::string language_tag(std::uint16_t platform, std::uint16_t language) {
  if (platform == 3 && (language & 0x3FF) == 0x09) return "en";
  if (platform == 1 && language == 0) return "en";
  return {};
}

}  // namespace

std::vector<Record> records(sfnt::Bytes name) {
  std::vector<Record> out;
  if (name.size() < 6) return out;
  const std::size_t count = u16(name, 2);
  const std::size_t storage = u16(name, 4);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 6 + 12 * i;
    // A table cut short still yields the whole entries before the cut, whatever count claims.
    if (at + 12 > name.size()) break;
    Record r;
    r.platform = u16(name, at);
    r.encoding = u16(name, at + 2);
    r.language = u16(name, at + 4);
    r.name_id = u16(name, at + 6);
    r.tag = language_tag(r.platform, r.language);
    const std::size_t len = u16(name, at + 8);
    const std::size_t off = storage + u16(name, at + 10);
    // Comparing off first keeps the subtraction from wrapping. An entry that fails is still
    // listed, but stays unreadable and text() refuses it.
    if (off <= name.size() && name.size() - off >= len) {
      r.raw = name.subspan(off, len);
      r.readable = true;
    }
    out.push_back(r);
  }
  return out;
}

std::optional<std::string> text(const Record& r) {
  if (!r.readable) return std::nullopt;
  std::string out;
  if (r.platform == 0 || r.platform == 3) {
    if (r.raw.size() % 2 != 0) return std::nullopt;
    for (std::size_t i = 0; i < r.raw.size(); i += 2) {
      char32_t c = u16(r.raw, i);
      if (c >= 0xD800 && c < 0xDC00) {
        if (i + 4 > r.raw.size()) return std::nullopt;
        const char32_t lo = u16(r.raw, i + 2);
        if (lo < 0xDC00 || lo >= 0xE000) return std::nullopt;
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
        // extra step of i then passes over the low half, which would otherwise be refused as a
        // lone one.
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
      } else if (c >= 0xDC00 && c < 0xE000) {
        return std::nullopt;
      }
      folium_cos::utf8::append_utf8(out, c);
    }
    return out;
  }
  if (r.platform == 1) {
    for (std::uint8_t b : r.raw)
      folium_cos::utf8::append_utf8(out, b < 0x80 ? char32_t(b) : char32_t(MAC_ROMAN[b - 0x80]));
    return out;
  }
  return std::nullopt;
}

// The first English entry wins, then the first entry in any language. Only that pick is decoded:
// if its text is broken, empty or too long, no other entry is tried.
std::optional<std::string> find(sfnt::Bytes name, std::uint16_t id) {
  const std::vector<Record> all = records(name);
  const Record* pick = nullptr;
  for (const auto& r : all) {
    if (r.name_id == id && r.tag == "en") {
      pick = &r;
      break;
    }
  }
  if (!pick) {
    for (const auto& r : all) {
      if (r.name_id == id) {
        pick = &r;
        break;
      }
    }
  }
  if (!pick) return std::nullopt;
  auto t = text(*pick);
  // The limit counts UTF-8 bytes, not characters.
  if (!t || t->empty() || t->size() > 128) return std::nullopt;
  return t;
}

}  // namespace folium_fonts::name_table
