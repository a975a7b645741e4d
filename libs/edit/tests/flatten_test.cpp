// Flattening: which annotations are drawn into the page, where, and what goes with them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/edit/flatten.hpp"
#include "marks_fixtures.hpp"

namespace {

using folium_cos::object::Object;
using folium_cos::object::ObjRef;
using folium_edit::flatten::COMMENTS;
using folium_edit::flatten::FILL_SIGN;
using folium_edit::flatten::NO_COMMENTS;
using marks_fixtures::tagged_data;

// The length of 18 covers "0 0 100 50 re f" with its newline (16 bytes) and "Q" with its own (2);
// the newline before endstream lies outside it. That Q closes nothing the stream opened. The 100
// by 50 box is what the expected scales below are worked out from.
const std::string kAppearance =
    "<< /Type /XObject /Subtype /Form /BBox [0 0 100 50] /Length 18 >>\nstream\n"
    "0 0 100 50 re f\nQ\n\nendstream";

// Page 3 shows a square (5) with a popup (6), a hidden square (7), a hidden reply (8), a
// link (9) and a widget (10); page 4 has a square (11) and an FLFl0 of its own.
std::vector<std::string> annotated() {
  // Objects are numbered by their place in this list, the catalog being 1, so an entry put in the
  // middle shifts the references after it. Two shapes matter to the tests: object 3 holds its
  // /Annots directly while object 4 refers to array 14, and the first square's /Rect gives its
  // corners in reverse order.
  return {
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R] >> >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 13 0 R "
      "/Annots [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R 10 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 13 0 R /Annots 14 0 R "
      "/Resources << /XObject << /FLFl0 12 0 R >> >> >>",
      "<< /Type /Annot /Subtype /Square /Rect [60 120 10 20] /AP << /N 12 0 R >> >>",
      "<< /Type /Annot /Subtype /Popup /Parent 5 0 R /Rect [0 0 1 1] >>",
      "<< /Type /Annot /Subtype /Square /F 2 /Rect [0 0 9 9] /AP << /N 12 0 R >> >>",
      "<< /Type /Annot /Subtype /Text /F 32 /IRT 5 0 R /Rect [0 0 9 9] >>",
      "<< /Type /Annot /Subtype /Link /Rect [0 0 9 9] >>",
      "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [0 0 100 50] "
      "/AP << /N 12 0 R >> >>",
      "<< /Type /Annot /Subtype /Square /Rect [0 0 50 100] /AP << /N 15 0 R >> >>",
      kAppearance,
      "<< /Length 0 >>\nstream\n\nendstream",
      "[11 0 R]",
      "<< /Type /XObject /Subtype /Form /BBox [0 0 100 50] /Matrix [0 1 -1 0 0 0] /Length 0 >>"
      "\nstream\n\nendstream",
  };
}

// Gives the references left in a page's /Annots, in order. A page without the key and one with an
// empty array both give an empty list, so tests that care about the difference look at the
// dictionary themselves. Entries must be references, since as_ref is dereferenced unchecked.
std::vector<ObjRef> annots_on(const folium_cos::document::Document& doc, std::size_t page) {
  std::vector<ObjRef> out;
  const auto p = marks_fixtures::page_at(doc, page);
  const Object* annots = p.dict.get("Annots");
  if (!annots) return out;
  // Resolving covers both forms the fixtures use, the direct array and the reference to one.
  const auto array = doc.resolve(*annots);
  for (const Object& a : *array->as_array()) out.push_back(*a.as_ref());
  return out;
}

