/*
 * Adds a font program to a document as a Type0 font and registers it in a resource dictionary,
 * returning the resource name. Pairs of text and glyph come from the font's own cmap or straight
 * from the caller, and pair i gets the two-byte code i + 1. One Embedding object then carries the
 * work through read_program, map_codes, describe and add_objects, in that order, since later steps
 * use the parsed font, scale and strings left by earlier ones. The first three can fail but change
 * nothing outside the object, so an error leaves both the document and the dictionary as they
 * were.
 */
#include "folium/fonts/embedding.hpp"

#include <cmath>
#include <map>

#include "folium/cos/utf8.hpp"
#include "folium/fonts/cmap_select.hpp"
#include "folium/fonts/sfnt.hpp"

namespace folium_fonts::embedding {

using folium_cos::document::Document;
using namespace folium_cos::object;
using sfnt::tag;

namespace {

// Codes run from 1, so the last pair gets 65534 (0xFFFE), which still fits two bytes, and code 0
// stays free.
constexpr std::size_t MAX_PAIRS = 65534;
constexpr std::size_t MAX_PAIR_TEXT = 4096;
// A CMap section between its begin and end operators may hold at most 100 entries.
constexpr std::size_t BLOCK = 100;
// Bounds the search for a reusable program; past this many objects a second copy is stored
// instead.
constexpr std::size_t REUSE_SCAN = 8192;

const char* const HEX = "0123456789ABCDEF";

// Writes the low 16 bits as four digits and drops anything above them, so larger values must be
// split first.
void hex4(std::string& out, std::uint32_t v) {
  for (int shift = 12; shift >= 0; shift -= 4) out += HEX[(v >> shift) & 0xF];
}

// The text as UTF-16 code units in hexadecimal.
std::string utf16_hex(std::string_view text) {
  std::string out;
  for (char32_t c : sfnt::chars(text)) {
    if (c >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give D83D and whose
      // lower ten bits give DE00.
      const char32_t v = c - 0x10000;
      hex4(out, 0xD800 + (v >> 10));
      hex4(out, 0xDC00 + (v & 0x3FF));
    } else {
      hex4(out, c);
    }
  }
  return out;
}

// Opens the CMap that CMAP_TRAILER closes; the two must stay matched in their begin and end
// operators. Type 2 is used for the map to Unicode, type 1 for the map to CIDs.
std::string cmap_header(std::string_view name, int type) {
  return "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CMapName /" +
         std::string(name) + " def\n/CMapType " + std::to_string(type) +
         " def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
}

const char* const CMAP_TRAILER =
    "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

Object name(std::string_view n) { return Object::name(n); }

Dict system_info() {
  Dict d;
  d.set("Registry", PdfString{"Adobe", false});
  d.set("Ordering", PdfString{"Identity", false});
  d.set("Supplement", 0);
  return d;
}

Object raw_stream(Dict d, std::string_view text) {
  return Object(
      Stream::from_raw(std::move(d), std::vector<std::uint8_t>(text.begin(), text.end())));
}

}  // namespace

Object stream(Document& doc, std::vector<std::uint8_t> data) {
  return Object(doc.add(Object(Stream::from_raw(Dict{}, std::move(data)))));
}

std::expected<std::string, EmbedError> embed(Document& doc, Dict& fonts, FontBytes font,
                                             std::string_view name) {
  // Checked before the cmap is read so that an unsuitable font reports its real error.
  // read_program checks again, because embed_mapping can also be entered directly.
  if (auto v = validate(font); !v) return std::unexpected(v.error());
  std::vector<Pair> pairs;
  const auto cmap = sfnt::table(font, tag("cmap"));
  if (auto sub = cmap ? cmap_select::preferred(*cmap) : std::nullopt) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
    sub->each([&](std::uint32_t code, std::uint32_t glyph) {
      // Glyph 0 means no glyph, and surrogates or values above 0x10FFFF are not characters that
      // UTF-8 can encode.
      if (glyph != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF))
        found.emplace_back(code, glyph);
      return true;
    });
    pairs.reserve(found.size());
    for (auto [code, glyph] : found) {
      std::string text;
      folium_cos::utf8::append_utf8(text, static_cast<char32_t>(code));
      pairs.push_back({std::move(text), glyph});
    }
  }
  return embed_mapping(doc, fonts, font, name, pairs);
}

