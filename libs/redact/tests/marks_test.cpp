// Reading redaction marks from their annotations, clearing them, and the library's error.

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "folium/model/pages.hpp"
#include "folium/redact/redact.hpp"
#include "folium/testing/cos_documents.hpp"

namespace {

using folium_cos::document::Document;
using folium_redact::Mark;
using folium_redact::MarkFont;
using folium_redact::RedactError;
using folium_redact::Rect;

// One page whose Annots refers to object 4, the annotation with `entries`.
Document one_mark(const std::string& entries) {
  // The objects are numbered from 1 in the order listed: catalogue 1, page tree 2, page 3,
  // annotation 4. Tests here look up object 3 and expect the mark id 4 0, so a new object has to
  // go after these.
  return folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>",
      "<< /Type /Annot /Subtype /Redact " + entries + " >>",
  });
}

// Gives nothing when no mark is read, so a row can expect either outcome. The count uses EXPECT
// because the ASSERT macros return without a value, which a function with a result can't do.
std::optional<Mark> mark_of(const std::string& entries) {
  const auto found = folium_redact::marks(one_mark(entries));
  if (found.empty()) return std::nullopt;
  EXPECT_EQ(found.size(), 1u);
  return found.front();
}

TEST(Marks, RectanglesComeFromQuadPointsElseRect) {
  // Non-numbers are dropped before the count is checked, so [1 /x 2 3 4] still gives a rectangle
  // while five real numbers give none. 1e400 is beyond a double and becomes infinite, which also
  // rejects the Rect. In the first row, the eight numbers 10 20 30 20 10 5 30 5 become their
  // bounding box {10, 5, 30, 20}, the leftover 1 2 3 is ignored, and Rect is not consulted.
  struct Row {
    const char* what;
    std::string entries;
    std::vector<Rect> rects;  // empty: no mark
  } rows[] = {
      {"two quadrilaterals and three stray numbers",
       "/QuadPoints [10 20 30 20 10 5 30 5  40 50 60 50 40 45 60 45 1 2 3] /Rect [0 0 1 1]",
       {{10, 5, 30, 20}, {40, 45, 60, 50}}},
      {"quadpoints of names only fall back to Rect", "/QuadPoints [/a /b] /Rect [1 2 3 4]",
       {{1, 2, 3, 4}}},
      {"a Rect given corner-swapped", "/Rect [100 200 50 150]", {{50, 150, 100, 200}}},
      {"a Rect of five numbers", "/Rect [1 2 3 4 5]", {}},
      {"a Rect with an infinite number", "/Rect [1 2 3 1e400]", {}},
      {"no rectangle at all", "", {}},
      {"a Rect holding a name among four numbers", "/Rect [1 /x 2 3 4]", {{1, 2, 3, 4}}},
  };
  for (const auto& row : rows) {
    const auto mark = mark_of(row.entries);
    // An empty list expects no mark at all, not a mark without rectangles.
    if (row.rects.empty()) {
      EXPECT_FALSE(mark) << row.what;
      continue;
    }
    // ASSERT ends the test here, since the lines after it dereference the optional.
    ASSERT_TRUE(mark) << row.what;
    EXPECT_EQ(mark->rects, row.rects) << row.what;
    EXPECT_EQ(mark->page, 0u);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(mark->id, (folium_cos::object::ObjRef{4, 0}));
  }
}