// The matrix of the second appearance sends (x, y) to (-y, x), so its 100 by 50 box covers x from
// -50 to 0 and y from 0 to 100. The rectangle is 50 by 100 too, which leaves a scale of 1 and a
// shift of 50 to the right.
TEST(Flatten, CommentsAreDrawnOntoTheirRectangles) {
  auto doc = folium_testing::open_objects(annotated());
  const auto drawn = folium_edit::flatten::flatten_which(doc, {0, 1}, COMMENTS, false);
  ASSERT_TRUE(drawn) << drawn.error().message();
  // Two squares are drawn, one on each page. The popup and the reply are removed as well but do
  // not count.
  EXPECT_EQ(*drawn, 2u);
  // The reversed corners are put in order first: x from 10 to 60 and y from 20 to 120, so 50 by
  // 100. Over the box of 100 by 50 that is a scale of 0.5 and 2, then a move to (10, 20).
  EXPECT_EQ(tagged_data(doc, 0, "Flattened"),
            std::vector<std::string>{"q 0.5 0 0 2 10 20 cm /FLFl0 Do Q\n"});
  // The quarter turn of the second appearance is stretched onto its rectangle; FLFl0 is taken.
  EXPECT_EQ(tagged_data(doc, 1, "Flattened"),
            std::vector<std::string>{"q 1 0 0 1 50 0 cm /FLFl1 Do Q\n"});
  // The popup and the reply go with the square; the hidden square, the link and the widget stay.
  EXPECT_EQ(annots_on(doc, 0), (std::vector<ObjRef>{{7, 0}, {9, 0}, {10, 0}}));
  // The indirect /Annots array keeps its object and is emptied in place.
  EXPECT_EQ(marks_fixtures::page_at(doc, 1).dict.get("Annots")->as_ref(), (ObjRef{14, 0}));
  EXPECT_TRUE(doc.get(14)->as_array()->empty());
  // The new form must join the page's existing resources under a free name. Taking over FLFl0
  // would change what content already using that name draws.
  const auto resources = doc.dict(*marks_fixtures::page_at(doc, 1).dict.get("Resources"));
  const auto xobjects = doc.dict(*resources->get("XObject"));
  EXPECT_EQ(xobjects->get("FLFl1")->as_ref(), (ObjRef{15, 0}));
  EXPECT_EQ(xobjects->get("FLFl0")->as_ref(), (ObjRef{12, 0}));
}

TEST(Flatten, FieldsPruneTheFormToWhatIsLeft) {
  // Field 5 has widget kids 6 and 7 on page 3 and 8 on page 4.
  const std::string widget = " /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [0 0 10 10] "
                             "/AP << /N 9 0 R >> ";
  auto doc = folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm 10 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /Annots [6 0 R 7 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /Annots [8 0 R] >>",
      "<< /FT /Btn /T (choice) /Kids [6 0 R 7 0 R 8 0 R] >>",
      "<<" + widget + ">>", "<<" + widget + ">>", "<<" + widget + ">>",
      kAppearance,
      "<< /Fields [5 0 R] >>",
  });
  // A refusal turns into 0 through value_or, which cannot pass for the expected 2.
  ASSERT_EQ(folium_edit::flatten::flatten_which(doc, {0}, NO_COMMENTS, true).value_or(0), 2u);
  // A direct array that ends up empty goes away with its key, unlike the indirect one in the test
  // above.
  EXPECT_FALSE(marks_fixtures::page_at(doc, 0).dict.contains("Annots"));
  const auto field = doc.dict(Object(ObjRef{5, 0}));
  // Widget 8 on the other page is still there, so the field keeps it as its one kid and stays in
  // the form.
  EXPECT_EQ(*field->get("Kids")->as_array(), (folium_cos::object::Array{Object(ObjRef{8, 0})}));
  EXPECT_EQ(doc.get(10)->as_dict()->get("Fields")->as_array()->size(), 1u);

  // The second call works on the result of the first. It takes the last kid, so field 5 leaves
  // /Fields, while the form dictionary itself remains.
  ASSERT_EQ(folium_edit::flatten::flatten_which(doc, {1}, NO_COMMENTS, true).value_or(0), 1u);
  EXPECT_TRUE(doc.get(10)->as_dict()->get("Fields")->as_array()->empty());
  // Comments alone never touch the widgets.
  auto other = folium_testing::open_objects(annotated());
  ASSERT_TRUE(folium_edit::flatten::flatten_which(other, {0}, COMMENTS, false));
  // In this fixture the form sits directly in the catalog, object 1, so pruning it would have
  // marked that object as edited.
  EXPECT_FALSE(other.is_edited(1));
}

TEST(Flatten, UndrawableTextStopsEverything) {
  struct Case {
    std::string annot;
    std::uint8_t which;
    bool fields;
    std::string message;
  };
  const std::string tail =
      ", which its font can't draw, and flattening would make that permanent (nothing was "
      "flattened); change or remove that text first";
  // The strings are UTF-16 with a leading FEFF mark, so <FEFF0394> is U+0394. The second case has
  // no /FLUndrawn and is caught through its /Contents. The third shows that a control character is
  // named by its escape, not printed raw.
  const std::vector<Case> cases = {
      {"<< /Type /Annot /Subtype /Widget /Rect [0 0 9 9] /FLUndrawn <FEFF0394> >>", NO_COMMENTS,
       true, "can't flatten a form field on page 2: it shows ? in place of \"\u0394\" (U+0394)" + tail},
      {"<< /Type /Annot /Subtype /FreeText /Rect [0 0 9 9] /Contents <FEFF0394> >>", COMMENTS,
       false, "can't flatten a comment on page 2: it shows ? in place of \"\u0394\" (U+0394)" + tail},
      {"<< /Type /Annot /Subtype /FreeText /Rect [0 0 9 9] /FLUndrawn <FEFF0009> >>", COMMENTS,
       false, "can't flatten a comment on page 2: it shows ? in place of \"\\t\" (U+0009)" + tail},
  };
  for (const auto& c : cases) {
    // The offending annotation is object 5 on the second page, and the first page holds an
    // ordinary square. A run that flattened page by page and checked as it went could change page
    // 1 before refusing; the empty list of modified objects below rules that out.
    auto doc = folium_testing::open_objects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
         "<< /Type /Page /Parent 2 0 R /Annots [6 0 R] >>",
         "<< /Type /Page /Parent 2 0 R /Annots [5 0 R] >>", c.annot,
         "<< /Type /Annot /Subtype /Square /Rect [0 0 9 9] >>"});
    const auto refused = folium_edit::flatten::flatten_which(doc, {0, 1}, c.which, c.fields);
    ASSERT_FALSE(refused) << c.message;
    EXPECT_EQ(refused.error().message(), c.message);
    EXPECT_TRUE(doc.modified_objects().empty());
  }
}

