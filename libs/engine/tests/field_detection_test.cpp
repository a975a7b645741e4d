// Page words and field detection through the session: glyphs grouped into words in user
// space, the pages detection looks at, and the one undo step that adds what it found.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "folium/engine/actions.hpp"
#include "folium/engine/field_detection.hpp"
#include "folium/engine/page_words.hpp"
#include "folium/forms/forms.hpp"
#include "folium/testing/text_pages.hpp"
#include "helpers.hpp"

namespace folium_engine::test::field_detection {
namespace {

using folium_render::text::PageText;
using folium_render::text::Rect;

// One glyph of a made-up page. The box is in view space, where y grows downwards from the top of
// the page, so a smaller y is higher up.
struct Unit {
  const char* text;
  Rect box;
  // The default 0 puts all units on one line, so a row sets this only when a line change is the
  // thing under test.
  std::uint32_t line = 0;
  bool starts = false;
};

// Pushes the units in the order given, so that order is the reading order the grouping sees.
PageText text_of_units(const std::vector<Unit>& units) {
  PageText text;
  for (const auto& u : units) {
    folium_render::text::TextGlyph g;
    g.text = u.text;
    g.rect = u.box;
    text.push(std::move(g), u.line, u.starts);
  }
  return text;
}

// A quarter turn (90 or 270) swaps the shown size to 792 by 612, while visible_box stays 612 by
// 792 because it describes the unturned page. Mapping a box back to user space depends on the two
// disagreeing in this way.
folium_render::inspect::PageInfo letter(std::uint16_t rotation = 0) {
  folium_render::inspect::PageInfo page;
  page.visible_box = {0, 0, 612, 792};
  page.size = rotation % 180 ? std::array<float, 2>{792, 612} : std::array<float, 2>{612, 792};
  page.rotation = rotation;
  return page;
}

// The view-to-user mapping works in single precision.
void expect_rect(const std::array<double, 4>& got, const std::array<double, 4>& want) {
  // Between 512 and 1024 a float steps by about 0.00006, so 1e-3 absorbs the rounding of page
  // coordinates and still catches a box that is off by a visible amount.
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << i;
}

// Glyph i of a run, 10 wide, on view line y 100 to 110.
Rect at(int i) { return {10.0F * i, 100, 10.0F * i + 10, 110}; }

// The boxes made by at() touch edge to edge, so no gap can split a word. Each split comes from the
// cause its row names: an underscore next to a letter, a blank, a flag or a new line number.
TEST(PageWords, GlyphsGroupIntoWords) {
  const struct {
    const char* what;
    std::vector<Unit> units;
    std::vector<std::string> want;
  } rows[] = {
      {"a run of underscores never joins letters",
       {{"N", at(0)}, {"a", at(1)}, {"m", at(2)}, {"e", at(3)}, {":", at(4)}, {"_", at(5)},
        {"_", at(6)}, {"_", at(7)}, {"_", at(8)}},
       {"Name:", "____"}},
      {"letters after underscores start a word", {{"_", at(0)}, {"_", at(1)}, {"x", at(2)}},
       {"__", "x"}},
      {"a blank glyph splits", {{"a", at(0)}, {"b", at(1)}, {" ", at(2)}, {"c", at(3)}},
       {"ab", "c"}},
      {"a word-start flag splits", {{"a", at(0)}, {"b", at(1)}, {"c", at(2), 0, true}}, {"ab", "c"}},
      {"a new line splits", {{"a", at(0)}, {"b", at(1), 1}}, {"a", "b"}},
      {"a ligature unit joins whole", {{"o", at(0)}, {"ffi", at(1)}, {"ce", at(2)}}, {"office"}},
  };
  for (const auto& row : rows) {
    std::vector<std::string> got;
    for (const auto& w : js::page_words(text_of_units(row.units), letter())) got.push_back(w.text);
    EXPECT_EQ(got, row.want) << row.what;
  }
}

TEST(PageWords, BoxesMapToUserSpace) {
  // The word's box is the union of both glyphs, x 10 to 30 and view y 18 to 30. Flipped on a page
  // 792 high, that gives user y 792 - 30 = 762 to 792 - 18 = 774.
  const auto words = js::page_words(text_of_units({{"a", {10, 20, 20, 30}}, {"b", {20, 18, 30, 30}}}),
                                    letter());
  ASSERT_EQ(words.size(), 1u);
  expect_rect(words[0].rect, {10, 762, 30, 774});

  // A coordinate that is not a number leaves the word's box as it was.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Both x values of "b" are NaN, yet it still joins the word: one word comes back, with the box
  // of "a" alone.
  const auto with_nan =
      js::page_words(text_of_units({{"a", {10, 20, 20, 30}}, {"b", {nan, 20, nan, 30}}}), letter());
  ASSERT_EQ(with_nan.size(), 1u);
  expect_rect(with_nan[0].rect, {10, 762, 20, 772});

  // A quarter turn: the view's x runs up the page and its y along it.
  const auto turned = js::page_words(text_of_units({{"a", {10, 20, 30, 40}}}), letter(90));
  ASSERT_EQ(turned.size(), 1u);
  expect_rect(turned[0].rect, {20, 10, 40, 30});
  // Turning a box can swap which corner is the lower left, so each rotation must still give an
  // ordered rectangle.
  for (std::uint16_t r : {90, 180, 270}) {
    for (const auto& w : js::page_words(text_of_units({{"a", {10, 20, 30, 40}}}), letter(r))) {
      EXPECT_LE(w.rect[0], w.rect[2]) << r;
      EXPECT_LE(w.rect[1], w.rect[3]) << r;
    }
  }
}

// Pages drawn in Helvetica: each page's content as given.
std::string form_pdf(const std::vector<std::string>& contents) {
  return folium_testing::text_pages_pdf(contents);
}

// A stroked 10 point square with no text near it, so the check box found there has no label to be
// named after and gets a numbered name.
const std::string kBox = "100 600 10 10 re S";
// Three things to find: underscores after "Name:", a square with "Agree" to its right, and a bare
// rule from x 72 to 300 with no label.
const std::string kForm =
    "BT /F1 12 Tf 72 700 Td (Name: ________) Tj ET\n100 600 10 10 re S\n"
    "BT /F1 12 Tf 115 601 Td (Agree) Tj ET\n72 500 m 300 500 l S";

Session session() {
  Session s;
  s.faults.processors = [] { return 2u; };
  return s;
}

// Runs detection alone on a snapshot and adds nothing to the document, so numbering starts again
// at 1 on each call. An id that gives no snapshot yields an empty list.
std::vector<std::pair<std::size_t, std::string>> found(const Session& s, DocId id,
                                                       const std::vector<std::size_t>& pages) {
  std::vector<std::pair<std::size_t, std::string>> out;
  auto snapshot = s.snapshot(id);
  if (!snapshot) return out;
  for (const auto& [page, c] : detect_fields(*snapshot, pages))
    out.emplace_back(page, c.name);
  return out;
}

TEST(DetectFields, LooksAtTheChosenPagesWithNamesTakenSoFar) {
  Session s = session();
  const DocId id = open_ok(s, form_pdf({kBox, kBox, kBox}));
  using Found = std::vector<std::pair<std::size_t, std::string>>;
  // Pages count from 0, so 5 is past the end of this three-page file. It is skipped without
  // spoiling the result for page 0.
  EXPECT_EQ(found(s, id, {5, 0}), (Found{{0, "Check Box1"}}));
  // A page listed twice is looked at twice, and the second find gets the next number because the
  // first name is already taken.
  EXPECT_EQ(found(s, id, {1, 1}), (Found{{1, "Check Box1"}, {1, "Check Box2"}}));
  // An empty list means the whole document, unlike a list holding only missing pages, which finds
  // nothing.
  EXPECT_EQ(found(s, id, {}), (Found{{0, "Check Box1"}, {1, "Check Box2"}, {2, "Check Box3"}}));
  EXPECT_EQ(found(s, id, {7}), Found{});
  EXPECT_EQ(found(s, DocId{}, {}), Found{});
}

TEST(DetectFields, TheFoundFieldsAreAddedAsOneUndoStep) {
  Session s = session();
  const DocId id = open_ok(s, form_pdf({kForm}));
  auto names = auto_detect_fields(s, id, {});
  ASSERT_TRUE(names.has_value()) << names.error().message();
  // The first two take their names from the text beside them. The rule has none and falls back to
  // "Text1".
  EXPECT_EQ(*names, (std::vector<std::string>{"Name", "Agree", "Text1"}));
  EXPECT_EQ(undo_labels(s, id), std::vector<std::string>{"Detect form fields"});
  const auto& fields = *s.get(id)->fields;
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].kind, folium_forms::FieldKind::Text);
  EXPECT_EQ(fields[1].kind, folium_forms::FieldKind::CheckBox);
  EXPECT_EQ(fields[1].widgets.at(0).rect, (std::array<double, 4>{100, 600, 110, 610}));
  // A field on a rule keeps the rule's width and sits just above it: the line at y 500 gives a box
  // from 501 to 517.
  EXPECT_EQ(fields[2].widgets.at(0).rect, (std::array<double, 4>{72, 501, 300, 517}));
  EXPECT_EQ(qpdf_check(text_of(*s.save_bytes(id))), "");

