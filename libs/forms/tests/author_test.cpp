// Authoring a form: creating, deleting and duplicating fields, redrawing buttons, the tab
// order and the document and field scripts, judged on the objects written and, for whole
// files, by qpdf.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "folium/cos/writer.hpp"
#include "folium/forms/author.hpp"
#include "folium/forms/scripting.hpp"
#include "folium/testing/qpdf_json.hpp"
#include "folium/testing/tools.hpp"
#include "form_fixture.hpp"

namespace {

using folium_cos::document::Document;
using namespace folium_cos::object;
using folium_forms::author::NewField;
using forms_fixture::named;
using forms_fixture::one_page;
using forms_fixture::open_pdf;
namespace author = folium_forms::author;

using forms_fixture::entry;
using forms_fixture::written;

// An object that is not a stream and data that cannot be decoded both give an empty string, so a
// search in the result fails instead of crashing. The number must belong to an existing object,
// because the result of get is used without a check.
std::string decoded(const Document& doc, std::uint32_t num) {
  const auto obj = doc.get(num);
  const auto* s = obj->as_stream();
  if (!s) return "";
  const auto bytes = s->decoded();
  return bytes ? std::string(bytes->begin(), bytes->end()) : "";
}

// A form holding the text fields Text1 (object 5) and Text2.x (6 the parent, 7 the kid).
std::string text1_and_text2x() {
  // Text2 has no widget and only serves as the parent of x, so no field that can be filled in is
  // called Text2. The name is still in use, which the tests of generated names depend on.
  return one_page("5 0 R 7 0 R", "/Fields [5 0 R 6 0 R]",
                  {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (Text1) /Rect [10 10 110 30] /P 3 0 R >>",
                   "<< /FT /Tx /T (Text2) /Kids [7 0 R] >>",
                   "<< /Type /Annot /Subtype /Widget /T (x) /Parent 6 0 R /Rect [10 50 110 70] /P 3 0 R >>"});
}

// A copy of the field named `name` (a default one when there is none).
folium_forms::Field field(const Document& doc, const std::string& name) {
  // The list ends with this function, so a pointer from named would dangle. The copy avoids that,
  // and it is why callers store the result first and then take its address. A default field has an
  // empty name, so comparing the name shows that nothing was found.
  const auto list = folium_forms::fields(doc);
  const auto* f = named(list, name);
  return f ? *f : folium_forms::Field{};
}

// In these files the catalog is object 1 and the pages follow from object 3, numbers the tests
// read directly.
std::string pages_pdf(int count, const std::string& catalog_extra = "") {
  return folium_testing::blank_pdf(count, catalog_extra);
}

// At 80 by 30 points this is well clear of the minimum size, for tests in which the position does
// not matter.
const author::Rect kRect{100, 200, 180, 230};

// ---- Creation ----

TEST(AddField, RefusesWhatCannotBeAField) {
  // Infinity and NaN need checks of their own. An infinite width passes any lower limit, and a
  // comparison with NaN is false, so a plain "width below the minimum" test would accept both.
  const double inf = std::numeric_limits<double>::infinity();
  // The page index counts from 0 and the message from 1, so index 1 in a file of one page is
  // reported as page 2. " Text1 " is trimmed before it is compared with the names in use. A radio
  // button takes its field name from its group, so a group called Text1 clashes with the text
  // field.
  const struct {
    const char* what;
    std::size_t page;
    author::Rect rect;
    NewField request;
    std::optional<std::string> name;
    std::string message;
  } cases[] = {
      {"page index equal to the count", 1, kRect, {NewField::Text{}}, {}, "page 2 does not exist"},
      {"3.9 points wide", 0, {10, 10, 13.9, 40}, {NewField::Text{}}, {}, "the field is too small"},
      {"3.9 points high", 0, {10, 10, 40, 13.9}, {NewField::Text{}}, {}, "the field is too small"},
      {"an infinite coordinate", 0, {10, 10, inf, 40}, {NewField::Text{}}, {}, "the field is too small"},
      {"NaN", 0, {10, 10, std::nan(""), 40}, {NewField::Text{}}, {}, "the field is too small"},
      {"a period", 0, kRect, {NewField::Text{}}, "a.b", "field names can't contain a period"},
      {"a name taken", 0, kRect, {NewField::CheckBox{}}, " Text1 ", "a field named \"Text1\" already exists"},
      {"a group naming a text field", 0, kRect, {NewField::Radio{"Yes", "Text1"}}, {},
       "a field named \"Text1\" already exists"},
      {"export value Off", 0, kRect, {NewField::Radio{"Off", {}}}, {},
       "a radio button needs an export value other than Off"},
      {"export value of spaces", 0, kRect, {NewField::Radio{"  ", {}}}, {},
       "a radio button needs an export value other than Off"},
  };
  for (const auto& c : cases) {
    auto doc = open_pdf(text1_and_text2x());
    auto made = author::add_field(doc, c.page, c.rect, c.request, c.name);
    // Stop here if the request was accepted, because error() may only be read from a failed
    // result.
    ASSERT_FALSE(made.has_value()) << c.what;
    EXPECT_EQ(made.error().message(), c.message) << c.what;
  }
}

// A generated name is a stem for the kind of field followed by a counter that starts at 1 and
// skips names in use, including names of parent fields.
TEST(AddField, GeneratedNamesTakeTheFirstFreeCounter) {
  // In the first file Text1 is a field and Text2 a parent, so the counter goes 1, 2, 3 and stops
  // at Text3. A name made only of spaces takes the same path as no name at all. In the radio rows
  // the name comes from the group, which is trimmed too, and without a group the stem Group is
  // used.
  const struct {
    const char* what;
    std::string pdf;
    NewField request;
    std::optional<std::string> name;
    std::string expected;
  } cases[] = {
      {"Text2 is taken by Text2.x", text1_and_text2x(), {NewField::Text{}}, {}, "Text3"},
      {"a name of spaces counts as none", text1_and_text2x(), {NewField::Text{}}, "   ", "Text3"},
      {"a given name is trimmed", text1_and_text2x(), {NewField::Text{}}, "  Name ", "Name"},
      {"check box", pages_pdf(1), {NewField::CheckBox{}}, {}, "Check Box1"},
      {"list box", pages_pdf(1), {NewField::List{{"a"}, false}}, {}, "List Box1"},
      {"drop-down", pages_pdf(1), {NewField::Combo{{}, true}}, {}, "Dropdown1"},
      {"radio", pages_pdf(1), {NewField::Radio{"Yes", {}}}, {}, "Group1"},
      {"radio group given", pages_pdf(1), {NewField::Radio{" Off", " Colour "}}, {}, "Colour"},
      {"date", pages_pdf(1), {NewField::Date{}}, {}, "Date1"},
      {"signature", pages_pdf(1), {NewField::Signature{}}, {}, "Signature1"},
  };
  for (const auto& c : cases) {
    auto doc = open_pdf(c.pdf);
    auto made = author::add_field(doc, 0, kRect, c.request, c.name);
    ASSERT_TRUE(made.has_value()) << c.what << ": " << made.error().message();
    EXPECT_EQ(*made, c.expected) << c.what;
    // Looking the field up again proves that the returned name is the one in the form and not just
    // the one that was asked for.
    EXPECT_EQ(field(doc, c.expected).name, c.expected) << c.what;
  }
}

TEST(AddField, WritesTheWidgetOfEachKind) {
  // Each row lists only the entries that set its kind apart. The flags are sums of bits: 4096 is
  // multiline, 393216 is 131072 (drop-down) plus 262144 (editable), 2097152 is multiple selection
  // and 65536 is a push button. A plain list has none of them, so its /Ff is 0.
  const struct {
    const char* what;
    NewField request;
    std::vector<std::pair<const char*, std::string>> entries;
  } cases[] = {
      {"multiline text",
       {NewField::Text{true}},
       {{"FT", "/Tx"}, {"DA", "(/Helv 12 Tf 0 g)"}, {"Ff", "4096"}, {"F", "4"},
        {"BS", "<</W 1/S /S>>"}}},
      {"date", {NewField::Date{}}, {{"FT", "/Tx"}}},
      {"check box", {NewField::CheckBox{}}, {{"V", "/Off"}, {"AS", "/Off"}, {"DA", "(/ZaDb 0 Tf 0 g)"}}},
      {"editable drop-down", {NewField::Combo{{"a", "b"}, true}}, {{"Ff", "393216"}, {"Opt", "[(a) (b)]"}}},
      {"list without options", {NewField::List{{}, false}}, {{"Ff", "0"}, {"Opt", "[]"}}},
      {"multi-select list", {NewField::List{{"x"}, true}}, {{"Ff", "2097152"}}},
      {"button", {NewField::Button{"OK"}}, {{"Ff", "65536"}, {"DA", "(/Helv 0 Tf 0 g)"}}},
      {"image", {NewField::Image{}}, {{"A", "<</S /JavaScript/JS (event.target.buttonImportIcon\\(\\);)>>"}}},
      {"signature", {NewField::Signature{}}, {{"FT", "/Sig"}}},
  };
  for (const auto& c : cases) {
    auto doc = open_pdf(pages_pdf(1));
    // The corners are given in reverse, with x from 100 to 80 and y from 200 to 150, so that the
    // /Rect check below also proves they are put in order.
    auto made = author::add_field(doc, 0, {100, 200, 80, 150}, c.request, std::nullopt);
    ASSERT_TRUE(made.has_value()) << c.what << ": " << made.error().message();
    const auto fc = field(doc, *made);
    const auto* f = &fc;
    ASSERT_EQ(f->name, *made) << c.what;
    // A new field is merged with its widget, so this one number serves both the field entries such
    // as /FT and the widget entries such as /Rect.
    const auto num = f->widgets.at(0).object.num;
    EXPECT_EQ(entry(doc, num, "Rect"), "[80 150 100 200]") << c.what;
    EXPECT_EQ(entry(doc, num, "P"), "3 0 R") << c.what;
    for (const auto& [key, value] : c.entries) EXPECT_EQ(entry(doc, num, key), value) << c.what << " " << key;
    // Only the presence of an appearance is checked, since what it draws differs from kind to
    // kind.
    EXPECT_NE(entry(doc, num, "AP"), "") << c.what;
  }
  // The date field's scripts, the image field's /MK and the button's caption.
  auto doc = open_pdf(pages_pdf(1));
  // Three fields go into one document here, so this part also shows that adding a field leaves the
  // earlier ones readable.
  ASSERT_TRUE(author::add_field(doc, 0, kRect, {NewField::Date{}}, "D").has_value());
  ASSERT_TRUE(author::add_field(doc, 0, kRect, {NewField::Image{}}, "I").has_value());
  ASSERT_TRUE(author::add_field(doc, 0, kRect, {NewField::Button{"Go"}}, "B").has_value());
  const auto list = folium_forms::fields(doc);
  const auto aa = entry(doc, named(list, "D")->object.num, "AA");
  // Parentheses inside a PDF string are written with a backslash, so the text searched for must
  // contain the backslashes too.
  EXPECT_NE(aa.find("AFDate_FormatEx\\(\"mm/dd/yyyy\"\\);"), std::string::npos) << aa;
  EXPECT_NE(aa.find("AFDate_KeystrokeEx\\(\"mm/dd/yyyy\"\\);"), std::string::npos) << aa;
  // The number is the position of the date format among the alternatives of the variant. Adding an
  // alternative in front of it changes the index and breaks this line.
  EXPECT_EQ(named(list, "D")->actions.format.kind.index(), 3u);  // read back as a date format
  // A /TP of 1 shows the icon without a caption.
  EXPECT_EQ(entry(doc, named(list, "I")->object.num, "MK"), "<</TP 1>>");
  EXPECT_EQ(entry(doc, named(list, "B")->object.num, "MK"), "<</BC [0.55 0.55 0.55]/BG [0.86 0.86 0.86]/CA (Go)>>");
}

TEST(AddField, RadioButtonsJoinTheirGroup) {
  auto doc = open_pdf(pages_pdf(1));
  // The group does not exist yet, so the first call creates the field and the second one, with the
  // same group name, only adds a widget to it.
  auto first = author::add_field(doc, 0, {10, 10, 30, 30}, {NewField::Radio{"Red", "Colour"}}, std::nullopt);
  ASSERT_TRUE(first.has_value()) << first.error().message();
  auto second = author::add_field(doc, 0, {40, 10, 60, 30}, {NewField::Radio{"Blue", "Colour"}}, std::nullopt);
  ASSERT_TRUE(second.has_value()) << second.error().message();
  EXPECT_EQ(*second, "Colour");
  const auto list = folium_forms::fields(doc);
  // One field with two widgets is the point of the test; two fields of the same name would also
  // have returned "Colour" twice. The asserts guard the indexing that follows.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].kind, folium_forms::FieldKind::Radio);
  ASSERT_EQ(list[0].widgets.size(), 2u);
  EXPECT_EQ(list[0].widgets[1].on_state, "Blue");
  // 49152 is 32768 (radio) plus 16384 (a click cannot switch the chosen button off).
  EXPECT_EQ(entry(doc, list[0].object.num, "Ff"), "49152");
  // A button that joins starts switched off. Its export value shows up only as the name of its
  // "on" appearance.
  EXPECT_EQ(entry(doc, list[0].widgets[1].object.num, "AS"), "/Off");
  const std::string ap = entry(doc, list[0].widgets[1].object.num, "AP");
  EXPECT_NE(ap.find("/Blue"), std::string::npos) << ap;
}

TEST(AddField, KidsKeptInAnArrayObjectStayInTheGroup) {
  // The kids of G are in array object 7 and not in the field itself. Code that handles only a
  // direct /Kids would miss widget 5 or replace the reference.
  auto doc = open_pdf(one_page("5 0 R", "/Fields [6 0 R]",
                               {"<< /Type /Annot /Subtype /Widget /Parent 6 0 R /Rect [0 0 20 20] /AS /Off "
                                "/AP << /N << /A 8 0 R /Off 8 0 R >> >> >>",
                                "<< /FT /Btn /Ff 49152 /T (G) /Kids 7 0 R >>", "[5 0 R]",
                                "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Length 0 >> stream\n\nendstream"}));
  ASSERT_TRUE(author::add_field(doc, 0, kRect, {NewField::Radio{"B", "G"}}, std::nullopt).has_value());
  EXPECT_EQ(entry(doc, 6, "Kids"), "7 0 R");
  // Only the first six characters are compared, because the number given to the new widget is not
  // part of what is being tested.
  EXPECT_EQ(written(*doc.get(7)).substr(0, 6), "[5 0 R");
  // Reading the form back confirms that the old button and the new one are both in the group.
  EXPECT_EQ(folium_forms::fields(doc).at(0).widgets.size(), 2u);
}

TEST(EnsureForm, AddsTheDefaultsOnce) {
  // A direct /AcroForm moves into an object of its own; Helv present adds only TiRo and Cour.
  auto doc = open_pdf(pages_pdf(1, "/AcroForm << /DR << /Font << /Helv 9 0 R >> >> >>"));
  auto form = author::ensure_form(doc);
  ASSERT_TRUE(form.has_value());
  // The catalog must now hold the same reference that was returned, or later edits to the form
  // object would not reach the document.
  EXPECT_EQ(entry(doc, 1, "AcroForm"), folium_cos::object::to_string(*form));
  // The existing /Helv reference is kept as it stands, and the missing fonts are added after it as
  // direct dictionaries.
  EXPECT_EQ(entry(doc, form->num, "DR"),
            "<</Font <</Helv 9 0 R/TiRo <</Type /Font/Subtype /Type1/BaseFont /Times-Roman/Encoding "
            "/WinAnsiEncoding>>/Cour <</Type /Font/Subtype /Type1/BaseFont /Courier/Encoding "
            "/WinAnsiEncoding>>>>>>");
  EXPECT_EQ(entry(doc, form->num, "Fields"), "[]");
  EXPECT_EQ(entry(doc, form->num, "DA"), "(/Helv 0 Tf 0 g)");
  // The text of the form object after the first call is the baseline for the second, which must
  // find everything in place and add no font twice.
  const auto before = written(*doc.get(form->num));
  auto again = author::ensure_form(doc);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, *form);
  EXPECT_EQ(written(*doc.get(form->num)), before);
  // Without a catalog reference there is no form to make.
  auto none = Document::new_empty();
  // Without /Root there is no catalog to hang a form on, so the call reports NoForm instead of
  // making an object that nothing points to.
  none.trailer.remove("Root");
  EXPECT_EQ(author::ensure_form(none).error().kind(), folium_forms::FormError::Kind::NoForm);
}

