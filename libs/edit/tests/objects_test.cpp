// Listing a page's selectable objects and moving a group of them.

#include "folium/edit/objects.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "folium/edit/added.hpp"
#include "images_fixture.hpp"

namespace {

namespace objects = folium_edit::objects;
using folium_cos::document::Document;
using folium_cos::object::Object;
using objects::ObjectTarget;
using images_fixture::contents;
using images_fixture::data_of;

// One content stream of the test page: its bytes and extra stream-dictionary entries.
struct Part {
  std::string data;
  // Written into the stream dictionary as is; empty for ordinary page content.
  std::string dict;
};

// An added item's stream dictionary entries.
std::string added(const std::string& params) {
  // Both entries matter: the tag marks the stream as an added item, and the inner dictionary holds
  // its kind, text and geometry.
  return "/FLMark /Added /FLAdded << " + params + " >>";
}

// A 612 × 792 page with /F1 Helvetica (4 0 R) and /Im0 a 2 × 2 image (5 0 R); its content
// streams are objects 6 on, in order, unless `contents` gives /Contents as written.
Document page_with(const std::vector<Part>& parts, const std::string& contents_value = "") {
  std::string value = "[";
  for (std::size_t i = 0; i < parts.size(); ++i) value += std::to_string(6 + i) + " 0 R ";
  value += "]";
  // Object numbers follow from the position in this list, so the references in the strings and the
  // numbering of the parts from 6 break if an object is inserted before them.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> "
      "/XObject << /Im0 5 0 R >> >> /Contents " +
          (contents_value.empty() ? value : contents_value) + " >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      images_fixture::image(2, 2),
  };
  for (const auto& p : parts) objects.push_back(images_fixture::stream(p.dict, p.data));
  return folium_testing::open_objects(objects);
}

const Part kParagraph{"BT /F1 12 Tf 72 600 Td (Hello world) Tj ET", ""};
// An image fills the unit square, so this matrix places it at x 300 to 400 and y 400 to 450, the
// rectangle the listing tests expect.
const Part kPicture{"q 100 0 0 50 300 400 cm /Im0 Do Q", ""};
// The rectangle is in the item's own space, before the cm is applied. The stream must open with q
// and then cm: placing_cm() reads the matrix from the second operation.
Part box_item(const std::string& rect = "100 100 200 150", const std::string& cm = "1 0 0 1 0 0",
              const std::string& extra = "") {
  return {"q " + cm + " cm BT /F1 12 Tf 1 0 0 1 110 120 Tm (Box) Tj ET Q",
          added("/Kind /Text /Text (Box) /Rect [" + rect + "] " + extra)};
}

// A failure is recorded and an empty list returned, so callers check the size before they index.
// The error is only read when the expectation fails, since gtest evaluates the streamed message
// only then.
std::vector<objects::EditableObject> listing(const Document& doc) {
  auto listed = objects::editable_objects(doc, 0);
  EXPECT_TRUE(listed) << listed.error().message();
  return listed ? *listed : std::vector<objects::EditableObject>{};
}

// Success is spelled "listed", which lets one table hold both refused pages and pages just inside
// a limit.
std::string error_of(const Document& doc) {
  auto listed = objects::editable_objects(doc, 0);
  return listed ? "listed" : listed.error().message();
}

// The numbers of an entry of the FLAdded dictionary of content stream `stream`.
std::vector<double> added_entry(const Document& doc, std::size_t stream, const char* key) {
  const auto dict = doc.dict(contents(doc).at(stream));
  const auto params = doc.dict(*dict->get("FLAdded"));
  return folium_edit::added::nums(doc, params->get(key));
}

// The operands of the second operation (the placing cm) of content stream `stream`.
std::vector<double> placing_cm(const Document& doc, std::size_t stream) {
  // A stream whose second operation is not a cm gives an empty list, which fails a comparison with
  // six expected numbers by its size.
  const auto parsed = folium_content::parse(data_of(doc, contents(doc).at(stream)));
  std::vector<double> out;
  if (parsed.ops.size() < 2 || parsed.ops[1].operator_ != "cm") return out;
  for (const auto& o : parsed.ops[1].operands) out.push_back(*o.as_f64());
  return out;
}

