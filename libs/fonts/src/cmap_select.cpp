/*
 * Reads the `cmap` table of a font: it lists the subtables, picks the one best suited to Unicode
 * and maps character codes to glyph ids, one at a time or by walking all that a subtable covers.
 * Subtables are views into the table's bytes, so those bytes must outlive them. Glyph 0 stands for
 * "not mapped" throughout, and formats other than 0, 4, 6, 12 and 13 map nothing.
 */
#include "folium/fonts/cmap_select.hpp"

#include <algorithm>
#include <vector>

namespace folium_fonts::cmap_select {

using sfnt::u16;
using sfnt::u32;

namespace {

// Records of the table that point inside it, in record order.
std::vector<Subtable> subtables(sfnt::Bytes cmap) {
  std::vector<Subtable> out;
  if (cmap.size() < 4) return out;
  const std::size_t count = u16(cmap, 2);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 4 + 8 * i;
    // The count comes from the file, so the loop ends at the first record that does not fit.
    if (at + 8 > cmap.size()) break;
    const std::uint32_t off = u32(cmap, at + 4);
    // At least two bytes must remain at the offset, because the format is read from there.
    // Comparing the remainder avoids adding to an offset taken from the file.
    if (off >= cmap.size() || cmap.size() - off < 2) continue;
    Subtable s;
    s.platform = u16(cmap, at);
    s.encoding = u16(cmap, at + 2);
    // The view runs to the end of the whole table, not to the subtable's own length, so the later
    // bounds checks are against the table's end.
    s.data = cmap.subspan(off);
    s.format = u16(s.data, 0);
    out.push_back(s);
  }
  return out;
}

// Both ends are inclusive, and `glyph` belongs to `start`.
struct Group {
  std::uint32_t start, end, glyph;
};

// The sorted groups of a format 12 or 13 subtable, clipped to Unicode.
std::vector<Group> groups(const Subtable& s) {
  std::vector<Group> out;
  const std::uint32_t n = u32(s.data, 12);
  const std::size_t room = s.data.size() >= 16 ? (s.data.size() - 16) / 12 : 0;
  // A count larger than the data can hold is cut to the whole 12-byte groups after the 16-byte
  // header, which also bounds the memory reserved.
  const std::size_t count = std::min<std::size_t>(n, room);
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 16 + 12 * i;
    Group g{u32(s.data, at), u32(s.data, at + 4), u32(s.data, at + 8)};
    if (g.start > g.end || g.start > 0x10FFFF) continue;
    // Clipping the end keeps walks within Unicode and lets `each` add 1 to it without overflow.
    g.end = std::min<std::uint32_t>(g.end, 0x10FFFF);
    out.push_back(g);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const Group& a, const Group& b) { return a.start < b.start; });
  return out;
}

// Expects `code` to lie in segment `seg` and the segment arrays to fit in the data; both callers
// check this first.
std::uint32_t format4_glyph(const Subtable& s, std::uint32_t code, std::size_t seg) {
  const sfnt::Bytes d = s.data;
  const std::size_t segx2 = u16(d, 6) & ~1u;
  // Four arrays of `segx2` bytes follow one another, with two bytes of padding after the first.
  // Two segments give 4 bytes each and the positions 14, 20, 24 and 28.
  const std::size_t ends = 14, starts = 16 + segx2, deltas = 16 + 2 * segx2,
                    ranges = 16 + 3 * segx2;
  const std::uint16_t start = u16(d, starts + 2 * seg);
  const std::uint16_t delta = u16(d, deltas + 2 * seg);
  const std::uint16_t range = u16(d, ranges + 2 * seg);
  (void)ends;
  // The sum is taken modulo 0x10000, so a delta of 0xFFE2 acts as -30 and code 65 gives glyph 35.
  if (range == 0) return static_cast<std::uint16_t>(code + delta);
  // The range offset counts bytes from its own entry. With `ranges` 28, segment 0, offset 4 and a
  // code 3 past the start, the glyph is read at 28 + 4 + 6 = 38.
  const std::size_t at = ranges + 2 * seg + range + 2 * (code - start);
  if (at + 2 > d.size()) return 0;
  const std::uint16_t g = u16(d, at);
  // A stored 0 stays "not mapped"; the delta applies to other values.
  return g == 0 ? 0 : static_cast<std::uint16_t>(g + delta);
}

}  // namespace

