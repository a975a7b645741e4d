/*
 * Finds the sfnt program embedded for a PDF font and returns bytes whose cmap leads from Unicode
 * to glyphs, or nothing. The lookup at the bottom follows the font dictionary to its descriptor,
 * decodes a candidate stream and hands it to a filter, which returns the bytes unchanged when
 * their preferred cmap subtable already reaches a real glyph. Otherwise the filter joins the PDF
 * font's one-byte codes, their text and the old cmap into character and glyph pairs, has a new
 * cmap appended, and reopens the result to confirm that it works.
 */
#include "folium/fonts/embedded_sfnt.hpp"

#include <algorithm>

#include "folium/cos/document.hpp"
#include "folium/fonts/cmap_select.hpp"
#include "folium/fonts/metrics.hpp"
#include "folium/fonts/resolver.hpp"
#include "folium/fonts/sfnt.hpp"

namespace folium_fonts::pdf {

using folium_cos::object::Dict;
using sfnt::tag;

namespace detail {

namespace {

// Overwrites four bytes in big-endian order without a bounds check, so the caller must have shown
// that at + 4 lies within b.
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 24);
  b[at + 1] = static_cast<std::uint8_t>(v >> 16);
  b[at + 2] = static_cast<std::uint8_t>(v >> 8);
  b[at + 3] = static_cast<std::uint8_t>(v);
}

void push16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}

void push32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  push16(b, static_cast<std::uint16_t>(v >> 16));
  push16(b, static_cast<std::uint16_t>(v));
}

}  // namespace

// Returns a copy of the font whose cmap directory record points to a new table at the end; the old
// cmap bytes stay where they are, unreferenced. The characters in pairs must be distinct, since
// each pair becomes a group of its own.
std::optional<std::vector<std::uint8_t>> with_unicode_cmap(
    std::span<const std::uint8_t> font, std::vector<std::pair<char32_t, std::uint32_t>> pairs) {
  if (font.size() < 6) return std::nullopt;
  const std::size_t count = sfnt::u16(font, 4);
  // Directory records are 16 bytes from offset 12. Proving here that they all fit lets the reads
  // below, and the later writes into the cmap record, go unchecked.
  if (count < 1 || count > 256 || 12 + 16 * count > font.size()) return std::nullopt;
  std::optional<std::size_t> cmap_record, head_record;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = 12 + 16 * i;
    const std::uint32_t t = sfnt::u32(font, at);
    if (t == tag("cmap") && !cmap_record) cmap_record = at;
    if (t == tag("head") && !head_record) head_record = at;
  }
  if (!cmap_record) return std::nullopt;

  // Format 12 groups must ascend by character, because readers may search them by bisection.
  std::sort(pairs.begin(), pairs.end());
  std::vector<std::uint8_t> cmap;
  const std::size_t n = pairs.size();
  // 28 is the 4-byte table header, one 8-byte encoding record and the 16-byte subtable header;
  // three pairs give 28 + 36 = 64 bytes.
  cmap.reserve(28 + 12 * n);
  push16(cmap, 0);
  push16(cmap, 1);
  push16(cmap, 3);
  push16(cmap, 10);
  push32(cmap, 12);
  push16(cmap, 12);
  push16(cmap, 0);
  // The length counts the subtable without the 12 bytes before it: 52 for three pairs.
  push32(cmap, static_cast<std::uint32_t>(16 + 12 * n));
  push32(cmap, 0);
  push32(cmap, static_cast<std::uint32_t>(n));
  for (auto [c, g] : pairs) {
    push32(cmap, c);
    push32(cmap, c);
    push32(cmap, g);
  }

  std::vector<std::uint8_t> out(font.begin(), font.end());
  while (out.size() % 4 != 0) out.push_back(0);
  // Table offsets and lengths are 32-bit fields, so a larger result could not be described.
  if (out.size() + cmap.size() >= (std::uint64_t{1} << 32)) return std::nullopt;
  const auto offset = static_cast<std::uint32_t>(out.size());
  put32(out, *cmap_record + 4, sfnt::checksum(cmap));
  put32(out, *cmap_record + 8, offset);
  put32(out, *cmap_record + 12, static_cast<std::uint32_t>(cmap.size()));
  out.insert(out.end(), cmap.begin(), cmap.end());

  if (head_record) {
    const std::uint64_t head = sfnt::u32(out, *head_record + 8);
    if (head + 12 > out.size()) return std::nullopt;
    // The adjustment is computed over the whole file with its own field zeroed, so this must come
    // after the cmap and its record are in place.
    put32(out, head + 8, 0);
    put32(out, head + 8, 0xB1B0AFBAu - sfnt::checksum(out));
  }
  return out;
}

}  // namespace detail

