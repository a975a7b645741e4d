// Reading the five page boxes and changing one of them, judged by what qpdf reads back.

#include "folium/organize/boxes.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "tests/fixtures.hpp"

namespace folium_organize::test {
namespace {

using namespace boxes;

// Left, bottom, right and top of US Letter in points, 8.5 by 11 inches at 72 points to the inch.
// The cases below also expect it as the fallback when no usable media box exists.
const Rect LETTER{0, 0, 612, 792};

TEST(PageBoxes, ReadsEachBoxWithItsDefaultAndClipping) {
  struct Case {
    // The root text goes on the page tree node and the page text on the page itself, so a case can
    // tell inherited entries from the page's own.
    std::string root, page;
    // The order is media, crop, bleed, trim, art, as the case with separate trim and bleed boxes
    // shows.
    boxes::PageBoxes want;
  };
  const Rect small{10, 20, 300, 400};
  // Swapped corners are put in order, but three numbers, five numbers or a name among them spoil
  // the whole array. The array with /x still holds four good numbers, so it shows that a bad
  // element is not just skipped. Clipping takes the larger lower corner and the smaller upper one:
  // [700 800 900 900] against Letter gives 700, 800, 612, 792.
  const std::vector<Case> cases = {
      {"", "", {LETTER, LETTER, LETTER, LETTER, LETTER}},
      {"/MediaBox [612 792 0 0]", "", {LETTER, LETTER, LETTER, LETTER, LETTER}},
      {"/MediaBox [0 0 612]", "", {LETTER, LETTER, LETTER, LETTER, LETTER}},
      {"/MediaBox [0 0 612 /x]", "", {LETTER, LETTER, LETTER, LETTER, LETTER}},
      {"/MediaBox [0 0 100 100 50]", "", {LETTER, LETTER, LETTER, LETTER, LETTER}},
      {"", "/MediaBox [0 0 /x 612 792]", {LETTER, LETTER, LETTER, LETTER, LETTER}},
      // A crop box larger than the media box reads clipped; the others default to the crop.
      {"/MediaBox [0 0 612 792] /CropBox [-50 -50 1000 1000]",
       "",
       {LETTER, LETTER, LETTER, LETTER, LETTER}},
      {"/MediaBox [0 0 612 792]",
       "/CropBox [10 20 300 400]",
       {LETTER, small, small, small, small}},
      // Trim, bleed and art clip to the media box, not to the crop box.
      {"/MediaBox [0 0 612 792]",
       "/CropBox [10 20 300 400] /TrimBox [0 0 500 500] /BleedBox [-5 -5 700 900]",
       {LETTER, small, LETTER, {0, 0, 500, 500}, small}},
      // Trim, bleed and art are never inherited.
      {"/MediaBox [0 0 612 792] /TrimBox [1 1 2 2]", "", {LETTER, LETTER, LETTER, LETTER, LETTER}},
      // A crop box wholly outside the media box keeps its inverted corners.
      {"/MediaBox [0 0 612 792]",
       "/CropBox [700 800 900 900]",
       {LETTER, {700, 800, 612, 792}, {700, 800, 612, 792}, {700, 800, 612, 792},
        {700, 800, 612, 792}}},
  };
  for (const Case& c : cases) {
    Document doc = open_objects(flat_objects(1, c.root, c.page));
    auto got = boxes::page_boxes(doc);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), 1u);
    EXPECT_EQ(got->front(), c.want) << c.root << " | " << c.page;
  }
  // Inverted corners are how a box without area shows itself, so is_empty has to recognise them.
  EXPECT_TRUE(boxes::is_empty({700, 800, 612, 792}));
  EXPECT_FALSE(boxes::is_empty(LETTER));
  // A catalog without Pages must give an error, not an empty list of boxes.
  EXPECT_EQ(boxes::page_boxes(open_objects({"<< /Type /Catalog >>"})).error(),
            OrganizeError::no_page_tree());
}

// The media box is inherited from the parent, reached through object 4, and its third number is
// itself a reference to 300. Both levels of indirection have to be followed to get 300 by 400.
TEST(PageBoxes, ReadsRectanglesThroughReferences) {
  Document doc = open_objects({"<< /Type /Catalog /Pages 2 0 R >>",
                               "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox 4 0 R >>",
                               "<< /Type /Page /Parent 2 0 R >>", "[0 0 5 0 R 400]", "300"});
  auto got = boxes::page_boxes(doc);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->front().media, (Rect{0, 0, 300, 400}));
}

// The box stored on `page` (0-based) for `key`, as four numbers.
std::vector<double> stored_box(const Document& doc, std::size_t page, const char* key) {
  // Reads just the page's own dictionary, without inheritance, so an empty result means the page
  // stores no such array. A non-numeric element shows up as -1.
  std::vector<double> out;
  auto list = walk(doc);
  if (!list || page >= list->size()) return out;
  const Dict d = dict_at(doc, (*list)[page].reference.num);
  if (const Object* v = d.get(key))
    if (const auto* a = v->as_array())
      for (const Object& n : *a) out.push_back(n.as_f64().value_or(-1));
  return out;
}