std::uint32_t Subtable::glyph(std::uint32_t code) const {
  const sfnt::Bytes d = data;
  switch (format) {
    case 0:
      return code < 256 && 6 + code < d.size() ? d[6 + code] : 0;
    case 4: {
      const std::size_t segs = u16(d, 6) / 2;
      if (14 + 8 * segs + 2 > d.size() || code > 0xFFFF) return 0;
      for (std::size_t i = 0; i < segs; ++i) {
        const std::uint16_t end = u16(d, 14 + 2 * i);
        // Segments are ordered by their ends, so the first one whose end reaches the code decides,
        // and a start beyond the code means it lies in a gap.
        if (code > end) continue;
        const std::uint16_t start = u16(d, 16 + 2 * segs + 2 * i);
        if (code < start) return 0;
        return format4_glyph(*this, code, i);
      }
      return 0;
    }
    case 6: {
      const std::uint32_t first = u16(d, 6), count = u16(d, 8);
      if (code < first || code - first >= count) return 0;
      return u16(d, 10 + 2 * (code - first));
    }
    case 12:
    case 13: {
      const std::uint32_t n = u32(d, 12);
      const std::size_t room = d.size() >= 16 ? (d.size() - 16) / 12 : 0;
      const std::size_t count = std::min<std::size_t>(n, room);
      // Groups are sorted by their start; search as such.
      std::size_t lo = 0, hi = count;
      while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const std::size_t at = 16 + 12 * mid;
        const std::uint32_t start = u32(d, at), end = u32(d, at + 4);
        if (code < start) {
          hi = mid;
        } else if (code > end) {
          lo = mid + 1;
        } else {
          const std::uint32_t g = u32(d, at + 8);
          // Format 12 counts glyphs up along the group, while format 13 gives the whole group one
          // glyph. For a group from 0x100 with glyph 50, code 0x105 gives 55 or 50.
          return format == 12 ? g + (code - start) : g;
        }
      }
      return 0;
    }
    default:
      return 0;
  }
}

// Calls `f` with code and glyph, codes ascending and without repeats, until it returns false.
// Codes whose glyph is 0 are reported too, so `f` has to filter them.
void Subtable::each(const std::function<bool(std::uint32_t, std::uint32_t)>& f) const {
  const sfnt::Bytes d = data;
  switch (format) {
    case 0:
      for (std::uint32_t c = 0; c < 256 && 6 + c < d.size(); ++c) {
        if (!f(c, d[6 + c])) return;
      }
      return;
    case 4: {
      const std::size_t segs = u16(d, 6) / 2;
      if (14 + 8 * segs + 2 > d.size()) return;
      std::uint32_t last = 0;
      bool any = false;
      for (std::size_t i = 0; i < segs; ++i) {
        const std::uint32_t end = u16(d, 14 + 2 * i);
        std::uint32_t start = u16(d, 16 + 2 * segs + 2 * i);
        if (any) start = std::max(start, last + 1);  // keep codes ascending and unique
        for (std::uint32_t c = start; c <= end; ++c) {
          // 0xFFFF is left out because the closing segment of a format 4 subtable ends there.
          if (c == 0xFFFF) break;
          if (!f(c, format4_glyph(*this, c, i))) return;
        }
        // A segment left empty by the raised start does not move `last`. After 10 to 20, a segment
        // 15 to 30 reports 21 to 30.
        if (end >= start) {
          last = end;
          any = true;
        }
      }
      return;
    }
    case 6: {
      const std::uint32_t first = u16(d, 6), count = u16(d, 8);
      for (std::uint32_t i = 0; i < count && 10 + 2 * i + 2 <= d.size(); ++i) {
        if (!f(first + i, u16(d, 10 + 2 * i))) return;
      }
      return;
    }
    case 12:
    case 13: {
      std::uint32_t next = 0;
      for (const Group& g : groups(*this)) {
        for (std::uint32_t c = std::max(g.start, next); c <= g.end; ++c) {
          if (!f(c, format == 12 ? g.glyph + (c - g.start) : g.glyph)) return;
        }
        // Overlapping groups continue after the highest code already walked, so an earlier group
        // keeps the shared codes.
        next = std::max(next, g.end + 1);
      }
      return;
    }
    default:
      return;
  }
}

// Tries full Unicode subtables first, then those limited to 16-bit codes, then symbol ones; within
// each step the first record wins.
std::optional<Subtable> preferred(sfnt::Bytes cmap) {
  const std::vector<Subtable> all = subtables(cmap);
  auto find = [&](auto pred) -> std::optional<Subtable> {
    for (const auto& s : all) {
      if (pred(s)) return s;
    }
    return std::nullopt;
  };
  if (auto s = find([](const Subtable& s) {
        return (s.format == 12 || s.format == 13) &&
               ((s.platform == 3 && s.encoding == 10) ||
                (s.platform == 0 && (s.encoding == 4 || s.encoding == 6)));
      })) {
    return s;
  }
  if (auto s = find([](const Subtable& s) {
        return (s.format == 4 || s.format == 6 || s.format == 0) &&
               ((s.platform == 3 && s.encoding == 1) || (s.platform == 0 && s.encoding <= 3));
      })) {
    return s;
  }
  return find([](const Subtable& s) {
    return s.symbol() && (s.format == 4 || s.format == 6 || s.format == 0 || s.format == 12);
  });
}

std::uint32_t map(const Subtable& sub, char32_t c) {
  std::uint32_t g = sub.glyph(c);
  // Symbol fonts often keep their characters from 0xF000 on, so "A" (0x41) is tried again as
  // 0xF041.
  if (g == 0 && sub.symbol() && c < 0x100) g = sub.glyph(0xF000 + c);
  return g;
}

// Ignores platform and encoding: the first subtable in record order with a nonzero glyph for the
// raw code answers.
std::uint32_t first_mapping(sfnt::Bytes cmap, std::uint32_t code) {
  for (const auto& s : subtables(cmap)) {
    if (std::uint32_t g = s.glyph(code)) return g;
  }
  return 0;
}

}  // namespace folium_fonts::cmap_select
