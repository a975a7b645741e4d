// The shared field properties draft over small real forms: what it shows for several
// fields (sizes, fonts, kinds, flag rows), why it refuses a selection, and the edits the
// ticked rows make (only fields that change, the look patch without comparison, flags,
// limits) or why OK can't make them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dialogs/dialog_screen.hpp"
#include "folium/engine/edit.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/ui/forms/bulk_fields.hpp"

namespace bulk_fields_tests {

namespace B = folium_ui::bulk_fields;
using folium_engine::Edit;

// A one-page form whose fields are the given dictionaries (merged with their widget);
// a dictionary starting with "!" is left off the page.
std::string form_of(const std::vector<std::string>& fields) {
  // Slots 0 to 2 become objects 1 to 3: catalog, page tree and page. The first and last are filled
  // after the loop, when the references are known.
  std::vector<std::string> objects{"", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", ""};
  std::string refs;
  std::string annots;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string ref = std::to_string(4 + i) + " 0 R ";
    refs += ref;
    std::string dict = fields[i];
    // A marked field still enters `refs`, so the form knows it, but gets neither an /Annots entry
    // nor a /P. That makes a field whose widget is on no page.
    const bool off_page = dict.starts_with('!');
    // The mark isn't PDF syntax and has to go before the dictionary is written.
    if (off_page) dict.erase(0, 1);
    else annots += ref;
    const int y = 700 - static_cast<int>(i) * 30;
    objects.push_back("<< " + dict + " /Subtype /Widget /F 4 /Rect [100 " + std::to_string(y) + " 300 " +
                      std::to_string(y + 20) + "]" + (off_page ? "" : " /P 3 0 R") + " >>");
  }
  objects[0] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + refs +
               "] /DA (/Helv 0 Tf 0 g) >> >>";
  objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>";
  return folium_testing::write_pdf(objects);
}

// `rest` replaces the default as a whole. A caller that adds flags or a limit must repeat /DA, or
// the field has no font size of its own.
std::string text(std::string_view name, std::string_view rest = "/DA (/Helv 12 Tf 0 g)") {
  return "/T (" + std::string(name) + ") /FT /Tx " + std::string(rest);
}

// Opens the form and builds drafts directly from its document, without showing a dialog, so the
// tests below see the draft's logic alone.
struct Form : folium_ui::testing::DialogScreen {
  explicit Form(const std::vector<std::string>& fields) { open(form_of(fields), "form.pdf"); }
  std::expected<B::Draft, folium_ui::i18n::Text> draft(std::vector<std::string> names) const {
    return B::Draft::create(doc(), std::move(names));
  }
  B::Draft must(std::vector<std::string> names) const {
    auto d = draft(std::move(names));
    // error() may be read only when there is no value, hence the condition. The helper returns a
    // draft, so it can't use ASSERT; on failure it records the error and hands back an empty
    // draft.
    EXPECT_TRUE(d.has_value()) << (d ? std::string() : d.error().shown());
    return d.value_or(B::Draft{});
  }
};

std::vector<std::string_view> labels(const B::Draft& d) {
  std::vector<std::string_view> out;
  for (const auto& row : d.flags) out.push_back(row.label);
  return out;
}

const folium_forms::author::FieldProps& props(const Edit& e) {
  // The edit must hold SetFieldProps, as the pointer isn't checked. The result refers into `e`, so
  // the list of edits has to outlive it.
  return e.get_if<Edit::SetFieldProps>()->props;
}
std::string name_of(const Edit& e) { return e.get_if<Edit::SetFieldProps>()->name; }

TEST(BulkFieldsChange, EqualityOfValues) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Without values there is no first one to show, so the result is empty rather than a default.
  EXPECT_FALSE(B::Change<double>::from_values(std::vector<double>{}).has_value());
  EXPECT_FALSE(B::Change<double>::from_values(std::vector<double>{2, 2})->mixed);
  // Values are compared with ==, and NaN is unequal even to itself, so two of them count as mixed.
  EXPECT_TRUE(B::Change<double>::from_values(std::vector<double>{nan, nan})->mixed);
  const auto one = B::Change<double>::from_values(std::vector<double>{3, 4});
  // The first value is shown even when the others differ, and `apply` starts off: a mixed row
  // changes nothing until it is ticked.
  EXPECT_EQ(one->value, 3);
  EXPECT_TRUE(one->mixed);
  EXPECT_FALSE(one->apply);
  using Opt = std::optional<B::Colour>;
  EXPECT_FALSE(B::Change<Opt>::from_values(std::vector<Opt>{std::nullopt, std::nullopt})->mixed);
  // No colour and black are different values, although black is all zeros.
  EXPECT_TRUE(B::Change<Opt>::from_values(std::vector<Opt>{std::nullopt, B::Colour{0, 0, 0}})->mixed);
  EXPECT_TRUE(B::Change<Opt>::from_values(std::vector<Opt>{B::Colour{1, 0, 0}, B::Colour{1, 0, 0.5}})->mixed);
  EXPECT_FALSE(B::Change<Opt>::from_values(std::vector<Opt>{B::Colour{1, 0, 0}, B::Colour{1, 0, 0}})->mixed);
}

