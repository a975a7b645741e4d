// Changing pictures in place: what a transform wraps, replacing and deleting, moving a group,
// the refusals, and the quarter turns about a centre.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "images_fixture.hpp"

namespace {

using folium_edit::images::change_image;
using folium_edit::images::ImageChange;
using folium_edit::images::Matrix;
using folium_edit::images::Rect;
using folium_edit::images::translate_images;
using folium_edit::images::turn_about_centre;
using folium_cos::object::Object;
using folium_cos::object::ObjRef;
using images_fixture::contents;
using images_fixture::data_of;
using images_fixture::listed;
using images_fixture::operators;
using images_fixture::page;
using images_fixture::PageSpec;

// A pure translation in page space, so a picture's expected box is its old box plus 10 in x and 20
// in y.
const Matrix kMove{1, 0, 0, 1, 10, 20};

// The numbers of the `index`-th operation of the page's first content stream.
std::array<double, 6> numbers(const folium_cos::document::Document& doc, std::size_t index) {
  // The index counts whole operations from 0, not operands: in "q 100 0 0 80 50 50 cm" the q is 0
  // and the cm is 1.
  const auto parsed = folium_content::parse(data_of(doc, contents(doc)[0]));
  const auto n = parsed.ops.at(index).nums<6>();
  // A fatal ASSERT cannot be used in a function that returns a value. If the operands are not six
  // numbers, this records the failure and the zeros returned below cannot match an expected cm,
  // whose first number is 1 in each case.
  EXPECT_TRUE(n);
  return n.value_or(std::array<double, 6>{});
}

TEST(ChangeImage, TransformWrapsTheDrawingOrItsCleanBlock) {
  const struct {
    const char* content;
    std::string ops_after;
    std::size_t new_cm;  // the inserted cm's position
    // The six operands of the new cm, in the space in force at that point of the stream.
    std::array<double, 6> inserted;
    Rect bounds;
    // The box after clipping. When the clip stays behind it is smaller than bounds: a box of 10 20
    // 110 120 under a clip of 0 0 50 50 leaves 10 20 50 50.
    std::optional<Rect> visible;
  } cases[] = {
      // No clip: the Do alone, in the placement's own space.
      {"q 100 0 0 80 50 50 cm /Im0 Do Q", "q cm q cm Do Q Q", 3, {1, 0, 0, 1, 0.1, 0.25},
       {60, 70, 160, 150}, Rect{60, 70, 160, 150}},
      // A clip inside the block: the whole block, so the clip moves too.
      {"q 0 0 100 100 re W n 100 0 0 100 0 0 cm /Im0 Do Q", "q cm q re W n cm Do Q Q", 1,
       {1, 0, 0, 1, 10, 20}, {10, 20, 110, 120}, Rect{10, 20, 110, 120}},
      // A clip set before the block: the Do alone, and the old clip keeps cutting it.
      {"0 0 50 50 re W n q 100 0 0 100 0 0 cm /Im0 Do Q", "re W n q cm q cm Do Q Q", 6,
       {1, 0, 0, 1, 0.1, 0.2}, {10, 20, 110, 120}, Rect{10, 20, 50, 50}},
      // A block that also paints is never chosen.
      {"q 0 0 10 10 re f 0 0 100 100 re W n 100 0 0 100 0 0 cm /Im0 Do Q",
       "q re f re W n cm q cm Do Q Q", 8, {1, 0, 0, 1, 0.1, 0.2}, {10, 20, 110, 120},
       Rect{10, 20, 100, 100}},
      // An outer block that holds only the picture is.
      {"q 0 0 100 100 re W n q 100 0 0 100 0 0 cm /Im0 Do Q Q", "q cm q re W n q cm Do Q Q Q", 1,
       {1, 0, 0, 1, 10, 20}, {10, 20, 110, 120}, Rect{10, 20, 110, 120}},
  };
  for (const auto& c : cases) {
    // A fresh page per case, because change_image edits the document it is given.
    auto doc = page(c.content);
    auto done = change_image(doc, 0, 0, {ImageChange::Transform{kMove}});
    ASSERT_TRUE(done) << c.content << ": " << done.error().message();
    EXPECT_EQ(operators(doc), c.ops_after) << c.content;
    // The operator string above shows that a cm was added; its operands show in which space. The
    // tolerance allows for the rounding of the division by the scale.
    const auto n = numbers(doc, c.new_cm);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(n[i], c.inserted[i], 1e-9) << c.content << " " << i;
    const auto images = listed(doc);
    ASSERT_EQ(images.size(), 1U) << c.content;
    const auto near = [](const Rect& a, const Rect& b) {
      return std::fabs(a.x0 - b.x0) < 1e-6 && std::fabs(a.y0 - b.y0) < 1e-6 &&
             std::fabs(a.x1 - b.x1) < 1e-6 && std::fabs(a.y1 - b.y1) < 1e-6;
    };
    EXPECT_TRUE(near(images[0].bounds, c.bounds)) << c.content;
    // Both sides must agree on having a visible box before either optional is dereferenced below.
    ASSERT_EQ(images[0].visible.has_value(), c.visible.has_value()) << c.content;
    if (c.visible) {
      EXPECT_TRUE(near(*images[0].visible, *c.visible)) << c.content;
    }
  }
}

// An identity matrix is not treated as nothing to do: the stream is still rewritten with its q, cm
// and Q. The picture is in the second stream, so the first must keep its object.
TEST(ChangeImage, IdentityStillWrapsAndOtherStreamsKeepTheirObjects) {
  auto doc = page(PageSpec{{"0 0 m S", "/Im0 Do"}});
  const auto before = contents(doc);
  ASSERT_TRUE(change_image(doc, 0, 0, {ImageChange::Transform{Matrix{}}}));
  const auto after = contents(doc);
  ASSERT_EQ(after.size(), 2U);
  EXPECT_EQ(after[0], before[0]);
  // These are references, not bytes. The rewritten stream sits in a new object and /Contents
  // points there, while the untouched entry still names the old one.
  EXPECT_NE(after[1], before[1]);
  EXPECT_EQ(data_of(doc, after[1]), "q\n1 0 0 1 0 0 cm\n/Im0 Do\nQ\n");
}

// Each case must fail with its exact message and leave /Contents naming the same objects as before
// the call.
TEST(ChangeImage, RefusalsChangeNothing) {
  // The q and Q operators balance, so depth is the one unusual thing about this content: 257
  // levels are open when the picture is drawn.
  std::string deep;
  for (int i = 0; i < 257; ++i) deep += "q ";
  deep += "/Im0 Do";
  for (int i = 0; i < 257; ++i) deep += " Q";
  const std::string too_big = "the image transform must be finite and no larger than 1e12";
  // The form is object 5 and the content stream object 6. Object 4 is still the fixture's picture,
  // so the Replace case offers a real image and is refused because its target is a form.
  const PageSpec form{{"/Fm0 Do"}, "/Fm0 5 0 R",
                      {images_fixture::stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10]", "")}};
  const struct {
    PageSpec spec;
    // Counted from 0, while messages count from 1: index 5 is reported as "image 6", and page
    // index 3 further down as "page 4".
    std::size_t image;
    ImageChange change;
    std::string error;
  } cases[] = {
      {PageSpec{{"/Im0 Do"}}, 0, {ImageChange::Transform{Matrix{2e12, 0, 0, 1, 0, 0}}}, too_big},
      {PageSpec{{"/Im0 Do"}}, 0, {ImageChange::Transform{Matrix{1, 0, 0, 1, std::nan(""), 0}}}, too_big},
      {PageSpec{{"BT /Im0 Do ET"}}, 0, {ImageChange::Transform{kMove}},
       "an image inside a text object cannot be transformed"},
      {form, 0, {ImageChange::Replace{ObjRef{4, 0}}},
       "grouped Form artwork can be moved, resized, rotated, flipped or deleted; replacing it with a "
       "bitmap is not supported"},
      {PageSpec{{"/Im0 Do"}}, 5, {ImageChange::Delete{}}, "page 1 has no image 6"},
      {PageSpec{{deep}}, 0, {ImageChange::Transform{kMove}},
       "the image graphics state is too deeply nested to transform"},
  };
  for (const auto& c : cases) {
    auto doc = page(c.spec);
    const auto before = contents(doc);
    auto done = change_image(doc, 0, c.image, c.change);
    ASSERT_FALSE(done) << c.error;
    EXPECT_EQ(done.error().message(), c.error);
    // Comparing references is enough to notice a rewritten stream, since a change puts the new
    // bytes in another object.
    EXPECT_EQ(contents(doc), before) << c.error;
  }
  auto doc = page("/Im0 Do");
  auto missing = change_image(doc, 3, 0, {ImageChange::Delete{}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "page 4 does not exist");
}

// The page starts with its resources on the parent node. Replacing must give it a resource
// dictionary that names the new picture and still holds the old entry, then change the name in the
// Do.
TEST(ChangeImage, ReplaceGivesThePageItsOwnResources) {
  // The extra image becomes object 5, one blue pixel, so the two streams are objects 6 and 7.
  PageSpec spec{{"0 0 m S", "q 50 0 0 50 0 0 cm /Im0 Do Q"}, "/Im0 4 0 R", {images_fixture::image(1, 1, "0000FF")}};
  spec.resources_on_parent = true;
  auto doc = page(spec);
  const auto before = contents(doc);
  auto done = change_image(doc, 0, 0, {ImageChange::Replace{ObjRef{5, 0}}});
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(contents(doc)[0], before[0]);
  // The new resource name ends in the object number, 5. The placement cm is kept, so the new
  // picture fills the old one's box whatever its pixel size.
  EXPECT_EQ(data_of(doc, contents(doc)[1]), "q\n50 0 0 50 0 0 cm\n/FLImg5 Do\nQ\n");
  const auto page_dict = (*folium_model::page_list(doc))[0].dict;
  const auto resources = doc.dict(*page_dict.get("Resources"));
  ASSERT_TRUE(resources);
  const auto xobjects = doc.dict(*resources->get("XObject"));
  ASSERT_TRUE(xobjects);
  // The old name stays defined next to the new one.
  EXPECT_EQ(xobjects->reference("Im0"), (ObjRef{4, 0}));
  EXPECT_EQ(xobjects->reference("FLImg5"), (ObjRef{5, 0}));
  const auto images = listed(doc);
  ASSERT_EQ(images.size(), 1U);
  EXPECT_EQ(images[0].name, "FLImg5");
  // One pixel wide, against two for the fixture's picture, so the listing has really followed the
  // new name to object 5.
  EXPECT_EQ(images[0].width, 1U);
}

// Deleting takes out the Do and leaves the q, cm and Q around it.
TEST(ChangeImage, DeleteRewritesOnlyItsStream) {
  auto doc = page(PageSpec{{"q 1 0 0 1 0 0 cm /Im0 Do Q", "/Im0 Do"}});
  const auto before = contents(doc);
  ASSERT_TRUE(change_image(doc, 0, 0, {ImageChange::Delete{}}));
  EXPECT_EQ(data_of(doc, contents(doc)[0]), "q\n1 0 0 1 0 0 cm\nQ\n");
  EXPECT_EQ(contents(doc)[1], before[1]);
  // Indexes are counted anew after each change. With the first picture gone, the one in the second
  // stream has become index 0.
  ASSERT_TRUE(change_image(doc, 0, 0, {ImageChange::Delete{}}));
  // The emptied stream keeps its place in /Contents; the entry is not dropped.
  EXPECT_EQ(data_of(doc, contents(doc)[1]), "");
  EXPECT_TRUE(listed(doc).empty());
}

// The group move follows the same choice as a single transform: a block that holds just the
// picture moves with its clip, otherwise the Do moves beneath the clip.
TEST(TranslateImages, MovesAGroupInOnePass) {
  const struct {
    const char* content;
    // Order and repeats must not matter. With {1, 0, 1} the second picture goes from x = 50 to 60,
    // not to 70. An empty selection succeeds and moves nothing.
    std::vector<std::size_t> selected;
    std::vector<Rect> bounds;
    std::vector<std::optional<Rect>> visible;
  } cases[] = {
      {"q 10 0 0 10 0 0 cm /Im0 Do Q q 20 0 0 20 50 50 cm /Im0 Do Q", {1, 0, 1},
       {{10, 20, 20, 30}, {60, 70, 80, 90}}, {Rect{10, 20, 20, 30}, Rect{60, 70, 80, 90}}},
      // A clipped picture block moves with its clip.
      {"q 0 0 100 100 re W n 100 0 0 100 0 0 cm /Im0 Do Q", {0}, {{10, 20, 110, 120}},
       {Rect{10, 20, 110, 120}}},
      // Without its final Q the Do alone moves, and the clip stays.
      {"q 0 0 100 100 re W n 100 0 0 100 0 0 cm /Im0 Do", {0}, {{10, 20, 110, 120}},
       {Rect{10, 20, 100, 100}}},
      {"q 0 0 100 100 re W n 100 0 0 100 0 0 cm /Im0 Do", {}, {{0, 0, 100, 100}},
       {Rect{0, 0, 100, 100}}},
  };
  for (const auto& c : cases) {
    auto doc = page(c.content);
    auto done = translate_images(doc, 0, c.selected, 10, 20);
    ASSERT_TRUE(done) << c.content << ": " << done.error().message();
    const auto images = listed(doc);
    ASSERT_EQ(images.size(), c.bounds.size()) << c.content;
    for (std::size_t i = 0; i < images.size(); ++i) {
      EXPECT_NEAR(images[i].bounds.x0, c.bounds[i].x0, 1e-6) << c.content;
      EXPECT_NEAR(images[i].bounds.y1, c.bounds[i].y1, 1e-6) << c.content;
      ASSERT_TRUE(images[i].visible);
      // The far corner tells the two clip cases apart: 110 120 when the clip moved too, 100 100
      // when it stayed.
      EXPECT_NEAR(images[i].visible->x1, c.visible[i]->x1, 1e-6) << c.content;
      EXPECT_NEAR(images[i].visible->y1, c.visible[i]->y1, 1e-6) << c.content;
    }
  }
}

// One unsuitable picture refuses the whole group: in the first case picture 0 could be moved, yet
// nothing changes because picture 1 is inside BT and ET.
TEST(TranslateImages, RefusalsChangeNothing) {
  const struct {
    const char* content;
    std::vector<std::size_t> selected;
    // The size of a move is relative to the picture. Under a scale of 0.001, a move of 1e10 on the
    // page is 1e10 / 0.001 = 1e13 in the picture's own space.
    double dx;
    std::string error;
  } cases[] = {
      {"/Im0 Do BT /Im0 Do ET", {0, 1}, 10, "an image inside a text object cannot be moved in a group"},
      {"/Im0 Do", {1}, 10, "a selected image no longer exists"},
      {"q 0.0000001 0 0 0.0000001 0 0 cm /Im0 Do Q", {0}, 10, "a selected image has no area"},
      {"q 0.001 0 0 0.001 0 0 cm /Im0 Do Q", {0}, 1e10, "the image move is too large"},
  };
  for (const auto& c : cases) {
    auto doc = page(c.content);
    const auto before = contents(doc);
    auto done = translate_images(doc, 0, c.selected, c.dx, 0);
    ASSERT_FALSE(done) << c.content;
    EXPECT_EQ(done.error().message(), c.error);
    EXPECT_EQ(contents(doc), before);
  }
}

// With y pointing up, one positive turn is clockwise: the point right of the centre goes below it,
// to (30, 20).
TEST(TurnAboutCentre, QuarterTurnsAndMirrors) {
  const Rect box{10, 20, 50, 40};  // centre (30, 30)
  // PDF's row vector convention: e and f are the translation, and b carries x into y.
  const auto apply = [](const Matrix& m, double x, double y) {
    return std::pair{m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f};
  };
  const struct {
    // Counted modulo 4 and may be negative: 4 and 8 act as 0, and 3 gives the same result as -1.
    std::int64_t turns;
    bool mirror_x, mirror_y;
    // The last case fixes the order, turn first and mirror second. The turn takes (40, 30) to (30,
    // 20) and the vertical mirror takes that to (30, 40); mirroring first would leave the point in
    // place and end at (30, 20).
    std::pair<double, double> image_of_40_30;  // the point 10 right of the centre
  } cases[] = {
      {0, false, false, {40, 30}}, {4, false, false, {40, 30}}, {8, false, false, {40, 30}},
      {2, true, true, {40, 30}},   {1, false, false, {30, 20}}, {-1, false, false, {30, 40}},
      {3, false, false, {30, 40}}, {2, false, false, {20, 30}}, {0, true, false, {20, 30}},
      {1, false, true, {30, 40}},
  };
  for (const auto& c : cases) {
    const Matrix m = turn_about_centre(box, c.turns, c.mirror_x, c.mirror_y);
    const auto centre = apply(m, 30, 30);
    EXPECT_DOUBLE_EQ(centre.first, 30) << c.turns;
    EXPECT_DOUBLE_EQ(centre.second, 30) << c.turns;
    const auto moved = apply(m, 40, 30);
    EXPECT_DOUBLE_EQ(moved.first, c.image_of_40_30.first) << c.turns << c.mirror_x << c.mirror_y;
    EXPECT_DOUBLE_EQ(moved.second, c.image_of_40_30.second) << c.turns << c.mirror_x << c.mirror_y;
  }
  // Compared exactly, so the matrix entries must be true zeros and ones, without the residue that
  // sines and cosines of rounded angles would leave. Mirroring both ways equals a half turn, so
  // two turns with both mirrors cancel out.
  EXPECT_EQ(turn_about_centre(box, 4, false, false), Matrix{});
  EXPECT_EQ(turn_about_centre(box, 2, true, true), Matrix{});
}

}  // namespace