// The size check comes first because the loop indexes both lists. It leaves only this helper, so
// the calling test continues after a mismatch.
void expect_near(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << "entry " << i;
}

std::string repeated(const std::string& piece, std::size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

TEST(EditableObjects, AddedItemsThenBlocksThenImages) {
  const Document doc = page_with({box_item(), kParagraph, kPicture});
  const auto listed = listing(doc);
  ASSERT_EQ(listed.size(), 3u);
  // A target is a kind and a position within that kind: 0 for added items, 1 for text blocks, 2
  // for images. Positions are counted per kind, not over the whole list.
  EXPECT_EQ(listed[0].target(), (ObjectTarget{0, 0}));
  EXPECT_EQ(listed[0].label, "text");
  EXPECT_EQ(listed[0].text, std::optional<std::string>("Box"));
  EXPECT_EQ(listed[0].rect, (std::array<double, 4>{100, 100, 200, 150}));
  // The added box's own text is not a block; the paragraph keeps its position among blocks.
  EXPECT_EQ(listed[1].kind, 1);
  EXPECT_EQ(listed[1].label, "text");
  EXPECT_EQ(listed[1].text, std::optional<std::string>("Hello world"));
  EXPECT_EQ(listed[2].kind, 2);
  EXPECT_EQ(listed[2].label, "image");
  EXPECT_FALSE(listed[2].text);
  EXPECT_EQ(listed[2].rect, (std::array<double, 4>{300, 400, 400, 450}));
  // Listing twice gives the same answer.
  EXPECT_EQ(listing(doc), listed);
}

TEST(EditableObjects, PagesWithoutContentOrWithOneStream) {
  // A null /Contents is a page with nothing to select, not an error. A single reference in place
  // of an array, as in the next case, is read as one stream.
  EXPECT_TRUE(listing(page_with({}, "null")).empty());
  const Document single = page_with({kPicture}, "6 0 R");
  ASSERT_EQ(listing(single).size(), 1u);
  EXPECT_EQ(objects::editable_objects(single, 1).error().message(), "page 2 does not exist");
}

TEST(EditableObjects, HiddenImagesKeepTheirPositions) {
  // The first image is drawn at 300 400 under a clip of 10 by 10 at the origin, so none of it
  // shows and it is not listed. It still takes position 0, which is why the visible one is image
  // 1; a target therefore can't be derived from an object's place in the list.
  const Document doc =
      page_with({{"q 0 0 10 10 re W n q 100 0 0 50 300 400 cm /Im0 Do Q Q "
                  "q 10 0 0 10 50 50 cm /Im0 Do Q",
                  ""}});
  const auto listed = listing(doc);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].target(), (ObjectTarget{2, 1}));
}

TEST(EditableObjects, AddedGeometryFollowsTheMatrices) {
  struct Case {
    std::vector<Part> parts;
    std::array<double, 4> bbox;
  };
  // In the first case the item's cm moves the rectangle to 100 200 150 220, and the scaling by 2,
  // which no q and Q confine to its stream, doubles that to 200 400 300 440. In the second,
  // MoveOrigin shifts 0 0 50 20 by 5 each way and the 100 200 of the cm plays no part.
  const std::vector<Case> cases = {
      // An earlier stream's scaling stays in force around the item.
      {{{"2 0 0 2 0 0 cm", ""}, box_item("0 0 50 20", "1 0 0 1 100 200")}, {200, 400, 300, 440}},
      // With MoveOrigin the box comes from it, whatever the cm.
      {{box_item("0 0 50 20", "1 0 0 1 100 200", "/MoveOrigin [1 0 0 1 5 5]")}, {5, 5, 55, 25}},
  };
  for (const auto& c : cases) {
    const Document doc = page_with(c.parts);
    auto placed = objects::added_geometry(doc, 0);
    ASSERT_TRUE(placed) << placed.error().message();
    ASSERT_EQ(placed->items.size(), 1u);
    EXPECT_EQ(placed->items[0].bbox, c.bbox);
    // The listing must report the very box that added_geometry() computes.
    EXPECT_EQ(listing(doc).at(0).rect, c.bbox);
  }
  // A page with no added items reads nothing.
  auto none = objects::added_geometry(page_with({kPicture}), 0);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->items.empty());
  EXPECT_TRUE(none->joined.joined.empty());
}