namespace {


// One font program on its way into the document as a Type0 font: every check first, then
// the objects.
struct Embedding {
  using Step = std::expected<void, EmbedError>;

  // The references, the font span and the name view are borrowed, so what they point to must
  // outlive this object. These five members come first because embed_mapping initialises them by
  // position.
  Document& doc;
  Dict& fonts;
  FontBytes font;
  std::string_view given_name;
  const std::vector<Pair>& pairs;

  std::optional<sfnt::Font> parsed;
  bool truetype = false;
  std::optional<detail::CffInfo> cff;
  double s = 0;  // font units to thousandths of the size
  std::uint32_t glyph_count = 0;

  std::string unicode = cmap_header("FLUnicode", 2);
  std::string glyphs = cmap_header("FLGlyphs", 1);
  // Starts with the two-byte entry for code 0, glyph 0, so that the entry for pair i lands at byte
  // 2 * (i + 1).
  std::vector<std::uint8_t> cid_to_gid{0, 0};
  // Widths in code order, used for TrueType, where the CID equals the code. CFF uses width_by_cid
  // instead, which sorts by CID and keeps one width when several pairs share a glyph.
  Array widths;
  std::map<std::uint32_t, double> width_by_cid;

  std::string base;
  Dict descriptor;

  Step read_program() {
    if (auto v = validate(font); !v) return std::unexpected(v.error());
    if (pairs.size() > MAX_PAIRS) return std::unexpected(EmbedError::MappingBudget);
    for (const auto& p : pairs) {
      if (p.text.size() > MAX_PAIR_TEXT) return std::unexpected(EmbedError::MappingBudget);
    }
    auto opened = sfnt::Font::open(font);
    if (!opened) return std::unexpected(EmbedError::NoOutlines);
    parsed = std::move(*opened);
    truetype = sfnt::table(font, tag("glyf")).has_value();
    // A CID-keyed CFF program draws a CID through its charset, so the codes must name
    // CIDs, not glyph ids.
    if (!truetype) {
      if (auto t = sfnt::table(font, tag("CFF "))) cff = detail::read_cff(*t);
      if (!cff) return std::unexpected(EmbedError::NoOutlines);
    }
    const double upem = parsed->units_per_em();
    // With 2048 units per em, an advance of 1024 becomes 500. validate has already refused a head
    // table that declares zero units.
    s = 1000.0 / upem;
    const auto maxp = sfnt::table(font, tag("maxp"));
    // Without maxp the count is 0, which makes map_code refuse every glyph.
    glyph_count = maxp ? sfnt::u16(*maxp, 4) : 0;
    return {};
  }

  // Code i + 1 for pair i: its CID, width and text in the two CMaps.
  Step map_codes() {
    // 250 pairs make sections of 100, 100 and 50; the count has to precede its entries, so it is
    // worked out first.
    for (std::size_t start = 0; start < pairs.size(); start += BLOCK) {
      const std::size_t end = std::min(pairs.size(), start + BLOCK);
      const std::string count = std::to_string(end - start);
      unicode += count + " beginbfchar\n";
      glyphs += count + " begincidchar\n";
      for (std::size_t i = start; i < end; ++i)
        if (auto mapped = map_code(i); !mapped) return mapped;
      unicode += "endbfchar\n";
      glyphs += "endcidchar\n";
    }
    unicode += CMAP_TRAILER;
    glyphs += CMAP_TRAILER;
    return {};
  }

