// Reading and writing strings with font metrics: codes, widths, decoding, encoding.

#include <algorithm>

#include "code_bytes.hpp"
#include "folium/fonts/metrics.hpp"
#include "utf.hpp"

namespace folium_fonts::pdf {
namespace {

// Only the last four bytes count, so the shift never pushes a counted byte out of the 32 bits. The
// bytes 01 02 give 0x0102, and an empty string gives 0.
std::uint32_t big_endian(std::string_view bytes) {
  std::uint32_t v = 0;
  const std::size_t from = bytes.size() > 4 ? bytes.size() - 4 : 0;
  for (std::size_t i = from; i < bytes.size(); ++i)
    v = (v << 8) | static_cast<unsigned char>(bytes[i]);
  return v;
}

// Each byte is held against its own pair of bounds, so a range is a box and not a numeric
// interval. With low 81 40 and high 9F FC, the code 82 00 fails because 00 is below 40. A missing
// bound byte leaves that side open. The caller must pass at least r.bytes bytes, as bytes[k] is
// not checked here.
bool in_range(const CodeSpaceRange& r, std::string_view bytes) {
  for (std::size_t k = 0; k < r.bytes; ++k) {
    const auto b = static_cast<unsigned char>(bytes[k]);
    const auto lo = k < r.low.size() ? static_cast<unsigned char>(r.low[k]) : 0x00;
    const auto hi = k < r.high.size() ? static_cast<unsigned char>(r.high[k]) : 0xFF;
    if (b < lo || b > hi) return false;
  }
  return true;
}

// Writes the highest byte first, undoing big_endian: code 0x41 with n = 2 gives 00 41. Keep n at 4
// or less, since shifting a 32-bit value by 32 or more is undefined.
std::string code_string(std::uint32_t code, std::size_t n) {
  std::string out;
  for (std::size_t k = n; k-- > 0;) out.push_back(static_cast<char>((code >> (8 * k)) & 0xFF));
  return out;
}

}  // namespace

namespace internal {

// An empty result means the code cannot be written in this code space, and encode then must not
// choose it.
std::optional<std::size_t> written_length(const Metrics& m, std::uint32_t code) {
  const bool ranges = m.code_space.kind == Codes::Kind::Ranges && !m.code_space.ranges.empty();
  if (!ranges) {
    const std::size_t n = m.code_space.kind == Codes::Kind::TwoByte ? 2 : 1;
    if (n == 1 && code > 0xFF) return std::nullopt;
    if (n == 2 && code > 0xFFFF) return std::nullopt;
    return n;
  }
  // With mixed code lengths a code must be written in the length of its own range, and
  // only when a shorter range earlier in the list does not claim its first bytes.
  for (const auto& r : m.code_space.ranges) {
    const std::size_t n = r.bytes;
    // The test n < 4 comes before the shift because a shift by 32 bits would be undefined. A code
    // with bits above its n bytes does not fit: 0x141 is skipped for n = 1.
    if (n == 0 || n > 4 || (n < 4 && code >> (8 * n) != 0)) continue;
    const std::string written = code_string(code, n);
    if (!in_range(r, written)) continue;
    // Reading the bytes back with codes() proves that they come out as this one code at this
    // length, whichever range gets there first.
    const auto back = m.codes(written);
    if (back.size() == 1 && back[0].code == code && back[0].len == n) return n;
  }
  return std::nullopt;
}

}  // namespace internal

std::vector<CodeAt> Metrics::codes(std::string_view bytes) const {
  std::vector<CodeAt> out;
  out.reserve(bytes.size());
  // An empty range list reads as one-byte codes, the same choice as in written_length. It also
  // keeps the call to front() below off an empty list.
  const auto kind = code_space.kind == Codes::Kind::Ranges && code_space.ranges.empty()
                        ? Codes::Kind::OneByte
                        : code_space.kind;
  std::size_t p = 0;
  while (p < bytes.size()) {
    std::size_t n = 1;
    if (kind == Codes::Kind::TwoByte) {
      // An odd byte at the end becomes a code of length 1.
      n = std::min<std::size_t>(2, bytes.size() - p);
    } else if (kind == Codes::Kind::Ranges) {
      // Zero stands for no match so far. Ranges are tried in list order and the first that fits
      // wins, so their order decides how overlapping ranges read.
      n = 0;
      for (const auto& r : code_space.ranges) {
        if (r.bytes > 0 && p + r.bytes <= bytes.size() && in_range(r, bytes.substr(p, r.bytes))) {
          n = r.bytes;
          break;
        }
      }
      // No range matches: take as many bytes as the shortest range, at least one.
      if (n == 0) n = std::clamp<std::size_t>(code_space.ranges.front().bytes, 1, bytes.size() - p);
    }
    out.push_back({big_endian(bytes.substr(p, n)), n});
    p += n;
  }
  return out;
}

// Without ranges the code is its own result. Otherwise the first range holding it decides, and a
// code outside them all gives 0. With first 0x20, last 0x7E and cid 1, code 0x41 gives 0x21 + 1 =
// 34.
std::uint32_t Metrics::cid(std::uint32_t code) const {
  if (cid_ranges.empty()) return code;
  for (const auto& r : cid_ranges) {
    if (r.first <= code && code <= r.last) {
      // The sum is made in 64 bits so that a large r.cid ends at the 32-bit maximum and does not
      // wrap round to a small number.
      const std::uint64_t v = std::uint64_t{code - r.first} + r.cid;
      return v > 0xFFFFFFFFull ? 0xFFFFFFFF : static_cast<std::uint32_t>(v);
    }
  }
  return 0;
}

// Widths are keyed by the result of cid(), not by the code. A single entry in w_widths beats a
// range, and the default applies only when both fail.
double Metrics::composite_width(std::uint32_t code) const {
  const std::uint32_t c = cid(code);
  if (const auto it = w_widths.find(c); it != w_widths.end()) return it->second * scale;
  for (const auto& r : w_ranges) {
    if (r.first <= c && c <= r.last) return r.width * scale;
  }
  return default_width * scale;
}

// The code must read as exactly the character c, and the font must give a sign that it has the
// glyph. A width entry is such a sign; without one, only a font that is not a subset is believed.
bool Metrics::shows(std::uint32_t code, char32_t c) const {
  const auto text = unicode.text(code);
  if (!text || utf::single_char(*text) != c) return false;
  if (composite) {
    const std::uint32_t id = cid(code);
    if (w_widths.count(id)) return true;
    for (const auto& r : w_ranges) {
      if (r.first <= id && id <= r.last) return true;
    }
    return !subset;
  }
  if (first_char <= code && code - first_char < widths.size()) {
    // A zero width counts as a missing glyph, except for code 32. The test first_char <= code has
    // to come first, or the unsigned subtraction would wrap.
    return widths[code - first_char] > 0 || code == 32;
  }
  if (!widths.empty()) return false;
  return !subset;
}

std::string Metrics::decode(std::string_view bytes) const {
  std::string out;
  out.reserve(bytes.size());
  for (const auto& c : codes(bytes)) unicode.append_text(c.code, out);
  return out;
}

// Works in two passes: choose one code for each distinct character, then write the text with those
// codes. The result is all or nothing, so one character without a usable code fails the whole
// text.
std::optional<std::string> Metrics::encode(std::string_view text) const {
  const std::vector<char32_t> chars = utf::decode_utf8(text);
  std::vector<char32_t> distinct = chars;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());

