// Styled rewrites judged by outside programs: pdftotext reads shaped Arabic back through its
// ActualText, the glyphs written are HarfBuzz's own for the face and text, qpdf finds the
// files sound, and MuPDF draws a red range red and nothing else.

#include <gtest/gtest.h>
#include <hb.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "folium/content/content.hpp"
#include "folium/cos/names.hpp"
#include "folium/cos/writer.hpp"
#include "folium/edit/text.hpp"
#include "folium/edit/text_paragraph.hpp"
#include "folium/fonts/embedding.hpp"
#include "folium/testing/bbox_words.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/tools.hpp"
#include "text_fixture.hpp"

namespace {

namespace text = folium_edit::text;
using namespace folium_cos::names;

// A path on the machine running the tests; the Arabic test skips itself when the file is absent.
const char* const kArabicFace = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";

using folium_testing::saved;

// Saves the document into the caller's temporary directory and lets qpdf judge it. A bad file is
// recorded as a failure, yet the path still comes back so that the later readers run too. The
// directory object must outlive every use of the path.
std::filesystem::path checked_file(const folium_testing::TempDir& dir, const std::string& name, const Document& doc) {
  const auto path = dir / (name + ".pdf");
  folium_testing::write_file(path, saved(doc));
  const auto check = folium_testing::run_tool({"qpdf", "--check", path.string()});
  EXPECT_EQ(check.exit_code, 0) << name << "\n" << check.out << check.err;
  return path;
}

// The glyph ids HarfBuzz gives for `utf8` in the face, in drawing order.
std::vector<std::uint32_t> harfbuzz_glyphs(const std::string& face_bytes, const std::string& utf8) {
  // In read-only mode the blob points at the bytes of `face_bytes` without copying them, so the
  // string has to stay alive until the blob is destroyed at the end of this function.
  hb_blob_t* blob = hb_blob_create(face_bytes.data(), static_cast<unsigned>(face_bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, utf8.data(), static_cast<int>(utf8.size()), 0, static_cast<int>(utf8.size()));
  // Sets script, language and direction from the text itself. hb_shape needs a direction, and
  // Arabic must come out as right to left for its letters to join and be ordered as they are
  // drawn.
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  std::vector<std::uint32_t> out;
  // After shaping, `codepoint` holds a glyph index, no longer a character. The array belongs to
  // the buffer, so the ids are copied out before the buffer is destroyed.
  for (unsigned i = 0; i < count; ++i) out.push_back(infos[i].codepoint);
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
}

// Two independent checks on one rewrite: pdftotext must find the word, and the glyphs behind the
// written codes must equal, in number and order, what HarfBuzz gives for the same face and text.
TEST(StyledJudged, ShapedArabicReadsBackAndUsesHarfBuzzGlyphs) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  if (!std::filesystem::exists(kArabicFace)) GTEST_SKIP() << "Noto Sans Arabic (fonts-noto-core) is not installed";
  const std::string face = folium_testing::read_file(kArabicFace);
  auto doc = text_fixture::page({"BT /F2 18 Tf 72 700 Td (Hello) Tj ET"});
  // The page gets the whole face as a document font.
  Dict fonts = text_fixture::fonts(doc);
  const auto arabic = folium_fonts::embedding::embed(
      doc, fonts, std::span(reinterpret_cast<const std::uint8_t*>(face.data()), face.size()), "NotoSansArabic");
  ASSERT_TRUE(arabic);
  const auto page = text::page_dict(doc, 0);
  // `resources` and `fonts` are local copies. The page sees the embedded face only after both are
  // put back through update_dict, and the rewrite below looks the font up by its resource name.
  Dict resources = *doc.dict(*page->dict.get("Resources"));
  resources.set("Font", Object(fonts));
  ASSERT_TRUE(doc.update_dict(page->reference.num, page->reference.gen,
                              [&](Dict& d) { d.set("Resources", Object(resources)); }));

  const std::string words = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";  // marhaban
  text::BlockStyle style;
  style.font = *arabic;
  const auto done = text::rewrite_block(doc, 0, 0, words, style);
  ASSERT_TRUE(done) << done.error().message();

  const folium_testing::TempDir dir;
  const auto path = checked_file(dir, "arabic", doc);
  const auto read = folium_testing::run_tool({"pdftotext", path.string(), "-"});
  ASSERT_EQ(read.exit_code, 0) << read.err;
  // pdftotext gives the letters of the word in the order they are drawn, right to left.
  const std::string drawn_order = "\xD8\xA7\xD8\xA8\xD8\xAD\xD8\xB1\xD9\x85";
  EXPECT_NE(read.out.find(drawn_order), std::string::npos) << read.out;
  // The old word must be gone, not merely covered by the new one.
  EXPECT_EQ(read.out.find("Hello"), std::string::npos) << read.out;

  // The codes written, through the glyph font's CID-to-glyph map, are HarfBuzz's glyphs.
  const auto rewritten = text::page_dict(doc, 0);
  // Fetched again after the rewrite, because the font that carries the shaped glyphs is another
  // resource than the one embedded above.
  const Dict page_fonts = *doc.dict(*doc.dict(*rewritten->dict.get("Resources"))->get("Font"));
  std::string content;
  for (const auto& [object, bytes] : text::content_streams(doc, rewritten->dict)) content.append(bytes.begin(), bytes.end());
  std::optional<std::string> glyph_font;
  std::vector<std::uint32_t> codes;
  std::string current;
  for (const auto& op : folium_content::parse(content).ops) {
    // A Tj does not name its font, so the last Tf seen has to be remembered.
    if (op.operator_ == "Tf" && !op.operands.empty() && op.operands[0].as_name()) current = *op.operands[0].as_name();
    // Takes shows in a resource whose name starts with FL, other than the embedded face itself;
    // these are the ones that carry glyph codes.
    if (op.operator_ == "Tj" && current.starts_with("FL") && current != *arabic) {
      glyph_font = current;
      const std::string& b = op.operands[0].as_string()->bytes;
      // Each shaped glyph has its own Tj holding one two-byte code, high byte first.
      ASSERT_EQ(b.size(), 2U);
      codes.push_back((static_cast<std::uint8_t>(b[0]) << 8) | static_cast<std::uint8_t>(b[1]));
    }
  }
  ASSERT_TRUE(glyph_font);
  // The way to the map runs from the Type0 font through the first entry of DescendantFonts to that
  // font's CIDToGIDMap, which must be a stream here and not the name Identity.
  const auto type0 = doc.dict(*page_fonts.get(*glyph_font));
  ASSERT_TRUE(type0);
  const auto descendants_object = doc.resolve(*type0->get("DescendantFonts"));
  const auto* descendants = descendants_object->as_array();
  ASSERT_TRUE(descendants && !descendants->empty());
  const auto cid_font = doc.dict(descendants->front());
  ASSERT_TRUE(cid_font);
  const auto map = doc.resolve(*cid_font->get("CIDToGIDMap"));
  ASSERT_TRUE(map->as_stream());
  const auto gid_bytes = map->as_stream()->decoded();
  ASSERT_TRUE(gid_bytes);
  std::vector<std::uint32_t> written;
  for (const std::uint32_t code : codes) {
    // The map holds two bytes per code: code 3 has its glyph id in bytes 6 and 7. The bound covers
    // the second byte, so both reads below stay inside.
    ASSERT_LT(2 * code + 1, gid_bytes->size());
    written.push_back(((*gid_bytes)[2 * code] << 8) | (*gid_bytes)[2 * code + 1]);
  }
  EXPECT_EQ(written, harfbuzz_glyphs(face, words));
}

TEST(StyledJudged, ABoldRedRangeIsDrawnRedInItsBoxOnly) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  auto doc = text_fixture::page({"BT /F2 24 Tf 72 700 Td (Hello world) Tj ET"});
  text::BlockStyle style;
  text::RangeStyle red;
  // The byte range 0 to 5 is "Hello"; the end is exclusive, so the space keeps the old look.
  red.start = 0;
  red.end = 5;
  red.color = text::Rgb{1, 0, 0};
  red.standard_font = text::StandardFont{true, 0, false};
  style.ranges = {red};
  const auto done = text::rewrite_block(doc, 0, 0, "Hello world", style);
  ASSERT_TRUE(done) << done.error().message();
  const folium_testing::TempDir dir;
  const auto path = checked_file(dir, "red", doc);
  // At 72 dots per inch one pixel is one point, so the page is 612 by 792 pixels and page
  // coordinates compare directly with pixel positions.
  const auto drawn = folium_testing::run_tool({"mutool", "draw", "-q", "-r", "72", "-c", "rgb", "-o",
                                               (dir / "red.ppm").string(), path.string(), "1"});
  ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
  const std::string ppm = folium_testing::read_file(dir / "red.ppm");
  const std::size_t size = 612 * 792 * 3;
  ASSERT_GE(ppm.size(), size);
  // The pixels are the last 612 * 792 * 3 = 1,454,112 bytes of the file. Taking them from the end
  // avoids parsing the PPM header, whose length can vary.
  const std::string pixels = ppm.substr(ppm.size() - size);
  // "Hello" in Helvetica-Bold at 24 points: about 59 units from x 72, from below the
  // baseline at 700 to the cap height.
  std::size_t inside = 0, outside = 0, dark_after = 0;
  for (int y = 0; y < 792; ++y)
    for (int x = 0; x < 612; ++x) {
      // Pixels run row by row from the top, three bytes each.
      const std::size_t i = (static_cast<std::size_t>(y) * 612 + x) * 3;
      const int r = static_cast<std::uint8_t>(pixels[i]);
      const int g = static_cast<std::uint8_t>(pixels[i + 1]);
      const int b = static_cast<std::uint8_t>(pixels[i + 2]);
      const double ux = x + 0.5;
      // The image counts down from the top while the page counts up from the bottom. Both
      // coordinates are taken at the pixel's centre: image row 92 lies at 792 - 92 - 0.5 = 699.5,
      // just under the baseline.
      const double uy = 792 - y - 0.5;
      // The word ends near 72 + 59 = 131, so the box leaves a few units of room for anti-aliased
      // edges.
      const bool in_box = ux >= 70 && ux <= 134 && uy >= 694 && uy <= 720;
      // Only strong red counts. Pale edge pixels, where red blends into the white page, fail the
      // green and blue limits and land in neither count.
      if (r > 180 && g < 90 && b < 90) (in_box ? inside : outside) += 1;
      if (ux > 136 && ux < 240 && uy >= 694 && uy <= 720 && r < 90 && g < 90 && b < 90) ++dark_after;
    }
  // Lower bounds rather than exact counts, as the number of solid pixels depends on the renderer;
  // only red outside the box must be exactly zero.
  EXPECT_GT(inside, 60U);
  EXPECT_EQ(outside, 0U);
  // " world" keeps its black.
  EXPECT_GT(dark_after, 40U);
}

