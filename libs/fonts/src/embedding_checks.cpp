/*
 * Decides whether a font program may be embedded, and answers which names it carries, which
 * installed faces match a name and whether it can show a text. The checks are layered: validate
 * looks at structure and embedding permission, names runs it before reading the name table, and
 * validate_document_input runs names before applying the family, maker and licence rules, so an
 * early error passes through unchanged. Name comparisons go through face_key on both sides. covers
 * stands apart and consults the cmap without running validate.
 */
#include <algorithm>

#include "folium/fonts/cmap_select.hpp"
#include "folium/fonts/embedding.hpp"
#include "folium/fonts/name_table.hpp"
#include "folium/fonts/sfnt.hpp"

namespace folium_fonts::embedding {

using sfnt::tag;

// The switch has no default; the return after it serves a value that matches none of the cases.
std::string_view message(EmbedError e) {
  switch (e) {
    case EmbedError::TooLarge:
      return "the selected font exceeds 16 MiB";
    case EmbedError::NotStandalone:
      return "select a standalone TrueType/OpenType font (not a font collection)";
    case EmbedError::Variable:
      return "select a static instance of this variable font before embedding";
    case EmbedError::NoOutlines:
      return "the selected font has no usable TrueType/CFF outlines and metrics";
    case EmbedError::Restricted:
      return "this font's embedding permissions prohibit editable outline embedding";
    case EmbedError::NoUnicode:
      return "the selected font has no Unicode mapping or valid units per em";
    case EmbedError::TooManyMappings:
      return "the selected font has too many Unicode mappings for one PDF font";
    case EmbedError::GlyphOutside:
      return "the selected font maps Unicode to a glyph outside its program";
    case EmbedError::NoFamilyName:
      return "the font has no family name";
    case EmbedError::FamilyExcluded:
      return "this font family is excluded by the project's asset policy";
    case EmbedError::AdobeExcluded:
      return "Adobe-authored font assets are excluded by the project's asset policy";
    case EmbedError::NoOpenLicence:
      return "select an openly licensed font whose name table declares its licence (OFL, Apache, "
             "Ubuntu, "
             "Bitstream Vera or MIT)";
    case EmbedError::MappingBudget:
      return "shaped font mapping exceeds its budget";
    case EmbedError::GlyphLimit:
      return "font glyph limit";
    case EmbedError::UnavailableGlyph:
      return "font contains an unavailable shaped glyph";
    case EmbedError::InvalidAdvance:
      return "font contains an invalid advance";
    case EmbedError::InvalidFamilyName:
      return "the font family name is invalid";
    case EmbedError::NoBounds:
      return "font has no outline bounds";
    case EmbedError::CidUnmapped:
      return "the CID-keyed font has no character set entry for a glyph";
  }
  return "font error";
}

namespace {

// 16 * 1024 * 1024, the 16 MiB named in the TooLarge message; a font of exactly this size is
// accepted.
constexpr std::size_t MAX_FONT = 16777216;
// A font must stay below this number, so at most 65534 mappings pass, the same number of pairs
// that embed_mapping can give codes to.
constexpr std::size_t MAPPING_LIMIT = 65535;

}  // namespace

// The order of the tests decides which error a font with several problems reports. Later reads
// also rely on earlier size checks.
std::expected<void, EmbedError> validate(FontBytes font) {
  if (font.size() > MAX_FONT) return std::unexpected(EmbedError::TooLarge);
  if (!sfnt::is_single_font(font)) return std::unexpected(EmbedError::NotStandalone);
  auto fvar = sfnt::table(font, tag("fvar"));
  if (fvar && fvar->size() >= 16) return std::unexpected(EmbedError::Variable);
  const auto glyf = sfnt::table(font, tag("glyf"));
  const auto cff = sfnt::table(font, tag("CFF "));
  // The CFF program is parsed just when there is no glyf table to supply the outlines.
  const bool outlines = glyf.has_value() || (cff && detail::read_cff(*cff).has_value());
  const auto head = sfnt::table(font, tag("head"));
  const auto hhea = sfnt::table(font, tag("hhea"));
  // 54 and 36 bytes are the full lengths of head and hhea, so the read at head offset 18 further
  // down stays in bounds.
  if (!outlines || !head || head->size() < 54 || !hhea || hhea->size() < 36 ||
      !sfnt::table(font, tag("hmtx"))) {
    return std::unexpected(EmbedError::NoOutlines);
  }
  auto os2 = sfnt::table(font, tag("OS/2"));
  // Offset 8 holds the embedding permissions: 0x0002 is restricted, 0x0004 preview and print,
  // 0x0200 bitmaps only. One of them is enough to refuse, while 0x0008, editable embedding,
  // passes.
  if (os2 && os2->size() >= 78 && (sfnt::u16(*os2, 8) & (0x0002 | 0x0004 | 0x0200)) != 0) {
    return std::unexpected(EmbedError::Restricted);
  }
  const auto cmap = sfnt::table(font, tag("cmap"));
  const auto sub = cmap ? cmap_select::preferred(*cmap) : std::nullopt;
  if (sfnt::u16(*head, 18) == 0 || !sub) return std::unexpected(EmbedError::NoUnicode);
  const auto maxp = sfnt::table(font, tag("maxp"));
  // Without maxp the count is 0, so a mapping to any glyph but 0 is reported as outside.
  const std::uint32_t glyphs = maxp ? sfnt::u16(*maxp, 4) : 0;
  std::size_t count = 0;
  bool outside = false;
  sub->each([&](std::uint32_t, std::uint32_t g) {
    ++count;
    if (g != 0 && g >= glyphs) outside = true;
    // Ends the walk at the 65535th mapping, so count can reach the limit but not exceed it.
    // Mappings to glyph 0 count too.
    return count < MAPPING_LIMIT;
  });
  if (count == 0) return std::unexpected(EmbedError::NoUnicode);
  // Tested before outside, because a walk cut short has not looked at all glyphs.
  if (count >= MAPPING_LIMIT) return std::unexpected(EmbedError::TooManyMappings);
  if (outside) return std::unexpected(EmbedError::GlyphOutside);
  return {};
}

std::expected<std::pair<std::string, std::string>, EmbedError> names(FontBytes font) {
  if (auto v = validate(font); !v) return std::unexpected(v.error());
  const auto name = sfnt::table(font, tag("name"));
  const sfnt::Bytes table = name ? *name : sfnt::Bytes{};
  // Name id 1 is the family and 6 the PostScript name; the family is required, the other can be
  // derived from it.
  auto family = name_table::find(table, 1);
  if (!family) return std::unexpected(EmbedError::NoFamilyName);
  auto postscript = name_table::find(table, 6);
  if (!postscript) {
    std::string joined = *family;
    // "Foo Sans" yields "FooSans", as PostScript names contain no spaces.
    std::erase(joined, ' ');
    postscript = joined;
  }
  return std::pair{*family, *postscript};
}

namespace {

// The texts of every record with `id`, in record order, joined; an unreadable record
// ends the list.
std::string joined(sfnt::Bytes table, std::uint16_t id) {
  std::string out;
  for (const auto& r : name_table::records(table)) {
    if (r.name_id != id) continue;
    auto t = name_table::text(r);
    if (!t) break;
    out += *t;
  }
  return out;
}

}  // namespace

std::expected<void, EmbedError> validate_document_input(FontBytes font) {
  auto n = names(font);
  if (!n) return std::unexpected(n.error());
  const std::string key = face_key(n->first);
  // These prefixes are written in face_key form, lower case without spaces, so "Noto Sans CJK JP"
  // is caught as "notosanscjkjp".
  for (const char* p : {"sourcehan", "sourcesans", "sourceserif", "notosanscjk", "notoserifcjk"}) {
    if (key.starts_with(p)) return std::unexpected(EmbedError::FamilyExcluded);
  }
  const auto name = sfnt::table(font, tag("name"));
  const sfnt::Bytes table = name ? *name : sfnt::Bytes{};
  std::string makers = joined(table, 0) + joined(table, 8);
  std::transform(makers.begin(), makers.end(), makers.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  if (makers.find("adobe") != std::string::npos) return std::unexpected(EmbedError::AdobeExcluded);
  // Id 13 is the licence description. It is searched with its case kept, which is why the SIL
  // licence is listed in two spellings; one phrase found anywhere in the text is enough.
  const std::string licence = joined(table, 13);
  bool open = false;
  for (const char* l : {"SIL OPEN FONT", "SIL Open Font", "Apache License", "Ubuntu Font Licence",
                        "Bitstream Vera", "MIT License"}) {
    if (licence.find(l) != std::string::npos) open = true;
  }
  if (!open) return std::unexpected(EmbedError::NoOpenLicence);
  return {};
}

// Reduces a name to lower-case ASCII letters and digits after its last plus sign, which drops a
// subset prefix: "ABCDEF+Foo Sans-Bold" becomes "foosansbold". Other characters vanish, so a name
// written wholly in another script gives an empty key.
std::string face_key(std::string_view name) {
  const auto plus = name.rfind('+');
  if (plus != std::string_view::npos) name = name.substr(plus + 1);
  std::string out;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += c;
    }
  }
  return out;
}

std::vector<loom::LoomFont> matching_faces(std::string_view name) {
  const std::string key = face_key(name);
  std::vector<loom::LoomFont> out;
  for (const auto& f : loom::faces()) {
    // A family name by itself returns all of its styles, while "Foo Bold" finds the Bold style of
    // family Foo through the joined form.
    if (face_key(f.family) == key || face_key(f.family + " " + f.style) == key) out.push_back(f);
  }
  return out;
}

bool covers(FontBytes font, std::string_view text) {
  if (!sfnt::is_single_font(font)) return false;
  const auto cmap = sfnt::table(font, tag("cmap"));
  std::optional<cmap_select::Subtable> sub;
  // Four bytes are the cmap header; with less, sub stays empty.
  if (cmap && cmap->size() >= 4) sub = cmap_select::preferred(*cmap);
  for (char32_t c : sfnt::chars(text)) {
    if (c == '\n' || c == '\r') continue;
    // Without a subtable the first character that needs a glyph fails, yet an empty text, or one
    // made of line breaks alone, still counts as covered.
    if (!sub || cmap_select::map(*sub, c) == 0) return false;
  }
  return true;
}

}  // namespace folium_fonts::embedding
