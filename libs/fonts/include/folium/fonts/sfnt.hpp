#pragma once
// Reading TrueType and OpenType font files: the table directory, big-endian numbers,
// and a parsed face (through HarfBuzz) that answers metrics and draws unhinted glyph
// outlines at the default variation location. The font bytes are borrowed, never
// copied: the caller keeps them alive for as long as the face lives.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct hb_face_t;
struct hb_font_t;

namespace folium_fonts::sfnt {

using Bytes = std::span<const std::uint8_t>;

// Big-endian reads; 0 when the value does not fit inside `b`.
std::uint16_t u16(Bytes b, std::size_t at);
std::uint32_t u32(Bytes b, std::size_t at);
inline std::int16_t i16(Bytes b, std::size_t at) { return static_cast<std::int16_t>(u16(b, at)); }

// A four-letter tag as a number ("cmap" -> 0x636D6170).
constexpr std::uint32_t tag(std::string_view t) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(t[0])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(t[1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(t[2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(t[3]));
}

// The characters of UTF-8 text; an invalid sequence reads as U+FFFD.
std::vector<char32_t> chars(std::string_view utf8);
// The same with the byte offset at which each character starts.
std::vector<std::pair<char32_t, std::size_t>> char_offsets(std::string_view utf8);

// Whether the file is at least 12 bytes and starts with 00010000, 'true' or 'OTTO'.
bool is_single_font(Bytes file);

// One record of the table directory.
struct TableRecord {
  std::uint32_t tag = 0;
  std::uint32_t checksum = 0;
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
};

// The records of a single font's directory that fit in the file, in file order.
std::vector<TableRecord> table_records(Bytes file);
// The bytes of the table `t` when its record exists and lies inside the file.
std::optional<Bytes> table(Bytes file, std::uint32_t t);

// The sum of the big-endian 32-bit words of `b` (the last one padded with zeros).
std::uint32_t checksum(Bytes b);

// Receives an outline in font units, y upward.
class Pen {
 public:
  virtual ~Pen() = default;
  virtual void move_to(float x, float y) = 0;
  virtual void line_to(float x, float y) = 0;
  virtual void quad_to(float cx, float cy, float x, float y) = 0;
  virtual void curve_to(float c1x, float c1y, float c2x, float c2y, float x, float y) = 0;
  virtual void close() = 0;
};

// The font's bounding box from `head`, in font units.
struct Box {
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};

// Why bytes do not open as a face. No caller shows it: a face that does not open is one the
// font checks refuse in their own terms.
enum class FontError : std::uint8_t {
  ShorterThanHeader,
  NoSignature,
  TooLarge,
  Unreadable,
  NoSuchFace,
  NoTableDirectory,
};

// One parsed face over borrowed bytes, unscaled (one unit per font unit).
class Font {
 public:
  // The face at `index` of the bytes (collections included), or why the data is no
  // TrueType or OpenType font.
  static std::expected<Font, FontError> open(Bytes file, unsigned index = 0);

  Bytes bytes() const { return file_; }
  // The table `t` of this face (empty when absent).
  Bytes table(std::uint32_t t) const;
  bool has_table(std::uint32_t t) const { return !table(t).empty(); }
  // Units per em as the `head` table stores it (0 stays 0).
  unsigned units_per_em() const;
  unsigned glyph_count() const;
  // Horizontal advance in font units at the default instance (0 when none).
  std::int32_t advance(std::uint32_t glyph) const;
  // Ascent and descent (negative) of the horizontal metrics, in font units.
  double ascent() const;
  double descent() const;
  // OS/2 sCapHeight when the table declares one (version 2 or later).
  std::optional<double> cap_height() const;
  // The italic angle of the `post` table in degrees (0 when absent).
  double italic_angle() const;
  // The `head` bounding box, or nothing when the table is missing or short.
  std::optional<Box> bounding_box() const;
  // Draws the glyph's unhinted outline into `pen`; false when nothing was drawn.
  bool draw(std::uint32_t glyph, Pen& pen) const;

  hb_font_t* hb_font() const { return font_.get(); }
  hb_face_t* hb_face() const { return face_.get(); }

 private:
  Font() = default;
  Bytes file_;
  std::shared_ptr<hb_face_t> face_;
  std::shared_ptr<hb_font_t> font_;
};

}  // namespace folium_fonts::sfnt