TEST(PageBoxes, SetsTheBoxThatTheChangeSays) {
  struct Case {
    std::string media;
    BoxKind kind;
    boxes::BoxChange change;
    std::vector<double> want;
  };
  // The crop rectangle is put in order as -10, -10, 700, 800 and then clipped to the media box,
  // while the same rectangle set as media box is kept whole. Margins count inward from the media
  // box: 595.28 less 36 is 559.28, and 841.89 less 36 is 805.89. Negative zero passes as zero, and
  // a box exactly one point wide and high is still accepted.
  const std::vector<Case> cases = {
      {"[0 0 612 792]", BoxKind::CropBox, RectChange{{700, 800, -10, -10}}, {0, 0, 612, 792}},
      {"[0 0 612 792]", BoxKind::MediaBox, RectChange{{700, 800, -10, -10}}, {-10, -10, 700, 800}},
      {"[0 0 595.28 841.89]", BoxKind::CropBox, Margins{36, 36, 36, 36}, {36, 36, 559.28, 805.89}},
      {"[0 0 612 792]", BoxKind::TrimBox, Margins{-0.0, 0, 0, 0}, {0, 0, 612, 792}},
      {"[0 0 612 792]", BoxKind::ArtBox, RectChange{{10, 10, 11, 11}}, {10, 10, 11, 11}},
  };
  for (const Case& c : cases) {
    // The media box sits on the page tree node, not on the pages. That is why page 0 can be
    // expected to store nothing even when the kind is MediaBox.
    Document doc = flat(2, "/MediaBox " + c.media);
    ASSERT_TRUE(boxes::set_page_box(doc, std::vector<std::size_t>{1}, c.kind, c.change));
    const Judged judged = judge(doc);
    EXPECT_TRUE(judged.checked) << judged.report;
    const auto got = stored_box(doc, 1, boxes::key_of(c.kind));
    ASSERT_EQ(got.size(), 4u);
    // The tolerance absorbs floating-point rounding in sums such as 595.28 - 36.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.want[i], 1e-9) << i;
    EXPECT_TRUE(stored_box(doc, 0, boxes::key_of(c.kind)).empty());
    // What the session reads back is the box just written.
    auto read = boxes::page_boxes(doc);
    ASSERT_TRUE(read);
    if (c.kind == BoxKind::CropBox) {
      // Index 2 is the right edge, the side that differs between the crop cases.
      EXPECT_NEAR((*read)[1].crop[2], c.want[2], 1e-9);
    }
  }
}

TEST(PageBoxes, RefusesBoxesThatCannotBeSetAndWritesNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::vector<std::size_t> pages;
    BoxKind kind;
    boxes::BoxChange change;
    std::string message;
  };
  // Removing the media box is refused even for an empty page list, so that check does not depend
  // on the pages. Margins of 300 on the left and right of a 595 point page leave -5, and the
  // message names page 2 because index 1 is listed first and messages count from one. In the last
  // case page 1 is valid, yet nothing may be written for it since page 6 is missing.
  const std::vector<Case> cases = {
      {{0}, BoxKind::MediaBox, Remove{}, "the media box can't be removed"},
      {{}, BoxKind::MediaBox, Remove{}, "the media box can't be removed"},
      {{0}, BoxKind::CropBox, RectChange{{0, 0, nan, 10}}, "the rectangle is not a number"},
      {{0}, BoxKind::MediaBox, RectChange{{0, inf, 10, 10}}, "the rectangle is not a number"},
      {{0}, BoxKind::CropBox, Margins{-1, 0, 0, 0}, "margins must be zero or more"},
      {{0}, BoxKind::CropBox, Margins{0, nan, 0, 0}, "margins must be zero or more"},
      {{1, 0}, BoxKind::CropBox, Margins{300, 0, 300, 0}, "page 2 would be smaller than a point"},
      {{0}, BoxKind::CropBox, RectChange{{10, 10, 10.5, 300}}, "page 1 would be smaller than a point"},
      // Wholly outside the media box: the clipped box has no area.
      {{0}, BoxKind::CropBox, RectChange{{700, 800, 900, 900}},
       "page 1 would be smaller than a point"},
      {{0, 5}, BoxKind::CropBox, Remove{}, "page 6 does not exist"},
  };
  for (const Case& c : cases) {
    Document doc = flat(2, "/MediaBox [0 0 595 842]");
    const auto done = boxes::set_page_box(doc, c.pages, c.kind, c.change);
    ASSERT_FALSE(done) << c.message;
    EXPECT_EQ(done.error().message(), c.message);
    // No slots means that no object of the document was changed, including for pages listed before
    // the one refused.
    EXPECT_TRUE(doc.slots.empty()) << c.message;
  }
  // With acceptable margins an empty page list is a success that changes nothing.
  Document doc = flat(1);
  EXPECT_TRUE(boxes::set_page_box(doc, {}, BoxKind::CropBox, Margins{1, 1, 1, 1}));
  EXPECT_TRUE(doc.slots.empty());
}

TEST(PageBoxes, RemovingAnInheritedCropBoxWritesTheMediaBox) {
  // The crop box is inherited from the page tree node, while both pages carry a trim box of their
  // own.
  Document doc = open_objects(flat_objects(2, "/MediaBox [0 0 612 792] /CropBox [10 10 100 100]",
                                           "/TrimBox [5 5 50 50]"));
  const std::vector<std::size_t> first{0};
  // Erasing a key on the page would let the inherited 10 to 100 crop show through, so removal has
  // to store the media box there instead. Trim boxes are not inherited, so erasing the key is
  // enough for them.
  ASSERT_TRUE(boxes::set_page_box(doc, first, BoxKind::CropBox, Remove{}));
  ASSERT_TRUE(boxes::set_page_box(doc, first, BoxKind::TrimBox, Remove{}));
  const Judged judged = judge(doc);
  EXPECT_TRUE(judged.checked) << judged.report;
  EXPECT_EQ(stored_box(doc, 0, "CropBox"), (std::vector<double>{0, 0, 612, 792}));
  EXPECT_TRUE(stored_box(doc, 0, "TrimBox").empty());
  auto read = boxes::page_boxes(doc);
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)[0].crop, LETTER);
  // The second page still gets the inherited crop, which proves that the shared node was not
  // edited.
  EXPECT_EQ((*read)[1].crop, (Rect{10, 10, 100, 100}));
}

}  // namespace
}  // namespace folium_organize::test