TEST(BulkFieldsDraft, SizeFromTheLastTf) {
  // The last Tf decides even when its number is unusable: "/Helv 12 Tf /X nan Tf" gives 0, not the
  // earlier 12. Negative, infinite and overflowing sizes (1e999) and a Tf without operands also
  // give 0, the automatic size. Tabs and line breaks separate words as blanks do.
  const std::vector<std::pair<std::string_view, double>> cases{
      {"/Helv 12 Tf 0 g", 12}, {"/Helv 12 Tf /Helv 9 Tf", 9},  {"/Helv 12 Tf /X nan Tf", 0},
      {"/Helv -3 Tf", 0},      {"/Helv inf Tf", 0},            {"/Helv 1e999 Tf", 0},
      {"Tf", 0},               {"0 g", 0},                     {"", 0},
      {"/Helv 7.5\tTf\n0 g", 7.5}};
  for (const auto& [da, size] : cases) EXPECT_EQ(B::tf_size(da), size) << da;
}

// What the draft shows of each selection.
TEST(BulkFieldsDraft, FontsKindsAndFlagRows) {
  struct Case {
    const char* what;
    std::vector<std::string> fields;
    double size;
    bool size_mixed;
    std::string font_label;
    bool font_mixed;
    // has_text means that every field shows text in a font: combos and lists count, but one check
    // box in the selection makes it false. The other three each require a single family
    // throughout.
    bool has_text, all_text, all_choice, all_checks;
    std::vector<std::string_view> rows;
  };
  const std::string combo = "/FT /Ch /Ff 131072 /Opt [(a) (b)] /DA (/Helv 10 Tf 0 g)";
  const std::string list = "/FT /Ch /Opt [(a) (b)] /DA (/Helv 10 Tf 0 g)";
  const std::vector<std::string_view> text_rows{"Scroll long text", "Check spelling", "Password",
                                                "Comb of characters", "Field is used for file selection"};
  // The value shown is the first field's, so 12 and 10 give 12, mixed. A negative size and a
  // missing Tf both read as 0 and therefore agree. Combos with a list keep only the rows both
  // have: custom text needs combos alone, multiple selection lists alone.
  const std::vector<Case> cases{
      {"Helv 12 and 10", {text("a"), text("b", "/DA (/Helv 10 Tf 0 g)")}, 12, true, "Helvetica", false,
       true, true, false, false, text_rows},
      {"a text field and a check box", {text("a"), "/T (c) /FT /Btn"}, 12, true, "Helvetica", false,
       false, false, false, false, {}},
      {"three combos", {"/T (a) " + combo, "/T (b) " + combo, "/T (c) " + combo}, 10, false, "Helvetica",
       false, true, false, true, false,
       {"Sort items", "Commit selected value immediately", "Allow user to enter custom text"}},
      {"two combos and a list", {"/T (a) " + combo, "/T (b) " + combo, "/T (c) " + list}, 10, false,
       "Helvetica", false, true, false, true, false, {"Sort items", "Commit selected value immediately"}},
      {"two lists", {"/T (a) " + list, "/T (b) " + list}, 10, false, "Helvetica", false, true, false, true,
       false, {"Sort items", "Commit selected value immediately", "Multiple selection"}},
      {"another resource", {text("a", "/DA (/F1 9 Tf 0 g)"), text("b", "/DA (/F1 9 Tf 0 g)")}, 9, false,
       "Custom font", false, true, true, false, false, text_rows},
      {"Helv and TiRo", {text("a"), text("b", "/DA (/TiRo 12 Tf 0 g)")}, 12, false, "Mixed", true, true, true,
       false, false, text_rows},
      {"a negative size and no Tf", {text("a", "/DA (/Helv -4 Tf 0 g)"), text("b", "/DA (0 g)")}, 0, false,
       "Helvetica", false, true, true, false, false, text_rows},
      {"a check box and a radio button", {"/T (a) /FT /Btn", "/T (b) /FT /Btn /Ff 49152 /V /Off"}, 0, false,
       "Helvetica", false, false, false, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Form form(c.fields);
    std::vector<std::string> names;
    // The names are taken in document order, so the first dictionary of a case supplies the values
    // the draft shows.
    for (const auto& f : *form.doc().fields) names.push_back(f.name);
    const B::Draft d = form.must(names);
    EXPECT_EQ(d.names, names);
    // The draft remembers its document by id; edits() compares it before making anything.
    EXPECT_EQ(d.doc, form.doc().id);
    EXPECT_EQ(d.font_size.value, c.size);
    EXPECT_EQ(d.font_size.mixed, c.size_mixed);
    EXPECT_EQ(d.font_label, c.font_label);
    EXPECT_EQ(d.font.mixed, c.font_mixed);
    EXPECT_EQ(d.has_text, c.has_text);
    EXPECT_EQ(d.all_text, c.all_text);
    EXPECT_EQ(d.all_choice, c.all_choice);
    EXPECT_EQ(d.all_checks, c.all_checks);
    EXPECT_EQ(labels(d), c.rows);
    EXPECT_FALSE(d.problem.has_value());
    EXPECT_EQ(d.tab, 0);
  }
}

TEST(BulkFieldsDraft, FirstFieldsValuesAndWhereTheyDiffer) {
  // 8388611 is 8388608 + 2 + 1: DoNotScroll, Required and ReadOnly. "b" has 3, the last two only,
  // so those rows agree and only the scroll row differs.
  Form form({text("a", "/DA (/Helv 12 Tf 0 g) /Ff 8388611 /TU (Tip) /MaxLen 5 /Q 2 /MK << /BC [1 0 0] >>"),
             text("b", "/DA (/Helv 12 Tf 0 g) /Ff 3 /Q 2 /MK << /BC [1 0 0] /BG [0 0 1] >>")});
  const B::Draft d = form.must({"a", "b"});
  EXPECT_EQ(d.tooltip.value, "Tip");
  EXPECT_TRUE(d.tooltip.mixed);
  EXPECT_TRUE(d.read_only.value);
  EXPECT_FALSE(d.read_only.mixed);
  EXPECT_TRUE(d.required.value);
  EXPECT_EQ(d.max_len.value, 5u);
  // "b" has no limit at all, and 5 against none counts as a difference.
  EXPECT_TRUE(d.max_len.mixed);
  EXPECT_EQ(d.alignment.value, 2);
  EXPECT_FALSE(d.alignment.mixed);
  EXPECT_FALSE(d.border_color.mixed);
  EXPECT_TRUE(d.fill_color.mixed);
  // The first field decides even when it has nothing: "a" has no /BG, so the row shows no colour
  // although "b" is blue.
  EXPECT_FALSE(d.fill_color.value.has_value());
  ASSERT_FALSE(d.flags.empty());
  EXPECT_FALSE(d.flags[0].value);  // DoNotScroll set: "Scroll long text" No
  EXPECT_TRUE(d.flags[0].mixed);
}

TEST(BulkFieldsDraft, SelectionsItRefuses) {
  const std::string not_found = "The selected fields could not be found. Select them again.";
  const std::string no_widget =
      "A selected field has no widget on any page, so the fields can't be edited together.";
  Form form({text("a"), text("b"), "!" + text("off")});
  // One name or none is refused with the same words as an unknown name. In the last case "off"
  // comes first, yet the missing "gone" decides the message: all names are looked up before
  // widgets are checked.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{"a", "gone"}, not_found},
      {{"a"}, not_found},
      {{}, not_found},
      {{"a", "b", "off"}, no_widget},
      {{"off", "gone"}, not_found},
  };
  for (const auto& [names, message] : cases) {
    const auto d = form.draft(names);
    ASSERT_FALSE(d.has_value()) << names.size();
    EXPECT_EQ(d.error().shown(), message);
  }
}