TEST(AddToPage, AnArrayObjectIsChangedInPlace) {
  // The page refers to its annotations as array object 4, which starts out empty.
  auto doc = open_pdf(folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots 4 0 R >>", "[]"}));
  const auto page_before = written(*doc.get(3));
  // No object 9 exists in this file. That does not matter here, as the function only appends a
  // reference to the array.
  ASSERT_TRUE(author::add_to_page(doc, ObjRef{3, 0}, 9).has_value());
  // The page must stay as it was, since the array it points to is what changes.
  EXPECT_EQ(written(*doc.get(3)), page_before);
  EXPECT_EQ(written(*doc.get(4)), "[9 0 R]");
}

TEST(DaString, HoldsTheSizeWithinRange) {
  // The first number picks the font: 0 is Helv, 1 is TiRo and 2 is Cour. Sizes are held between 0
  // and 100, so 250 becomes 100 and -3 becomes 0. This limit is not the one in patch_da, which
  // allows up to 300.
  const struct {
    std::size_t font;
    double size;
    author::Colour colour;
    const char* expected;
  } cases[] = {
      {0, 9, {0, 0, 1}, "/Helv 9 Tf 0 0 1 rg"},
      {1, 250, {0, 0, 0}, "/TiRo 100 Tf 0 0 0 rg"},
      {2, -3, {0.5, 0.25, 1}, "/Cour 0 Tf 0.5 0.25 1 rg"},
  };
  for (const auto& c : cases) EXPECT_EQ(author::da_string(c.font, c.size, c.colour), c.expected);
}

// ---- Deleting and duplicating ----

// Two pages; field A (5, 6: kids on pages 1 and 2 of parent 7), a link 8 on each page,
// field P.k (9 the parent, 10 the kid).
std::string two_page_form() {
  // Objects are numbered from 1 in the order of the strings, so the catalog is 1, the pages are 3
  // and 4, and the form is 11. Both pages list the same link, placed before and after a widget, to
  // show that other annotations keep their place.
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm 11 0 R >>",
       "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [8 0 R 5 0 R 10 0 R] >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [6 0 R 8 0 R] >>",
       "<< /Type /Annot /Subtype /Widget /Parent 7 0 R /Rect [0 0 50 20] /P 3 0 R >>",
       "<< /Type /Annot /Subtype /Widget /Parent 7 0 R /Rect [0 0 50 20] /P 4 0 R >>",
       "<< /FT /Tx /T (A) /Kids [5 0 R 6 0 R] >>",
       "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] >>",
       "<< /T (P) /Kids [10 0 R] >>",
       "<< /Type /Annot /Subtype /Widget /FT /Tx /T (k) /Parent 9 0 R /Rect [0 30 50 50] /P 3 0 R >>",
       "<< /Fields [7 0 R 9 0 R] >>"});
}