TEST(EditableObjects, RefusedPages) {
  // Parameters that are valid in themselves, for the two streams whose operators are wrong: one
  // has no cm after its q, the other has the cm before it.
  const std::string box_params = "/Kind /Text /Text (Box) /Rect [0 0 10 10]";
  // Every entry names the same stream, so it is the number of entries that is limited, not of
  // distinct objects. The second list is one shorter and is accepted.
  std::string many = "[";
  for (int i = 0; i < 10001; ++i) many += "6 0 R ";
  many += "]";
  std::string most = "[";
  for (int i = 0; i < 10000; ++i) most += "6 0 R ";
  most += "]";
  struct Case {
    const char* name;
    Document doc;
    std::string error;
  };
  // Most limits are tried on both sides. Operations and nesting add up over all streams of the
  // page: 50000 and 50001 make 100001, and 1000 open q followed by 25 more make 1025, though
  // neither stream exceeds a limit alone. Surplus Q operators are accepted. Object 4 is the font,
  // a dictionary without stream data, so it counts as a missing stream. A rectangle of four
  // numbers but no width is refused.
  const std::vector<Case> cases = {
      {"10001 entries", page_with({{"", ""}}, many),
       "this page has too many content streams to select objects together"},
      {"10000 entries", page_with({{"", ""}}, most), "listed"},
      {"a missing stream", page_with({}, "[4 0 R]"), "a page content stream is missing"},
      {"100001 operations", page_with({{repeated("n ", 50000), ""}, {repeated("n ", 50001), ""}}),
       "this page has too many content operations for group selection"},
      {"100000 operations", page_with({{repeated("n ", 100000), ""}}), "listed"},
      {"1025 nested q", page_with({{repeated("q ", 1000), ""}, {repeated("q ", 25), ""}}),
       "the page graphics state is nested too deeply"},
      {"1024 nested q", page_with({{repeated("q ", 1024) + repeated("Q ", 1030), ""}}), "listed"},
      {"an added stream without its cm",
       page_with({{"q BT /F1 12 Tf (Box) Tj ET Q", added(box_params)}}),
       "an added item has an unsupported placement"},
      {"an added stream opening with cm", page_with({{"1 0 0 1 0 0 cm q Q", added(box_params)}}),
       "an added item has an unsupported placement"},
      {"an empty Rect", page_with({box_item("5 0 5 10")}), "an added item has invalid geometry"},
      // The marker scan takes a stream whose Rect is not four numbers for no item at all.
      {"a three-number Rect", page_with({box_item("0 0 10")}), "listed"},
      {"a Rect with a string", page_with({box_item("0 0 (a) 10")}), "listed"},
      {"a Rect that is a dictionary",
       page_with({{"q 1 0 0 1 0 0 cm Q", added("/Kind /Text /Text (Box) /Rect << >>")}}), "listed"},
      {"a cm without numbers", page_with({box_item("0 0 10 10", "1 0 0 1 0 (x)")}),
       "an added item has invalid geometry"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.doc), c.error) << c.name;
}