TEST(BulkFieldsEdits, OnlyFieldsThatChange) {
  // "a" has DoNotScroll and a limit of 8, "b" has neither and "c" has only a limit of 3, so each
  // row below concerns a different set of fields.
  Form form({text("a", "/DA (/Helv 12 Tf 0 g) /Ff 8388608 /MaxLen 8"), text("b"),
             text("c", "/DA (/Helv 12 Tf 0 g) /MaxLen 3")});
  B::Draft d = form.must({"a", "b", "c"});
  // Nothing ticked, and two empty tooltips ticked, change nothing.
  EXPECT_TRUE(d.edits(form.doc())->empty());
  d.tooltip.apply = true;
  EXPECT_TRUE(d.edits(form.doc())->empty());
  d.tooltip.apply = false;

  // "Scroll long text" Yes clears DoNotScroll where it is set, and only there.
  d.flags[0].apply = true;
  d.flags[0].value = true;
  {
    const auto edits = d.edits(form.doc());
    ASSERT_EQ(edits->size(), 1u);
    EXPECT_EQ(name_of((*edits)[0]), "a");
    // Each pair is a flag mask and its new state; 0x800000 is the 8388608 of "a". The row says the
    // opposite of the flag, so Yes becomes false.
    const std::vector<std::pair<std::uint32_t, bool>> cleared{{0x800000, false}};
    EXPECT_EQ(props((*edits)[0]).flag_changes, cleared);
  }
  d.flags[0].apply = false;

  // Character limit 0 removes the limits there are.
  d.max_len.apply = true;
  d.max_len.value = 0;
  {
    const auto edits = d.edits(form.doc());
    ASSERT_EQ(edits->size(), 2u);
    EXPECT_EQ(name_of((*edits)[0]), "a");
    EXPECT_EQ(name_of((*edits)[1]), "c");
    // Two levels of optional: the outer one says that the limit changes, the empty inner one that
    // no limit remains. "b" had none and gets no edit.
    for (const Edit& e : *edits) EXPECT_EQ(props(e).max_len, std::make_optional(std::optional<std::size_t>()));
  }
  d.max_len.apply = false;

  // An equal line thickness still patches every field, and the edit is the whole record.
  d.border_width.apply = true;
  {
    const auto edits = d.edits(form.doc());
    ASSERT_EQ(edits->size(), 3u);
    for (const Edit& e : *edits) {
      folium_forms::author::FieldProps want;
      want.look_patch = folium_forms::author::LookPatch{};
      want.look_patch->border_width = d.border_width.value;
      // Comparing the whole record also catches a stray change, such as a colour slipping into the
      // patch beside the line thickness.
      EXPECT_EQ(props(e), want);
      EXPECT_EQ(e.label().text(), "Change field properties");
    }
  }
  // A number that is no number is left out; one out of range is held in it.
  d.border_width.value = std::numeric_limits<double>::quiet_NaN();
  // The line thickness is still ticked, now with NaN, so its patch must vanish while the font size
  // goes through, cut from 1e9 to 100.
  d.font_size.apply = true;
  d.font_size.value = 1e9;
  {
    const auto edits = d.edits(form.doc());
    ASSERT_EQ(edits->size(), 3u);
    for (const Edit& e : *edits) {
      EXPECT_FALSE(props(e).look_patch.has_value());
      EXPECT_EQ(props(e).font_size, std::optional<double>(100));
    }
  }
}