  std::unordered_map<char32_t, std::uint32_t> chosen;
  chosen.reserve(distinct.size());
  for (const char32_t c : distinct) {
    const auto it = encode_map.find(c);
    if (it != encode_map.end() && internal::written_length(*this, it->second))
      chosen.emplace(c, it->second);
  }

  auto try_offset = [&](const BfRange& r, std::uint32_t offset, char32_t c) {
    if (offset > r.last - r.first) return;
    const std::uint32_t code = r.first + offset;
    if (shows(code, c) && internal::written_length(*this, code)) keep(chosen, c, code);
  };
  for (const auto& r : unicode.ranges) {
    // An inverted range must go before try_offset sees it, since r.last - r.first would wrap to a
    // huge length.
    if (r.last < r.first) continue;
    if (r.dest.size() == 1) {
      const std::uint32_t u = r.dest[0];
      for (const char32_t c : distinct) {
        if (c == utf::REPLACEMENT) {
          // Codes whose unit is a lone surrogate or U+FFFD read as U+FFFD: the lowest one shown.
          std::vector<std::uint32_t> offsets;
          auto add = [&](std::uint32_t unit) {
            // Units count up modulo 0x10000, so the offset is found by subtracting the same way.
            // With u = 0xFFF0, the unit 0xFFFD sits at offset 13.
            const std::uint32_t off = (unit - u) & 0xFFFF;
            if (off <= r.last - r.first) offsets.push_back(off);
          };
          for (std::uint32_t unit = 0xD800; unit <= 0xDFFF; ++unit) add(unit);
          add(0xFFFD);
          // The wrap can put later units at lower offsets: with u = 0xD900, unit 0xD800 gives
          // 0xFF00 but 0xD900 gives 0. Sorting makes the first hit the lowest code.
          std::sort(offsets.begin(), offsets.end());
          for (const std::uint32_t off : offsets) {
            if (shows(r.first + off, c) && internal::written_length(*this, r.first + off)) {
              keep(chosen, c, r.first + off);
              break;
            }
          }
        } else if (c <= 0xFFFF) {
          // For a range from code 0x20 to U+0041, the character U+0043 has offset 2 and so code
          // 0x22. A character below u wraps to a large offset, which try_offset drops if it passes
          // the end of the range.
          try_offset(r, (static_cast<std::uint32_t>(c) - u) & 0xFFFF, c);
        }
      }
    } else if (r.dest.size() == 2) {
      for (const char32_t c : distinct) {
        if (c < 0x10000 || c > 0x10FFFF) continue;
        const std::uint32_t v = c - 0x10000;
        // Two units are a surrogate pair in which only the second counts up, so the first must
        // match exactly. U+1F600 gives v = 0xF600 and the pair D83D DE00.
        if (0xD800 + (v >> 10) != r.dest[0]) continue;
        try_offset(r, ((0xDC00 + (v & 0x3FF)) - r.dest[1]) & 0xFFFF, c);
      }
    }
  }

  std::string out;
  out.reserve(std::clamp<std::size_t>(code_len, 1, 4) * text.size());
  for (const char32_t c : chars) {
    const auto it = chosen.find(c);
    if (it == chosen.end()) return std::nullopt;
    // The codes offered to chosen have all passed written_length, which is why its result is read
    // here without a test.
    out += code_string(it->second, *internal::written_length(*this, it->second));
  }
  return out;
}

}  // namespace folium_fonts::pdf
