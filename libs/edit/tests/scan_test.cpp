// The scan that finds page marks and added items again by their tags.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/edit/added.hpp"
#include "marks_fixtures.hpp"

namespace {

using folium_edit::MarkKind;
using folium_edit::added::Family;
using folium_edit::added::PictureContent;
using folium_edit::added::TextContent;

// The properties land in the inner /FLAdded dictionary beside the /FLMark /Added tag, so a caller
// varies just the item's description. The stream body stays empty because the tests expect the
// details to come from the dictionary, not from drawn operators.
std::string item(const std::string& properties) {
  return "<< /FLMark /Added /FLAdded << " + properties + " >> /Length 0 >>\nstream\n\nendstream";
}

TEST(AddedScan, ItemsAndMarksAreReadBack) {
  auto doc = folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      // 5: a text item; 6: a picture; a direct item and a five-number Rect are not items.
      "<< /Type /Page /Parent 2 0 R /Contents [5 0 R 9 0 R 6 0 R 7 0 R << /FLMark /Added "
      "/FLAdded << /Kind /Text /Rect [0 0 1 1] >> >>] >>",
      "<< /Type /Page /Parent 2 0 R /UserUnit 1 /Contents 8 0 R >>",
      item("/Kind /Text /Text (Hello) /Font /Arial /Size 9 /Color [1 0] /Align 7 "
           "/Rect [10 20 110 40]"),
      item("/Kind /Image /Image 9 0 R /Rect [0 0 50 50] /Rotate 450 /FlipV true "
           "/Crop [0.1 0 0 0.2]"),
      item("/Kind /Text /Rect [0 0 1 1 1]"),
      // Written on a page whose UserUnit was 2.
      item("/Kind /Text /Font /Courier-BoldOblique /Size 20 /Rect [0 0 100 50] /UserUnit 2"),
      "<< /FLMark /Watermark /Length 0 >>\nstream\n\nendstream",
  });
  // Five candidates are tagged as added, and objects 5, 6 and 8 come back. Object 7 has the wrong
  // number of Rect values, and the direct dictionary is not a stream object with a reference of
  // its own.
  const auto scan = folium_edit::added::scan_markers(doc);
  ASSERT_TRUE(scan);
  EXPECT_EQ(scan->marks, std::vector<MarkKind>{MarkKind::Watermark});
  ASSERT_EQ(scan->added.size(), 3u);

  const auto& text = std::get<TextContent>(scan->added[0].content.form);
  EXPECT_EQ(text.text, "Hello");
  EXPECT_EQ(text.family, static_cast<std::uint8_t>(Family::Helvetica));
  EXPECT_EQ(text.font_size, 9.0);
  // A value that can't be used falls back instead of costing the item its place: a /Color with two
  // numbers becomes black, and /Align 7 becomes 0.
  EXPECT_EQ(text.color, (std::array<double, 3>{0, 0, 0}));
  EXPECT_EQ(text.alignment, 0);
  EXPECT_EQ(scan->added[0].id, (folium_cos::object::ObjRef{5, 0}));
  EXPECT_EQ(scan->added[0].number, 0u);

  const auto& pic = std::get<PictureContent>(scan->added[1].content.form);
  EXPECT_TRUE(scan->added[1].picture);
  // 450 degrees is one full turn plus 90, which leaves one quarter turn.
  EXPECT_EQ(pic.quarter_turns, 1);
  EXPECT_TRUE(pic.flip_v);
  EXPECT_FALSE(pic.flip_h);
  EXPECT_EQ(pic.crop, (std::array<double, 4>{0.1, 0, 0, 0.2}));
  // Numbers count the added items of a page, not the places in its content list. The watermark
  // stands between objects 5 and 6, yet the picture is number 1, not 2.
  EXPECT_EQ(scan->added[1].number, 1u);

  const auto& halved = std::get<TextContent>(scan->added[2].content.form);
  EXPECT_EQ(scan->added[2].page, 1u);
  // The item records a unit of 2 and its page now has 1, so lengths are halved: 100 by 50 becomes
  // 50 by 25, and the font size below goes from 20 to 10.
  EXPECT_EQ(halved.rect, (std::array<double, 4>{0, 0, 50, 25}));
  EXPECT_EQ(halved.font_size, 10.0);
  EXPECT_EQ(halved.family, static_cast<std::uint8_t>(Family::Courier));
  EXPECT_TRUE(halved.bold && halved.italic);

  EXPECT_EQ(folium_edit::added::list_added(doc)->size(), 3u);
  const auto found = folium_edit::added::find(doc, 0, 1);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, (folium_cos::object::ObjRef{6, 0}));
  // Page and item indexes start at 0, while the message counts from 1. Index 2 is past the last of
  // the two pages and is reported as a missing item of page 3.
  const auto missing = folium_edit::added::find(doc, 2, 0);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "page 3 has no added item 1");
}

TEST(AddedScan, TurnsAndFontNames) {
  // Builds a one-page document for a single angle. /Image points at the catalog, and the item must
  // still be listed for at(0) to find it.
  const auto turns = [](const std::string& rotate) {
    auto doc = folium_testing::open_objects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /Contents [4 0 R] >>",
         item("/Kind /Image /Image 1 0 R /Rect [0 0 1 1] /Rotate " + rotate)});
    return std::get<PictureContent>(folium_edit::added::list_added(doc)->at(0).content.form)
        .quarter_turns;
  };
  EXPECT_EQ(turns("450"), 1);
  // Negative angles wrap upwards: -90 is the same as 270, three quarter turns. An angle between
  // quarters, such as 45, counts as no turn.
  EXPECT_EQ(turns("-90"), 3);
  EXPECT_EQ(turns("45"), 0);
  EXPECT_EQ(turns("180.0"), 2);

  using folium_edit::added::FamilyStyle;
  EXPECT_EQ(folium_edit::added::from_base("Times-BoldItalic"), (FamilyStyle{Family::Times, true, true}));
  EXPECT_EQ(folium_edit::added::from_base("Arial"), (FamilyStyle{Family::Helvetica, false, false}));
  // The flags are bold, then italic, in the same order as in FamilyStyle. Times without either
  // flag still needs a suffix, as the next check shows.
  EXPECT_EQ(folium_edit::added::base_font(Family::Courier, false, true), "Courier-Oblique");
  EXPECT_EQ(folium_edit::added::base_font(Family::Times, false, false), "Times-Roman");
}

TEST(AddedScan, MarksAreFoundInAnIndirectContentArray) {
  // /Contents refers to object 4, which is the array itself, so the scan has to resolve that
  // reference before it can look at the streams. The marks come back in content order.
  auto doc = folium_testing::open_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", "[5 0 R 6 0 R]",
       "<< /FLMark /HeaderFooter /Length 0 >>\nstream\n\nendstream",
       "<< /FLMark /Background /Length 0 >>\nstream\n\nendstream"});
  EXPECT_EQ(folium_edit::added::scan_markers(doc)->marks,
            (std::vector<MarkKind>{MarkKind::HeaderFooter, MarkKind::Background}));
}

}  // namespace