TEST(BulkFieldsEdits, ConditionsOfTheKinds) {
  // Alignment, multi-line and check styles go only to the kinds that have them; Read Only
  // compares with each field.
  Form form({text("a"), "/T (c) /FT /Btn /Ff 1"});
  B::Draft d = form.must({"a", "c"});
  d.alignment.apply = true;
  d.alignment.value = 1;
  d.multiline.apply = true;
  d.multiline.value = true;
  d.check_style.apply = true;
  d.check_style.value = B::CheckStyle::Star;
  d.text_color.apply = true;
  d.font.apply = true;
  d.font_size.apply = true;
  // "a" is a text field whose alignment and multi-line setting would both change, yet nothing is
  // made: these rows count only when the whole selection is of a fitting kind, and the check box
  // prevents that.
  EXPECT_TRUE(d.edits(form.doc())->empty());
  d.read_only.apply = true;
  d.read_only.value = true;
  const auto edits = d.edits(form.doc());
  // "c" already has /Ff 1, read only, so only "a" differs from the ticked value.
  ASSERT_EQ(edits->size(), 1u);
  EXPECT_EQ(name_of((*edits)[0]), "a");
  folium_forms::author::FieldProps want;
  // The earlier rows are still ticked, so comparing with a record that holds this one change shows
  // that none of them leaks into the edit.
  want.read_only = true;
  EXPECT_EQ(props((*edits)[0]), want);
}

TEST(BulkFieldsEdits, RefusesAnotherDocumentOrAFieldGone) {
  Form form({text("a"), text("b")});
  B::Draft d = form.must({"a", "b"});
  d.read_only.apply = true;
  d.read_only.value = true;
  B::Draft other = d;
  // Only the id differs; the names still exist in the form, so the refusal can come from the id
  // alone.
  other.doc = folium_engine::DocId{d.doc.value + 1};
  EXPECT_EQ(other.edits(form.doc()).error().message(), "The document changed while you were editing field properties.");
  // Added after the draft was made, as create() would have refused an unknown name itself. This
  // stands for a field deleted while the dialog is open.
  d.names.push_back("gone");
  EXPECT_EQ(d.edits(form.doc()).error().message(), "The field gone no longer exists.");
}

}  // namespace bulk_fields_tests
