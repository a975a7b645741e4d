// Building font metrics from a font dictionary.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>

#include "code_bytes.hpp"
#include "folium/cos/ascii.hpp"
#include "folium/fonts/cmap_select.hpp"
#include "folium/fonts/embedded_sfnt.hpp"
#include "folium/fonts/encodings.hpp"
#include "folium/fonts/metrics.hpp"
#include "folium/fonts/sfnt.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "utf.hpp"

namespace folium_fonts::pdf {
namespace {

using folium_cos::object::Dict;
using folium_cos::object::Object;

// An empty result is kept apart from 0, so callers can tell a missing entry from a zero and keep
// their defaults.
std::optional<double> number(const Object& o) {
  if (o.kind() != Object::Kind::Integer && o.kind() != Object::Kind::Real) return std::nullopt;
  return o.as_f64();
}

// A number clamped to the 32-bit code range and truncated; NaN counts as 0.
std::uint32_t clamp_u32(double v) {
  // Written as a negation so that NaN, for which comparisons are false, ends up here too.
  if (!(v > 0)) return 0;
  // Converting a double outside the integer's range is undefined, so the top is cut off before the
  // cast. 65.9 becomes 65.
  if (v >= 4294967295.0) return 0xFFFFFFFF;
  return static_cast<std::uint32_t>(v);
}

using folium_cos::ascii::ascii_lower;

// The value of a key only when it is a direct name (a reference counts as absent).
std::optional<std::string_view> direct_name(const Dict& d, std::string_view key) {
  const Object* v = d.get(key);
  return v ? v->as_name() : std::nullopt;
}

bool has_subset_prefix(std::string_view name) {
  // A subset tag is six capital letters and a plus sign, as in "ABCDEF+Name"; the length check
  // comes first so that index 6 exists.
  if (name.size() < 7 || name[6] != '+') return false;
  return std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool contains_any(std::string_view hay, std::initializer_list<std::string_view> needles) {
  return std::any_of(needles.begin(), needles.end(),
                     [&](std::string_view n) { return hay.find(n) != std::string_view::npos; });
}

// Empty when the value is not a stream or cannot be decoded within the limit.
std::optional<std::vector<std::uint8_t>> stream_data(const detail::Resolver& doc,
                                                     const Object& value) {
  const auto* s = value.as_stream();
  if (!s) return std::nullopt;
  return doc.decoded(*s, FONT_STREAM_LIMIT);
}

std::string_view as_view(const std::vector<std::uint8_t>& v) {
  return {reinterpret_cast<const char*>(v.data()), v.size()};
}

// Reads the two forms of a /W array: a first CID with a list of widths, or a first CID, a last CID
// and one width. [3 [500 600] 10 20 700] stores 500 for CID 3, 600 for CID 4, and a range from 10
// to 20 at 700.
void read_w(const detail::Resolver& doc, const Object& w, Metrics& m) {
  const auto* arr = w.as_array();
  if (!arr) return;
  const std::size_t n = arr->size();
  std::size_t i = 0;
  while (i < n) {
    const auto head = doc.resolve((*arr)[i]);
    const auto first_num = number(*head);
    // Without a number at the head there is no telling where the next entry starts, so reading
    // ends; the entries read so far stay.
    if (!first_num || i + 1 >= n) break;
    const std::uint32_t first = clamp_u32(*first_num);
    const auto next = doc.resolve((*arr)[i + 1]);
    if (const auto* list = next->as_array()) {
      for (std::size_t j = 0; j < list->size(); ++j) {
        // Added in 64 bits so that a list starting near the top of the range ends there instead of
        // wrapping to low CIDs.
        const std::uint64_t cid = std::uint64_t{first} + j;
        if (cid > 0xFFFFFFFFull) break;
        const auto element = doc.resolve((*list)[j]);
        // An element that is not a number stores nothing, yet it still uses up its CID, so the
        // widths after it keep their places.
        if (const auto width = number(*element))
          m.w_widths.insert_or_assign(static_cast<std::uint32_t>(cid), *width);
      }
      i += 2;
    } else {
      // A last entry cut short before its width is dropped.
      if (i + 2 < n) {
        const auto last_num = number(*next);
        const auto width_obj = doc.resolve((*arr)[i + 2]);
        const auto width = number(*width_obj);
        if (last_num && width) m.w_ranges.push_back({first, clamp_u32(*last_num), *width});
      }
      i += 3;
    }
  }
}

// Takes style and vertical extent from the font descriptor. It only ever turns bold and italic on,
// so read_names can add to them afterwards from the font's name.
void read_descriptor(const detail::Resolver& doc, const Dict& fd, bool type3, Metrics& m) {
  std::uint32_t flags = 0;
  if (const auto f = number(*doc.lookup(fd, "Flags"))) {
    const double t = std::trunc(*f);
    // A value that is negative, too large or NaN fails this test and leaves the flags at 0.
    if (t >= 0 && t <= 4294967295.0) flags = static_cast<std::uint32_t>(t);
  }
  const auto angle = number(*doc.lookup(fd, "ItalicAngle"));
  // 64 is the Italic flag of a PDF font descriptor, and 262144 below is ForceBold.
  if ((flags & 64) || (angle && std::fabs(*angle) > 0.1)) m.italic = true;
  const auto weight = number(*doc.lookup(fd, "FontWeight"));
  if ((flags & 262144) || (weight && *weight >= 600)) m.bold = true;

  const auto ascent = number(*doc.lookup(fd, "Ascent"));
  // A Type 3 font without /Ascent keeps the value from_dict worked out from its bounding box;
  // other fonts fall to the default. The descent below follows the same rule.
  if (!type3 || ascent) {
    const double a = ascent ? *ascent / 1000 : 0;
    // 718 gives 0.718 and 2000 is cut to 1.5. A value of 0.3 or less, such as the 0.2 from 200, is
    // not believed and becomes 0.9.
    m.ascent = a > 1.5 ? 1.5 : (a > 0.3 ? a : 0.9);
  }
  const auto descent = number(*doc.lookup(fd, "Descent"));
  if (!type3 || descent) {
    const double d = descent ? *descent / 1000 : 0;
    // -207 gives -0.207 and -900 is cut to -0.6. Zero, a positive number or a tiny descent becomes
    // -0.25.
    m.descent = d < -0.6 ? -0.6 : (d < -0.05 ? d : -0.25);
  }
}

void read_names(const Dict& font, const std::optional<Dict>& fd, bool type3, Metrics& m) {
  std::optional<std::string_view> name = direct_name(font, "BaseFont");
  // Only a Type 3 font without /BaseFont takes its name from the descriptor.
  if (!name && type3 && fd) name = direct_name(*fd, "FontName");
  m.base_font = name ? utf::lossy_utf8(*name) : std::string();

  const std::string& b = m.base_font;
  // Asks for eight characters, so that a name follows the tag.
  m.subset = b.size() >= 8 && has_subset_prefix(b);

  std::string words = ascii_lower(b);
  // The tag must go before the search for style words, or "ABBOLD+Name" would count as bold.
  if (const auto plus = words.find('+'); plus != std::string::npos) words.erase(0, plus + 1);
  if (contains_any(words, {"bold", "black", "heavy", "semibold", "demi"})) m.bold = true;
  if (contains_any(words, {"italic", "oblique", "slanted"})) m.italic = true;
}

// These code points run from the Devanagari block through the Malayalam block.
bool indic(char32_t c) { return c >= 0x0900 && c <= 0x0D7F; }

bool text_has_indic(std::string_view s) {
  for (std::size_t pos = 0; pos < s.size();) {
    if (indic(utf::next_utf8(s, pos))) return true;
  }
  return false;
}

bool legacy_indic_name(std::string_view base_font) {
  std::string_view name = base_font;
  // Removes the tag so that the tests for a leading "aps-" or "dv-" below see the start of the
  // real name.
  if (has_subset_prefix(name)) name.remove_prefix(7);
  const std::string lower = ascii_lower(name);
  return contains_any(lower,
                      {"kruti", "devlys", "chanakya", "shusha", "shivaji", "walkman", "akruti"}) ||
         lower.starts_with("aps-") || lower.starts_with("dv-");
}

bool maps_give_indic(const Unicode& u) {
  for (const auto& [_, entry] : u.explicit_map) {
    if (text_has_indic(entry.second)) return true;
  }
  for (const auto& [_, text] : u.encoding_map) {
    if (text_has_indic(text)) return true;
  }
  for (const auto& r : u.ranges) {
    // Looking at single UTF-16 units is enough: the range tested lies in the basic plane, and
    // surrogates have values above it.
    if (std::any_of(r.dest.begin(), r.dest.end(), [](std::uint16_t unit) { return indic(unit); }))
      return true;
  }
  return false;
}

// The standard font a simple font without /Widths is drawn in: its class and style.
std::string_view standard_face(const Metrics& m) {
  switch (m.standard_class) {
    case CLASS_HELVETICA:
      return m.bold ? "Helvetica-Bold" : "Helvetica";
    case CLASS_TIMES:
      if (m.bold) return m.italic ? "Times-BoldItalic" : "Times-Bold";
      return m.italic ? "Times-Italic" : "Times-Roman";
    // read_standard_advances has already returned for the other classes, so it does not look up a
    // table under an empty name.
    default:
      return {};
  }
}

// Fills `standard_advances` from the standard font's own metrics: Helvetica and Times by
// the character each code's encoding gives, Courier 600 throughout, Symbol and ZapfDingbats
// by code in their built-in encodings.
void read_standard_advances(Metrics& m) {
  // from_dict starts from fallback(), whose advances must not live on in a font that has no
  // standard class.
  m.standard_advances.clear();
  if (m.standard_class == CLASS_NONE) return;
  // Codes for which no width is found below keep the default width.
  m.standard_advances.assign(256, m.default_width);
  if (m.standard_class == CLASS_COURIER) {
    std::fill(m.standard_advances.begin(), m.standard_advances.end(), 600.0);
    return;
  }
  if (m.standard_class == CLASS_SYMBOL) {
    const auto table = folium_fonts::symbolic_widths(
        ascii_lower(m.base_font).find("dingbats") != std::string::npos ? "ZapfDingbats" : "Symbol");
    // The table begins at code 32, and a zero in it means that there is no width to take.
    for (std::size_t code = 32; code < 256; ++code)
      if (const std::uint16_t w = (*table)[code - 32]; w != 0) m.standard_advances[code] = w;
    return;
  }
  // The width tables are ordered by WinAnsi byte, so each code goes through its character. With
  // the MacRoman encoding, code 138 is U+00E4, which is byte 228 in WinAnsi and so entry 196 of
  // the table.
  const auto table = folium_fonts::standard_widths(standard_face(m));
  for (const auto& [code, text] : m.unicode.encoding_map) {
    if (code > 255) continue;
    const char32_t c = utf::single_char(text);
    // The value 0xFFFFFFFF means that the text gives no single character to look up.
    if (c == 0xFFFFFFFF) continue;
    const auto byte = folium_fonts::win_ansi_byte(c);
    if (!byte || *byte < 32) continue;
    if (const std::uint16_t w = (*table)[*byte - 32]; w != 0) m.standard_advances[code] = w;
  }
}

// Whole thousandths of an em, the fraction dropped, as a viewer keeps the advances it
// reads from a program.
double thousandths(double advance, double units_per_em) { return std::trunc(advance * 1000.0 / units_per_em); }

// A Type 1 or bare CFF program through FreeType: each code's glyph by the character its
// encoding names (FreeType's Unicode map, made from the glyph names), else by the code in
// the program's own encoding. False when FreeType cannot read the program.
bool read_type1_advances(std::span<const std::uint8_t> program, Metrics& m) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  // The size test comes first, so the cast to FT_Long keeps its value. FreeType reads the program
  // in place, so the bytes must stay until the face is released.
  const bool opened = program.size() < 0x7FFFFFFF &&
                      FT_New_Memory_Face(library, program.data(), static_cast<FT_Long>(program.size()), 0, &face) == 0;
  // The advances are divided by the units per em, so a face that reports none is left alone; the
  // function still returns true for it.
  if (opened && face->units_per_EM > 0) {
    FT_CharMap unicode = nullptr, own = nullptr;
    for (FT_Int i = 0; i < face->num_charmaps; ++i) {
      const FT_Encoding e = face->charmaps[i]->encoding;
      // The first map of each kind wins.
      if (e == FT_ENCODING_UNICODE && !unicode) unicode = face->charmaps[i];
      if ((e == FT_ENCODING_ADOBE_CUSTOM || e == FT_ENCODING_ADOBE_STANDARD || e == FT_ENCODING_ADOBE_EXPERT ||
           e == FT_ENCODING_ADOBE_LATIN_1) && !own)
        own = face->charmaps[i];
    }
    // Advances already taken from the standard font stay for codes that find no glyph here.
    if (m.standard_advances.size() < 256) m.standard_advances.assign(256, m.default_width);
    for (FT_ULong code = 0; code < 256; ++code) {
      FT_UInt glyph = 0;
      // Both maps belong to the same face and only one is active at a time, so the map is selected
      // again for each code.
      if (unicode && FT_Set_Charmap(face, unicode) == 0)
        if (const auto text = m.unicode.encoding_map.find(static_cast<std::uint32_t>(code));
            text != m.unicode.encoding_map.end())
          if (const char32_t c = utf::single_char(text->second); c != 0xFFFFFFFF) glyph = FT_Get_Char_Index(face, c);
      // Glyph 0 means not found, whether the code has no character or the Unicode map lacks it.
      if (glyph == 0 && own && FT_Set_Charmap(face, own) == 0) glyph = FT_Get_Char_Index(face, code);
      FT_Fixed advance = 0;
      if (glyph != 0 && FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) == 0)
        m.standard_advances[code] = thousandths(static_cast<double>(advance), face->units_per_EM);
    }
  }
  // The face goes before its library, since releasing the library destroys the faces still open in
  // it.
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return opened;
}

// A simple font without /Widths whose TrueType or OpenType program is embedded is drawn
// with the program's own advances: each code's glyph found as a viewer finds it, through
// the character its encoding names in a Unicode map, else the symbol map at U+F000 + code
// or the code itself, else the first subtable that maps the code. Codes without a glyph
// keep the advance they had. A Type 1 or bare CFF program goes through FreeType.
void read_program_advances(const detail::Resolver& doc, const Dict& fd, Metrics& m) {
  // Tries the three places a program may be embedded. An entry that is no stream, cannot be
  // decoded or cannot be read moves on to the next, and the first readable program ends the
  // search.
  for (const char* key : {"FontFile2", "FontFile3", "FontFile"}) {
    const auto value = doc.lookup(fd, key);
    const auto* st = value->as_stream();
    if (!st) continue;
    const auto bytes = doc.decoded(*st, FONT_PROGRAM_LIMIT);
    if (!bytes) continue;
    // The face only views the bytes, so they must stay in scope until the loop over the codes is
    // done.
    const auto face = sfnt::Font::open(std::span<const std::uint8_t>(*bytes));
    if (!face) {
      // What does not open as an sfnt file may still be a Type 1 or bare CFF program.
      if (read_type1_advances(*bytes, m)) return;
      continue;
    }
    const unsigned upem = face->units_per_em();
    // The advances are divided by this value below.
    if (upem == 0) continue;
    const sfnt::Bytes cmap = face->table(sfnt::tag("cmap"));
    const auto sub = cmap_select::preferred(cmap);
    if (m.standard_advances.size() < 256) m.standard_advances.assign(256, m.default_width);
    for (std::uint32_t code = 0; code < 256; ++code) {
      std::uint32_t glyph = 0;
      if (sub && !sub->symbol()) {
        if (const auto text = m.unicode.encoding_map.find(code); text != m.unicode.encoding_map.end())
          if (const char32_t c = utf::single_char(text->second); c != 0xFFFFFFFF) glyph = cmap_select::map(*sub, c);
      } else if (sub) {
        // Code 0x41 is looked up at U+F041 first.
        glyph = sub->glyph(0xF000 + code);
        if (glyph == 0) glyph = sub->glyph(code);
      }
      if (glyph == 0) glyph = cmap_select::first_mapping(cmap, code);
      // An advance of 1139 in a font of 2048 units per em is 556.15 thousandths and is stored as
      // 556.
      if (glyph != 0) m.standard_advances[code] = thousandths(face->advance(glyph), upem);
    }
    return;
  }
}

}  // namespace