TEST(DeleteField, UnlinksTheFieldAndItsWidgets) {
  auto doc = open_pdf(two_page_form());
  ASSERT_TRUE(author::delete_field(doc, "A").has_value());
  // Both pages lose their widget of A, and only /Fields loses the parent 7, which was the entry
  // for the whole field.
  EXPECT_EQ(entry(doc, 3, "Annots"), "[8 0 R 10 0 R]");
  EXPECT_EQ(entry(doc, 4, "Annots"), "[8 0 R]");
  EXPECT_EQ(entry(doc, 11, "Fields"), "[9 0 R]");
  // A kid leaves /Fields alone, and its parent stays without kids.
  ASSERT_TRUE(author::delete_field(doc, "P.k").has_value());
  EXPECT_EQ(entry(doc, 9, "Kids"), "[]");
  EXPECT_EQ(entry(doc, 11, "Fields"), "[9 0 R]");
  EXPECT_EQ(entry(doc, 3, "Annots"), "[8 0 R]");
  // A second delete finds nothing, which proves that the field is gone from the form and not only
  // from the pages.
  auto missing = author::delete_field(doc, "A");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), "there is no field named \"A\"");
}

TEST(DeleteField, ADirectFormLosesTheField) {
  // The form is written directly inside the catalog here, unlike the other delete test, where it
  // is an object of its own.
  auto doc = open_pdf(pages_pdf(1, "/AcroForm << /Fields [4 0 R] >>"));
  ASSERT_TRUE(author::add_field(doc, 0, kRect, {NewField::Text{}}, "T").has_value());
  ASSERT_TRUE(author::delete_field(doc, "T").has_value());
  EXPECT_TRUE(folium_forms::fields(doc).empty());
  // The page keeps an empty /Annots array; the key itself is not removed.
  EXPECT_EQ(entry(doc, 3, "Annots"), "[]");
}

