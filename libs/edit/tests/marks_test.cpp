// Watermarks and backgrounds: their checks, what they draw, and their removal by kind.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "folium/edit/marks.hpp"
#include "folium/fonts/win_ansi.hpp"
#include "marks_fixtures.hpp"

namespace {

using folium_edit::MarkKind;
using marks_fixtures::pages_doc;
using marks_fixtures::tagged_data;
using marks_fixtures::tags_of;

// The opacity of 0.5 is what shows up as /FLGS50 in the expected streams.
folium_edit::Watermark text_mark(std::string text) {
  folium_edit::Watermark w;
  w.text = std::move(text);
  w.opacity = 0.5;
  return w;
}

// Each case gets a fresh two-page document, so a change left by one refusal could not hide in the
// next.
TEST(Watermark, RefusalsComeBeforeAnyChange) {
  struct Case {
    folium_edit::Watermark mark;
    std::vector<std::size_t> pages;
    std::string message;
  };
  auto sized = text_mark("DRAFT");
  sized.font_size = -1;
  auto turned = text_mark("DRAFT");
  turned.rotation = std::nan("");
  // The last case names a page that exists before one that doesn't: index 0 is fine, index 2 is
  // reported as page 3 because messages count from one. The first page must stay untouched all the
  // same, so the whole page list has to be checked before anything is written.
  const std::vector<Case> cases = {
      {text_mark("\u0394\u03b5\u03bb\u03c4\u03b1"), {0},
       "the standard fonts can't draw \"\u0394\" (U+0394); only Western European characters can "
       "be added as text for now"},
      {text_mark("  \n\t "), {0}, "type the watermark text first"},
      {sized, {0}, "invalid watermark settings"},
      {turned, {0}, "invalid watermark settings"},
      {text_mark("DRAFT"), {0, 2}, "page 3 does not exist"},
  };
  for (const auto& c : cases) {
    auto doc = pages_doc(2);
    const auto refused = folium_edit::add_watermark(doc, c.pages, c.mark, true);
    ASSERT_FALSE(refused) << c.message;
    EXPECT_EQ(refused.error().message(), c.message);
    EXPECT_TRUE(doc.modified_objects().empty()) << c.message;
  }
}

TEST(Watermark, OneLineSpansHalfTheDiagonalAtTheCentre) {
  auto doc = pages_doc(1);
  // The blanks and the tab around the word are trimmed before it is measured and drawn; the
  // expected text has neither.
  auto w = text_mark(" CONFIDENTIAL\t ");
  w.rotation = 45;
  w.colour = {0.6, 0.6, 0.6};
  ASSERT_TRUE(folium_edit::add_watermark(doc, {0}, w, false));
  const auto data = tagged_data(doc, 0, "Watermark");
  ASSERT_EQ(data.size(), 1u);
  // The page diagonal is about 1000.9 points, so the line should be about 500.4 wide. Helvetica
  // sets this word about 7.33 wide at size 1, which gives a size near 68, inside the limits of 6
  // and 300.
  const double size = std::clamp(
      std::hypot(612.0, 792.0) * 0.5 / folium_fonts::standard_text_width("Helvetica", "CONFIDENTIAL", 1), 6.0,
      300.0);
  const double width = folium_fonts::standard_text_width("Helvetica", "CONFIDENTIAL", size);
  // The whole stream is compared, so operator order and number formatting count. 0.707 is the sine
  // and cosine of 45 degrees to three places, and 306 396 is the centre of the page. The text then
  // starts half its width to the left and 0.35 of its size below that centre.
  const std::string expected =
      "q\n/Artifact <</Type /Pagination /Subtype /Watermark /FLMark /Watermark>> BDC\n"
      "1 0 0 1 0 0 cm\n/FLGS50 gs\n0.707 0.707 -0.707 0.707 306 396 cm\nBT\n/FLHelv " +
      folium_edit::n(size) + " Tf\n0.6 0.6 0.6 rg\n" +
      folium_edit::text_op(-0.5 * width, -0.35 * size, "CONFIDENTIAL") + "ET\nEMC\nQ\n";
  EXPECT_EQ(data[0], expected);
  EXPECT_EQ(tags_of(doc, 0), (std::vector<std::string>{"Wrap", "own", "Wrap", "Watermark"}));
}

TEST(Watermark, SizesAreClampedAndLinesStacked) {
  // One character on a small page is drawn at 6 points at least; two lines sit 0.225 and
  // 0.925 sizes about the centre.
  auto small = folium_testing::open_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 4 4] >>"});
  // Half the diagonal of a 4 by 4 page is about 2.8 points, which would give W a size of about 3;
  // the lower limit raises it to 6. The page also has no /Contents, so the mark has to start the
  // list.
  ASSERT_TRUE(folium_edit::add_watermark(small, {0}, text_mark("W"), false));
  EXPECT_NE(tagged_data(small, 0, "Watermark")[0].find("/FLHelv 6 Tf"), std::string::npos);

  auto doc = pages_doc(1);
  // The CR LF pair counts as one line break, and the final newline adds no third line that would
  // shift the other two.
  auto two = text_mark("A\r\nB\n");
  two.font_size = 20;
  ASSERT_TRUE(folium_edit::add_watermark(doc, {0}, two, false));
  const auto data = tagged_data(doc, 0, "Watermark")[0];
  // Each line is centred by its own width. At size 20 the baselines are 4.5 and -18.5, 23 points
  // or 1.15 sizes apart, and their mean is -0.35 sizes, the baseline of a single line.
  const double half_a = 0.5 * folium_fonts::standard_text_width("Helvetica", "A", 20);
  EXPECT_NE(data.find(folium_edit::text_op(-half_a, 0.225 * 20, "A")), std::string::npos);
  const double half_b = 0.5 * folium_fonts::standard_text_width("Helvetica", "B", 20);
  EXPECT_NE(data.find(folium_edit::text_op(-half_b, -0.925 * 20, "B")), std::string::npos);
}