// Returns a copy, so the result does not depend on the resolved object. Null is accepted, which
// lets callers pass the result of get() straight in.
std::optional<Dict> dict(const detail::Resolver& doc, const Object* value) {
  if (!value) return std::nullopt;
  const auto r = doc.resolve(*value);
  if (const auto* d = r->dict_view()) return *d;
  return std::nullopt;
}

// An element that is not a number becomes 0 instead of being left out, because a width's position
// tells its code. An absent array gives an empty list, which from_dict takes as a font without
// widths.
std::vector<double> nums(const detail::Resolver& doc, const Object* value) {
  std::vector<double> out;
  if (!value) return out;
  const auto r = doc.resolve(*value);
  const auto* arr = r->as_array();
  if (!arr) return out;
  out.reserve(arr->size());
  for (const Object& e : *arr) out.push_back(number(*doc.resolve(e)).value_or(0));
  return out;
}

// Keeps the lowest code for a character whatever order the entries arrive in: if both 160 and 32
// show a space, 32 is kept.
void keep(std::unordered_map<char32_t, std::uint32_t>& map, char32_t c, std::uint32_t code) {
  const auto [it, inserted] = map.try_emplace(c, code);
  if (!inserted && code < it->second) it->second = code;
}

// The state used before any dictionary is read: the codes 32 to 126 stand for themselves in both
// directions. The map must be filled before the advances are read, since these are found through
// each code's character.
Metrics Metrics::fallback() {
  Metrics m;
  for (std::uint32_t code = 32; code <= 126; ++code) {
    m.unicode.encoding_map.emplace(code, std::string(1, static_cast<char>(code)));
    m.encode_map.emplace(static_cast<char32_t>(code), code);
  }
  read_standard_advances(m);
  return m;
}

