// The few parts of a CFF program that embedding reads: enough to tell a well-formed
// program and to map glyph ids to CIDs through the charset of a CID-keyed font.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "folium/fonts/embedding.hpp"

namespace folium_fonts::embedding::detail {

namespace {

using Span = std::span<const std::uint8_t>;

// An empty INDEX leaves offsets empty, so callers test for fewer than two offsets to learn that it
// holds no object. Object i spans offsets[i] to offsets[i + 1].
struct Index {
  std::vector<std::size_t> offsets;  // absolute, count + 1 of them
  std::size_t end = 0;               // first byte after the INDEX
};

// Reads n bytes as a big-endian number, or nothing when they run past the end. Subtracting from
// the size, rather than adding n to at, keeps the check from overflowing.
std::optional<std::size_t> be(Span b, std::size_t at, std::size_t n) {
  if (at > b.size() || b.size() - at < n) return std::nullopt;
  std::size_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v = (v << 8) | b[at + i];
  return v;
}

std::optional<Index> read_index(Span b, std::size_t at) {
  auto count = be(b, at, 2);
  if (!count) return std::nullopt;
  Index idx;
  if (*count == 0) {
    // An empty INDEX is its two-byte count alone, with no offset size or offsets after it.
    idx.end = at + 2;
    return idx;
  }
  auto off_size = be(b, at + 2, 1);
  if (!off_size || *off_size < 1 || *off_size > 4) return std::nullopt;
  const std::size_t table = at + 3;
  // Stored offsets count from the byte before the data, so the first is 1. With at = 4, two
  // objects and one-byte offsets, table is 7 and data is 9, and offset 1 gives byte 10, just
  // behind the three offsets.
  const std::size_t data = table + (*count + 1) * *off_size - 1;
  std::size_t prev = 0;
  for (std::size_t i = 0; i <= *count; ++i) {
    auto off = be(b, table + i * *off_size, *off_size);
    // Offsets may repeat, which means an empty object, but may not go backwards.
    if (!off || *off < 1 || *off < prev) return std::nullopt;
    prev = *off;
    if (data + *off > b.size()) return std::nullopt;
    idx.offsets.push_back(data + *off);
  }
  idx.end = idx.offsets.back();
  return idx;
}

struct TopDict {
  bool ros = false;
  std::optional<std::size_t> charset;
  std::optional<std::size_t> char_strings;
};

// Operands precede their operator in a DICT, so numbers collect until an operator uses and clears
// them. The range from..to must lie within b, as read_index guarantees, because b[i] is read
// directly.
std::optional<TopDict> read_top(Span b, std::size_t from, std::size_t to) {
  TopDict top;
  std::vector<double> operands;
  std::size_t i = from;
  while (i < to) {
    const std::uint8_t v = b[i];
    if (v <= 21) {
      std::uint16_t op = v;
      ++i;
      if (v == 12) {
        if (i >= to) return std::nullopt;
        // Byte 12 introduces a two-byte operator: 12 30 becomes 0x0C1E, the ROS operator that
        // marks a CID-keyed font.
        op = static_cast<std::uint16_t>(0x0C00 | b[i++]);
      }
      const auto last = [&]() -> std::optional<std::size_t> {
        // The range test comes before the cast, since converting a negative or huge double to an
        // integer is undefined.
        if (operands.empty() || operands.back() < 0 || operands.back() > 1e9) return std::nullopt;
        return static_cast<std::size_t>(operands.back());
      };
      if (op == 0x0C1E) top.ros = true;
      if (op == 15) top.charset = last();
      if (op == 17) top.char_strings = last();
      operands.clear();
    } else if (v == 28) {
      auto n = be(b, i + 1, 2);
      if (!n || i + 3 > to) return std::nullopt;
      // The cast restores the sign: bytes FF FE give -2.
      operands.push_back(static_cast<std::int16_t>(*n));
      i += 3;
    } else if (v == 29) {
      auto n = be(b, i + 1, 4);
      if (!n || i + 5 > to) return std::nullopt;
      operands.push_back(static_cast<std::int32_t>(*n));
      i += 5;
    } else if (v == 30) {
      // A real: skip its nibbles; its value is never needed here.
      ++i;
      bool done = false;
      while (i < to && !done) {
        const std::uint8_t n = b[i++];
        done = (n & 0x0F) == 0x0F || (n >> 4) == 0x0F;
      }
      if (!done) return std::nullopt;
      // A placeholder keeps the operand count right.
      operands.push_back(0);
    } else if (v >= 32 && v <= 246) {
      operands.push_back(static_cast<int>(v) - 139);
      ++i;
    } else if (v >= 247 && v <= 254) {
      if (i + 2 > to) return std::nullopt;
      const int w = b[i + 1];
      // Two-byte numbers continue where the one-byte range of -107 to 107 stops: 247 0 is 108, and
      // 251 0 is -108.
      operands.push_back(v <= 250 ? (v - 247) * 256 + w + 108 : -(v - 251) * 256 - w - 108);
      i += 2;
    } else {
      return std::nullopt;
    }
    if (operands.size() > 48) return std::nullopt;
  }
  return top;
}

}  // namespace

// Walks the leading tables in their fixed order, each starting where the last ended: names, top
// DICTs, strings, global subroutines. The last two are read to prove they are well formed. A
// program without ROS returns with cids empty; otherwise cids has one entry per glyph.
std::optional<CffInfo> read_cff(Span b) {
  if (b.size() < 4 || b[0] != 1) return std::nullopt;
  const std::size_t header = b[2];
  auto names = read_index(b, header);
  if (!names) return std::nullopt;
  auto tops = read_index(b, names->end);
  if (!tops || tops->offsets.size() < 2) return std::nullopt;
  auto top = read_top(b, tops->offsets[0], tops->offsets[1]);
  if (!top || !top->char_strings) return std::nullopt;
  auto strings = read_index(b, tops->end);
  if (!strings || !read_index(b, strings->end)) return std::nullopt;
  auto glyphs = read_index(b, *top->char_strings);
  if (!glyphs || glyphs->offsets.size() < 2) return std::nullopt;
  const std::size_t count = glyphs->offsets.size() - 1;
  CffInfo info;
  if (!top->ros) return info;
  info.cid_keyed = true;
  // A CID-keyed font must name its charset: the predefined ones (0 to 2) hold SIDs.
  if (!top->charset || *top->charset <= 2) return std::nullopt;
  std::size_t at = *top->charset;
  auto format = be(b, at, 1);
  if (!format) return std::nullopt;
  ++at;
  info.cids.reserve(count);
  // The charset omits glyph 0, whose CID is 0, so the lists below begin with glyph 1.
  info.cids.push_back(0);
  if (*format == 0) {
    for (std::size_t g = 1; g < count; ++g) {
      auto cid = be(b, at, 2);
      if (!cid) return std::nullopt;
      info.cids.push_back(static_cast<std::uint16_t>(*cid));
      at += 2;
    }
  } else if (*format == 1 || *format == 2) {
    // Formats 1 and 2 store ranges and differ in the width of the count. First 10 with 3 left
    // gives CIDs 10, 11, 12 and 13; a range reaching past the last glyph is cut there.
    const std::size_t left_size = *format == 1 ? 1 : 2;
    while (info.cids.size() < count) {
      auto first = be(b, at, 2);
      auto left = be(b, at + 2, left_size);
      if (!first || !left) return std::nullopt;
      at += 2 + left_size;
      for (std::size_t k = 0; k <= *left && info.cids.size() < count; ++k) {
        if (*first + k > 0xFFFF) return std::nullopt;
        info.cids.push_back(static_cast<std::uint16_t>(*first + k));
      }
    }
  } else {
    return std::nullopt;
  }
  return info;
}

}  // namespace folium_fonts::embedding::detail
