#pragma once
// Everything needed to read and write the strings shown with one PDF font: how bytes
// split into codes, the advance of each code, the text of each code and the code that
// writes a character. Built from the font dictionary alone; never fails, since every
// gap or defect of the dictionary falls back to a usable default.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "folium/cos/object.hpp"
#include "folium/fonts/cmap.hpp"
#include "folium/fonts/resolver.hpp"

namespace folium_cos::document {
class Document;
}

namespace folium_fonts::pdf {

// How string bytes split into codes.
struct Codes {
  enum class Kind : std::uint8_t { OneByte, TwoByte, Ranges };
  Kind kind = Kind::OneByte;
  // For Ranges: sorted by byte count, equal counts in reading order.
  std::vector<CodeSpaceRange> ranges;
};

// A /W entry of the form "first last width".
struct WidthRange {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  double width = 0;
};

// One code of a shown string and the number of bytes it took.
struct CodeAt {
  std::uint32_t code = 0;
  std::size_t len = 0;
  friend bool operator==(const CodeAt&, const CodeAt&) = default;
};

// Width classes of simple fonts without /Widths.
inline constexpr std::uint8_t CLASS_HELVETICA = 0;
inline constexpr std::uint8_t CLASS_TIMES = 1;
inline constexpr std::uint8_t CLASS_COURIER = 2;
inline constexpr std::uint8_t CLASS_SYMBOL = 3;
inline constexpr std::uint8_t CLASS_NONE = 255;

// The most bytes a font's CMap or ToUnicode stream may decode to.
inline constexpr std::size_t FONT_STREAM_LIMIT = 1073741824;

// Metrics of one PDF font. Widths, ascent and descent are text-space units for a
// font size of 1. A plain value: copies are deep and independent.
struct Metrics {
  bool composite = false;
  Codes code_space;
  std::size_t code_len = 1;          // bytes of every code `encode` writes
  std::vector<CidRange> cid_ranges;  // empty: the CID is the code
  std::uint32_t first_char = 0;
  std::vector<double> widths;                          // /Widths from first_char on
  std::unordered_map<std::uint32_t, double> w_widths;  // /W "first [w...]" entries by CID
  std::vector<WidthRange> w_ranges;                    // /W "first last w" entries in order
  double default_width = 500;                          // glyph units
  double scale = 0.001;                                // glyph units to text space
  std::uint8_t standard_class = CLASS_HELVETICA;
  // For a simple font without /Widths that is not Type3: the advances (glyph units) of
  // codes 0 to 255 in the standard font of its class and style, as a viewer draws it;
  // codes without a glyph there hold `default_width`.
  std::vector<double> standard_advances;
  double ascent = 0.9;
  double descent = -0.25;
  std::string base_font = "Helvetica";
  bool subset = false;
  bool bold = false;
  bool italic = false;
  bool legacy_indic = false;  // an old Indic font whose maps give Indic characters
  Unicode unicode;
  std::unordered_map<char32_t, std::uint32_t> encode_map;  // lowest explicit/encoding code
  // Codes whose glyph the embedded font program lacks though the dictionary gives them a
  // width (a viewer draws its missing-glyph box for them); set only where a caller read
  // the program, absent otherwise.
  std::shared_ptr<const std::unordered_set<std::uint32_t>> no_glyph;

  // Reads a simple, composite or Type3 font dictionary of `doc`, following references
  // and decoding its CMap streams through the document (within its decode limit).
  static Metrics from_dict(const folium_cos::document::Document& doc,
                           const folium_cos::object::Dict& font);
  // The same over any object store.
  static Metrics from_dict(const detail::Resolver& doc, const folium_cos::object::Dict& font);
  // A plain Helvetica-like one-byte font with ASCII codes.
  static Metrics fallback();

  // The codes of a shown string, at most one per byte.
  std::vector<CodeAt> codes(std::string_view bytes) const;
  // The CID of a code of a composite font (the code itself without CID ranges).
  std::uint32_t cid(std::uint32_t code) const;
  // Advance width of `code` for font size 1. A simple font's inline: page text and the
  // content walk ask it of every glyph.
  double width(std::uint32_t code) const {
    if (composite) return composite_width(code);
    if (first_char <= code && code - first_char < widths.size()) return widths[code - first_char] * scale;
    if (code < standard_advances.size()) return standard_advances[code] * scale;
    return default_width * scale;
  }
  // The same for a composite font: by the CID of `code` in /W, else /DW.
  double composite_width(std::uint32_t code) const;
  // Whether the font shows character `c` with `code` (its text is exactly `c` and it
  // has a width, or no widths are known).
  bool shows(std::uint32_t code, char32_t c) const;
  // The text of a shown string; codes without text add nothing.
  std::string decode(std::string_view bytes) const;
  // The string bytes that show `text`, or nothing when some character cannot be written.
  std::optional<std::string> encode(std::string_view text) const;
  Metrics clone() const { return *this; }
};

// A copy of the dictionary of the resolved value (a stream's dictionary), or nothing.
std::optional<folium_cos::object::Dict> dict(const detail::Resolver& doc,
                                             const folium_cos::object::Object* value);
// The numbers of a resolved array (elements resolved; non-numbers count 0); empty otherwise.
std::vector<double> nums(const detail::Resolver& doc, const folium_cos::object::Object* value);
// Records (c, code), keeping the lower code when `c` is already there.
void keep(std::unordered_map<char32_t, std::uint32_t>& map, char32_t c, std::uint32_t code);

}  // namespace folium_fonts::pdf
