// An XFA form's AcroForm fields and its datasets kept in step: a dynamic form laid out when it
// opens, its values read from the data, filled and written back, and saved as the outside
// readers read it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "folium/cos/document.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/xfa_fields.hpp"
#include "folium/forms/forms.hpp"
#include "folium/forms/values.hpp"
#include "folium/testing/xfa_forms.hpp"
#include "folium/xfa/data.hpp"
#include "folium/xfa/packets.hpp"
#include "folium/xfa/parse.hpp"
#include "folium/xfa/xfa.hpp"
#include "helpers.hpp"

namespace {

using namespace folium_engine;
using namespace folium_engine::test;
using folium_cos::document::Document;

// No session is involved here: render_into lays the form out in the document itself, so the tests
// built on this call the data and redraw functions directly on its result.
Document laid_out(const folium_testing::XfaFormOptions& o = {}) {
  auto doc = Document::open(buffer_of(folium_testing::dynamic_xfa_pdf(o)));
  EXPECT_TRUE(doc.has_value());
  EXPECT_TRUE(folium_xfa::render_into(*doc).has_value());
  // The document sits inside the result of open, so it has to be moved out explicitly; returning
  // *doc alone would ask for a copy.
  return std::move(*doc);
}

// The pointer returned points into `fields`, so it is good only while that vector lives unchanged.
// The name must match in full: "name" finds a field of the dynamic form, while the static form's
// total is found as "form1[0].total[0]".
const folium_forms::Field* field_named(const std::vector<folium_forms::Field>& fields,
                                       const std::string& name) {
  for (const auto& f : fields)
    if (f.name == name) return &f;
  return nullptr;
}

// The value the datasets hold under form1 for `name`.
std::optional<std::string> data_value(const Document& doc, const std::string& name) {
  // Two layers are checked: reading the packets can fail, and a successful read can still hold
  // none. Both end as nullopt, as do data that do not parse, so a comparison with an expected text
  // fails instead of reading through an empty result.
  const auto packets = folium_xfa::packets::read_packets(doc);
  if (!packets || !*packets) return std::nullopt;
  const auto tree = folium_xfa::data::parse_datasets((*packets)->text);
  if (!tree) return std::nullopt;
  // The path is made of name and index pairs and goes one step below form1, so a value written
  // under a page group would not be found here.
  return tree->value_at({{"form1", 0}, {name, 0}});
}

TEST(XfaFieldData, ListsEachFieldByKind) {
  Document doc = laid_out();
  // The call returns the names of the fields it changed, so an empty list means that fields and
  // datasets already agree right after the layout.
  EXPECT_TRUE(xfa_values_from_datasets(doc).empty()) << "the layout wrote the data's values";
  const auto data = xfa_field_data(doc);
  // The count is asserted, not just expected, because the lines below index into the list and must
  // not run on a shorter one.
  ASSERT_EQ(data.size(), 34u);
  namespace d = folium_xfa::data;
  EXPECT_EQ(data[0].data, d::FieldData{d::Text{"Ann"}});
  // A date is listed as the form shows it, not as the data store it: the sync test below has
  // 12/31/1999 in the field and 1999-12-31 in the datasets.
  EXPECT_EQ(data[1].data, d::FieldData{d::Text{"03/05/2024"}}) << "shown in its picture";
  EXPECT_EQ(data[2].data, d::FieldData{d::Check{true}});
  EXPECT_EQ(data[3].data, d::FieldData{d::Text{"R"}});
}

TEST(XfaValues, TakeTheDataIntoTheFieldsThatDiffer) {
  struct Case {
    const char* what;
    std::string color;
    // The value the color field must end with. The data's "Red" is an option's display text and
    // becomes its export value "R"; "B" is an export value already and stays; "Green" matches no
    // option and is kept as it is.
    std::string want;
  } cases[] = {{"display text", "Red", "R"}, {"export value", "B", "B"}, {"no option", "Green", "Green"}};
  for (const auto& c : cases) {
    folium_testing::XfaFormOptions o;
    o.color = c.color;
    Document doc = laid_out(o);
    // The fields hold something else, as after an import of new data.
    folium_forms::scripting::NoScripts none;
    // This list is a snapshot taken before the fields are changed. Just the names are used from
    // it, so its old values do no harm; the values to check come from a list read again after the
    // call.
    const auto fields = folium_forms::fields_with_adopted(doc).list;
    (void)folium_forms::set_value_with(doc, field_named(fields, "color")->name,
                                       folium_forms::FieldValue::choice({"X"}), none);
    // Unlike the choice "X" above, whose result is dropped, this change must succeed: it
    // guarantees one field that differs from the data, and "name" is the one looked for among the
    // changed names.
    ASSERT_TRUE(folium_forms::set_value_with(doc, field_named(fields, "name")->name,
                                             folium_forms::FieldValue::text("Bob"), none));
    const auto changed = xfa_values_from_datasets(doc);
    const auto after = folium_forms::fields_with_adopted(doc).list;
    EXPECT_EQ(field_named(after, "color")->value, std::vector<std::string>{c.want}) << c.what;
    EXPECT_EQ(field_named(after, "name")->value, std::vector<std::string>{"Ann"}) << c.what;
    EXPECT_NE(std::find(changed.begin(), changed.end(), "name"), changed.end());
    // A second call has nothing left to take, which also shows that the mapped value "R" is not
    // seen as differing from the data's "Red".
    EXPECT_TRUE(xfa_values_from_datasets(doc).empty()) << c.what << ": nothing differs now";
  }
}

TEST(XfaSync, WritesTheValuesBackIntoOneDatasetsStream) {
  Document doc = laid_out();
  folium_forms::scripting::NoScripts none;
  const auto fields = folium_forms::fields_with_adopted(doc).list;
  // Three kinds of value are set before the first write: plain text, a date in its shown form and
  // a check box turned off. They are read back at the end as "Zed" (after a second change),
  // "1999-12-31" and "0".
  ASSERT_TRUE(folium_forms::set_value_with(doc, field_named(fields, "name")->name,
                                           folium_forms::FieldValue::text("Zoe"), none));
  ASSERT_TRUE(folium_forms::set_value_with(doc, field_named(fields, "born")->name,
                                           folium_forms::FieldValue::text("12/31/1999"), none));
  ASSERT_TRUE(folium_forms::set_value_with(doc, field_named(fields, "agree")->name,
                                           folium_forms::FieldValue::check(false), none));
  // The slot starts empty and the first write fills it with the reference of the datasets stream.
  // Passing the same slot again is what lets the second write reuse that object instead of adding
  // another.
  std::optional<folium_cos::object::ObjRef> slot;
  // The counter is read after the values are set, so objects made by setting them are not counted;
  // the difference checked below belongs to the sync alone.
  const std::uint32_t before = doc.next_number;
  auto first = xfa_sync_datasets(doc, nullptr, slot);
  ASSERT_TRUE(first.has_value()) << first.error().message();
  EXPECT_TRUE(first->empty());
  ASSERT_TRUE(slot.has_value());
  EXPECT_LE(doc.next_number - before, 1u);
  // A new value is set between the two writes so that the second has something to store. The
  // counter is read again after it, for the same reason as before.
  ASSERT_TRUE(folium_forms::set_value_with(doc, field_named(fields, "name")->name,
                                           folium_forms::FieldValue::text("Zed"), none));
  const std::uint32_t before_second = doc.next_number;
  ASSERT_TRUE(xfa_sync_datasets(doc, nullptr, slot).has_value());
  EXPECT_EQ(doc.next_number, before_second) << "the second write overwrites the first's stream";
  // "Zed" can come only from the second write, while the date and the check box were set before
  // the first and must survive the second.
  EXPECT_EQ(data_value(doc, "name"), "Zed");
  EXPECT_EQ(data_value(doc, "born"), "1999-12-31");
  EXPECT_EQ(data_value(doc, "agree"), "0");
}

// A signature field on the first page, signed (a V) or not; its reference.
folium_cos::object::ObjRef add_signature(Document& doc, const char* name, bool with_value) {
  using namespace folium_cos::object;
  // The object numbers are those of the generated form: object 2 is the page tree, whose first kid
  // is the page, and object 3 holds the Fields array. A form numbered otherwise would break this
  // helper.
  const auto page = (*doc.get(2)->dict_view()->get("Kids")->as_array())[0].as_ref();
  Dict ap;
  // The normal appearance starts as an empty stream, so a redraw can be told from none by
  // comparing the AP entry before and after.
  ap.set("N", doc.add(Object(Stream::from_raw(Dict{}, {}))));
  Dict sig;
  sig.set("Type", Object::name("Annot"));
  sig.set("Subtype", Object::name("Widget"));
  sig.set("FT", Object::name("Sig"));
  sig.set("T", PdfString::text(name));
  sig.set("Rect", Array{0, 0, 100, 20});
  sig.set("P", *page);
  sig.set("AP", ap);
  // An empty dictionary is enough as the value: the redraw test depends on V being present, not on
  // a real signature in it.
  if (with_value) sig.set("V", doc.add(Dict{}));
  const ObjRef ref = doc.add(std::move(sig));
  (void)doc.update_dict(3, 0, [&](Dict& d) { d.get_mut("Fields")->as_array_mut()->push_back(ref); });
  return ref;
}

TEST(XfaRedraw, LeavesSignedSignaturesAlone) {
  Document doc = laid_out();
  const auto signed_ref = add_signature(doc, "Signed", true);
  const auto unsigned_ref = add_signature(doc, "Open", false);
  // Both AP entries are copied out before the redraw, since they are compared with what the
  // document holds afterwards.
  const auto signed_ap = *doc.get(signed_ref.num)->dict_view()->get("AP");
  const auto unsigned_ap = *doc.get(unsigned_ref.num)->dict_view()->get("AP");
  ASSERT_TRUE(xfa_redraw(doc).has_value());
  EXPECT_EQ(*doc.get(signed_ref.num)->dict_view()->get("AP"), signed_ap);
  EXPECT_NE(*doc.get(unsigned_ref.num)->dict_view()->get("AP"), unsigned_ap);
  const auto fields = folium_forms::fields_with_adopted(doc).list;
  const auto obj = doc.get(field_named(fields, "name")->object.num);
  EXPECT_TRUE(obj->dict_view()->contains("AP")) << "drawn";
}

// The session opens the dynamic form laid out, fills a field and saves it; qpdf passes the
// file and its data holds the new value.
TEST(XfaSession, OpensFillsAndSavesADynamicForm) {
  Session s = test_session();
  const std::string pdf = folium_testing::dynamic_xfa_pdf();
  const DocId id = open_ok(s, pdf);
  const Document& store = s.get(id)->editor->store;
  ASSERT_TRUE(s.get(id)->xfa_report != nullptr);
  EXPECT_EQ(s.get(id)->xfa_report->pages, 2u);
  EXPECT_EQ(s.get(id)->info.pages.size(), 2u);
  // The list of fields is a temporary that ends with this statement, so the name is copied out of
  // it and no pointer to the field is kept.
  const auto name = field_named(folium_forms::fields_with_adopted(store).list, "name")->name;
  // The edit goes through the session and the test makes no sync call of its own, so the new value
  // in the saved data shows that the session brings the datasets up to date.
  const auto filled = s.apply(id, Edit::SetFieldValue{name, folium_forms::FieldValue::text("Zoe")});
  ASSERT_TRUE(filled) << filled.error().message();
  const auto saved = save_checked(s, id);
  ASSERT_TRUE(saved) << saved.error();
  const std::string& bytes = *saved;
  auto reread = Document::open(buffer_of(bytes));
  ASSERT_TRUE(reread);
  EXPECT_EQ(data_value(*reread, "name"), "Zoe");
  EXPECT_FALSE(folium_xfa::is_dynamic(*reread)) << "the saved file keeps its layout";
}

const std::string kNameAndCity =
    "<field name=\"name\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui></field>"
    "<field name=\"city\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui></field>";

// A form converted from AcroForm: its page subform is bound with match="none", so its fields'
// values sit right under form1. Filling one writes there; no page group appears in the data.
TEST(XfaSession, FillsAFieldOfAnUnboundPageWhereItsDataIs) {
  Session s = test_session();
  // With match="none" the page adds no level to the data: the city is at form1, city and not at
  // form1, Page1, city. The data start with a filled name and an empty city element.
  const DocId id = open_ok(
      s, folium_testing::letter_form_pdf("<subform name=\"Page1\" w=\"7in\" h=\"2in\">"
                                         "<bind match=\"none\"/>" + kNameAndCity + "</subform>",
                                         "<name>Ann</name><city/>"));
  const auto fields = folium_forms::fields_with_adopted(s.get(id)->editor->store).list;
  const auto* name = field_named(fields, "name");
  const auto* city = field_named(fields, "city");
  ASSERT_TRUE(name && city);
  ASSERT_FALSE(name->value.empty());
  EXPECT_EQ(name->value.front(), "Ann") << "the merge reads the value under form1";
  const auto filled =
      s.apply(id, Edit::SetFieldValue{city->name, folium_forms::FieldValue::text("Rio")});
  ASSERT_TRUE(filled) << filled.error().message();
  const auto saved = save_checked(s, id);
  ASSERT_TRUE(saved) << saved.error();
  auto reread = Document::open(buffer_of(*saved));
  ASSERT_TRUE(reread);
  EXPECT_EQ(data_value(*reread, "city"), "Rio");
  EXPECT_EQ(data_value(*reread, "name"), "Ann");
  const auto packets = folium_xfa::packets::read_packets(*reread);
  ASSERT_TRUE(packets && *packets);
  const auto tree = folium_xfa::data::parse_datasets((*packets)->text);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->count({{"form1", 0}}, "Page1"), 0u) << "no page group is made";
  // Counting is needed besides reading the value: data_value looks at index 0, so a second city
  // element beside the first would go unnoticed. The empty element must be filled in place.
  EXPECT_EQ(tree->count({{"form1", 0}}, "city"), 1u);
}

