/*
 * Builds the table from byte codes to UTF-8 text for a font dictionary's /Encoding. read_encoding
 * first writes a complete base table into the caller's encoding_map, then walks /Differences,
 * which overwrites or erases single codes. The glyph names met there go through glyph_unicode,
 * which searches the glyph list first and only then reads a hexadecimal spelling. Input of the
 * wrong type is passed over, so a font without a usable /Encoding ends up with the standard table.
 */
#include <algorithm>

#include "folium/fonts/encodings.hpp"
#include "utf.hpp"

namespace folium_fonts::encodings {
namespace {

using folium_cos::object::Object;

// Reads `digits` as a hexadecimal scalar value; a "+" right after the prefix is skipped.
std::optional<char32_t> hex_scalar(std::string_view digits) {
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint32_t v = 0;
  for (const char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    // One character that is not a hex digit rejects the whole name: a seven-letter word such as
    // "unicorn" gets here as "corn" and fails at the "o".
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<std::uint32_t>(d);  // at most 6 digits: no overflow
  }
  // Surrogates and values past U+10FFFF are not scalar values and have no UTF-8 form.
  if ((v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) return std::nullopt;
  return static_cast<char32_t>(v);
}

}  // namespace

// The binary search relies on GLYPH_NAMES being sorted by name in byte order; an entry out of
// place could be missed.
std::optional<char32_t> glyph_unicode(std::string_view name) {
  const auto it =
      std::lower_bound(GLYPH_NAMES.begin(), GLYPH_NAMES.end(), name,
                       [](const GlyphName& g, std::string_view n) { return g.name < n; });
  if (it != GLYPH_NAMES.end() && it->name == name) return static_cast<char32_t>(it->code_point);
  // "uni" takes exactly four characters after it, so "uni20AC" gives U+20AC; the "u" form below
  // takes four to six, as in "u1F600".
  if (name.size() == 7 && name.starts_with("uni")) return hex_scalar(name.substr(3));
  if (name.size() >= 5 && name.size() <= 7 && name.starts_with("u"))
    return hex_scalar(name.substr(1));
  return std::nullopt;
}

void read_encoding(const folium_fonts::pdf::detail::Resolver& doc,
                   const folium_cos::object::Dict& font, folium_fonts::pdf::Unicode& unicode) {
  const auto enc = doc.lookup(font, "Encoding");
  const folium_cos::object::Dict* dict = enc->as_dict();

  std::optional<std::string_view> base_name = enc->as_name();
  if (dict) {
    if (const Object* b = dict->get("BaseEncoding")) base_name = b->as_name();
  }
  const Table* base = &STANDARD;
  if (base_name == "WinAnsiEncoding")
    base = &WIN_ANSI;
  else if (base_name == "MacRomanEncoding")
    base = &MAC_ROMAN;

  auto& map = unicode.encoding_map;
  for (std::uint32_t code = 0; code < 256; ++code) {
    // Zero marks a code without a character; an entry the map already holds for that code stays.
    if ((*base)[code] == 0) continue;
    std::string text;
    folium_fonts::utf::append_utf8(text, (*base)[code]);
    map.insert_or_assign(code, std::move(text));
  }

  if (!dict) return;
  const auto diffs = doc.lookup(*dict, "Differences");
  const auto* array = diffs->as_array();
  if (!array) return;
  std::uint32_t code = 0;
  for (const Object& element : *array) {
    if (element.kind() == Object::Kind::Integer) {
      const std::int64_t v = *element.as_int();
      // An integer sets the code for the names that follow: [39 /x 96 /y /z] puts the names at 39,
      // 96 and 97. A negative number counts as 0.
      code = static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 0xFFFFFFFF));
    } else if (const auto name = element.as_name()) {
      if (const auto c = glyph_unicode(folium_fonts::utf::lossy_utf8(*name))) {
        std::string text;
        folium_fonts::utf::append_utf8(text, *c);
        map.insert_or_assign(code, std::move(text));
      } else {
        // A name without a known character must not leave the base table's character standing for
        // this code.
        map.erase(code);
      }
      // Stops at the highest code instead of wrapping to 0, where further names would overwrite
      // the low codes.
      if (code != 0xFFFFFFFF) ++code;
    }
  }
}

}  // namespace folium_fonts::encodings
