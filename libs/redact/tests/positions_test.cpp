// Redacting one word in the middle of a line leaves every other glyph where it was drawn:
// the advance written in place of the removed run is the one a viewer draws it with, for
// standard fonts without /Widths, an embedded TrueType with /Widths and without (drawn by the
// program's advances), and scaled, spaced text. pdftotext and MuPDF judge the result.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "folium/cos/writer.hpp"
#include "folium/redact/redact.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/position_pages.hpp"
#include "folium/testing/tools.hpp"

namespace {

using namespace folium_testing::positions;

// Widths a viewer takes from the dictionary whatever the program's own say: uneven, so a
// run measured any other way lands elsewhere.
std::string uneven_widths(const std::string&) {
  std::string w;
  for (int code = 32; code <= 126; ++code) w += std::to_string(400 + (code * 37) % 300) + " ";
  return w;
}

TEST(RedactPositions, EveryOtherWordKeepsItsPlaceAndItsPixels) {
  FOLIUM_REQUIRE_TOOL("pdftotext");
  FOLIUM_REQUIRE_TOOL("mutool");
  const folium_testing::TempDir dir;
  for (const Case& c : cases(uneven_widths)) {
    const auto before_file = dir / "before.pdf";
    folium_testing::write_file(before_file, folium_testing::write_pdf(page_objects(c, "")));
    const auto before = words_of(c, before_file);
    ASSERT_EQ(before.size(), 9u) << c.what;
    ASSERT_EQ(before[1].text, "Secret") << c.what;
    // The mark lies inside the word's box, so it touches neither space beside it.
    const double mark[4] = {before[1].x0 + 0.5, 792 - before[1].y1, before[1].x1 - 0.5, 792 - before[1].y0};
    char rect[160];
    std::snprintf(rect, sizeof rect, "[%.3f %.3f %.3f %.3f]", mark[0], mark[1], mark[2], mark[3]);
    const std::string annot = "<< /Type /Annot /Subtype /Redact /Rect " + std::string(rect) + " >>";
    auto doc = folium_testing::open_objects(page_objects(c, annot));
    const auto done = folium_redact::apply(doc, std::nullopt);
    ASSERT_TRUE(done) << c.what << ": " << done.error().message();
    EXPECT_EQ(done->glyphs_removed, 6u) << c.what;
    const auto written = folium_cos::writer::write_full(doc, {});
    ASSERT_TRUE(written) << c.what;
    const auto after_file = dir / "after.pdf";
    folium_testing::write_file(after_file, std::string(written->begin(), written->end()));

    const auto after = words_of(c, after_file);
    ASSERT_EQ(after.size(), before.size() - 1) << c.what;
    for (std::size_t i = 0, j = 0; i < before.size(); ++i) {
      if (i == 1) continue;
      EXPECT_EQ(after[j].text, before[i].text) << c.what;
      EXPECT_NEAR(after[j].x0, before[i].x0, 0.01) << c.what << ": " << before[i].text;
      EXPECT_NEAR(after[j].y0, before[i].y0, 0.01) << c.what << ": " << before[i].text;
      ++j;
    }
    EXPECT_EQ(changed_outside(pixels_of(before_file), pixels_of(after_file), mark), 0u) << c.what;
  }
}

}  // namespace
