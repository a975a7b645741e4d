#pragma once
// Checking font files and embedding them whole into a document as Type0 fonts with a
// CIDFontType2 (TrueType outlines) or CIDFontType0 (CFF outlines) descendant and a
// ToUnicode map, plus the face names and coverage used to pick fonts.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"
#include "folium/fonts/loom.hpp"

namespace folium_fonts::embedding {

using FontBytes = std::span<const std::uint8_t>;

/// Why a font was refused.
enum class EmbedError : std::uint8_t {
  TooLarge,
  NotStandalone,
  Variable,
  NoOutlines,
  Restricted,
  NoUnicode,
  TooManyMappings,
  GlyphOutside,
  NoFamilyName,
  FamilyExcluded,
  AdobeExcluded,
  NoOpenLicence,
  MappingBudget,
  GlyphLimit,
  UnavailableGlyph,
  InvalidAdvance,
  InvalidFamilyName,
  NoBounds,
  CidUnmapped,
};
/// The message shown to the user.
std::string_view message(EmbedError e);

/// The technical checks every embedding runs first.
std::expected<void, EmbedError> validate(FontBytes font);
/// The stricter checks of a font picked from the installed fonts: names, family and
/// foundry exclusions, and an open licence declared in the name table.
std::expected<void, EmbedError> validate_document_input(FontBytes font);
/// (family name, PostScript name); the PostScript name falls back to the family without
/// spaces.
std::expected<std::pair<std::string, std::string>, EmbedError> names(FontBytes font);
/// The part after the last '+', ASCII letters and digits only, lower-case.
std::string face_key(std::string_view name);
/// The face-table entries whose family, or family and style, has the key of `name`.
std::vector<loom::LoomFont> matching_faces(std::string_view name);
/// Whether the font maps every character of `text` (line breaks skipped) to a glyph.
bool covers(FontBytes font, std::string_view text);

/// One code of `embed_mapping`: the text it stands for and the glyph that draws it.
struct Pair {
  std::string text;
  std::uint32_t glyph = 0;
};

/// Embeds the font so that every character of its Unicode map can be written; returns
/// the resource name it was registered under in `fonts`.
std::expected<std::string, EmbedError> embed(folium_cos::document::Document& doc,
                                             folium_cos::object::Dict& fonts, FontBytes font,
                                             std::string_view name);
/// Embeds the font with one two-byte code per pair (pair i gets code i + 1). On failure
/// neither the document nor `fonts` changes.
std::expected<std::string, EmbedError> embed_mapping(folium_cos::document::Document& doc,
                                                     folium_cos::object::Dict& fonts,
                                                     FontBytes font, std::string_view name,
                                                     const std::vector<Pair>& pairs);
/// A reference to a new stream with an empty dictionary holding `data`.
folium_cos::object::Object stream(folium_cos::document::Document& doc,
                                  std::vector<std::uint8_t> data);

namespace detail {
/// What embedding needs from a CFF font program.
struct CffInfo {
  bool cid_keyed = false;
  std::vector<std::uint16_t> cids;  // CID of each glyph id (CID-keyed only)
};
/// Reads the header, the INDEXes, the top DICT and, for a CID-keyed font, its charset;
/// nothing when the program is malformed.
std::optional<CffInfo> read_cff(std::span<const std::uint8_t> cff);
}  // namespace detail

}  // namespace folium_fonts::embedding