TEST(Watermark, ReplaceTakesTheEarlierOneAwayAndBehindGoesFirst) {
  auto doc = pages_doc(1);
  ASSERT_TRUE(folium_edit::add_watermark(doc, {0}, text_mark("ONE"), false));
  ASSERT_TRUE(folium_edit::add_watermark(doc, {0}, text_mark("TWO"), false));
  EXPECT_EQ(tagged_data(doc, 0, "Watermark").size(), 2u);
  auto behind = text_mark("THREE");
  behind.behind = true;
  // Replacing removes both earlier marks, not just the latest. The new one is drawn behind the
  // page, so no overlay is left and the Wrap pair goes as well.
  ASSERT_TRUE(folium_edit::add_watermark(doc, {0}, behind, true));
  EXPECT_EQ(tags_of(doc, 0), (std::vector<std::string>{"Watermark", "own"}));
}

TEST(Watermark, APictureNeedsNoText) {
  auto doc = pages_doc(1);
  folium_edit::Watermark w;
  // The picture keeps its proportions: 100 by 50 drawn 612 wide is 306 high, and the offset of
  // -306 -153 puts its middle on the page centre. The opacity of 1.7 is limited to 1, hence
  // /FLGS100.
  w.picture = folium_edit::Picture{{4, 0}, 100, 50, true};
  w.opacity = 1.7;
  ASSERT_TRUE(folium_edit::add_watermark(doc, {0}, w, false));
  const auto data = tagged_data(doc, 0, "Watermark")[0];
  EXPECT_NE(data.find("/FLGS100 gs\n1 0 0 1 306 396 cm\n612 0 0 306 -306 -153 cm\n/FLPic4 Do\n"),
            std::string::npos);
  // The drawing operator finds the picture by name, so the page's resources must hold the same
  // /FLPic4, which ends in the picture's object number.
  const auto resources =
      doc.dict(*marks_fixtures::page_at(doc, 0).dict.get("Resources")).value();
  EXPECT_TRUE(doc.dict(*resources.get("XObject"))->get("FLPic4"));
}

TEST(Background, FillsTheDisplayedPageBehindEverything) {
  // A turned page whose crop box does not start at the origin.
  auto doc = folium_testing::open_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /CropBox [100 50 400 750] "
       "/Rotate 90 /Contents 4 0 R >>",
       "<< /Length 0 >>\nstream\n\nendstream"});
  folium_edit::Background b;
  // Colour components are limited to 0 through 1, giving 1 0.5 0, and an opacity that is not a
  // number counts as fully opaque.
  b.colour = {2, 0.5, -1};
  b.opacity = std::nan("");
  ASSERT_TRUE(folium_edit::add_background(doc, {0}, b, false));
  ASSERT_TRUE(folium_edit::add_background(doc, {0}, b, false));
  EXPECT_EQ(tags_of(doc, 0), (std::vector<std::string>{"Background", "Background", "own"}));
  const auto page = marks_fixtures::page_at(doc, 0);
  // The crop box is 300 by 700, which the quarter turn displays as 700 by 300. The fill is written
  // in displayed coordinates from 0 0, and the view matrix carries it to the turned, shifted box.
  const auto m = page.view_matrix(doc);
  const std::string expected =
      folium_edit::begin(MarkKind::Background, "Background", m) + "/FLGS100 gs\n1 0.5 0 rg\n0 0 700 300 re f\nEMC\nQ\n";
  EXPECT_EQ(tagged_data(doc, 0, "Background")[0], expected);
  ASSERT_TRUE(folium_edit::add_background(doc, {0}, b, true));
  EXPECT_EQ(tags_of(doc, 0), (std::vector<std::string>{"Background", "own"}));
}

TEST(RemoveMarks, TheWrapGoesWithTheLastOverlay) {
  auto doc = pages_doc(2);
  folium_edit::HeaderFooter footer;
  footer.texts[4] = "footer";
  ASSERT_TRUE(folium_edit::add_background(doc, {0, 1}, {}, false));
  ASSERT_TRUE(folium_edit::add_watermark(doc, {0, 1}, text_mark("DRAFT"), false));
  // Only the second page gets a footer, so after the watermarks go it still has an overlay and
  // keeps its Wrap pair, while the first page loses it.
  ASSERT_TRUE(folium_edit::add_header_footer(doc, {1}, footer, false, {}));

  const auto removed = folium_edit::remove_marks(doc, {0, 1}, MarkKind::Watermark);
  ASSERT_TRUE(removed);
  EXPECT_EQ(*removed, 2u);
  EXPECT_EQ(tags_of(doc, 0), (std::vector<std::string>{"Background", "own"}));
  EXPECT_EQ(tags_of(doc, 1),
            (std::vector<std::string>{"Background", "Wrap", "own", "Wrap", "HeaderFooter"}));

  // Finding nothing to remove is a success with a count of zero; only a page that does not exist
  // is an error.
  const auto none = folium_edit::remove_marks(doc, {0}, MarkKind::Watermark);
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, 0u);
  const auto refused = folium_edit::remove_marks(doc, {5}, MarkKind::Watermark);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "page 6 does not exist");
}

}  // namespace