TEST(Marks, FillColourFromInteriorColour) {
  using Fill = std::optional<std::array<double, 3>>;
  // The number of components picks the colour space: one is grey, three are RGB and four are CMYK,
  // converted to RGB. So [0 1 0 0], pure magenta, becomes {1, 0, 1}. Zero or two components fit
  // none of these and leave the fill unset, the same as having no IC.
  const std::vector<std::pair<std::string, Fill>> rows = {
      {"/IC [0 0 0 1]", std::array<double, 3>{0, 0, 0}},
      {"/IC [0 1 0 0]", std::array<double, 3>{1, 0, 1}},
      {"/IC [1]", std::array<double, 3>{1, 1, 1}},
      {"/IC [0.2 0.4 0.6]", std::array<double, 3>{0.2, 0.4, 0.6}},
      {"/IC []", std::nullopt},
      {"/IC [1 2]", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [ic, fill] : rows) {
    const auto mark = mark_of("/Rect [0 0 10 10] " + ic);
    ASSERT_TRUE(mark) << ic;
    EXPECT_EQ(mark->fill, fill) << ic;
  }
}

TEST(Marks, OverlayFontSizeAndColourFromTheAppearanceString) {
  // Whatever the string does not set stays at Helvetica, size 0 and red. A k colour is passed
  // over, so its row stays red, and a negative or unreadable size becomes 0 while the font name
  // before it still counts. With both 0 g and 1 1 0 rg, the later one wins. The last row shows
  // that a doubled slash, a tab as separator and a plus sign are all accepted.
  struct Row {
    std::string da;
    MarkFont font;
    double size;
    std::array<double, 3> color;
  } rows[] = {
      {"(/Cour 0 Tf 0 0 1 rg)", MarkFont::Courier, 0, {0, 0, 1}},
      {"(/Helv 9 Tf)", MarkFont::Helvetica, 9, {1, 0, 0}},
      {"(0 0 0 1 k /Helv 9 Tf)", MarkFont::Helvetica, 9, {1, 0, 0}},
      {"(/TiRo -3 Tf)", MarkFont::Times, 0, {1, 0, 0}},
      {"(/Times-Roman 12 Tf 0.5 g)", MarkFont::Times, 12, {0.5, 0.5, 0.5}},
      {"(/Courier x Tf 0 g 1 1 0 rg)", MarkFont::Courier, 0, {1, 1, 0}},
      {"(0 0 x rg)", MarkFont::Helvetica, 0, {1, 0, 0}},
      {"(//Cour\t+4.5 Tf)", MarkFont::Courier, 4.5, {1, 0, 0}},
  };
  for (const auto& row : rows) {
    // The Rect is needed because an annotation without a rectangle gives no mark to look at.
    const auto mark = mark_of("/Rect [0 0 10 10] /DA " + row.da);
    ASSERT_TRUE(mark) << row.da;
    EXPECT_EQ(mark->font, row.font) << row.da;
    EXPECT_EQ(mark->font_size, row.size) << row.da;
    EXPECT_EQ(mark->text_color, row.color) << row.da;
  }
}

TEST(Marks, AlignmentTextAndRepeat) {
  // Values are held to 0..2, so -4 becomes 0 and 7 becomes 2. A missing or non-numeric Q gives 1,
  // and the real number 2.0 counts as 2.
  const std::vector<std::pair<std::string, int>> rows = {
      {"/Q 2", 2}, {"/Q 2.0", 2}, {"/Q 1.5", 1}, {"/Q -4", 0}, {"", 1}, {"/Q 7", 2}, {"/Q /x", 1},
  };
  for (const auto& [q, align] : rows) {
    const auto mark = mark_of("/Rect [0 0 10 10] " + q);
    ASSERT_TRUE(mark) << q;
    EXPECT_EQ(mark->align, align) << q;
  }
  // FEFF is the byte order mark of UTF-16BE, and the units 00E9 and 0021 are é and an exclamation
  // mark. The mark's text comes back as UTF-8.
  const auto mark = mark_of("/Rect [0 0 10 10] /OverlayText <FEFF00E90021> /Repeat true");
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->text, "\u00e9!");
  EXPECT_TRUE(mark->repeat);
  EXPECT_FALSE(mark_of("/Rect [0 0 10 10]")->repeat);
}

// Two pages: a mark with its pop-up and a comment on the first; a mark written directly in
// Annots and a mark kept behind an indirect Annots array on the second.
Document two_pages() {
  // By position, the pages are objects 3 and 4, the first mark is 5 with its pop-up 6, the comment
  // is 7, the second mark is 8, and 9 is the array that page 4 refers to.
  return folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R /Annots [5 0 R 6 0 R 7 0 R] >>",
      "<< /Type /Page /Parent 2 0 R /Annots 9 0 R >>",
      "<< /Type /Annot /Subtype /Redact /Rect [0 0 10 10] /Popup 6 0 R >>",
      "<< /Type /Annot /Subtype /Popup /Rect [0 0 5 5] /Parent 5 0 R >>",
      "<< /Type /Annot /Subtype /Text /Rect [0 0 5 5] >>",
      "<< /Type /Annot /Subtype /Redact /Rect [20 20 30 30] >>",
      "[<< /Type /Annot /Subtype /Redact /Rect [0 0 1 1] >> 8 0 R]",
  });
}

// Reads the page afresh on each call, so it shows the document as it is after a change. The page
// index starts at 0, and at() throws when it is out of range.
std::vector<folium_cos::object::Object> annots(const Document& doc, std::size_t page) {
  return folium_redact::annots_of(doc, folium_model::pages(doc).at(page).dict);
}

