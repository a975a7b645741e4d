// The relay's own showing of text against the content processor's: for every page the glyphs
// (text, box, corners, direction, line, word break) are the same bits either way, and the
// relay keeps showing the pages it can show and hands the others back whole.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "folium/render/raster/job.hpp"
#include "folium/render/text/extract.hpp"
#include "render_pdf_writer.hpp"

namespace {

using namespace folium_render;
using render_tests::PdfWriter;
using render_tests::shared_bytes;

// One page whose resources offer Helvetica (/F1), Courier (/F2), a Type3 font of one square
// glyph for "a" (/F3), a vertical CID font (/F4), a graphics state switching to Courier
// (/GF), one with a soft mask (/GM), a tiling pattern (/P1), a form showing text (/X1) and
// the hidden layer /Hidden; with `annotated`, a comment whose appearance shows text.
std::string page(const std::string& content, const std::string& extra = "",
                 bool annotated = false) {
  // Each add returns an object number that later dictionaries embed as a reference, so an object
  // has to be added before the ones that name it.
  PdfWriter w;
  const int helvetica =
      w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  const int courier = w.add("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
  // The glyph procedure opens with d1, which declares an advance of 1000 and a box of 800 by 800;
  // the square then fills that box.
  const int square = w.add_stream("", "1000 0 0 0 800 800 d1 0 0 800 800 re f");
  // Code 97 reaches the square through /Differences, and only /ToUnicode says that it reads as
  // "a", since the name /sq tells nothing. The matrix scales by 0.001, so the width of 1000 is one
  // full font size.
  const int type3 = w.add(
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 "
      "0] /CharProcs << /sq " +
      std::to_string(square) +
      " 0 R >> /Encoding << /Type /Encoding /Differences [97 /sq] >> /FirstChar 97 /LastChar 97 "
      "/Widths [1000] /ToUnicode " +
      std::to_string(w.add_stream("", "/CIDInit /ProcSet findresource begin 12 dict begin "
                                      "begincmap 1 begincodespacerange <00> <FF> "
                                      "endcodespacerange 1 beginbfchar <61> <0061> endbfchar "
                                      "endcmap CMapName currentdict /CMap defineresource pop "
                                      "end end")) +
      " 0 R >>");
  const int cid = w.add(
      "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Courier /CIDSystemInfo << /Registry "
      "(Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 /FontDescriptor << /Type "
      "/FontDescriptor /FontName /Courier /Flags 32 /FontBBox [0 -200 1000 800] /ItalicAngle 0 "
      "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >> >>");
  // Identity-V takes two bytes per code and sets the writing direction to vertical, which is what
  // makes this font differ from the others for the relay.
  const int vertical = w.add("<< /Type /Font /Subtype /Type0 /BaseFont /Courier /Encoding "
                             "/Identity-V /DescendantFonts [" +
                             std::to_string(cid) + " 0 R] >>");
  // Codes of one byte below 80 and of two bytes from 8000, with widths and texts that tell
  // the codes apart.
  const std::string mixed_cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap 2 begincodespacerange <00> "
      "<7F> <8000> <FFFF> endcodespacerange ";
  // /W gives CIDs 65 and 66 the widths 300 and 500, and CIDs 265 and 266 the widths 900 and 400.
  // The remaining CIDs fall back to 1000, so a code read with the wrong length shows up as a
  // shifted box.
  const int mixed_cid = w.add(
      "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /Courier /CIDSystemInfo << /Registry "
      "(Adobe) /Ordering (Identity) /Supplement 0 >> /DW 1000 /W [65 [300 500] 265 [900 400]] "
      "/FontDescriptor << /Type /FontDescriptor /FontName /Courier /Flags 32 /FontBBox [0 -200 "
      "1000 800] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >> >>");
  // Code 41 is CID 65, while 8041 is 200 + 0x41 = CID 265. Their texts differ too: 41 reads as
  // U+0071 (0x30 + 0x41) and 8041 as U+0141 (0x100 + 0x41). The last range gives a two-byte 0000
  // the text "@", whereas the one-byte 00 reads as "0".
  const int mixed = w.add(
      "<< /Type /Font /Subtype /Type0 /BaseFont /Courier /Encoding " +
      std::to_string(w.add_stream("/Type /CMap /CMapName /Mixed /CIDSystemInfo << /Registry "
                                  "(Adobe) /Ordering (Identity) /Supplement 0 >>",
                                  mixed_cmap + "2 begincidrange <00> <7F> 0 <8000> <80FF> 200 "
                                               "endcidrange endcmap CMapName currentdict /CMap "
                                               "defineresource pop end end")) +
      " 0 R /ToUnicode " +
      std::to_string(w.add_stream("", mixed_cmap + "3 beginbfrange <00> <7F> <0030> <8000> "
                                                   "<80FF> <0100> <0000> <0000> <0040> "
                                                   "endbfrange endcmap CMapName currentdict "
                                                   "/CMap defineresource pop end end")) +
      " 0 R /DescendantFonts [" + std::to_string(mixed_cid) + " 0 R] >>");
  // The mask paints the whole page white, so by luminosity it lets everything through. What
  // matters to the cases is that a mask is set, not that it hides anything.
  const int mask_form = w.add_stream(
      "/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Group << /S /Transparency >>",
      "1 g 0 0 612 792 re f");
  const int cell = w.add_stream(
      "/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
      "/YStep 10 /Resources << >>",
      "0 0 5 5 re f");
  // The content saves the state once and restores it twice, so the second Q has nothing of the
  // form's own to restore. The matrix moves the form by (20, 30), which puts its first text at
  // (25, 35) on an otherwise unmoved page.
  const int form = w.add_stream(
      "/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Matrix [1 0 0 1 20 30] /Resources << "
      "/Font << /F1 " +
          std::to_string(helvetica) + " 0 R >> >>",
      "q BT /F1 9 Tf 5 5 Td (inside the form) Tj ET Q Q BT /F1 9 Tf 5 20 Td (after a stray Q) "
      "Tj ET");
  const int layer = w.add("<< /Type /OCG /Name (Hidden) >>");
  const std::string fonts = "/Font << /F1 " + std::to_string(helvetica) + " 0 R /F2 " +
                            std::to_string(courier) + " 0 R /F3 " + std::to_string(type3) +
                            " 0 R /F4 " + std::to_string(vertical) + " 0 R /F5 " +
                            std::to_string(mixed) + " 0 R >>";
  // /GF sets font and size together, Courier at 14, without a Tf operator. /GN exists to undo /GM
  // within the same page.
  const std::string states = "/ExtGState << /GF << /Font [" + std::to_string(courier) +
                             " 0 R 14] >> /GM << /SMask << /S /Luminosity /G " +
                             std::to_string(mask_form) + " 0 R >> >> /GN << /SMask /None >> >>";
  const std::string resources = "<< " + fonts + " " + states + " /Pattern << /P1 " +
                                std::to_string(cell) + " 0 R >> /XObject << /X1 " +
                                std::to_string(form) + " 0 R >> /Properties << /Hidden " +
                                std::to_string(layer) + " 0 R >> >>";
  const int contents = w.add_stream("", content);
  // The page names its parent and the tree names its kids, so neither can be written first with a
  // known number. Reserving the tree's number breaks the circle; its body is set once the page
  // exists.
  const int tree = w.reserve();
  std::string annot_refs;
  if (annotated) {
    // The appearance box is 200 by 40, the same size as the annotation's /Rect, so it is moved but
    // not scaled: its text starts at (305, 310) on the page.
    const int look = w.add_stream(
        "/Type /XObject /Subtype /Form /BBox [0 0 200 40] /Resources << /Font << /F1 " +
            std::to_string(helvetica) + " 0 R >> >>",
        "BT /F1 10 Tf 5 10 Td (in the appearance) Tj ET");
    annot_refs = std::to_string(w.add("<< /Type /Annot /Subtype /FreeText /Rect [300 300 500 "
                                      "340] /AP << /N " +
                                      std::to_string(look) + " 0 R >> >>")) +
                 " 0 R";
  }
  // `extra` goes into the page dictionary as it is, so it must be complete entries such as
  // "/Rotate 90". Without an annotation the /Annots key is left out altogether.
  const int page_object = w.add(
      "<< /Type /Page /Parent " + std::to_string(tree) +
      " 0 R /MediaBox [0 0 612 792] /Resources " + resources + " /Contents " +
      std::to_string(contents) + " 0 R " +
      (annot_refs.empty() ? "" : "/Annots [" + annot_refs + "] ") + extra + " >>");
  w.set(tree, "<< /Type /Pages /Kids [" + std::to_string(page_object) + " 0 R] /Count 1 >>");
  // The layer has to be listed under /OCGs as well as under /OFF: the first declares it, the
  // second makes it hidden by default.
  const int root = w.add("<< /Type /Catalog /Pages " + std::to_string(tree) +
                         " 0 R /OCProperties << /OCGs [" + std::to_string(layer) +
                         " 0 R] /D << /OFF [" + std::to_string(layer) + " 0 R] >> >> >>");
  return w.finish(root);
}

// Every glyph's parts as bits, one line each, so that a difference shows where it is.
std::string glyph_bits(const text::PageText& t) {
  std::string out;
  char buf[64];
  // Comparing bits is stricter than comparing floats: 0.0 and -0.0 count as different, and two
  // identical NaNs count as equal. Eight digits, a space and the final zero take 10 bytes of the
  // buffer.
  const auto bits = [&](float v) {
    std::snprintf(buf, sizeof buf, "%08x ", std::bit_cast<std::uint32_t>(v));
    out += buf;
  };
  for (std::size_t i = 0; i < t.size(); ++i) {
    const text::TextGlyph& g = t.glyphs()[i];
    out += g.text + " | ";
    for (float v : {g.rect.x0, g.rect.y0, g.rect.x1, g.rect.y1}) bits(v);
    for (const text::Point& q : g.quad) {
      bits(q.x);
      bits(q.y);
    }
    bits(g.dir.x);
    bits(g.dir.y);
    out += "| " + std::to_string(t.lines()[i]) + " " + std::to_string(t.space_before()[i]) + "\n";
  }
  return out;
}

// The last two members have defaults, so a case names them only if it changes the page dictionary
// or adds the annotation.
struct Case {
  const char* name;
  std::string content;
  // Whether the relay shows this page itself (else it hands the page back).
  bool shown;
  std::string extra = {};
  bool annotated = false;
};

TEST(TextPaths, TheRelaysShowingGivesTheContentProcessorsGlyphs) {
  // Render modes 3 and 7 paint nothing and stay with the relay, even under a soft mask for mode 3;
  // modes 1, 2 and 4 are handed back. One such string is enough to give up the page, as with
  // "plain" before "patterned". In the mixed codes, <41804141804200> splits into 41, 8041, 41,
  // 8042 and 00, with advances at size 12 of 3.6 for 41 and 10.8 for 8041. In <4280> the 80 lacks
  // its second byte.
  const std::vector<Case> cases = {
      {"lines, kerning, spacing and scaling",
       "BT /F1 12 Tf 14 TL 72 700 Td (Plain words) Tj T* [(Ke) 120 (rn) -300 (ed)] TJ "
       "2 Tc 5 Tw (spaced out words) ' 1 3 (quoted) \" 80 Tz 3 Ts (scaled and raised) Tj ET",
       true},
      {"mixed fonts and a font from a graphics state",
       "BT /F1 11 Tf 72 650 Td (Helvetica ) Tj /F2 11 Tf (Courier ) Tj /GF gs (from gs) Tj "
       "/F1 8 Tf 0 -20 Td (small) Tj ET",
       true},
      {"rotated, skewed and mirrored text",
       "BT /F1 12 Tf 0 1 -1 0 300 300 Tm (rotated) Tj 1 0.4 0 1 100 100 Tm (skewed) Tj "
       "-1 0 0 1 400 200 Tm (mirrored) Tj ET q 0.7 0.7 -0.7 0.7 200 500 cm BT /F1 10 Tf "
       "(under a turned matrix) Tj ET Q",
       true},
      {"a turned page", "BT /F1 12 Tf 72 700 Td (on a page turned a quarter) Tj ET", true,
       "/Rotate 90"},
      {"clipped text and text as a clip",
       "q 100 600 50 50 re W n BT /F1 12 Tf 90 620 Td (clipped by a path) Tj ET Q "
       "BT /F1 12 Tf 7 Tr 72 560 Td (clip only) Tj 0 Tr (after the clip) Tj ET",
       true},
      {"invisible text, also in a hidden layer",
       "BT /F1 12 Tf 3 Tr 72 700 Td (invisible) Tj ET /OC /Hidden BDC BT /F1 12 Tf 0 Tr 72 680 Td "
       "(hidden) Tj 3 Tr (hidden but invisible) Tj ET EMC",
       true},
      {"marked content and ActualText inside and around text objects",
       "BT /F1 12 Tf 72 700 Td /Span << /ActualText (fi) >> BDC (f) Tj EMC (i) Tj ET "
       "/Span << /ActualText (whole) >> BDC BT /F1 12 Tf 72 680 Td (w h o l e) Tj ET EMC",
       true},
      {"colours, matrices and state changes inside a text object",
       "BT /F1 12 Tf 72 700 Td (black) Tj 1 0 0 rg (red) Tj 0.5 g 2 0 0 2 0 0 cm (twice) Tj "
       "q 0 0 1 rg (blue) Tj Q (after Q) Tj 2 w (after w) Tj ET",
       true},
      {"text before any text object and a stray Q",
       "/F1 12 Tf (no BT) Tj Q Q BT 72 700 Td (after stray Qs) Tj ET", true},
      {"a form with text and unbalanced q", "/X1 Do BT /F1 10 Tf 72 400 Td (after) Tj ET", true},
      {"an appearance with text", "BT /F1 10 Tf 72 700 Td (page) Tj ET", true, "", true},
      {"a soft mask that is turned off again",
       "/GM gs /GN gs BT /F1 12 Tf 72 700 Td (no mask left) Tj ET", true},
      {"invisible text under a soft mask",
       "/GM gs BT /F1 12 Tf 3 Tr 72 700 Td (invisible under a mask) Tj ET", true},
      {"codes of one and of two bytes, a byte read both ways, and one that reads as no code",
       "BT /F5 12 Tf 72 700 Td <41804141804200> Tj <4280> Tj [<8041> -200 <41428042>] TJ "
       "/F1 12 Tf (AB) Tj /F5 12 Tf <804180414100> Tj ET",
       true},
      {"a Type3 font", "BT /F1 12 Tf 72 700 Td (before) Tj /F3 12 Tf (aaa) Tj ET", false},
      {"vertical writing",
       "BT /F4 12 Tf 300 700 Td <0041004200430044> Tj ET BT /F1 12 Tf 72 700 Td (across) Tj ET",
       false},
      {"stroked text", "BT /F1 12 Tf 1 Tr 72 700 Td (stroked) Tj ET", false},
      {"filled and stroked text", "BT /F1 12 Tf 2 Tr 72 700 Td (filled and stroked) Tj ET",
       false},
      {"filled text kept as a clip", "BT /F1 12 Tf 4 Tr 72 700 Td (fill and clip) Tj ET", false},
      {"text filled with a pattern",
       "BT /F1 12 Tf 72 700 Td (plain) Tj /Pattern cs /P1 scn (patterned) Tj ET", false},
      {"filled text under a soft mask",
       "/GM gs BT /F1 12 Tf 72 700 Td (masked) Tj ET", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pdf = page(c.content, c.extra, c.annotated);
    auto document = raster::parse(shared_bytes(pdf), nullptr);
    // A failed ASSERT leaves the whole test, not just this case, because the lines below
    // dereference the document.
    ASSERT_TRUE(document);
    const raster::RenderConfig config;
    bool shown = false;
    // Both extractions use the same document and settings and differ only in the path asked for,
    // so a difference in the glyphs comes from the path.
    const auto relayed =
        text::extract_page(*document, 0, config.settings(), nullptr, text::TextPath::Shown, &shown);
    const auto interpreted = text::extract_page(*document, 0, config.settings(), nullptr,
                                                text::TextPath::Interpreted);
    ASSERT_TRUE(relayed);
    ASSERT_TRUE(interpreted);
    // Without this check, a relay that handed back every page would still pass the comparison of
    // glyphs.
    EXPECT_EQ(shown, c.shown);
    // Two empty pages would compare as equal and prove nothing, so every case has to yield text.
    EXPECT_FALSE(interpreted->empty());
    // This holds for pages handed back too: glyphs the relay had collected before giving up must
    // be neither kept nor doubled.
    EXPECT_EQ(glyph_bits(*relayed), glyph_bits(*interpreted));
  }
}

}  // namespace