  Step map_code(std::size_t i) {
    const Pair& p = pairs[i];
    // Glyph ids are written as two bytes below, so a larger one would be cut off.
    if (p.glyph > 65535) return std::unexpected(EmbedError::GlyphLimit);
    if (p.glyph == 0 || p.glyph >= glyph_count) return std::unexpected(EmbedError::UnavailableGlyph);
    const double w = parsed->advance(p.glyph) * s;
    if (!std::isfinite(w) || w < 0 || w > 16000) return std::unexpected(EmbedError::InvalidAdvance);
    // The glyph id itself serves as the CID unless the CFF program is CID-keyed; then the charset
    // supplies it, and glyph 5 may be drawn by CID 900, for example.
    std::uint32_t cid = p.glyph;
    if (cff && cff->cid_keyed) {
      if (p.glyph >= cff->cids.size()) return std::unexpected(EmbedError::CidUnmapped);
      cid = cff->cids[p.glyph];
    }
    // High byte first: glyph 0x0123 in pair 0 puts 01 23 at bytes 2 and 3, the entry for code 1.
    cid_to_gid.push_back(static_cast<std::uint8_t>(p.glyph >> 8));
    cid_to_gid.push_back(static_cast<std::uint8_t>(p.glyph & 0xFF));
    widths.push_back(Object(w));
    width_by_cid[cid] = w;
    std::string code;
    hex4(code, static_cast<std::uint32_t>(i + 1));
    glyphs += "<" + code + "> " + std::to_string(cid) + "\n";
    unicode += "<" + code + "> <" + utf16_hex(p.text) + ">\n";
    return {};
  }

  // The font's name and descriptor.
  Step describe() {
    // Keeps ASCII letters, digits, hyphen and underscore, so "Foo Sans (Bold)" becomes
    // "FooSansBold". A name with none of these ends up empty and is refused, while FontFamily
    // keeps the name as given.
    for (char c : given_name) {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
          c == '_')
        base += c;
    }
    if (base.empty() || base.size() > 128) return std::unexpected(EmbedError::InvalidFamilyName);

    const auto box = parsed->bounding_box();
    if (!box) return std::unexpected(EmbedError::NoBounds);
    const double ascent = parsed->ascent() * s;
    descriptor.set("Type", name("FontDescriptor"));
    descriptor.set("FontName", name(base));
    descriptor.set("FontFamily", PdfString{std::string(given_name), false});
    // Bit value 4 marks the font as symbolic, meaning its characters are not limited to the
    // standard Latin set.
    descriptor.set("Flags", 4);
    descriptor.set("ItalicAngle", parsed->italic_angle());
    descriptor.set("Ascent", ascent);
    descriptor.set("Descent", parsed->descent() * s);
    const auto cap = parsed->cap_height();
    // Fonts that state no capital height get the ascent in its place.
    descriptor.set("CapHeight", cap ? *cap * s : ascent);
    descriptor.set("StemV", 80);
    descriptor.set("FontBBox", Array{Object(box->x_min * s), Object(box->y_min * s),
                                     Object(box->x_max * s), Object(box->y_max * s)});
    return {};
  }

  // The program's stream: one an earlier embedding added for the same bytes, or a new one.
  ObjRef font_file() {
    std::size_t seen = 0;
    for (const auto& item : doc.scan_objects()) {
      if (++seen > REUSE_SCAN) break;
      const Stream* st = item.object ? item.object->as_stream() : nullptr;
      // The private FLFullFont key, set below on new streams, picks out candidates, so other
      // streams are passed over without comparing bytes.
      if (!st || !st->dict.contains("FLFullFont")) continue;
      const auto data = st->data.slice();
      // Sizes are compared first, because std::equal reads as many bytes from font as data holds.
      if (data.size() == font.size() && std::equal(data.begin(), data.end(), font.begin())) return item.ref;
    }
    Dict d;
    d.set("Length1", static_cast<std::int64_t>(font.size()));
    if (!truetype) d.set("Subtype", name("OpenType"));
    d.set("FLFullFont", true);
    return doc.add(Object(Stream::from_raw(std::move(d), std::vector<std::uint8_t>(font.begin(), font.end()))));
  }