TEST(DuplicateField, PlacesCopiesOnPagesWithoutTheField) {
  // The field starts on page index 0. Asking for 0, 2 and 3 adds two copies, because page 0
  // already has it, and asking for 0 alone adds none. In the last row page 1 is named twice and
  // gets two copies, so the pages that already have the field are those from before the call.
  const struct {
    std::vector<std::size_t> pages;
    std::size_t added;
  } cases[] = {{{0, 2, 3}, 2}, {{0}, 0}, {{1, 1}, 2}};
  for (const auto& c : cases) {
    auto doc = open_pdf(pages_pdf(4));
    ASSERT_TRUE(author::add_field(doc, 0, kRect, {NewField::Text{}}, "T").has_value());
    // Taken after the field was added, so that only the writes made by duplicate_field are
    // compared.
    const auto before = doc.modified_objects();
    auto copies = author::duplicate_field(doc, "T", c.pages);
    ASSERT_TRUE(copies.has_value()) << copies.error().message();
    EXPECT_EQ(*copies, c.added);
    // When nothing is copied the merged field must not be split either, so the checks below, which
    // expect a split, are skipped.
    if (c.added == 0) {
      EXPECT_EQ(doc.modified_objects(), before);
      continue;
    }
    const auto fc = field(doc, "T");
    const auto* f = &fc;
    ASSERT_EQ(f->widgets.size(), c.added + 1);
    // The merged field was split: the field keeps /T and /FT, the first widget its /Rect.
    EXPECT_EQ(entry(doc, f->object.num, "Rect"), "");
    EXPECT_EQ(entry(doc, f->object.num, "FT"), "/Tx");
    // The page must now list the widget that was split off. The old number belongs to the field,
    // which is no longer an annotation.
    EXPECT_EQ(entry(doc, 3, "Annots"), "[" + folium_cos::object::to_string(f->widgets[0].object) + "]");
    // Counting starts at 1 because widget 0 is the original. Each copy keeps the rectangle but
    // must point to its own page.
    for (std::size_t i = 1; i < f->widgets.size(); ++i) {
      const auto num = f->widgets[i].object.num;
      EXPECT_EQ(entry(doc, num, "P"), folium_cos::object::to_string(folium_forms::page_refs(doc)[*f->widgets[i].page]));
      EXPECT_EQ(entry(doc, num, "Rect"), "[100 200 180 230]");
      EXPECT_EQ(entry(doc, num, "StructParent"), "");
    }
  }
  auto doc = open_pdf(pages_pdf(2));
  ASSERT_TRUE(author::add_field(doc, 0, kRect, {NewField::Text{}}, "T").has_value());
  const auto before = doc.modified_objects();
  // Index 1 is valid and index 2 is not. The document stays unchanged, so the whole list has to be
  // checked before the first copy is made.
  EXPECT_EQ(author::duplicate_field(doc, "T", {1, 2}).error().message(), "page 3 does not exist");
  EXPECT_EQ(doc.modified_objects(), before);
}

