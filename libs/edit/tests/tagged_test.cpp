// Tagged page content: where added streams go in a page's content list, the resources they
// get, and the operator text the marks are written in.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "folium/edit/tagged.hpp"
#include "folium/testing/comma_locale.hpp"
#include "marks_fixtures.hpp"

namespace {

using folium_cos::object::Dict;
using folium_cos::object::Object;
using marks_fixtures::pages_doc;
using marks_fixtures::tags_of;

TEST(TaggedContent, NumbersHaveAtMostThreeDecimalsAndNoExponent) {
  // PDF numbers have no exponent form, so 1e20 is written out in full, and NaN, which has no
  // spelling there, becomes 0. Trailing zeros go after rounding: 612.0001 rounds to 612.000 and is
  // written 612. A small negative that rounds away loses its sign too, so -0.0004 gives 0 and not
  // -0.
  const std::vector<std::pair<double, std::string>> cases = {
      {0.00049, "0"},        {-0.0005, "-0.001"}, {1.23456, "1.235"}, {612.0001, "612"},
      {1e20, "100000000000000000000"}, {100, "100"},        {2.5, "2.5"},       {-0.0004, "0"},
      {12, "12"},            {0.5, "0.5"},        {std::numeric_limits<double>::quiet_NaN(), "0"},
  };
  for (const auto& [value, written] : cases) EXPECT_EQ(folium_edit::n(value), written) << value;
}

TEST(TaggedContent, NumbersKeepThePointUnderACommaLocale) {
  const folium_testing::CommaDecimalLocale comma;
  // Without such a locale the loop below would run with a decimal point and pass without testing
  // anything, so the test is reported as skipped.
  if (!comma.active()) GTEST_SKIP() << "no locale with a comma decimal mark is installed";
  const std::vector<std::pair<double, std::string>> cases = {
      {1.23456, "1.235"}, {-0.0005, "-0.001"}, {2.5, "2.5"}, {612, "612"},
  };
  for (const auto& [value, written] : cases) EXPECT_EQ(folium_edit::n(value), written) << value;
}

TEST(TaggedContent, OverlaysWrapThePageOnceAndBackgroundsGoInFront) {
  auto doc = pages_doc(1);
  ASSERT_TRUE(folium_edit::stamp(doc, 0, "Redaction", "0 0 m\n"));
  // The page's own stream now sits between a q and a Q. State it leaves changed, such as a matrix
  // or a clip, is restored before the redaction is drawn.
  EXPECT_EQ(tags_of(doc, 0), (std::vector<std::string>{"Wrap", "own", "Wrap", "Redaction"}));
  const auto wraps = marks_fixtures::tagged_data(doc, 0, "Wrap");
  EXPECT_EQ(wraps, (std::vector<std::string>{"q %Folium\n", "Q %Folium\n"}));

  // A second overlay goes after the first and reuses the wrap already there. Wrapping again would
  // nest another q and Q pair around the page with each stamp.
  ASSERT_TRUE(folium_edit::stamp(doc, 0, "OCR", "1 1 m\n"));
  const auto page = marks_fixtures::page_at(doc, 0).reference;
  // With true as the last argument the stream goes to the very front of the list, ahead of the
  // opening q. Background is placed first and Watermark second, so Watermark ends up before
  // Background.
  ASSERT_TRUE(folium_edit::place_tagged(doc, page, "Background", "", true));
  ASSERT_TRUE(folium_edit::place_tagged(doc, page, "Watermark", "", true));
  EXPECT_EQ(tags_of(doc, 0), (std::vector<std::string>{"Watermark", "Background", "Wrap", "own",
                                                        "Wrap", "Redaction", "OCR"}));
  EXPECT_EQ(marks_fixtures::tagged_data(doc, 0, "OCR"), std::vector<std::string>{"1 1 m\n"});
}

TEST(TaggedContent, PagesWithoutOwnContentAreNotWrapped) {
  auto doc = folium_testing::open_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"});
  // There is no state of the page's own to isolate, so no wrap is added. The second call must not
  // take the OCR stream of the first for page content and wrap that.
  ASSERT_TRUE(folium_edit::stamp(doc, 0, "OCR", ""));
  ASSERT_TRUE(folium_edit::stamp(doc, 0, "OCR", ""));
  EXPECT_EQ(tags_of(doc, 0), (std::vector<std::string>{"OCR", "OCR"}));
}

TEST(TaggedContent, ContentListsOfEveryShape) {
  // A direct stream gets an object of its own; an indirect array is read, not changed.
  auto doc = folium_testing::open_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
       "<< /Type /Page /Parent 2 0 R /Contents << /Length 0 >> >>",
       "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>", "[6 0 R]",
       "<< /Length 0 >>\nstream\n\nendstream"});
  ASSERT_TRUE(folium_edit::stamp(doc, 0, "OCR", ""));
  const auto first = marks_fixtures::page_at(doc, 0);
  const Object* contents = first.dict.get("Contents");
  ASSERT_TRUE(contents && contents->as_array());
  // PDF requires streams to be indirect objects, so each entry of the new list must be a
  // reference, including the one for what used to be a direct value.
  for (const Object& item : *contents->as_array()) EXPECT_TRUE(item.as_ref());
  EXPECT_EQ(tags_of(doc, 0), (std::vector<std::string>{"Wrap", "own", "Wrap", "OCR"}));

  ASSERT_TRUE(folium_edit::stamp(doc, 1, "OCR", ""));
  // The page gets an array of its own that carries over the entry of object 5. That array could be
  // shared with other pages, and editing it in place would put the overlay on those as well.
  EXPECT_TRUE(marks_fixtures::page_at(doc, 1).dict.get("Contents")->as_array());
  EXPECT_FALSE(doc.is_edited(5));
  EXPECT_EQ(tags_of(doc, 1), (std::vector<std::string>{"Wrap", "own", "Wrap", "OCR"}));
}

