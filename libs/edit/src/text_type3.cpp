// Type3 fallback fonts: glyph procedures from a Japanese face's outlines, the fonts that hold
// them, and the runs of codes that show a text in them.

#include "folium/edit/text_type3.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <unordered_set>

#include "cos_names.hpp"
#include "folium/fonts/cmap_select.hpp"
#include "folium/fonts/sfnt.hpp"
#include "folium/fonts/win_ansi.hpp"

namespace folium_edit::text {

namespace {

using folium_fonts::loom::LoomFont;
using folium_fonts::script::GlyphError;
using folium_fonts::script::GlyphOutline;

// The range also takes in the Hebrew points, so type3_font can test this first and look for points
// only when it holds.
bool hebrew_letter(char32_t c) {
  return (c >= 0x0590 && c <= 0x05FF) || (c >= 0xFB1D && c <= 0xFB4F);
}

// Each range here lies inside those of hebrew_letter. The gaps at U+05BE, U+05C0, U+05C3 and
// U+05C6 are punctuation, which does not count as a point.
bool hebrew_point(char32_t c) {
  return (c >= 0x0591 && c <= 0x05BD) || c == 0x05BF || c == 0x05C1 || c == 0x05C2 || c == 0x05C4 ||
         c == 0x05C5 || c == 0x05C7 || c == 0xFB1E;
}

// Greek, Cyrillic and extended Greek. type3_procedure refits the advance of these characters to
// their ink.
bool proportional(char32_t c) { return (c >= 0x0370 && c <= 0x052F) || (c >= 0x1F00 && c <= 0x1FFF); }

std::string hex2(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", v & 0xFFu);
  return buf;
}

std::string code_point(char32_t c) { return "U+" + folium_fonts::code_point_digits(c); }

// The character's UTF-16 code units, four hex digits each (a surrogate pair above U+FFFF).
std::string utf16_hex(char32_t c) {
  char buf[16];
  if (c > 0xFFFF) {
    // U+20BB7 leaves v = 0x10BB7: the upper bits 0x42 give D842 and the lower ten bits 0x3B7 give
    // DFB7, so the result is D842DFB7.
    const char32_t v = c - 0x10000;
    std::snprintf(buf, sizeof buf, "%04X%04X", static_cast<unsigned>(0xD800 + (v >> 10)),
                  static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
  } else {
    std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(c));
  }
  return buf;
}

Stream plain_stream(std::string_view text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  // No Filter is set, so the bytes stand as plain text and Length is their exact count.
  Dict d;
  d.set("Length", Object(static_cast<std::int64_t>(bytes.size())));
  return Stream::from_raw(std::move(d), std::move(bytes));
}

// Keeps the order of first appearance, since type3_font numbers its codes by it: "ABA" gives A,
// then B.
std::vector<char32_t> distinct(std::string_view text) {
  std::vector<char32_t> out;
  std::unordered_set<char32_t> seen;
  for (const char32_t c : folium_fonts::sfnt::chars(text))
    if (seen.insert(c).second) out.push_back(c);
  return out;
}

// One character ready to be placed in a font. The procedure is written in thousandths of an em,
// while the advance stays in ems.
struct Glyph {
  char32_t c = 0;
  std::string procedure;
  double advance = 0;
};

// The first name of FLJp, FLJp1, FLJp2 ... that `fonts` does not hold. Among size + 1
// candidates one is always free, so the search ends there.
std::string free_name(const Dict& fonts) {
  std::set<std::string_view> used;
  for (const auto& [key, value] : fonts) used.insert(key);
  std::string name = "FLJp";
  // With FLJp and FLJp1 taken, n = 1 yields FLJp1, which is used, and n = 2 yields FLJp2, which
  // ends the loop.
  for (std::size_t n = 1; used.contains(name) && n <= fonts.size(); ++n) name = "FLJp" + std::to_string(n);
  return name;
}

// A character the face maps to a glyph that draws nothing, such as a space: the outline
// reader counts it as missing, yet it has its advance and is shown as an empty glyph.
std::optional<GlyphOutline> blank_glyph(const LoomFont& face, char32_t c) {
  if (!face.data) return std::nullopt;
  const folium_fonts::sfnt::Bytes bytes(face.data->data(), face.data->size());
  if (!folium_fonts::sfnt::is_single_font(bytes)) return std::nullopt;
  auto font = folium_fonts::sfnt::Font::open(bytes);
  if (!font) return std::nullopt;
  const auto sub = folium_fonts::cmap_select::preferred(font->table(folium_fonts::sfnt::tag("cmap")));
  // Glyph 0 is the face's missing-glyph box, so a face without a usable cmap and a character
  // without a mapping both end as "no blank glyph".
  const std::uint32_t glyph = sub ? folium_fonts::cmap_select::map(*sub, c) : 0;
  if (glyph == 0) return std::nullopt;
  const unsigned upem = font->units_per_em() == 0 ? 1 : font->units_per_em();
  const double advance = static_cast<double>(font->advance(glyph)) / upem;
  // A blank glyph is nothing but its advance, so one of zero, below zero or above two ems is
  // rejected and the caller keeps its GlyphMissing error.
  if (!std::isfinite(advance) || advance <= 0 || advance > 2.0) return std::nullopt;
  // Records only whether the glyph issues a drawing call; a lone move already counts as drawing.
  struct Counter final : folium_fonts::sfnt::Pen {
    bool drew = false;
    void move_to(float, float) override { drew = true; }
    void line_to(float, float) override { drew = true; }
    void quad_to(float, float, float, float) override { drew = true; }
    void curve_to(float, float, float, float, float, float) override { drew = true; }
    void close() override {}
  } counter;
  font->draw(glyph, counter);
  if (counter.drew) return std::nullopt;
  GlyphOutline out;
  out.advance = advance;
  // The polylines stay empty, and that is what type3_procedure tests to write a glyph without ink.
  out.bounds = {0, 0, advance, 0};
  return out;
}

std::expected<GlyphOutline, GlyphError> outline_of(const LoomFont& face, char32_t c) {
  auto outline = folium_fonts::script::japanese_glyph_from(face, c);
  // Only a missing glyph gets the second try as a blank. The other errors pass through unchanged,
  // so type3_path can report them apart.
  if (!outline && outline.error() == GlyphError::GlyphMissing) {
    if (auto blank = blank_glyph(face, c)) return *blank;
  }
  return outline;
}

}  // namespace

// A tab does not count although it has no WinAnsi byte. Empty text gives false.
bool needs_type3(std::string_view text) {
  for (const char32_t c : folium_fonts::sfnt::chars(text))
    if (c != '\t' && !folium_fonts::win_ansi_byte(c)) return true;
  return false;
}

EditError no_japanese_font() {
  return EditError::refused(EditError::Kind::NoJapaneseFont);
}

std::vector<LoomFont> japanese_faces() {
  auto faces = folium_fonts::loom::document_faces();
  // A table a test installed stands alone, so that tests choose their faces.
  if (!faces.empty() || folium_fonts::loom::table_generation() > 0) return faces;
  if (auto face = system_japanese_face()) faces.push_back(std::move(*face));
  return faces;
}

// Turns an outline measured in ems into a glyph procedure in thousandths. The advance returned may
// differ from the outline's, so callers must use the returned one for widths.
std::pair<std::string, double> type3_procedure(const GlyphOutline& outline, char32_t c) {
  auto [x0, y0, x1, y1] = outline.bounds;
  double advance = outline.advance;
  double dx = 0;
  const double ink = x1 - x0;
  // Wide cells are narrowed to the ink plus 0.05 em on each side. With ink from 0.3 to 0.7 and an
  // advance of 1, dx is -0.25, the ink moves to 0.05 to 0.45 and the advance becomes 0.5.
  if (proportional(c) && ink > 0 && !outline.polylines.empty() && advance > ink) {
    dx = 0.05 - x0;
    advance = ink + 0.1;
  }
  std::string out;
  if (outline.polylines.empty()) {
    out = pdf_num(advance * 1000) + " 0 0 0 0 0 d1\n";
  } else {
    // The box is rounded outward because d1 promises that no mark falls outside it: a left edge of
    // 50.4 becomes 50 and a right edge of 450.6 becomes 451. With d1 the glyph takes the text's
    // current colour, so the procedure sets none.
    out = pdf_num(advance * 1000) + " 0 " + pdf_num(std::floor((x0 + dx) * 1000)) + " " +
          pdf_num(std::floor(y0 * 1000)) + " " + pdf_num(std::ceil((x1 + dx) * 1000)) + " " +
          pdf_num(std::ceil(y1 * 1000)) + " d1\n";
  }
  for (const auto& contour : outline.polylines) {
    if (contour.empty()) continue;
    for (std::size_t i = 0; i < contour.size(); ++i) {
      out += pdf_num((contour[i].first + dx) * 1000) + " " + pdf_num(contour[i].second * 1000) + (i ? " l\n" : " m\n");
    }
    out += "h\n";
  }
  // One fill covers all the contours together, so that inner contours running the other way stay
  // open as holes. Filling each by itself would close them.
  out += "f\n";
  return {std::move(out), advance};
}

// Draws one character, or turns the outline error into a refusal that names the face and the
// character where these matter.
std::expected<std::pair<std::string, double>, EditError> type3_path(const LoomFont& face, char32_t c) {
  const auto outline = outline_of(face, c);
  if (!outline) {
    switch (outline.error()) {
      case GlyphError::FaceUnavailable:
        return std::unexpected(no_japanese_font());
      case GlyphError::TooComplex:
        return std::unexpected(
            EditError::refused(EditError::Kind::FallbackGlyphTooComplex,
                               {{"family", face.family}, {"character", code_point(c)}}));
      case GlyphError::GlyphMissing:
        break;
    }
    return std::unexpected(
        EditError::refused(EditError::Kind::FallbackHasNoGlyph,
                           {{"family", face.family}, {"character", code_point(c)}}));
  }
  return type3_procedure(*outline, c);
}

// Builds as many fonts as the distinct characters need and adds them to `fonts`. Each refusal
// returns before the first doc.add, so a refused text leaves both `doc` and `fonts` as they were.
std::expected<Type3Fallback, EditError> type3_font(Document& doc, Dict& fonts, std::string_view text) {
  const std::vector<char32_t> chars = distinct(text);
  if (std::ranges::any_of(chars, hebrew_letter)) {
    if (std::ranges::any_of(chars, hebrew_point))
      return std::unexpected(EditError::refused(EditError::Kind::HebrewPoints));
    return std::unexpected(EditError::refused(EditError::Kind::NoHebrewFont));
  }
  if (chars.empty()) return std::unexpected(EditError::refused(EditError::Kind::ReplacementEmpty));
  const std::vector<LoomFont> faces = japanese_faces();
  if (faces.empty()) return std::unexpected(no_japanese_font());

  // The first face that can draw every character wins. If none can, the first face stays chosen,
  // and the glyph loop below then refuses with the first character it cannot draw.
  const LoomFont* face = &faces.front();
  if (faces.size() > 1) {
    for (const LoomFont& f : faces) {
      const bool covers = std::ranges::all_of(
          chars, [&](char32_t c) { return outline_of(f, c).has_value(); });
      if (covers) {
        face = &f;
        break;
      }
    }
  }

  // Every glyph first: a character the face cannot draw refuses before anything is added.
  std::vector<Glyph> glyphs;
  glyphs.reserve(chars.size());
  for (const char32_t c : chars) {
    auto path = type3_path(*face, c);
    if (!path) return std::unexpected(std::move(path.error()));
    glyphs.push_back({c, std::move(path->first), path->second});
  }

  Type3Fallback out;
  out.family = face->family;
  std::string font_name = face->family + "-" + face->style;
  std::erase(font_name, ' ');
  // Each round fills one font. Codes run from 1 and are held in one byte, so TYPE3_GLYPHS must not
  // exceed 255.
  for (std::size_t first = 0; first < glyphs.size(); first += TYPE3_GLYPHS) {
    const std::size_t count = std::min(TYPE3_GLYPHS, glyphs.size() - first);
    const auto index = static_cast<std::uint32_t>(first / TYPE3_GLYPHS);
    Dict procs;
    // The leading 1 is the code of the first name; the names after it take 2, 3 and so on,
    // matching `code` below.
    Array differences{Object(std::int64_t{1})};
    Array widths;
    std::string map;
    for (std::size_t i = 0; i < count; ++i) {
      const Glyph& g = glyphs[first + i];
      const auto code = static_cast<std::uint8_t>(i + 1);
      const std::string name = "g" + hex2(code);
      procs.set(name, Object(doc.add(Object(plain_stream(g.procedure)))));
      differences.push_back(Object::name(name));
      // Widths are whole thousandths, so 0.5126 is stored as 513, while out.advances keeps the
      // unrounded value.
      widths.push_back(Object(std::round(g.advance * 1000.0)));
      map += "<" + hex2(code) + "> <" + utf16_hex(g.c) + ">\n";
      // `index` is used later as a position in out.names, so each round must append exactly one
      // name.
      out.codes[g.c] = {index, code};
      out.advances.emplace_back(g.c, g.advance);
    }
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CMapType 2 def\n1 begincodespacerange\n"
        "<01> <FF>\nendcodespacerange\n" +
        std::to_string(count) + " beginbfchar\n" + map +
        "endbfchar\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    const ObjRef to_unicode = doc.add(Object(plain_stream(cmap)));

    Dict descriptor;
    descriptor.set("Type", Object::name("FontDescriptor"));
    descriptor.set("FontName", Object::name(font_name));
    descriptor.set("FontFamily", Object(PdfString{face->family}));
    // 4 marks the font as symbolic, and 6 adds the serif bit for Mincho faces.
    descriptor.set("Flags", Object(std::int64_t{face->family.find("Mincho") != std::string::npos ? 6 : 4}));
    descriptor.set("ItalicAngle", Object(std::int64_t{0}));
    const ObjRef descriptor_ref = doc.add(std::move(descriptor));

    Dict encoding;
    encoding.set("Type", Object::name("Encoding"));
    encoding.set("Differences", Object(std::move(differences)));
    Dict font;
    font.set("Type", Object::name("Font"));
    font.set("Subtype", Object::name("Type3"));
    font.set("Name", Object::name("FLJapanese"));
    font.set("FontDescriptor", Object(descriptor_ref));
    font.set("FontBBox", Object(Array{Object(std::int64_t{0}), Object(std::int64_t{-300}),
                                      Object(std::int64_t{1000}), Object(std::int64_t{1000})}));
    // Scales thousandths back to ems. It must agree with the factor 1000 in type3_procedure and in
    // Widths.
    font.set("FontMatrix", Object(Array{Object(0.001), Object(std::int64_t{0}), Object(std::int64_t{0}),
                                        Object(0.001), Object(std::int64_t{0}), Object(std::int64_t{0})}));
    font.set("FirstChar", Object(std::int64_t{1}));
    font.set("LastChar", Object(static_cast<std::int64_t>(count)));
    font.set("Widths", Object(std::move(widths)));
    font.set("Encoding", Object(std::move(encoding)));
    font.set("CharProcs", Object(std::move(procs)));
    font.set("ToUnicode", Object(to_unicode));

    // Chosen after the earlier rounds have stored their fonts, so each further font gets a name of
    // its own.
    const std::string name = free_name(fonts);
    fonts.set(name, Object(std::move(font)));
    out.names.push_back(name);
  }
  return out;
}

// Gives nothing at all if a single character has no code, rather than a partial text. Empty text
// gives an empty list.
std::optional<std::vector<Type3Run>> type3_encode(const Type3Fallback& fallback, std::string_view text) {
  std::vector<Type3Run> runs;
  std::optional<std::uint32_t> current;
  for (const char32_t c : folium_fonts::sfnt::chars(text)) {
    const auto it = fallback.codes.find(c);
    if (it == fallback.codes.end() || it->second.first >= fallback.names.size()) return std::nullopt;
    const auto [font, code] = it->second;
    // A run ends whenever the font changes, even back to an earlier one: characters in fonts 0, 0,
    // 1, 0 make three runs, which keeps the text order.
    if (current != font) {
      runs.emplace_back(fallback.names[font], std::string{});
      current = font;
    }
    runs.back().second.push_back(static_cast<char>(code));
  }
  return runs;
}

}  // namespace folium_edit::text
