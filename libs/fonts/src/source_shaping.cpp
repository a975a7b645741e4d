/*
 * Shapes one row of mixed-direction text with a font program given as bytes, and yields glyphs
 * from left to right with positions in em units. shape turns away unusable input first, then
 * visual_runs splits the row by the bidirectional algorithm, and HarfBuzz shapes each run on its
 * own while one pen carries on across them all. required looks at the text alone and needs no
 * font. Nothing is cached, so each call to shape with text opens the font again.
 */
#include "folium/fonts/source_shaping.hpp"

#include <hb.h>
#include <unicode/ubidi.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "folium/fonts/sfnt.hpp"

namespace folium_fonts::source_shaping {

std::string_view message(ShapeError e) {
  switch (e) {
    case ShapeError::RowUnbounded:
      return "shape one bounded text row at a time";
    case ShapeError::FontShort:
      return "the font program is shorter than a font header";
    case ShapeError::FontNotSingle:
      return "the font program is not a single TrueType or OpenType font";
    case ShapeError::FontUnreadable:
      return "the font program has no readable table directory";
    case ShapeError::NoSubstitutions:
      return "the source subset has no contextual substitution tables; select its full font";
    case ShapeError::GlyphMissing:
      return "the full font lacks a required contextual glyph; choose the complete source face";
    case ShapeError::GeometryBudget:
      return "shaped row exceeds its geometry budget";
  }
  return "shaping error";
}

// True as soon as one character needs more than a plain code-to-glyph lookup: combining marks, the
// scripts from Hebrew to Tibetan, Khmer, the joiners and direction marks at U+200C to U+200F, or
// the bidirectional controls.
bool required(std::string_view text) {
  for (char32_t c : sfnt::chars(text)) {
    if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x0590 && c <= 0x0FFF) ||
        (c >= 0x1780 && c <= 0x17FF) || (c >= 0x200C && c <= 0x200F) ||
        (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) {
      return true;
    }
  }
  return false;
}

