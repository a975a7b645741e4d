// Replacing one word of a line by one of the same advance leaves every other glyph where it
// was drawn, for standard fonts without /Widths, an embedded TrueType with /Widths, and
// scaled, spaced text. pdftotext and MuPDF judge the result.

#include <gtest/gtest.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/edit/text.hpp"
#include "folium/edit/text_edit.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/position_pages.hpp"
#include "folium/testing/tools.hpp"

namespace {

namespace text = folium_edit::text;
using folium_cos::document::Document;
using namespace folium_testing::positions;

// The face's own advances of codes 32 to 126 (WinAnsi is ASCII there), in thousandths of
// an em, so the replacing word's ink stays inside the advance the old one had.
std::string face_widths(const std::string& program) {
  hb_blob_t* blob = hb_blob_create(program.data(), static_cast<unsigned>(program.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  const double upem = hb_face_get_upem(face);
  std::string w;
  for (hb_codepoint_t code = 32; code <= 126; ++code) {
    hb_codepoint_t glyph = 0;
    hb_font_get_nominal_glyph(font, code, &glyph);
    w += std::to_string(std::lround(hb_font_get_glyph_h_advance(font, glyph) * 1000.0 / upem)) + " ";
  }
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return w;
}

TEST(EditPositions, AWordOfEqualAdvanceLeavesEveryOtherWordInPlace) {
  FOLIUM_REQUIRE_TOOL("pdftotext");
  FOLIUM_REQUIRE_TOOL("mutool");
  const folium_testing::TempDir dir;
  for (const Case& c : cases(face_widths)) {
    const std::string original = folium_testing::write_pdf(page_objects(c, ""));
    const auto before_file = dir / "before.pdf";
    folium_testing::write_file(before_file, original);
    const auto before = words_of(c, before_file);
    ASSERT_EQ(before.size(), 9u) << c.what;
    ASSERT_EQ(before[1].text, "Secret") << c.what;

    auto doc = Document::open(folium_cos::bytes::make_buffer(folium_testing::bytes_of(original)));
    ASSERT_TRUE(doc) << c.what;
    const auto lines = text::text_lines(*doc, 0);
    ASSERT_TRUE(lines && !lines->empty()) << c.what;
    const text::TextLine line = (*lines)[0];
    ASSERT_NE(line.text.find("Secret"), std::string::npos) << c.what << ": " << line.text;
    // The same letters in another order: the same advance in any font, kerning aside.
    std::string edited = line.text;
    edited.replace(edited.find("Secret"), 6, "terceS");
    const auto done = text::replace_line(*doc, 0, 0, edited);
    ASSERT_TRUE(done) << c.what << ": " << done.error().message();
    EXPECT_FALSE(done->has_value()) << c.what << ": written in " << done->value_or("");
    const auto after_file = dir / "after.pdf";
    folium_testing::write_file(after_file, folium_testing::saved(*doc));

    const auto after = words_of(c, after_file);
    ASSERT_EQ(after.size(), before.size()) << c.what;
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i].text, i == 1 ? std::string("terceS") : before[i].text) << c.what;
      EXPECT_NEAR(after[i].x0, before[i].x0, 0.01) << c.what << ": " << before[i].text;
      // MuPDF's boxes end at a glyph's exact advance while its pen moves by whole thousandths
      // of an em, so its right edges differ by their rounding; the next word's start holds.
      if (!c.by_program) EXPECT_NEAR(after[i].x1, before[i].x1, 0.01) << c.what << ": " << before[i].text;
      EXPECT_NEAR(after[i].y0, before[i].y0, 0.01) << c.what << ": " << before[i].text;
    }
    const double word[4] = {before[1].x0, 792 - before[1].y1, before[1].x1, 792 - before[1].y0};
    EXPECT_EQ(changed_outside(pixels_of(before_file), pixels_of(after_file), word), 0u) << c.what;
  }
}

}  // namespace