TEST(Flatten, EdgesOfTheSelection) {
  auto doc = folium_testing::open_objects(annotated());
  // The fallback of 9 is a count no call here gives, so a refusal cannot pass for the expected 0.
  EXPECT_EQ(folium_edit::flatten::flatten_which(doc, {}, COMMENTS, true).value_or(9), 0u);
  EXPECT_EQ(folium_edit::flatten::flatten_which(doc, {2}, COMMENTS, true).error().message(),
            "page 3 does not exist");
  // No Fill & Sign marks here: nothing is removed, widgets included.
  EXPECT_EQ(folium_edit::flatten::flatten_which(doc, {0, 1}, FILL_SIGN, true).value_or(9), 0u);
  // The three calls above share this document, so the check covers the empty selection, the page
  // out of range and the marks that are not there.
  EXPECT_TRUE(doc.modified_objects().empty());

  // A five-number matrix is the identity; a three-number box removes without drawing.
  auto odd = folium_testing::open_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /Annots [4 0 R 5 0 R] >>",
       "<< /Type /Annot /Subtype /Ink /Rect [0 0 100 50] /AP << /N 6 0 R >> >>",
       "<< /Type /Annot /Subtype /Ink /Rect [0 0 100 50] /AP << /N 7 0 R >> >>",
       "<< /BBox [0 0 100 50] /Matrix [2 0 0 2 0] /Length 0 >>\nstream\n\nendstream",
       "<< /BBox [0 0 100] /Length 0 >>\nstream\n\nendstream"});
  // One of the two is drawn, though both leave the page. Had the short matrix been used as a scale
  // of 2, the box would have measured 200 by 100 and the expected scale below would be 0.5 instead
  // of 1.
  EXPECT_EQ(folium_edit::flatten::flatten_which(odd, {0}, COMMENTS, false).value_or(9), 1u);
  EXPECT_EQ(tagged_data(odd, 0, "Flattened"),
            std::vector<std::string>{"q 1 0 0 1 0 0 cm /FLFl0 Do Q\n"});
  EXPECT_FALSE(marks_fixtures::page_at(odd, 0).dict.contains("Annots"));
}

TEST(Flatten, AppearancesByState) {
  auto doc = folium_testing::open_objects(
      {"<< /Type /Catalog >>", kAppearance,
       "<< /AP << /N << /On 2 0 R /Off 2 0 R >> >> /AS /On >>",
       "<< /AP << /N << /On 2 0 R >> >> /AS /Off >>", "<< /AP << /N << /On 2 0 R >> >> >>"});
  // Looks up an annotation by object number: 3 has a state that exists, 4 a state its /N lacks,
  // and 5 several-state appearances with no /AS to choose by.
  const auto of = [&](std::uint32_t num) {
    return folium_edit::flatten::appearance(doc, *doc.get(num)->as_dict());
  };
  EXPECT_EQ(of(3), (ObjRef{2, 0}));
  EXPECT_FALSE(of(4));
  // With no /AS nothing is picked, even though /On is the one state there is.
  EXPECT_FALSE(of(5));
  EXPECT_FALSE(folium_edit::flatten::nums(doc, nullptr));
  const Object mixed(folium_cos::object::Array{Object(1), Object::name("x")});
  // One entry that is no number spoils the whole array; the 1 before it is not returned by itself.
  EXPECT_FALSE(folium_edit::flatten::nums(doc, &mixed));
  const Object empty(folium_cos::object::Array{});
  // An empty array is still a readable list, so it gives an empty vector and not the "nothing" a
  // missing array gives.
  EXPECT_EQ(folium_edit::flatten::nums(doc, &empty), std::vector<double>{});
}

}  // namespace