TEST(TaggedContent, ResourcesAreCopiedIntoThePage) {
  // Two pages share one indirect resource dictionary.
  auto doc = folium_testing::open_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
       "<< /Type /Page /Parent 2 0 R /Resources 5 0 R >>",
       "<< /Type /Page /Parent 2 0 R /Resources 5 0 R >>",
       "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> >>"});
  // Both levels go through doc.dict because /Resources may be a reference. Keys are returned in
  // the dictionary's own order, which the checks below depend on. The page must have resources
  // with a /Font entry, or the dereferences fail.
  const auto font_keys = [&](std::size_t page) {
    std::vector<std::string> keys;
    const auto resources = doc.dict(*marks_fixtures::page_at(doc, page).dict.get("Resources"));
    const auto fonts = doc.dict(*resources->get("Font"));
    for (const auto& [key, value] : *fonts) keys.push_back(key);
    return keys;
  };
  // With neither an opacity nor content given, FLHelv is still added, next to the font the page
  // already had.
  ASSERT_TRUE(folium_edit::add_resources(doc, marks_fixtures::page_at(doc, 0), std::nullopt,
                                         std::nullopt));
  EXPECT_EQ(font_keys(0), (std::vector<std::string>{"F1", "FLHelv"}));
  // FLCour is added because the content names it, and FLHelv is not added twice. The page is read
  // again so that this call starts from the resources the first one left. FLCour comes after
  // FLHelv, so the keys are in order of insertion and not sorted.
  ASSERT_TRUE(folium_edit::add_resources(doc, marks_fixtures::page_at(doc, 0), std::nullopt,
                                         "BT /FLCour 9 Tf ET"));
  EXPECT_EQ(font_keys(0), (std::vector<std::string>{"F1", "FLHelv", "FLCour"}));
  EXPECT_FALSE(doc.is_edited(5));
  // Page 2 still reads object 5 and sees F1 alone, which holds because the first page received a
  // copy.
  EXPECT_EQ(font_keys(1), (std::vector<std::string>{"F1"}));

  const auto resources = doc.dict(*marks_fixtures::page_at(doc, 0).dict.get("Resources"));
  const auto fonts = doc.dict(*resources->get("Font"));
  std::vector<std::string> order;
  for (const auto& [key, value] : *fonts->get("FLHelv")->as_dict()) order.push_back(key);
  EXPECT_EQ(order, (std::vector<std::string>{"Type", "Subtype", "BaseFont", "Encoding"}));
}