TEST(ClearMarks, TakesTheMarksAndTheirPopupsAndLeavesTheRest) {
  Document doc = two_pages();
  const auto found = folium_redact::marks(doc);
  // Three Redact dictionaries are in the file but two are counted: a mark is identified by an
  // object reference, which the direct dictionary lacks.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].page, 0u);
  EXPECT_EQ(found[1].page, 1u);
  EXPECT_EQ(found[1].id, (folium_cos::object::ObjRef{8, 0}));

  // No page list means the marks of the whole document.
  const auto cleared = folium_redact::clear_marks(doc, std::nullopt);
  ASSERT_TRUE(cleared) << cleared.error().message();
  // The count is of marks; the pop-up that goes with the first one is not added.
  EXPECT_EQ(*cleared, 2u);
  EXPECT_TRUE(folium_redact::marks(doc).empty());
  const auto first = annots(doc, 0);
  // Page one listed 5, 6 and 7. The mark and its pop-up are gone and the comment is left.
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].as_ref(), (folium_cos::object::ObjRef{7, 0}));
  // The direct Redact dictionary is no mark and stays.
  const auto second = annots(doc, 1);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_TRUE(second[0].as_dict());
  // The annotation objects themselves stay.
  EXPECT_TRUE(doc.get(5)->as_dict());
}

TEST(ClearMarks, ALastMarkLeavesAnEmptyAnnotsAndAPageListChoosesMarks) {
  Document doc = one_mark("/Rect [0 0 10 10]");
  // Page indexes start at 0, so index 1 names no page with a mark here and the call fails with
  // no_marks. The next call still finds its one mark, which shows that the refused call left it in
  // place.
  ASSERT_EQ(folium_redact::clear_marks(doc, std::vector<std::size_t>{1}).error(),
            RedactError::no_marks());
  ASSERT_EQ(folium_redact::clear_marks(doc, std::vector<std::size_t>{0}).value(), 1u);
  // Object 3 is the page. Its Annots key has to remain, holding an empty array, and not be deleted
  // with the last mark.
  const auto* entry = doc.get(3)->as_dict()->get("Annots");
  ASSERT_TRUE(entry);
  ASSERT_TRUE(entry->as_array());
  EXPECT_TRUE(entry->as_array()->empty());
}

TEST(ClearMarks, NoMarksIsRefusedAndNothingChanges) {
  Document doc = folium_testing::open_text(folium_testing::blank_pdf(2));
  const auto cleared = folium_redact::clear_marks(doc, std::nullopt);
  ASSERT_FALSE(cleared);
  EXPECT_EQ(cleared.error().message(), "there are no redaction marks to apply");
  // A refused call must not register any object as modified, or a later save would write changes
  // nobody asked for.
  EXPECT_TRUE(doc.modified_objects().empty());
}

TEST(RedactError, EachKindSaysItsMessage) {
  // The edit, form and cos kinds pass on the message of the error they wrap, and refused gives its
  // text unchanged. Page numbers are printed as passed in, without adding one, unlike the
  // zero-based indexes clear_marks takes.
  const std::vector<std::pair<RedactError, std::string>> rows = {
      {RedactError::no_marks(), "there are no redaction marks to apply"},
      {RedactError::unreadable(3),
       "page 3 has content that can't be read, so it can't be redacted safely"},
      {RedactError::unverified(2),
       "redaction could not be verified: 2 item(s) were still found under the marks, so "
       "nothing was changed"},
      {RedactError::refused("a reason"), "a reason"},
      {RedactError::vertical_text(1),
       "page 1 has vertical-writing text under a redaction mark, which Folium cannot remove "
       "yet, so nothing was changed"},
      {RedactError::edit(folium_edit::EditError::no_page(4)),
       folium_edit::EditError::no_page(4).message()},
      {RedactError::form(folium_forms::FormError::no_form()),
       folium_forms::FormError::no_form().message()},
      {RedactError::cos(folium_cos::CosError::not_dictionary({7, 0})),
       "object 7 0 R is not a dictionary"},
  };
  for (const auto& [error, text] : rows) EXPECT_EQ(error.message(), text);
  // Equality takes in the page number as well as the kind of error.
  EXPECT_NE(RedactError::unreadable(1), RedactError::unreadable(2));
}

}  // namespace