// A form whose datasets hold bare "&" opens laid out from its template with empty fields,
// and its report says the saved data was not loaded; filling a field then writes it.
TEST(XfaSession, LaysAFormWithDamagedDataOutEmptyAndSaysSo) {
  Session s = test_session();
  // A bare "&" is not well-formed XML, so these datasets cannot be parsed as they stand, though
  // the template is intact and can still be laid out.
  const DocId id = open_ok(s, folium_testing::letter_form_pdf(
                                  kNameAndCity, "<name>Smith & Sons</name><city>A&B</city>"));
  const auto& report = s.get(id)->xfa_report;
  ASSERT_TRUE(report != nullptr) << "the form is laid out";
  EXPECT_NE(std::ranges::find(report->warnings, folium_xfa::parse::kDamagedDataWarning),
            report->warnings.end());
  const auto fields = folium_forms::fields_with_adopted(s.get(id)->editor->store).list;
  const auto* name = field_named(fields, "name");
  const auto* city = field_named(fields, "city");
  ASSERT_TRUE(name && city);
  // An empty field may have no value at all or one empty string, and either is accepted; the list
  // is checked first because front() needs an element.
  EXPECT_TRUE(name->value.empty() || name->value.front().empty());
  const auto filled =
      s.apply(id, Edit::SetFieldValue{city->name, folium_forms::FieldValue::text("Rio")});
  ASSERT_TRUE(filled) << filled.error().message();
  const auto saved = save_checked(s, id);
  ASSERT_TRUE(saved) << saved.error();
}