namespace {

bool maps_unicode(const sfnt::Font& f) {
  auto sub = cmap_select::preferred(f.table(tag("cmap")));
  if (!sub) return false;
  bool any = false;
  // Returning false stops the walk, so any keeps the answer from the first nonzero glyph. A cmap
  // that sends everything to glyph 0 counts as unmapped.
  sub->each([&](std::uint32_t, std::uint32_t g) {
    any = g != 0;
    return !any;
  });
  return any;
}

// The one character of `text`, or nothing.
std::optional<char32_t> single_char(const std::string& text) {
  const auto cs = sfnt::chars(text);
  if (cs.size() != 1) return std::nullopt;
  return cs.front();
}

std::optional<std::vector<std::uint8_t>> usable(const folium_cos::document::Document& doc,
                                                const Dict& font, std::vector<std::uint8_t> bytes) {
  // Both view and parsed borrow from bytes, which must stay unchanged until the repaired copy
  // exists.
  const std::span<const std::uint8_t> view(bytes);
  auto parsed = sfnt::Font::open(view, 0);
  if (!parsed || parsed->units_per_em() == 0) return std::nullopt;
  if (maps_unicode(*parsed)) return bytes;

  const sfnt::Bytes cmap = parsed->table(tag("cmap"));
  if (cmap.size() < 4) return std::nullopt;
  const Metrics metrics = Metrics::from_dict(doc, font);
  // The loop below tries one-byte codes, which cannot describe a composite font.
  if (metrics.composite) return std::nullopt;
  std::vector<std::pair<char32_t, std::uint32_t>> pairs;
  for (std::uint32_t code = 0; code < 256; ++code) {
    const auto text = metrics.unicode.text(code);
    if (!text) continue;
    const auto c = single_char(*text);
    if (!c) continue;
    std::uint32_t g = cmap_select::first_mapping(cmap, code);
    // Symbol cmaps commonly shift their codes to 0xF000: code 0x41 is tried as 0x41 first, then as
    // 0xF041.
    if (g == 0) g = cmap_select::first_mapping(cmap, code + 0xF000);
    if (g == 0) continue;
    const bool paired =
        std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == *c; });
    // When two codes carry the same character, the lower code keeps it.
    if (!paired) pairs.emplace_back(*c, g);
  }
  if (pairs.empty()) return std::nullopt;
  auto repaired = detail::with_unicode_cmap(view, std::move(pairs));
  if (!repaired) return std::nullopt;
  auto again = sfnt::Font::open(std::span<const std::uint8_t>(*repaired), 0);
  if (!again || !maps_unicode(*again)) return std::nullopt;
  return repaired;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> embedded_sfnt(const folium_cos::document::Document& doc,
                                                       const Dict& font) {
  const pdf::detail::DocumentResolver resolver(doc);
  std::optional<Dict> holder;
  // A composite font keeps its descriptor in its first descendant; otherwise the font's own is
  // used.
  if (const auto* desc = font.get("DescendantFonts")) {
    const auto arr = resolver.resolve(*desc);
    if (const auto* a = arr->as_array(); a && !a->empty())
      holder = pdf::dict(resolver, &a->front());
  }
  const Dict& with_descriptor = holder ? *holder : font;
  const auto descriptor = pdf::dict(resolver, with_descriptor.get("FontDescriptor"));
  if (!descriptor) return std::nullopt;
  for (const char* key : {"FontFile2", "FontFile3"}) {
    const auto value = resolver.lookup(*descriptor, key);
    const auto* st = value->as_stream();
    if (!st) continue;
    auto bytes = resolver.decoded(*st, FONT_PROGRAM_LIMIT);
    if (!bytes) continue;
    // A stream that cannot be used does not end the search; the next key is still tried. The outer
    // font is passed, not the descendant, because the codes and their text belong to it.
    if (auto out = usable(doc, font, std::move(*bytes))) return out;
  }
  return std::nullopt;
}

}  // namespace folium_fonts::pdf