TEST(TaggedContent, OpacityStatesByPercent) {
  // The name carries the opacity as a whole percent after limiting it to the range 0 to 1: 1.7
  // becomes 100, -0.2 becomes 0, and 0.005 is half a percent, which rounds up to 1.
  const std::vector<std::pair<double, std::string>> cases = {
      {0.5, "FLGS50"}, {0.333, "FLGS33"}, {1.7, "FLGS100"}, {-0.2, "FLGS0"}, {0.005, "FLGS1"}};
  for (const auto& [opacity, name] : cases) {
    auto doc = pages_doc(1);
    ASSERT_TRUE(folium_edit::add_resources(doc, marks_fixtures::page_at(doc, 0), opacity,
                                           std::nullopt));
    const auto resources = doc.dict(*marks_fixtures::page_at(doc, 0).dict.get("Resources"));
    const auto states = doc.dict(*resources->get("ExtGState"));
    ASSERT_TRUE(states && states->get(name)) << opacity;
    const Dict& state = *states->get(name)->as_dict();
    // The state stores the limited opacity itself, not the rounded percent in its name: FLGS33
    // holds 0.333. CA applies to strokes and ca to fills, so both have to be set.
    const double expected = std::clamp(opacity, 0.0, 1.0);
    EXPECT_EQ(state.get("CA")->as_f64(), expected);
    EXPECT_EQ(state.get("ca")->as_f64(), expected);
  }
}

TEST(TaggedContent, BuildersWriteTheirOperators) {
  EXPECT_EQ(folium_edit::rgb({1.5, -1, 0.25}), "1 0 0.25 rg");
  // Parentheses are escaped because they delimit a PDF string, and the tab is written as a space.
  EXPECT_EQ(folium_edit::text_op(10, 20.5, "a(b)\tc"), "1 0 0 1 10 20.5 Tm (a\\(b\\) c) Tj\n");
  EXPECT_EQ(folium_edit::begin(folium_edit::MarkKind::Watermark, "Watermark", {0, 1, -1, 0, 612, 0}),
            "q\n/Artifact <</Type /Pagination /Subtype /Watermark /FLMark /Watermark>> BDC\n"
            "0 1 -1 0 612 0 cm\n");
  const folium_edit::Picture image{{17, 0}, 200, 100, true};
  // Half of the page width of 400 gives a picture 200 wide, and its 200 by 100 shape gives a
  // height of 100. The first matrix moves to the page centre plus the offset, 200 + 10 and 200.
  // The second steps back by half the size, so any turn would be about the picture's middle. An
  // image fills a unit square, so the scale factors are the size itself.
  EXPECT_EQ(folium_edit::picture(image, 400, 400, 0.5, 0, 10, 0),
            "1 0 0 1 210 200 cm\n200 0 0 100 -100 -50 cm\n/FLPic17 Do\n");
  const folium_edit::Picture form{{9, 0}, 612, 792, false};
  // A scale of -1 fits the picture to the page: 306 / 612 and 396 / 792 are both 0.5. A form is
  // drawn in its own units, so the matrix holds that factor instead of a size. The 90 degree turn
  // goes into the first matrix, at the page centre 153, 198.
  EXPECT_EQ(folium_edit::picture(form, 306, 396, -1, 90, 0, 0),
            "0 1 -1 0 153 198 cm\n0.5 0 0 0.5 -153 -198 cm\n/FLPic9 Do\n");
}

TEST(TaggedContent, RefusalsNameCharactersAndPagesAsUsersSeeThem) {
  EXPECT_EQ(folium_edit::undrawable(U'\u0394').message(),
            "the standard fonts can't draw \"\u0394\" (U+0394); only Western European characters "
            "can be added as text for now");
  EXPECT_EQ(folium_edit::undrawable(U'\U0001F600').message(),
            "the standard fonts can't draw \"\U0001F600\" (U+1F600); only Western European "
            "characters can be added as text for now");
  auto doc = pages_doc(3);
  // Index 3 is one past the last of three pages, and the message calls it page 4. The refusal has
  // to come before any object is written, or an unused stream would stay in the document, which
  // the last check rules out.
  const auto refused = folium_edit::stamp(doc, 3, "OCR", "");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), folium_edit::EditError::Kind::NoPage);
  EXPECT_EQ(refused.error().message(), "page 4 does not exist");
  EXPECT_TRUE(doc.modified_objects().empty());
}

TEST(TaggedContent, APageThatIsNotADictionaryIsNamed) {
  auto doc = pages_doc(1);
  const auto page = marks_fixtures::page_at(doc, 0).reference;
  // The reference still resolves after this, but to an integer. It gets past a check for a missing
  // object, and the error must name the page object that isn't a dictionary.
  doc.set(page.num, page.gen, Object(std::int64_t{4}));
  const auto refused = folium_edit::place_tagged(doc, page, "OCR", "", false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind(), folium_edit::EditError::Kind::Cos);
  EXPECT_EQ(refused.error().message(), folium_cos::CosError::not_dictionary(page).message());
}

}  // namespace