TEST(DuplicateField, ARadioCopyKeepsItsState) {
  auto doc = open_pdf(pages_pdf(2));
  ASSERT_TRUE(author::add_field(doc, 0, kRect, {NewField::Radio{"Yes", "R"}}, std::nullopt).has_value());
  ASSERT_TRUE(author::add_field(doc, 0, {0, 0, 20, 20}, {NewField::Radio{"No", "R"}}, std::nullopt).has_value());
  // An unrelated field on the same page, which the copying of R must leave out of the group.
  ASSERT_TRUE(author::add_field(doc, 0, {0, 0, 20, 20}, {NewField::Text{}}, "S").has_value());
  const auto rc = field(doc, "R");
  const auto* r = &rc;
  // Only the first widget is changed, so finding /Yes on the copy later shows that this widget was
  // the source. /StructParent is set so that there is something for the copy to drop.
  ASSERT_TRUE(doc.update_dict(r->widgets[0].object.num, 0, [](folium_cos::object::Dict& d) {
                   d.set("AS", Object::name("Yes"));
                   d.set("StructParent", 3);
                 }).has_value());
  // The group has two buttons on the first page, yet a page receives one copy and not one for each
  // button.
  ASSERT_EQ(author::duplicate_field(doc, "R", {1}).value(), 1u);
  const auto ac = field(doc, "R");
  const auto* after = &ac;
  ASSERT_EQ(after->widgets.size(), 3u);
  const auto copy = after->widgets[2].object.num;
  EXPECT_EQ(entry(doc, copy, "AS"), "/Yes");
  // /StructParent is the annotation's own key into the structure tree, so a copy that kept it
  // would claim the place of the original.
  EXPECT_EQ(entry(doc, copy, "StructParent"), "");
  EXPECT_EQ(entry(doc, copy, "P"), "4 0 R");
}

// ---- Redraw and icons ----