// Reads a font dictionary in steps that build on each other: code space and widths, then style and
// name, then the encoding, then the advances that depend on all of these, then /ToUnicode, and
// last the map back from characters to codes.
Metrics Metrics::from_dict(const detail::Resolver& doc, const Dict& font) {
  Metrics m = fallback();
  // Only a simple font without /Widths, other than Type 3, is given a class again below.
  m.standard_class = CLASS_NONE;
  const std::string_view subtype = direct_name(font, "Subtype").value_or("Type1");
  const bool type3 = subtype == "Type3";
  std::optional<Dict> fd;

  if (subtype == "Type0") {
    m.composite = true;
    m.default_width = 1000;
    // Codes are two bytes long unless an embedded CMap lists its own code space. An encoding given
    // by name, such as Identity-H, is not a stream and so keeps this.
    m.code_space.kind = Codes::Kind::TwoByte;
    if (const auto data = stream_data(doc, *doc.lookup(font, "Encoding"))) {
      CMapRead read = parse_cmap(as_view(*data));
      if (!read.code_space.empty()) {
        m.code_space.kind = Codes::Kind::Ranges;
        m.code_space.ranges = std::move(read.code_space);
      }
      m.cid_ranges = std::move(read.cid_ranges);
    }
    // Stays empty when there is no usable descendant, so the lookups below find nothing and the
    // defaults hold.
    Dict descendant;
    const auto fonts = doc.lookup(font, "DescendantFonts");
    if (const auto* arr = fonts->as_array(); arr && !arr->empty()) {
      if (auto d = dict(doc, &arr->front())) descendant = std::move(*d);
    }
    if (const auto dw = number(*doc.lookup(descendant, "DW"))) m.default_width = *dw;
    read_w(doc, *doc.lookup(descendant, "W"), m);
    fd = dict(doc, descendant.get("FontDescriptor"));
  } else {
    if (const auto fc = number(*doc.lookup(font, "FirstChar"))) m.first_char = clamp_u32(*fc);
    m.widths = nums(doc, font.get("Widths"));
    fd = dict(doc, font.get("FontDescriptor"));
    // Replaces the value taken over from fallback(): codes without a width count as 0 unless the
    // descriptor gives /MissingWidth.
    m.default_width = 0;
    if (fd) {
      if (const auto mw = number(*doc.lookup(*fd, "MissingWidth"))) m.default_width = *mw;
    }
    if (type3) {
      const auto matrix = nums(doc, font.get("FontMatrix"));
      if (matrix.size() == 6) {
        m.scale = matrix[0];
        const auto bbox = nums(doc, font.get("FontBBox"));
        if (bbox.size() == 4 && matrix[3] != 0) {
          // The box is in glyph space and the matrix brings it to text space. With a vertical
          // factor of 0.01 a top of 80 gives 0.8, while a top of 30 is raised from 0.3 to 0.5; a
          // bottom of 0 becomes -0.1.
          m.ascent = std::max(bbox[3] * matrix[3], 0.5);
          m.descent = std::min(bbox[1] * matrix[3], -0.1);
        }
      }
    } else if (m.widths.empty()) {
      // The first word found in the name decides, and a name with none of them, or no name at all,
      // counts as Helvetica.
      const auto base = direct_name(font, "BaseFont");
      const std::string name = ascii_lower(base ? utf::lossy_utf8(*base) : std::string());
      if (name.find("courier") != std::string::npos)
        m.standard_class = CLASS_COURIER;
      else if (name.find("times") != std::string::npos)
        m.standard_class = CLASS_TIMES;
      else if (contains_any(name, {"symbol", "dingbats"}))
        m.standard_class = CLASS_SYMBOL;
      else
        m.standard_class = CLASS_HELVETICA;
    }
  }

  // Both calls must come before the advances are read, because bold and italic choose the standard
  // face.
  if (fd) read_descriptor(doc, *fd, type3, m);
  read_names(font, fd, type3, m);

  switch (m.code_space.kind) {
    case Codes::Kind::OneByte:
      m.code_len = 1;
      break;
    case Codes::Kind::TwoByte:
      m.code_len = 2;
      break;
    case Codes::Kind::Ranges:
      // The length of the last range stands for the whole code space.
      m.code_len = m.code_space.ranges.empty() ? 2 : m.code_space.ranges.back().bytes;
      break;
  }

  // Replaces the ASCII maps that came with fallback(), so that none of their entries mix with this
  // font's own.
  m.unicode = Unicode::make_default();
  m.encode_map.clear();
  if (!m.composite) encodings::read_encoding(doc, font, m.unicode);
  // Needs the encoding just read, and has to run before the embedded program, whose advances
  // overwrite these where it has a glyph.
  read_standard_advances(m);
  if (!m.composite && !type3 && m.widths.empty() && fd) read_program_advances(doc, *fd, m);
  // Read after the advances, so /ToUnicode has no say in which glyph a code's advance comes from.
  if (const auto data = stream_data(doc, *doc.lookup(font, "ToUnicode"))) {
    parse_to_unicode(as_view(*data), m.unicode);
  } else {
    m.unicode.build_index();
  }

  auto enter = [&](std::uint32_t code, std::string_view text) {
    const char32_t c = utf::single_char(text);
    // A code that the font's code space cannot write back is no way to show `c`.
    if (c != 0xFFFFFFFF && m.shows(code, c) && internal::written_length(m, code))
      keep(m.encode_map, c, code);
  };
  // The order of the two loops does not matter, since keep() settles on the lowest code. Entries
  // in the ranges of the Unicode map are not entered here.
  for (const auto& [code, entry] : m.unicode.explicit_map) enter(code, entry.second);
  for (const auto& [code, text] : m.unicode.encoding_map) enter(code, text);

  // The name alone is not enough: at least one code must also map to Indic text.
  m.legacy_indic = legacy_indic_name(m.base_font) && maps_give_indic(m.unicode);
  return m;
}

}  // namespace folium_fonts::pdf