// The words pdftotext reads on the page.
std::vector<folium_testing::BoxWord> words_read(const std::filesystem::path& pdf) {
  const auto run = folium_testing::run_tool({"pdftotext", "-bbox", pdf.string(), "-"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return folium_testing::bbox_words(run.out);
}

// A word set in a wider face pushes the rest of its line along: the next word starts after
// the restyled word's advance and a space, so outside readers keep the words apart.
TEST(StyledJudged, ARestyledWordPushesTheRestOfItsLine) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  // In Helvetica at 12 points "strong" is 33.35 wide, and a space of 3.34 gives the 36.68 step to
  // the next word. In Helvetica-Bold it is 37.33 wide, so a next word left in its old place would
  // start inside the bold one.
  const struct {
    const char* what;
    std::string content;
    text::StandardFont face;
  } cases[] = {
      {"bold in one show", "BT /F2 12 Tf 72 700 Td (strong growth in the north) Tj ET", {true, 0, false}},
      {"bold italic", "BT /F2 12 Tf 72 700 Td (strong growth in the north) Tj ET", {true, 0, true}},
      {"bold over words placed one by one",
       "BT /F2 12 Tf 72 700 Td (strong) Tj 36.68 0 Td (growth) Tj 38.02 0 Td (in the north) Tj ET",
       {true, 0, false}},
      {"bold over kerned words", "BT /F2 12 Tf 72 700 Td [(strong) -278 (growth) -278 (in the north)] TJ ET",
       {true, 0, false}},
      {"Courier bold", "BT /F1 12 Tf 72 700 Td (strong growth in the north) Tj ET", {true, 2, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto doc = text_fixture::page({c.content});
    text::BlockStyle style;
    text::RangeStyle bold;
    bold.start = 0;
    // "strong" is six bytes; the space after it stays outside the range.
    bold.end = 6;
    bold.standard_font = c.face;
    style.ranges = {bold};
    // The text is the one already on the page, so the style range is the only change asked for.
    const auto done = text::rewrite_block(doc, 0, 0, "strong growth in the north", style);
    ASSERT_TRUE(done) << done.error().message();
    const folium_testing::TempDir dir;
    const auto path = checked_file(dir, "bold", doc);
    const auto plain = folium_testing::run_tool({"pdftotext", path.string(), "-"});
    EXPECT_NE(plain.out.find("strong growth in the north"), std::string::npos) << plain.out;
    const auto words = words_read(path);
    // Stops the case before the indexing below if pdftotext ran the words together into one.
    ASSERT_GE(words.size(), 2u);
    EXPECT_EQ(words[0].text, "strong");
    EXPECT_EQ(words[1].text, "growth");
    // At least a third of a space of 12 points between them.
    EXPECT_GT(words[1].x0 - words[0].x1, 1.0) << words[0].x1 << " " << words[1].x0;
  }
}

}  // namespace