TEST(RedrawField, PushButtonsDrawTheirCaptionAndIcon) {
  // The first half checks the button as add_field draws it, and the second half redraws a button
  // that came from a file.
  auto doc = open_pdf(pages_pdf(1));
  ASSERT_TRUE(author::add_field(doc, 0, {0, 0, 100, 20}, {NewField::Button{"OK"}}, "B").has_value());
  const auto bc = field(doc, "B");
  const auto* b = &bc;
  // The appearance dictionary may be direct or a reference, and resolve covers both.
  const auto ap = doc.resolve(*doc.get(b->widgets[0].object.num)->as_dict()->get("AP"));
  const auto n = ap->as_dict()->reference("N");
  ASSERT_TRUE(n.has_value());
  const std::string content = decoded(doc, n->num);
  // The field's /DA has size 0, meaning automatic, but a drawn text needs a real size, which for
  // this button 20 points high is 9.60.
  EXPECT_NE(content.find("BT /Helv 9.60 Tf 0 g 1 0 0 1 "), std::string::npos) << content;
  EXPECT_NE(content.find("(OK) Tj ET"), std::string::npos) << content;
  EXPECT_NE(content.find("0.86 0.86 0.86 rg 0 0 100.000 20.000 re f"), std::string::npos) << content;

  // An icon 640 by 480 on a button 100 by 50.
  auto icon = open_pdf(one_page(
      "5 0 R", "/Fields [5 0 R]",
      {"<< /Type /Annot /Subtype /Widget /FT /Btn /Ff 65536 /T (I) /Rect [0 0 100 50] /P 3 0 R "
       "/MK << /I 6 0 R >> >>",
       "<< /Type /XObject /Subtype /Form /BBox [0 0 640 480] /Length 0 >> stream\n\nendstream"}));
  ASSERT_TRUE(author::redraw_field(icon, "I").has_value());
  const auto iap = icon.resolve(*icon.get(5)->as_dict()->get("AP"));
  const auto in = iap->as_dict()->reference("N");
  // The height sets the scale: a margin of 1 point above and below leaves 48 of 50 points, and 48
  // / 480 is 0.1. The icon is then 64 by 48, and centring it gives (100 - 64) / 2 = 18 and (50 -
  // 48) / 2 = 1.
  EXPECT_NE(decoded(icon, in->num).find("q 0.100000 0 0 0.100000 18.000 1.000 cm /Icon Do Q"),
            std::string::npos)
      << decoded(icon, in->num);
}

TEST(SetButtonIcon, MakesAnIconFormAndKeepsTheTextPosition) {
  auto doc = open_pdf(pages_pdf(1));
  ASSERT_TRUE(author::add_field(doc, 0, {0, 0, 100, 20}, {NewField::Button{"OK"}}, "B").has_value());
  ASSERT_TRUE(author::add_field(doc, 0, {0, 30, 100, 50}, {NewField::Text{}}, "T").has_value());
  // One byte of data is enough, because only the reference to this stream is used and nothing
  // decodes it as an image.
  const auto image = doc.add(Object(folium_cos::object::Stream::flate({}, std::string_view("x"))));
  const auto text = author::set_button_icon(doc, "T", image, 1, 1);
  ASSERT_FALSE(text.has_value());
  EXPECT_EQ(text.error().message(), "T is not a button or image field");
  const auto bc = field(doc, "B");
  const auto* b = &bc;
  // A /TP of 2 puts the caption below the icon. The /MK dictionary is copied, changed and stored
  // again, so its colours and caption stay.
  ASSERT_TRUE(doc.update_dict(b->widgets[0].object.num, 0, [](folium_cos::object::Dict& d) {
                   auto mk = *d.get("MK")->as_dict();
                   mk.set("TP", 2);
                   d.set("MK", mk);
                 }).has_value());
  // The sizes of zero are deliberate: a form with an empty box would show nothing, so both are
  // raised to 1, as the /BBox and the matrix below confirm.
  ASSERT_TRUE(author::set_button_icon(doc, "B", image, 0, 0).has_value());
  const std::string mk = entry(doc, b->widgets[0].object.num, "MK");
  EXPECT_NE(mk.find("/TP 2"), std::string::npos) << mk;
  const auto icon = doc.get(b->widgets[0].object.num)->as_dict()->get("MK")->as_dict()->reference("I");
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(entry(doc, icon->num, "BBox"), "[0 0 1 1]");
  EXPECT_EQ(decoded(doc, icon->num), "q 1 0 0 1 0 0 cm /Im0 Do Q");
}

// ---- Tab order ----

// Page 3 lists link 8, widget 5 of A, link 9, widget 6 of B.
std::string tab_form(const std::string& annots = "[8 0 R 5 0 R 9 0 R 6 0 R]") {
  // The links sit between the widgets so that a move can be seen to leave them alone, and /Tabs /R
  // is there so that its removal shows.
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm 7 0 R >>",
       "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Tabs /R /Annots " + annots + " >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
       "<< /Type /Annot /Subtype /Widget /FT /Tx /T (A) /Rect [0 700 50 720] /P 3 0 R >>",
       "<< /Type /Annot /Subtype /Widget /FT /Tx /T (B) /Rect [0 600 50 620] /P 3 0 R >>",
       "<< /Fields [5 0 R 6 0 R] >>", "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] >>",
       "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] >>"});
}

TEST(TabOrder, SetsTheModeOfEachPage) {
  // Unset has no letter of its own: it removes /Tabs, which the empty string stands for.
  const struct {
    folium_forms::TabOrder order;
    const char* tabs;
  } cases[] = {{folium_forms::TabOrder::Rows, "/R"},
               {folium_forms::TabOrder::Columns, "/C"},
               {folium_forms::TabOrder::Structure, "/S"},
               {folium_forms::TabOrder::Unset, ""}};
  for (const auto& c : cases) {
    auto doc = open_pdf(pages_pdf(2));
    ASSERT_TRUE(folium_forms::set_tab_order(doc, {0, 1}, c.order).has_value());
    EXPECT_EQ(entry(doc, 3, "Tabs"), c.tabs);
    EXPECT_EQ(entry(doc, 4, "Tabs"), c.tabs);
  }
  auto doc = open_pdf(pages_pdf(3));
  // Index 5 lies outside the three pages, and the message counts from 1, hence page 6.
  auto failed = folium_forms::set_tab_order(doc, {0, 5}, folium_forms::TabOrder::Rows);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message(), "page 6 does not exist");
}