TEST(MoveObjects, RequestsRefusedBeforeAnythingMoves) {
  // The second box ends at x 999999990, ten short of 1e9, so a move by 20 takes it past the
  // coordinate limit while the other objects could still move.
  const Document original =
      page_with({box_item(), kParagraph, kPicture, box_item("999999900 0 999999990 10")});
  const auto before = listing(original);
  ASSERT_EQ(before.size(), 4u);
  // The listing puts both added items first, although the second one is the last stream, so the
  // block is entry 2 and the picture entry 3.
  const ObjectTarget box{0, 0}, block = before[2].target(), picture = before[3].target();
  const ObjectTarget far{0, 1};
  std::vector<ObjectTarget> too_many;
  // These targets are all different and nearly all name blocks that don't exist, yet the error is
  // about their number: the count is checked first.
  for (std::uint64_t i = 0; i < 1001; ++i) too_many.push_back({1, i});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<ObjectTarget> targets;
    double dx, dy;
    std::string error;
  };
  // The stale case repeats its missing target and still reports it as gone, while a repeated
  // target that exists is reported as selected twice. For the offset of 1e9 the value itself
  // passes, but the box's lower edge at 100 would end up at 1000000100.
  const std::vector<Case> cases = {
      {"no target", {}, 1, 0, "select between 1 and 1000 objects to move"},
      {"1001 targets", too_many, 1, 0, "select between 1 and 1000 objects to move"},
      {"no move", {box}, 0, 0, "the move must be finite and non-zero"},
      {"NaN", {box}, nan, 5, "the move must be finite and non-zero"},
      {"2e9", {box}, 2e9, 0, "the move must be finite and non-zero"},
      // 1e9 is a valid offset; the box then leaves the coordinate limits.
      {"1e9", {box}, 0, 1e9, "the object move is too large"},
      {"twice", {box, block, box}, 1, 0, "an object was selected more than once"},
      {"stale", {box, {1, 99}, {1, 99}}, 1, 0,
       "a selected object no longer exists; select the objects again"},
      {"beyond the limits", {box, block, picture, far}, 20, 0, "the object move is too large"},
      {"an unknown kind", {{7, 0}}, 1, 0,
       "a selected object no longer exists; select the objects again"},
  };
  for (const auto& c : cases) {
    // Each case works on its own clone, and the original listing is the measure that nothing
    // moved.
    Document doc = original.clone();
    auto moved = objects::move_objects(doc, 0, c.targets, c.dx, c.dy);
    ASSERT_FALSE(moved) << c.name;
    EXPECT_EQ(moved.error().message(), c.error) << c.name;
    EXPECT_EQ(listing(doc), before) << c.name;
  }
}

TEST(MoveObjects, AllOrNothing) {
  // The picture sits inside a text object, which a group move refuses: the paragraph and
  // the added box stay where they were.
  const Document original =
      page_with({box_item(), kParagraph, {"BT q 100 0 0 50 300 400 cm /Im0 Do Q ET", ""}});
  const auto before = listing(original);
  ASSERT_EQ(before.size(), 3u);
  std::vector<ObjectTarget> all;
  for (const auto& o : before) all.push_back(o.target());
  Document doc = original.clone();
  EXPECT_FALSE(objects::move_objects(doc, 0, all, 10, 5));
  EXPECT_EQ(listing(doc), before);
  // Equal rectangles alone would not show that a stream had been swapped for a rewritten copy, so
  // the content entries are compared too.
  EXPECT_EQ(contents(doc), contents(original));

  // Without the picture both others move by the offset.
  all.pop_back();
  ASSERT_TRUE(objects::move_objects(doc, 0, all, 10, 5));
  const auto after = listing(doc);
  ASSERT_EQ(after.size(), 3u);
  // Even entries of a rectangle are x and take the 10, odd ones are y and take the 5. The loop
  // stops before the picture, which was not selected.
  for (std::size_t i = 0; i < 2; ++i)
    for (std::size_t k = 0; k < 4; ++k)
      EXPECT_NEAR(after[i].rect[k], before[i].rect[k] + (k % 2 == 0 ? 10 : 5), 0.01) << i;
}

TEST(MoveObjects, GroupOfAllThreeKinds) {
  Document doc = page_with({box_item(), kParagraph, kPicture});
  const auto before = listing(doc);
  std::vector<ObjectTarget> all;
  for (const auto& o : before) all.push_back(o.target());
  const auto untouched = contents(doc);
  ASSERT_TRUE(objects::move_objects(doc, 0, all, -15, 30));
  const auto after = listing(doc);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    // A move keeps every target valid, so the same selection can be moved again without a new
    // listing.
    EXPECT_EQ(after[i].target(), before[i].target());
    for (std::size_t k = 0; k < 4; ++k)
      EXPECT_NEAR(after[i].rect[k], before[i].rect[k] + (k % 2 == 0 ? -15 : 30), 0.01) << i;
  }
  EXPECT_NE(contents(doc), untouched);
}

