// Changing a field's properties: the refusals, the writes of each property, the looks
// read back, and the default-appearance patches.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "folium/cos/writer.hpp"
#include "folium/forms/author.hpp"
#include "form_fixture.hpp"

namespace {

using folium_cos::document::Document;
using folium_cos::object::Object;
using forms_fixture::one_page;
using forms_fixture::open_pdf;
namespace author = folium_forms::author;
using author::FieldProps;

using forms_fixture::entry;
using forms_fixture::written;

// Text field T (5) with a widget of its own (6), list L (7, merged), check box C (8,
// merged), locked text field K (9, merged).
std::string form() {
  // The strings become objects 5 to 10 in order, as the references between them assume, so a
  // further object has to go at the end or the numbers the tests read will shift. T is split into
  // field 5 and widget 6, which lets a test see which of the two a property lands on. K's /F 132
  // is 128 (locked) plus 4 (print), and both states of C share the empty form 10.
  return one_page(
      "6 0 R 7 0 R 8 0 R 9 0 R", "/Fields [5 0 R 7 0 R 8 0 R 9 0 R] /DA (/Helv 0 Tf 0 g)",
      {"<< /FT /Tx /T (T) /DA (/Helv 12 Tf 0 g) /Kids [6 0 R] >>",
       "<< /Type /Annot /Subtype /Widget /Parent 5 0 R /Rect [0 0 100 20] /P 3 0 R /F 4 >>",
       "<< /Type /Annot /Subtype /Widget /FT /Ch /T (L) /Rect [0 30 100 90] /P 3 0 R /Opt [(x)] >>",
       "<< /Type /Annot /Subtype /Widget /FT /Btn /T (C) /Rect [0 100 20 120] /P 3 0 R "
       "/AP << /N << /Yes 10 0 R /Off 10 0 R >> >> >>",
       "<< /Type /Annot /Subtype /Widget /FT /Tx /T (K) /Rect [0 130 100 150] /P 3 0 R /F 132 >>",
       "<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Length 0 >> stream\n\nendstream"});
}

// A record with `change` made to an empty one.
template <class Change>
FieldProps with(Change change) {
  // Every member starts out unset, so a case asks for exactly what its lambda assigns. Returning
  // the record by value lets it be built inside a table row.
  FieldProps p;
  change(p);
  return p;
}

// Each row pairs one bad request with its exact message, so rewording a message means changing the
// row as well. The document is compared before and after, which fails if a check runs only after a
// first write.
TEST(SetProps, RefusesWhatCannotBeWritten) {
  const double inf = std::numeric_limits<double>::infinity();
  // NaN has a row of its own because NaN < 0 is false, so a plain test for negative sizes would
  // let it through. The widget index in a rotation counts from 0 while the message counts from 1:
  // index 1 on T, which has one widget, gives "widget 2". A border width of 12.5 is refused in a
  // patch, whereas a complete look has its width clamped to 12.
  const struct {
    const char* what;
    std::string name;
    FieldProps props;
    std::string message;
  } cases[] = {
      {"negative size", "T", with([](FieldProps& p) { p.font_size = -0.5; }),
       "font size must be a finite, non-negative number"},
      {"infinite size", "T", with([&](FieldProps& p) { p.font_size = inf; }),
       "font size must be a finite, non-negative number"},
      {"NaN size", "T", with([](FieldProps& p) { p.font_size = std::nan(""); }),
       "font size must be a finite, non-negative number"},
      {"look and patch", "T", with([](FieldProps& p) { p.look = author::Look{}; p.look_patch = author::LookPatch{}; }),
       "give an appearance patch or a complete look, not both"},
      {"colour above 1", "T",
       with([](FieldProps& p) { p.look_patch = author::LookPatch{}; p.look_patch->text_colour = author::Colour{1.0000001, 0, 0}; }),
       "appearance colours must be finite RGB values between 0 and 1"},
      {"width 12.5", "T", with([](FieldProps& p) { p.look_patch = author::LookPatch{}; p.look_patch->border_width = 12.5; }),
       "border width must be between 0 and 12 points"},
      {"no such field", "Z", {}, "there is no field named \"Z\""},
      {"rotation 45", "T", with([](FieldProps& p) { p.rotation = std::pair<std::size_t, std::int64_t>{0, 45}; }),
       "rotation must be 0, 90, 180 or 270 degrees"},
      {"rotation of a missing widget", "T", with([](FieldProps& p) { p.rotation = std::pair<std::size_t, std::int64_t>{1, 90}; }),
       "T has no widget 2"},
      {"tooltip on a locked field", "K", with([](FieldProps& p) { p.tooltip = "tip"; }),
       "K is locked: unlock it first"},
      {"name with a period", "T", with([](FieldProps& p) { p.name = "a.b"; }),
       "field names can't be empty or contain a period"},
      {"name of spaces", "T", with([](FieldProps& p) { p.name = "  "; }),
       "field names can't be empty or contain a period"},
      {"name taken", "T", with([](FieldProps& p) { p.name = "L"; }), "a field named \"L\" already exists"},
      {"comb without a limit", "T", with([](FieldProps& p) { p.flag_changes = {{folium_forms::FF_COMB, true}}; }),
       "a comb of characters needs a character limit"},
      {"align 3", "T", with([](FieldProps& p) { p.align = 3; }), "alignment is 0 (left), 1 (centre) or 2 (right)"},
      {"empty list options", "L", with([](FieldProps& p) { p.options = std::vector<std::string>{}; }),
       "a list needs at least one option"},
      {"check style on text", "T", with([](FieldProps& p) { p.check_style = author::CheckStyle::Star; }),
       "only check boxes and radio buttons have a check style"},
      {"scripts on a list box", "L", with([](FieldProps& p) { p.validate = folium_forms::af::Validate{}; }),
       "only text fields and drop-down lists have format, validate and calculate scripts"},
      {"rect too small", "T", with([](FieldProps& p) { p.rect = std::pair<std::size_t, author::Rect>{0, {0, 0, 3, 30}}; }),
       "the field is too small"},
  };
  for (const auto& c : cases) {
    // A new document for each row keeps one case from affecting the next.
    auto doc = open_pdf(form());
    const auto before = doc.modified_objects();
    auto done = author::set_props(doc, c.name, c.props);
    // The assertion ends the whole test at the first request that is accepted, because reading
    // error() from a result that holds a value is not allowed. Rows after it then go unchecked.
    ASSERT_FALSE(done.has_value()) << c.what;
    EXPECT_EQ(done.error().message(), c.message) << c.what;
    EXPECT_EQ(doc.modified_objects(), before) << c.what << ": a refused edit writes nothing";
  }
}

// The object number in each row is part of the check. For T, field entries such as /DA, /Ff, /Q
// and /TU must land on 5 and widget entries such as /Rect, /MK, /BS and /F on 6, while the merged
// fields L, C and K hold both kinds in one object.
TEST(SetProps, WritesEachProperty) {
  // The quarter turn keeps the widget's centre and swaps its sides: [0 0 100 20] has its centre at
  // (50, 10), so a box 20 wide and 100 high runs from 40 to 60 and from -40 to 60. The rectangle
  // given as 50, 60, 10, 20 is stored with its lower corner first. Unlocking and setting a tooltip
  // in one request works on K, and takes 128 off 132 to leave /F 4.
  const struct {
    const char* what;
    std::string name;
    FieldProps props;
    std::uint32_t num;  // the object to read
    const char* key;
    std::string expected;
  } cases[] = {
      {"size -0 passes", "T", with([](FieldProps& p) { p.font_size = -0.0; }), 5, "DA", "(/Helv 0 Tf 0 g)"},
      {"size 9", "T", with([](FieldProps& p) { p.font_size = 9; }), 5, "DA", "(/Helv 9 Tf 0 g)"},
      {"tooltip", "T", with([](FieldProps& p) { p.tooltip = "tip"; }), 5, "TU", "(tip)"},
      {"read-only and required", "T", with([](FieldProps& p) { p.read_only = true; p.required = true; }), 5, "Ff", "3"},
      {"max length", "T", with([](FieldProps& p) { p.max_len = std::optional<std::size_t>(5); }), 5, "MaxLen", "5"},
      {"comb with a limit", "T",
       with([](FieldProps& p) { p.max_len = std::optional<std::size_t>(5); p.multiline = true;
                                // Multiline is asked for as well, yet /Ff comes out as 16777216,
                                // the comb bit (1 << 24) alone, without the 4096 of multiline. The
                                // limit in the same request is what makes the comb acceptable.
                                p.flag_changes = {{folium_forms::FF_COMB, true}}; }),
       5, "Ff", "16777216"},
      {"sorted options", "L",
       with([](FieldProps& p) { p.options = std::vector<std::string>{"b", "A", "c"}; p.flag_changes = {{0x80000, true}}; }),
       7, "Opt", "[(A) (b) (c)]"},
      {"options on a text field", "T", with([](FieldProps& p) { p.options = std::vector<std::string>{}; }), 5, "Opt", "[]"},
      {"check box default", "C", with([](FieldProps& p) { p.default_value = std::optional<std::string>("Yes"); }), 8, "DV", "/Yes"},
      {"text default", "T", with([](FieldProps& p) { p.default_value = std::optional<std::string>("Yes"); }), 5, "DV", "(Yes)"},
      {"check style", "C", with([](FieldProps& p) { p.check_style = author::CheckStyle::Star; }), 8, "MK", "<</CA (H)>>"},
      {"align", "T", with([](FieldProps& p) { p.align = 2; }), 5, "Q", "2"},
      {"rect", "T", with([](FieldProps& p) { p.rect = std::pair<std::size_t, author::Rect>{0, {50, 60, 10, 20}}; }), 6,
       "Rect", "[10 20 50 60]"},
      {"quarter turn", "T", with([](FieldProps& p) { p.rotation = std::pair<std::size_t, std::int64_t>{0, 90}; }), 6,
       "Rect", "[40 -40 60 60]"},
      {"quarter turn's /MK", "T", with([](FieldProps& p) { p.rotation = std::pair<std::size_t, std::int64_t>{0, 90}; }), 6,
       "MK", "<</R 90>>"},
      {"a complete look clamps the width", "T",
       with([](FieldProps& p) { p.look = author::Look{20, {}, author::Colour{1, 1, 1}, author::BorderStyle::Dashed, {0, 0, 1},
                                                       author::FieldFont::Courier}; }),
       6, "BS", "<</W 12/S /D/D [3]>>"},
      {"a complete look's /DA", "T",
       with([](FieldProps& p) { p.look = author::Look{1, {}, {}, author::BorderStyle::Solid, {0, 0, 1}, author::FieldFont::Courier}; }),
       5, "DA", "(/Cour 12 Tf 0 0 1 rg)"},
      {"unlock with a tooltip", "K", with([](FieldProps& p) { p.locked = false; p.tooltip = "t"; }), 9, "F", "4"},
      {"lock only", "T", with([](FieldProps& p) { p.locked = true; }), 6, "F", "132"},
  };
  for (const auto& c : cases) {
    auto doc = open_pdf(form());
    auto done = author::set_props(doc, c.name, c.props);
    ASSERT_TRUE(done.has_value()) << c.what << ": " << done.error().message();
    // The returned name equals the one passed in because no row here changes the name.
    EXPECT_EQ(*done, c.name) << c.what;
    EXPECT_EQ(entry(doc, c.num, c.key), c.expected) << c.what;
  }
}

TEST(SetProps, RenamesKeepTheParentsName) {
  // Object 6 has a /T of its own, so it is a field named p.c and not just a widget of p. Object 7
  // is a separate field at the top level.
  auto doc = open_pdf(one_page("6 0 R 7 0 R", "/Fields [5 0 R 7 0 R]",
                               {"<< /T (p) /FT /Tx /Kids [6 0 R] >>",
                                "<< /Type /Annot /Subtype /Widget /T (c) /Parent 5 0 R /Rect [0 0 50 20] /P 3 0 R >>",
                                "<< /Type /Annot /Subtype /Widget /FT /Tx /T (A) /Rect [0 30 50 50] /P 3 0 R >>"}));
  FieldProps kid;
  kid.name = "d";
  // The request gives only the last part of the name, and the result is the full name with the
  // parent's part in front.
  EXPECT_EQ(author::set_props(doc, "p.c", kid).value(), "p.d");
  FieldProps top;
  // The spaces around the name are there to be trimmed, both in the returned name and in the /T
  // that is stored.
  top.name = "  B ";
  EXPECT_EQ(author::set_props(doc, "A", top).value(), "B");
  EXPECT_EQ(entry(doc, 7, "T"), "(B)");
}

TEST(SetProps, CalculationsKeepTheirOrder) {
  auto doc = open_pdf(one_page("5 0 R 6 0 R", "/Fields [5 0 R 6 0 R] /CO [5 0 R 6 0 R]",
                               {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (A) /Rect [0 0 50 20] /P 3 0 R >>",
                                "<< /Type /Annot /Subtype /Widget /FT /Tx /T (B) /Rect [0 30 50 50] /P 3 0 R >>"}));
  // A will sum B, so it has to be calculated after B. The file starts with A first in /CO, which
  // is the wrong way round for this.
  folium_forms::af::Calculate sum;
  sum.kind = folium_forms::af::Calculate::Simple{folium_forms::af::Calculate::Op::Sum, {"B"}};
  FieldProps set;
  set.calculate = sum;
  ASSERT_TRUE(author::set_props(doc, "A", set).has_value());
  // A (5) has moved behind B (6) instead of keeping its old place or being listed twice.
  EXPECT_EQ(entry(doc, 4, "CO"), "[6 0 R 5 0 R]");
  // A default Calculate is not the same as leaving the member unset: it is a request to have no
  // calculation, and it takes the field out of /CO.
  FieldProps none;
  none.calculate = folium_forms::af::Calculate{};
  ASSERT_TRUE(author::set_props(doc, "A", none).has_value());
  ASSERT_TRUE(author::set_props(doc, "B", none).has_value());
  // With the last calculated field gone the /CO key goes too. An array that was merely emptied
  // would read "[]" here.
  EXPECT_EQ(entry(doc, 4, "CO"), "");
  FieldProps no_format;
  no_format.format = folium_forms::af::Format{};
  ASSERT_TRUE(author::set_props(doc, "A", no_format).has_value());
  // Asking for no format must not leave an empty /AA dictionary behind on the field.
  EXPECT_EQ(entry(doc, 5, "AA"), "");
}

// The patch works on the string alone, so no document is opened. The rows check that font, size
// and colour can each change while the rest of the string stays as it was.
TEST(PatchDa, RewritesOnlyWhatThePatchSets) {
  author::LookPatch none;
  author::LookPatch times;
  times.font = author::FieldFont::TimesRoman;
  author::LookPatch blue;
  blue.text_colour = author::Colour{0, 0, 1};
  author::LookPatch red;
  red.text_colour = author::Colour{1, 0, 0};
  // The size counts only when the flag before it is true. A string without Tf gets "/Helv 10 Tf"
  // appended, and a size of 500 is held to 300. The last two rows show that spacing survives only
  // when nothing is asked for: setting the size to 12, which it already is, still rewrites the
  // string with single spaces.
  const struct {
    const char* da;
    bool sized;
    double size;
    author::LookPatch patch;
    const char* expected;
  } cases[] = {
      {"/Helv 12 Tf 0 g", true, 9, none, "/Helv 9 Tf 0 g"},
      {"/Helv 12 Tf 0 g", false, 0, times, "/TiRo 12 Tf 0 g"},
      {"/Helv 12 Tf 0 g", false, 0, blue, "/Helv 12 Tf 0 0 1 rg"},
      {"/Cour 10 Tf 0.5 g", false, 0, red, "/Cour 10 Tf 1 0 0 rg"},
      {"0 g", true, 10, none, "0 g /Helv 10 Tf"},
      {"/Helv 12 Tf 0 g", true, 500, none, "/Helv 300 Tf 0 g"},
      {" /Helv  12 Tf  0 g ", false, 0, none, " /Helv  12 Tf  0 g "},
      {" /Helv  12 Tf  0 g ", true, 12, none, "/Helv 12 Tf 0 g"},
  };
  for (const auto& c : cases) EXPECT_EQ(author::patch_da(c.da, c.sized, c.size, c.patch), c.expected) << c.da;
}

TEST(Look, ReadsTheFirstWidget) {
  // A uses forms that need converting. Four numbers in /BC and the k operator are CMYK, where 0 0
  // 0 1 is black, and an empty /BG means no fill. B has none of these entries and so shows the
  // defaults.
  auto doc = open_pdf(one_page("5 0 R 6 0 R", "/Fields [5 0 R 6 0 R]",
                               {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (A) /Rect [0 0 50 20] /P 3 0 R "
                                "/MK << /BC [0 0 0 1] /BG [] >> /BS << /W 2 >> /DA (/TiRo 10 Tf 0 0 0 1 k) >>",
                                "<< /Type /Annot /Subtype /Widget /FT /Tx /T (B) /Rect [0 30 50 50] /P 3 0 R >>"}));
  // The list has to stay alive while the pointers from named are in use, since they point into it.
  const auto list = folium_forms::fields(doc);
  const auto a = author::look(doc, *forms_fixture::named(list, "A"));
  // The extra parentheses keep the commas inside the braces from being read as separate macro
  // arguments.
  EXPECT_EQ(a.border, (std::optional<author::Colour>(author::Colour{0, 0, 0})));
  EXPECT_EQ(a.fill, std::nullopt);
  EXPECT_EQ(a.border_width, 2);
  EXPECT_EQ(a.font, author::FieldFont::TimesRoman);
  EXPECT_EQ(a.text_colour, (author::Colour{0, 0, 0}));
  const auto b = author::look(doc, *forms_fixture::named(list, "B"));
  // Without a /BS the border reads as solid and 1 point wide.
  EXPECT_EQ(b.border_width, 1);
  EXPECT_EQ(b.border_style, author::BorderStyle::Solid);
}

TEST(PatchWidgetLook, ChangesAnIndirectMkInPlace) {
  auto doc = open_pdf(one_page("5 0 R", "/Fields [5 0 R]",
                               {"<< /Type /Annot /Subtype /Widget /FT /Tx /T (A) /Rect [0 0 50 20] /P 3 0 R /MK 6 0 R "
                                "/BS << /D [1 2] >> >>",
                                "<< /BC [1 0 0] >>"}));
  author::LookPatch patch;
  // An empty colour inside a set member asks for the border colour to be removed. Leaving the
  // member unset would have kept /BC.
  patch.border = std::optional<author::Colour>();
  patch.fill = std::optional<author::Colour>(author::Colour{1, 1, 0});
  patch.border_style = author::BorderStyle::Dashed;
  ASSERT_TRUE(author::patch_widget_look(doc, {5, 0}, patch).has_value());
  // The widget still points to object 6, and the change was made there rather than in a direct
  // copy.
  EXPECT_EQ(entry(doc, 5, "MK"), "6 0 R");
  EXPECT_EQ(written(*doc.get(6)), "<</BG [1 1 0]>>");
  // Only /S is added: the existing dash pattern [1 2] stays, and no /W appears because the patch
  // sets no width.
  EXPECT_EQ(entry(doc, 5, "BS"), "<</D [1 2]/S /D>>");
}

}  // namespace