namespace {

// Narrower than required: Hebrew, the marks at U+0300 and the controls are shaped too, but don't
// make shape insist on a GSUB table.
bool contextual(char32_t c) {
  return (c >= 0x0600 && c <= 0x06FF) || (c >= 0x0750 && c <= 0x077F) ||
         (c >= 0x08A0 && c <= 0x0FFF) || (c >= 0x1780 && c <= 0x17FF);
}

bool on_boundary(std::string_view text, std::size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// A visual run as a byte range of the UTF-8 text with its embedding level.
struct Run {
  std::size_t start = 0;
  std::size_t end = 0;
  int level = 0;
};

// The visual runs, left to right, of the text as one paragraph and one line. The
// bidirectional algorithm works on UTF-16, so offsets are carried back to UTF-8.
std::vector<Run> visual_runs(std::string_view text) {
  std::u16string units;
  std::vector<std::size_t> byte_at;  // UTF-8 offset of each UTF-16 unit, plus the end
  for (auto [c, at] : sfnt::char_offsets(text)) {
    if (c >= 0x10000) {
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      byte_at.push_back(at);
      byte_at.push_back(at);
    } else {
      units.push_back(static_cast<char16_t>(c));
      byte_at.push_back(at);
    }
  }
  // The extra entry lets a run that closes the text look up its end like the others. For a,
  // U+1F600, b the offsets are 0, 1, 1, 5 and 6, the pair of surrogates sharing offset 1.
  byte_at.push_back(text.size());

  std::vector<Run> runs;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, void (*)(UBiDi*)> bidi(
      ubidi_openSized(static_cast<int32_t>(units.size()), 0, &status), ubidi_close);
  if (U_FAILURE(status)) return runs;
  // ICU keeps a pointer to units and makes no copy, so units has to outlive bidi. The paragraph
  // direction comes from the first strong character, left to right if there is none.
  ubidi_setPara(bidi.get(), reinterpret_cast<const UChar*>(units.data()),
                static_cast<int32_t>(units.size()), UBIDI_DEFAULT_LTR, nullptr, &status);
  if (U_FAILURE(status)) return runs;
  const int32_t count = ubidi_countRuns(bidi.get(), &status);
  if (U_FAILURE(status)) return runs;
  for (int32_t i = 0; i < count; ++i) {
    int32_t start = 0, length = 0;
    ubidi_getVisualRun(bidi.get(), i, &start, &length);
    const UBiDiLevel level = ubidi_getLevelAt(bidi.get(), start);
    runs.push_back({byte_at[static_cast<std::size_t>(start)],
                    byte_at[static_cast<std::size_t>(start + length)], static_cast<int>(level)});
  }
  return runs;
}

}  // namespace

std::expected<ShapedRun, ShapeError> shape(std::span<const std::uint8_t> font,
                                           std::string_view text) {
  // visual_runs treats the text as a single line, so line breaks are refused here.
  if (text.size() > MAX_ROW || text.find_first_of("\r\n") != std::string_view::npos) {
    return std::unexpected(ShapeError::RowUnbounded);
  }
  // Comes before the font checks, so an empty row succeeds whatever the font bytes are.
  if (text.empty()) return ShapedRun{};
  // An sfnt header, with its version and table count, takes 12 bytes.
  if (font.size() < 12) return std::unexpected(ShapeError::FontShort);
  if (!sfnt::is_single_font(font)) return std::unexpected(ShapeError::FontNotSingle);
  auto parsed = sfnt::Font::open(font);
  if (!parsed) return std::unexpected(ShapeError::FontUnreadable);
  const auto chars = sfnt::chars(text);
  // Without substitutions, letters that join or combine would keep their isolated shapes, so this
  // is an error and not a poorer result. A GSUB header alone takes 10 bytes.
  if (std::any_of(chars.begin(), chars.end(), contextual) &&
      parsed->table(sfnt::tag("GSUB")).size() < 10) {
    return std::unexpected(ShapeError::NoSubstitutions);
  }
  unsigned upem = hb_face_get_upem(parsed->hb_face());
  if (upem == 0) upem = 1;

  ShapedRun out;
  double pen = 0;
  for (const Run& run : visual_runs(text)) {
    if (run.start > run.end || run.end > text.size() || !on_boundary(text, run.start) ||
        !on_boundary(text, run.end)) {
      continue;
    }
    const std::string_view piece = text.substr(run.start, run.end - run.start);
    std::unique_ptr<hb_buffer_t, void (*)(hb_buffer_t*)> buf(hb_buffer_create(), hb_buffer_destroy);
    hb_buffer_add_utf8(buf.get(), piece.data(), static_cast<int>(piece.size()), 0,
                       static_cast<int>(piece.size()));
    // Odd embedding levels run right to left. The direction is set before the guess below, which
    // fills in just the properties still unset.
    hb_buffer_set_direction(buf.get(), run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_cluster_level(buf.get(), HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
    hb_buffer_guess_segment_properties(buf.get());
    // The guess takes the language from the process locale; clearing it afterwards keeps the
    // result the same under any locale.
    hb_buffer_set_language(buf.get(), HB_LANGUAGE_INVALID);
    hb_shape(parsed->hb_font(), buf.get(), nullptr, 0);

    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf.get(), &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf.get(), &n);
    std::vector<std::uint32_t> starts;
    for (unsigned i = 0; i < n; ++i) starts.push_back(info[i].cluster);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    // One flag for each distinct cluster: its first glyph carries the source text and later ones
    // stay empty, so joining the texts of the glyphs doesn't repeat a character.
    std::vector<bool> given(starts.size(), false);
    for (unsigned i = 0; i < n; ++i) {
      if (info[i].codepoint == 0) return std::unexpected(ShapeError::GlyphMissing);
      const std::uint32_t c = info[i].cluster;
      // c was collected into starts above, so the search lands on it exactly and the next entry is
      // where its text ends. In a four-byte right-to-left piece with clusters 2 and 0, the first
      // glyph gets bytes 2 to 4 and the second bytes 0 to 2.
      const auto it = std::lower_bound(starts.begin(), starts.end(), c);
      const auto k = static_cast<std::size_t>(it - starts.begin());
      ShapedGlyph g;
      if (!given[k]) {
        given[k] = true;
        const std::size_t end = it + 1 == starts.end() ? piece.size() : *(it + 1);
        if (c <= end && end <= piece.size() && on_boundary(piece, c) && on_boundary(piece, end)) {
          g.text = std::string(piece.substr(c, end - c));
        }
      }
      // The offset shifts this glyph alone, while the advance below moves the pen for the ones
      // after it. At 1000 units per em, a pen at 1.2 and an x_offset of -50 give x = 1.15.
      g.x = pen + static_cast<double>(pos[i].x_offset) / upem;
      g.y = static_cast<double>(pos[i].y_offset) / upem;
      g.glyph = info[i].codepoint;
      pen += static_cast<double>(pos[i].x_advance) / upem;
      out.glyphs.push_back(std::move(g));
      // Tested after the push, so a row that succeeds holds at most 65,534 glyphs.
      if (out.glyphs.size() >= 65535) return std::unexpected(ShapeError::GeometryBudget);
    }
  }
  if (!std::isfinite(pen)) return std::unexpected(ShapeError::GeometryBudget);
  out.advance = pen;
  return out;
}

}  // namespace folium_fonts::source_shaping