TEST(MoveObjects, AddedItemWorkedExample) {
  Document doc = page_with({kParagraph, box_item()});
  const Object old_item = contents(doc).at(1);
  const Object paragraph = contents(doc).at(0);
  // Target 0 0 is the first added item, even though its stream is the second on the page.
  ASSERT_TRUE(objects::move_objects(doc, 0, std::vector<ObjectTarget>{{0, 0}}, 10, -20));
  expect_near(placing_cm(doc, 1), {1, 0, 0, 1, 10, -20});
  // MoveOrigin keeps the matrix from before the move, and the box is the moved Rect taken through
  // it: 110 80 210 130. Applying the new cm to the moved Rect instead would count the offset twice
  // and give 120 60 220 110.
  expect_near(added_entry(doc, 1, "MoveOrigin"), {1, 0, 0, 1, 0, 0});
  expect_near(added_entry(doc, 1, "Rect"), {110, 80, 210, 130});
  EXPECT_EQ(listing(doc).at(0).rect, (std::array<double, 4>{110, 80, 210, 130}));
  // The moved item's stream is a new object, still tagged; the paragraph's stream is kept.
  EXPECT_NE(contents(doc).at(1), old_item);
  EXPECT_EQ(contents(doc).at(0), paragraph);
  const auto dict = doc.dict(contents(doc).at(1));
  EXPECT_EQ(dict->name("FLMark"), std::optional<std::string_view>("Added"));
}

TEST(MoveObjects, AddedItemMovesAddUp) {
  Document twice = page_with({box_item()});
  Document once = twice.clone();
  // The second move finds a MoveOrigin already there and must leave it alone. Replacing it with
  // the current cm would make it 1 0 0 1 10 0, unlike that of the single move by 20.
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(objects::move_objects(twice, 0, std::vector<ObjectTarget>{{0, 0}}, 10, 0));
  ASSERT_TRUE(objects::move_objects(once, 0, std::vector<ObjectTarget>{{0, 0}}, 20, 0));
  for (const char* key : {"Rect", "MoveOrigin"})
    expect_near(added_entry(twice, 0, key), added_entry(once, 0, key));
  expect_near(placing_cm(twice, 0), placing_cm(once, 0));
  EXPECT_EQ(listing(twice), listing(once));
}

TEST(MoveObjects, AddedItemInItsOwnSpace) {
  // Scaled by 2 without MoveOrigin: the Rect moves half as far, the cm the whole way.
  Document scaled = page_with({box_item("0 0 50 20", "2 0 0 2 0 0")});
  // The Rect is measured before the scaling, so 10 points on the page are 5 in its units: 5 0 55
  // 20, which doubles to the listed 10 0 110 40. The cm holds its offset in page units and takes
  // the full 10.
  ASSERT_TRUE(objects::move_objects(scaled, 0, std::vector<ObjectTarget>{{0, 0}}, 10, 0));
  expect_near(added_entry(scaled, 0, "Rect"), {5, 0, 55, 20});
  expect_near(added_entry(scaled, 0, "MoveOrigin"), {2, 0, 0, 2, 0, 0});
  expect_near(placing_cm(scaled, 0), {2, 0, 0, 2, 10, 0});
  EXPECT_EQ(listing(scaled).at(0).rect, (std::array<double, 4>{10, 0, 110, 40}));

  // A MoveOrigin that flattens the Rect onto a line is listed but cannot move.
  Document flat = page_with({box_item("0 0 50 20", "1 0 0 1 0 0", "/MoveOrigin [1 1 1 1 0 0]")});
  ASSERT_EQ(listing(flat).size(), 1u);
  auto moved = objects::move_objects(flat, 0, std::vector<ObjectTarget>{{0, 0}}, 10, 0);
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().message(), "an added item has no area");
}

TEST(TranslateAdded, StaleIndexAndEmptyList) {
  Document doc = page_with({box_item()});
  const auto before = contents(doc);
  EXPECT_TRUE(objects::translate_added(doc, 0, {}, 1, 1));
  // The page has a single added item, at index 0, so 1 is the first index past the end. The
  // content entries were taken before both calls, so the last check covers the empty list as well
  // as the refusal.
  const std::vector<std::size_t> stale{1};
  auto moved = objects::translate_added(doc, 0, stale, 1, 1);
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().message(), "a selected added item no longer exists");
  EXPECT_EQ(contents(doc), before);
}

}  // namespace