  // Moves the glyph map or the widths out of the members, so it can run just once per embedding.
  ObjRef add_cid_font(const ObjRef& descriptor_ref) {
    Dict cid_font;
    cid_font.set("Type", name("Font"));
    cid_font.set("Subtype", name(truetype ? "CIDFontType2" : "CIDFontType0"));
    cid_font.set("BaseFont", name(base));
    cid_font.set("CIDSystemInfo", system_info());
    cid_font.set("FontDescriptor", Object(descriptor_ref));
    if (truetype) {
      const ObjRef map_ref = doc.add(Object(Stream::from_raw(Dict{}, std::move(cid_to_gid))));
      cid_font.set("CIDToGIDMap", Object(map_ref));
      // One run starting at CID 1: the first width belongs to code 1, the second to code 2,
      // matching map_codes.
      cid_font.set("W", Array{Object(1), Object(std::move(widths))});
    } else {
      Array w;
      for (auto [cid, width] : width_by_cid) {
        // CIDs may have gaps here, so each one gets its own list: CID 7 with width 500 is written
        // as 7 [500].
        w.emplace_back(cid);
        w.emplace_back(Array{Object(width)});
      }
      cid_font.set("W", std::move(w));
    }
    return doc.add(std::move(cid_font));
  }

  // Every check has passed: from here on objects are added.
  std::string add_objects() {
    // Objects are added from the inside out, because each dictionary needs the reference of the
    // one it points to.
    const ObjRef file_ref = font_file();
    descriptor.set(truetype ? "FontFile2" : "FontFile3", Object(file_ref));
    const ObjRef descriptor_ref = doc.add(std::move(descriptor));
    const ObjRef cid_ref = add_cid_font(descriptor_ref);

    std::optional<ObjRef> glyph_map;
    if (!truetype) {
      // A CMap stream serving as an encoding describes itself as one.
      Dict d;
      d.set("Type", name("CMap"));
      d.set("CMapName", name("FLGlyphs"));
      d.set("CIDSystemInfo", system_info());
      glyph_map = doc.add(raw_stream(std::move(d), glyphs));
    }
    const ObjRef unicode_ref = doc.add(raw_stream(Dict{}, unicode));

    Dict type0;
    type0.set("Type", name("Font"));
    type0.set("Subtype", name("Type0"));
    type0.set("BaseFont", name(base));
    // For TrueType the code is the CID and CIDToGIDMap finds the glyph; for CFF the FLGlyphs CMap
    // turns codes into CIDs.
    type0.set("Encoding", glyph_map ? Object(*glyph_map) : name("Identity-H"));
    type0.set("DescendantFonts", Array{Object(cid_ref)});
    type0.set("ToUnicode", Object(unicode_ref));
    const ObjRef font_ref = doc.add(std::move(type0));

    std::string resource;
    // Takes the first free name: with FLFull0 and FLFull1 present, the font becomes FLFull2, and
    // no existing entry is replaced.
    for (std::uint64_t n = 0;; ++n) {
      resource = "FLFull" + std::to_string(n);
      if (!fonts.contains(resource)) break;
    }
    fonts.set(resource, Object(font_ref));
    return resource;
  }
};

}  // namespace

std::expected<std::string, EmbedError> embed_mapping(Document& doc, Dict& fonts, FontBytes font,
                                                     std::string_view given_name,
                                                     const std::vector<Pair>& pairs) {
  Embedding e{doc, fonts, font, given_name, pairs};
  if (auto done = e.read_program(); !done) return std::unexpected(done.error());
  if (auto done = e.map_codes(); !done) return std::unexpected(done.error());
  if (auto done = e.describe(); !done) return std::unexpected(done.error());
  return e.add_objects();
}

}  // namespace folium_fonts::embedding