// A static form runs its calculate script through the same script session as a dynamic one,
// over its own AcroForm fields: the total is computed on opening and after an edit, and the
// saved fields and data hold it. Its pages stay its own.
TEST(XfaSession, AStaticFormCalculatesOverItsOwnFields) {
  const std::string xfa_template =
      "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\"><subform name=\"form1\">"
      "<field name=\"qty\"><ui><textEdit/></ui></field>"
      "<field name=\"total\"><ui><textEdit/></ui><calculate><script "
      "contentType=\"application/x-formcalc\">qty * 2 + 1</script></calculate></field>"
      "</subform></template>";
  // The total is empty in the data and its widget has no V, so the 9 seen after opening must come
  // from the script: 4 * 2 + 1. With qty set to 7 it gives 7 * 2 + 1 = 15.
  const std::string datasets =
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
      "<qty>4</qty><total></total></form1></xfa:data></xfa:datasets>";
  const std::string pdf = folium_testing::static_form_pdf(
      xfa_template, datasets,
      {"/Rect [72 700 288 724] /FT /Tx /T (qty[0]) /V (4)",
       "/Rect [72 650 288 674] /FT /Tx /T (total[0])"});
  Session s = test_session();
  const DocId id = open_ok(s, pdf);
  // The fields are read again on each call, so the same lambda serves before and after the edit. A
  // field that is not found and one without a value both give "<empty>", which shows up plainly in
  // a failed comparison.
  const auto total_of = [&] {
    const auto fields = folium_forms::fields_with_adopted(s.get(id)->editor->store).list;
    const auto* total = field_named(fields, "form1[0].total[0]");
    return total && !total->value.empty() ? total->value.front() : std::string("<empty>");
  };
  EXPECT_EQ(total_of(), "9") << "calculated on opening";
  const auto filled =
      s.apply(id, Edit::SetFieldValue{"form1[0].qty[0]", folium_forms::FieldValue::text("7")});
  ASSERT_TRUE(filled) << filled.error().message();
  EXPECT_EQ(total_of(), "15") << "calculated again after the edit";
  const auto saved = save_checked(s, id);
  ASSERT_TRUE(saved) << saved.error();
  auto reread = Document::open(buffer_of(*saved));
  ASSERT_TRUE(reread);
  EXPECT_EQ(data_value(*reread, "total"), "15");
  EXPECT_EQ(data_value(*reread, "qty"), "7");
  EXPECT_FALSE(folium_xfa::existing_layout(*reread).value_or(std::nullopt))
      << "the static form is not laid out";
}

// A signed form with no stored layout is laid out on opening, and the document says that
// saving will change the pages that were signed; an unsigned one says nothing of it.
TEST(XfaSession, LaysASignedFormOutAndSaysSo) {
  // The unsigned form is the control: both are laid out to two pages, and just the flag about the
  // signature may differ. Each round has a session of its own, so nothing carries over.
  for (const bool is_signed : {false, true}) {
    folium_testing::XfaFormOptions o;
    o.signed_field = is_signed;
    Session s = test_session();
    const DocId id = open_ok(s, folium_testing::dynamic_xfa_pdf(o));
    ASSERT_TRUE(s.get(id)->xfa_report != nullptr) << is_signed;
    EXPECT_EQ(s.get(id)->xfa_report->pages, 2u);
    EXPECT_EQ(s.get(id)->xfa_over_signature, is_signed);
  }
}

}  // namespace