TEST(TabOrder, MovingAFieldSwapsItsAnnotationSlots) {
  auto doc = open_pdf(tab_form());
  ASSERT_TRUE(folium_forms::move_in_tab_order(doc, "B", true).has_value());
  // B and A trade the second and fourth places, while links 8 and 9 stay in the first and third.
  EXPECT_EQ(entry(doc, 3, "Annots"), "[8 0 R 6 0 R 9 0 R 5 0 R]");
  // The row order named by /Tabs would override the order of the array, so the key has to go for
  // the move to take effect.
  EXPECT_EQ(entry(doc, 3, "Tabs"), "");
  // B is first now: moving it earlier again changes nothing.
  const auto before = written(*doc.get(3));
  // Moving the first field earlier counts as a success with nothing to do, not as an error.
  ASSERT_TRUE(folium_forms::move_in_tab_order(doc, "B", true).has_value());
  EXPECT_EQ(written(*doc.get(3)), before);
}

TEST(TabOrder, MovesTouchOnlyTheFirstPageOfAField) {
  // Field A has widgets on pages 2 and 4 (indexes 1 and 3); B is on page 2 after it.
  auto doc = open_pdf(folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm 11 0 R >>",
       "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [8 0 R 10 0 R] >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Tabs /R /Annots [9 0 R] >>",
       "<< /FT /Tx /T (A) /Kids [8 0 R 9 0 R] >>",
       "<< /Type /Annot /Subtype /Widget /Parent 7 0 R /Rect [0 0 50 20] /P 4 0 R >>",
       "<< /Type /Annot /Subtype /Widget /Parent 7 0 R /Rect [0 0 50 20] /P 6 0 R >>",
       "<< /Type /Annot /Subtype /Widget /FT /Tx /T (B) /Rect [0 0 50 20] /P 4 0 R >>",
       "<< /Fields [7 0 R 10 0 R] >>"}));
  // The false asks for a later place, so A changes places with B on object 4, the first page that
  // holds A.
  ASSERT_TRUE(folium_forms::move_in_tab_order(doc, "A", false).has_value());
  EXPECT_EQ(entry(doc, 4, "Annots"), "[10 0 R 8 0 R]");
  // The other page with a widget of A must not even be marked as edited, and so it keeps its
  // /Tabs.
  EXPECT_FALSE(doc.is_edited(6));
  EXPECT_EQ(entry(doc, 6, "Tabs"), "/R");
}

TEST(TabOrder, MovesRefuseWhatTheyCannotMove) {
  // The only field of a page: nothing is written.
  auto only = open_pdf(one_page("5 0 R", "/Fields [5 0 R]",
                                {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (A) /Rect [0 0 50 20] /P 3 0 R >>"}));
  // With no neighbour to change places with, the call succeeds, and the next line checks that it
  // did so without a write.
  ASSERT_TRUE(folium_forms::move_in_tab_order(only, "A", true).has_value());
  EXPECT_TRUE(only.modified_objects().empty());
  // A widget found through its /P but missing from the page's /Annots.
  auto bare = open_pdf(folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
       "<< /Type /Annot /Subtype /Widget /FT /Tx /T (A) /Rect [0 0 50 20] /P 3 0 R >>"}));
  const auto moved = folium_forms::move_in_tab_order(bare, "A", true);
  // Either outcome is accepted for this file; only the wording of a refusal is fixed.
  if (!moved) {
    EXPECT_TRUE(moved.error().message() == "the page has no annotations" ||
                moved.error().message() == "A is not on a page")
        << moved.error().message();
  }
  EXPECT_EQ(folium_forms::move_in_tab_order(only, "Z", true).error().message(), "there is no field named \"Z\"");
}

// ---- Scripts ----

TEST(DocumentScriptEdits, AddReplaceAndRemoveKeepTheTreeSorted) {
  auto doc = open_pdf(pages_pdf(1));
  namespace js = folium_forms::scripting;
  // The scripts are added in reverse order on purpose. A PDF name tree has to be sorted by name
  // for lookups to work, so "a" must end up before "b".
  ASSERT_TRUE(js::set_document_script(doc, "b", "var b;").has_value());
  ASSERT_TRUE(js::set_document_script(doc, "a", "var a;").has_value());
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(js::document_scripts_named(doc), (Pairs{{"a", "var a;"}, {"b", "var b;"}}));
  // An existing name has its script replaced in place and gets no second entry.
  ASSERT_TRUE(js::set_document_script(doc, "b", "var c;").has_value());
  EXPECT_EQ(js::document_scripts_named(doc), (Pairs{{"a", "var a;"}, {"b", "var c;"}}));
  ASSERT_TRUE(js::set_document_script(doc, "a", std::nullopt).has_value());
  ASSERT_TRUE(js::set_document_script(doc, "b", std::nullopt).has_value());
  // Removing the last script leaves an empty /Names array, so the tree itself stays in the
  // catalog.
  EXPECT_EQ(entry(doc, 1, "Names"), "<</JavaScript <</Names []>>>>");
  // A tree split into /Kids is refused as a whole, and the check for modified objects shows that
  // the refusal comes before any write.
  auto kids = open_pdf(pages_pdf(1, "/Names << /JavaScript << /Kids [] >> >>"));
  EXPECT_EQ(js::set_document_script(kids, "a", "1").error().message(),
            "the document's JavaScript name tree has kids; edit it with a full editor");
  EXPECT_TRUE(kids.modified_objects().empty());
}

TEST(FieldScriptEdits, SetTheTriggerAndTheCalculationOrder) {
  namespace js = folium_forms::scripting;
  auto doc = open_pdf(text1_and_text2x());
  // Event names are lower case and compared exactly, so the capital K is enough to make this one
  // unknown.
  const auto unknown = js::set_field_script(doc, "Text1", "Keystroke", "1");
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().message(),
            "unknown field event \"Keystroke\" (keystroke, format, validate, calculate, mouse_up)");
  ASSERT_TRUE(js::set_field_script(doc, "Text1", "calculate", "event.value = 1;").has_value());
  ASSERT_TRUE(js::set_field_script(doc, "Text2.x", "calculate", "event.value = 2;").has_value());
  ASSERT_TRUE(js::set_field_script(doc, "Text1", "calculate", "event.value = 3;").has_value());
  // Text1 was set first and then again after Text2.x. Setting a calculation moves the field to the
  // end of /CO, so 5 now follows 7 and is listed once.
  EXPECT_EQ(entry(doc, 4, "CO"), "[7 0 R 5 0 R]");
  ASSERT_TRUE(js::set_field_script(doc, "Text1", "calculate", std::nullopt).has_value());
  ASSERT_TRUE(js::set_field_script(doc, "Text2.x", "calculate", std::nullopt).has_value());
  EXPECT_EQ(entry(doc, 4, "CO"), "");
  // Removing its only script also removes the field's /AA, so no empty dictionary is left.
  EXPECT_EQ(entry(doc, 5, "AA"), "");
  ASSERT_TRUE(js::set_field_script(doc, "Text1", "keystroke", "k();").has_value());
  EXPECT_EQ(field(doc, "Text1").actions.custom.size(), 1u);
  ASSERT_TRUE(js::set_field_script(doc, "Text1", "mouse_up", "m();").has_value());
  // The mouse_up script goes into the /A entry of the widget, as an action object of its own, and
  // not into /AA like the other events.
  const auto a = doc.get(5)->as_dict()->reference("A");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(written(*doc.get(a->num)), "<</S /JavaScript/JS (m\\(\\);)>>");
  EXPECT_EQ(js::set_field_script(doc, "Nope", "format", "1").error().message(),
            "there is no field named \"Nope\"");
}