  // The fields now there are occupied: a second run finds nothing and adds no step.
  auto again = auto_detect_fields(s, id, {});
  // Finding nothing is a success with an empty list, not an error.
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(again->empty());
  EXPECT_EQ(undo_labels(s, id).size(), 1u);
  // A single undo must take out all three fields, which shows they went in together.
  ASSERT_TRUE(s.undo(id));
  EXPECT_TRUE(s.get(id)->fields->empty());
}

// The guided actions' step reaches the same detection.
TEST(DetectFields, TheGuidedActionsStepAddsTheFields) {
  Session s = session();
  const DocId id = open_ok(s, form_pdf({kForm}));
  std::vector<actions::StepNote> notes;
  auto ran = actions::apply_step(s, id, {actions::Kind::DetectFormFields, ""}, notes);
  ASSERT_TRUE(ran.has_value()) << ran.error().message();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].text(), "Detect form fields: 3");
  EXPECT_EQ(undo_labels(s, id), std::vector<std::string>{"Detect form fields"});
}

// The two heights sit on either side of the limit: 31 sets the multiline flag and 30 does not.
TEST(DetectFields, TallTextFieldsAreMultiline) {
  // Boxes 33 and 32 high give text fields 31 and 30 high.
  Session s = session();
  const DocId id = open_ok(s, form_pdf({"72 600 200 33 re S 72 400 200 32 re S"}));
  auto names = auto_detect_fields(s, id, {});
  ASSERT_TRUE(names.has_value());
  ASSERT_EQ(names->size(), 2u);
  // The first field is the 33 high box at y 600, the second the 32 high box at y 400.
  const auto& fields = *s.get(id)->fields;
  EXPECT_NE(fields.at(0).flags & folium_forms::FF_MULTILINE, 0u);
  EXPECT_EQ(fields.at(1).flags & folium_forms::FF_MULTILINE, 0u);
}

TEST(DetectFields, NothingFoundLeavesNoUndoStep) {
  Session s = session();
  const DocId id = open_ok(s, form_pdf({"BT /F1 12 Tf 72 700 Td (Just text) Tj ET"}));
  auto names = auto_detect_fields(s, id, {});
  ASSERT_TRUE(names.has_value());
  EXPECT_TRUE(names->empty());
  // An empty result must leave no trace: no step to undo, and a document that does not count as
  // modified.
  EXPECT_TRUE(s.get(id)->editor->undo.empty());
  EXPECT_FALSE(s.get(id)->modified);
}

}  // namespace
}  // namespace folium_engine::test::field_detection