// ---- Outside judges ----

TEST(AuthoredFiles, QpdfReadsTheNewFields) {
  // Everything below depends on the outside program, which reads the file independently of the
  // code that wrote it.
  FOLIUM_REQUIRE_TOOL("qpdf");
  auto doc = open_pdf(text1_and_text2x());
  // This has to come before Text1 is deleted. With Text1 still there and Text2 in use as a parent,
  // the field is named Text3; after the delete the name Text1 would be free again, and the checks
  // at the end would fail.
  ASSERT_TRUE(author::add_field(doc, 0, {300, 300, 400, 320}, {NewField::Text{}}, std::nullopt).has_value());
  ASSERT_TRUE(author::add_field(doc, 0, {300, 350, 320, 370}, {NewField::CheckBox{}}, std::nullopt).has_value());
  ASSERT_TRUE(author::add_field(doc, 0, {300, 400, 320, 420}, {NewField::Radio{"A", "R"}}, std::nullopt).has_value());
  ASSERT_TRUE(author::add_field(doc, 0, {300, 450, 400, 470}, {NewField::Button{"Go"}}, std::nullopt).has_value());
  ASSERT_TRUE(folium_forms::set_tab_order(doc, {0}, folium_forms::TabOrder::Rows).has_value());
  ASSERT_TRUE(author::delete_field(doc, "Text1").has_value());
  // Writing an update on top of the original bytes also tests that the changed objects and the old
  // ones form one valid file.
  auto bytes = folium_cos::writer::write_incremental(doc, {});
  ASSERT_TRUE(bytes.has_value());
  // The directory has to last until both runs of qpdf are over, so it is a local of the test.
  folium_testing::TempDir dir;
  const auto path = dir / "authored.pdf";
  folium_testing::write_file(path, std::string(bytes->begin(), bytes->end()));
  const auto check = folium_testing::run_tool({"qpdf", "--check", path.string()});
  // qpdf returns a code other than 0 for warnings as well as errors, so even a file it could
  // repair would fail here.
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  const auto j = folium_testing::qpdf_json(path, {"--json-key=acroform", "--json-key=pages"});
  ASSERT_FALSE(j.is_null());
  std::map<std::string, std::string> types;
  for (const auto& f : j["acroform"]["fields"]) types[f["fullname"]] = f["fieldtype"];
  // Absence is checked with count because the [] operator would insert an empty entry. For the
  // lines below that is harmless: a missing field gives an empty type, which does not match.
  EXPECT_EQ(types.count("Text1"), 0u);
  EXPECT_EQ(types["Text3"], "/Tx");
  EXPECT_EQ(types["Check Box1"], "/Btn");
  EXPECT_EQ(types["R"], "/Btn");
  EXPECT_EQ(types["Button1"], "/Btn");
  EXPECT_EQ(types["Text2.x"], "/Tx");
}

}  // namespace
