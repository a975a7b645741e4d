// An XFA form's data through the session: a data file imported into its datasets and the
// form brought up to date (laid out again, calculated, its fields following the data, or
// emptied where a form the program does not lay out has no data for them), a failed import
// leaving the document as it was, and the data exported as XML or XDP.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "folium/engine/data_files.hpp"
#include "folium/engine/edit.hpp"
#include "folium/engine/xfa_data_change.hpp"
#include "folium/forms/forms.hpp"
#include "folium/testing/xfa_forms.hpp"
#include "folium/xfa/data.hpp"
#include "folium/xfa/xfa.hpp"
#include "helpers.hpp"

namespace folium_engine::test {
namespace xfa_data_session {

using folium_cos::document::Document;
using folium_xfdf::Format;

// A dynamic form: qty, a total calculated from it (qty * 2 + 1) and a remark.
std::string priced_form() {
  const std::string xfa_template =
      folium_testing::priced_template_head() +
      "<field name=\"remark\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui></field>"
      "</subform></template>";
  const std::string datasets =
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
      "<qty>4</qty><total></total><remark>Old</remark></form1></xfa:data></xfa:datasets>";
  return folium_testing::one_page_xfa_pdf(xfa_template, datasets);
}

// A form the program does not lay out: its AcroForm lists "form1[0].name[0]" bound to the
// data's name, a filled text field "extra" the template does not know, and a push button.
std::string static_form() {
  const std::string xfa_template =
      "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\"><subform name=\"form1\">"
      "<field name=\"name\"><ui><textEdit/></ui></field></subform></template>";
  const std::string datasets =
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
      "<name>Ann</name></form1></xfa:data></xfa:datasets>";
  return folium_testing::pdf_of({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>",
      "<< /Type /Pages /Kids [6 0 R] /Count 1 >>",
      "<< /Fields [7 0 R 9 0 R 10 0 R] /DA (/Helv 0 Tf 0 g) "
      "/XFA [(template) 4 0 R (datasets) 5 0 R] >>",
      folium_testing::pdf_stream(xfa_template),
      folium_testing::pdf_stream(datasets),
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [8 0 R 9 0 R 10 0 R] >>",
      "<< /T (form1[0]) /Kids [8 0 R] >>",
      "<< /Type /Annot /Subtype /Widget /Rect [72 700 288 724] /P 6 0 R /Parent 7 0 R "
      "/FT /Tx /T (name[0]) /V (Ann) /DA (/Helv 10 Tf 0 g) >>",
      "<< /Type /Annot /Subtype /Widget /Rect [72 650 288 674] /P 6 0 R "
      "/FT /Tx /T (extra) /V (Old) /DA (/Helv 10 Tf 0 g) >>",
      "<< /Type /Annot /Subtype /Widget /Rect [72 600 144 624] /P 6 0 R "
      "/FT /Btn /Ff 65536 /T (Go) /MK << /CA (Go) >> /DA (/Helv 10 Tf 0 g) >>",
  });
}

std::string value_of(const std::vector<folium_forms::Field>& fields, std::string_view leaf) {
  for (const auto& f : fields) {
    const auto dot = f.name.rfind('.');
    const std::string_view last = dot == std::string::npos ? std::string_view(f.name)
                                                           : std::string_view(f.name).substr(dot + 1);
    if (last == leaf || last.starts_with(std::string(leaf) + "["))
      return f.value.empty() ? std::string() : f.value.front();
  }
  return "<no field>";
}

std::string value_of(const Session& s, DocId id, std::string_view leaf) {
  return value_of(*s.get(id)->fields, leaf);
}

template <typename Lines>
bool holds(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::expected<void, EditError> import(Session& s, DocId id, const std::string& name,
                                      const std::string& bytes) {
  return s.apply(id, Edit::ImportData{name, buffer_of(bytes)});
}

TEST(XfaDataImport, TakesTheValuesLaysOutAndCalculates) {
  Session s = test_session();
  const DocId id = open_ok(s, priced_form(), "priced.pdf");
  ASSERT_TRUE(s.get(id)->template_) << "the form holds a script";
  ASSERT_EQ(value_of(s, id, "total"), "9");
  const auto done = import(s, id, "data.xml",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<form1><qty>5</qty><remark>New</remark></form1>");
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(value_of(s, id, "qty"), "5");
  EXPECT_EQ(value_of(s, id, "remark"), "New");
  EXPECT_EQ(value_of(s, id, "total"), "11") << "the calculations ran over the imported data";
  const auto& said = s.get(id)->script_output;
  EXPECT_TRUE(holds(said.console, "Imported XFA data: 3 node(s)")) << testing::PrintToString(said.console);
  EXPECT_TRUE(said.errors.empty()) << testing::PrintToString(said.errors);
  EXPECT_EQ(s.get(id)->editor->undo.back().label.text(), "Import data.xml");
  const auto saved = save_checked(s, id);
  ASSERT_TRUE(saved) << saved.error();
  auto reread = Document::open(buffer_of(*saved));
  ASSERT_TRUE(reread);
  const auto xml = folium_xfa::data::export_data(*reread, false, "");
  ASSERT_TRUE(xml);
  EXPECT_NE(xml->find("<qty>5</qty>"), std::string::npos) << *xml;
  EXPECT_NE(xml->find("<total>11</total>"), std::string::npos) << *xml;
}

// The import of a file that fails changes nothing and adds no undo step; a document type
// declaration is never followed.
TEST(XfaDataImport, AFailedImportLeavesTheDocumentAsItWas) {
  struct Row {
    std::string bytes;
    std::string message;
  };
  const std::vector<Row> rows = {
      {"<order><qty>5</qty></order>",
       "the data file's root is <order>; this form's data root is <form1>"},
      // Taken for XML form data past its internal subset, then refused there.
      {"<?xml version=\"1.0\"?><!DOCTYPE form1 [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
       "<form1><qty>&e;</qty></form1>",
       "the file can't be read: document type declarations are not accepted"},
      {"<?xml version=\"1.0\"?><!DOCTYPE form1 SYSTEM \"file:///etc/passwd\"><form1/>",
       "the data file is not XML: a document type declaration is not accepted (byte 21)"},
      {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><form1/>",
       "the data file's encoding \"shift_jis\" is not supported (UTF-8, UTF-16 and ISO-8859-1 are)"},
      {"<form1>\xE9</form1>", "the data file is not UTF-8, UTF-16 or ISO-8859-1 text"},
  };
  Session s = test_session();
  const DocId id = open_ok(s, priced_form());
  const auto before = s.save_bytes(id);
  ASSERT_TRUE(before);
  const std::size_t steps = s.get(id)->editor->undo.size();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.bytes);
    const auto failed = import(s, id, "data.xml", r.bytes);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), r.message);
    EXPECT_EQ(s.get(id)->editor->undo.size(), steps);
    EXPECT_EQ(value_of(s, id, "qty"), "4");
    const auto after = s.save_bytes(id);
    ASSERT_TRUE(after);
    EXPECT_EQ(text_of(*after), text_of(*before));
  }
}

// The engine's step after new data, on a form the program does not lay out: without a
// template the filled fields the data leaves out are emptied, buttons kept; with one the form
// is laid out again (its fields redrawn) and nothing is emptied; a change that was no import
// empties nothing either.
TEST(XfaAfterDataChange, EmptiesWhatTheDataLeavesOutOnlyAfterAnImportWithoutATemplate) {
  struct Row {
    bool imported;
    bool with_template;
    std::string extra;
  };
  const std::vector<Row> rows = {
      {true, false, ""},
      {true, true, "Old"},
      {false, false, "Old"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.imported) + " " + std::to_string(r.with_template));
    auto store = Document::open(buffer_of(static_form()));
    ASSERT_TRUE(store);
    const auto button = *store->get(10);
    std::optional<folium_cos::object::ObjRef> datasets;
    ASSERT_TRUE(folium_xfa::import_data(*store, "<form1><name>Bo</name></form1>", datasets));
    EditCtx ctx;
    if (r.with_template) ctx.template_ = std::make_shared<const folium_xfa::model::Template>();
    xfa_after_data_change(*store, ctx, r.imported);
    const auto fields = folium_forms::fields_with_adopted(*store).list;
    EXPECT_EQ(value_of(fields, "name"), "Bo");
    EXPECT_EQ(value_of(fields, "extra"), r.extra);
    if (!r.with_template) {
      EXPECT_EQ(*store->get(10), button) << "a push button keeps its state";
    }
    EXPECT_TRUE(holds(ctx.output.console, "1 field value(s) taken from the imported data"))
        << testing::PrintToString(ctx.output.console);
    EXPECT_TRUE(ctx.output.errors.empty()) << testing::PrintToString(ctx.output.errors);
  }
}

TEST(XfaDataImport, IntoAFormNotLaidOutEmptiesTheFieldsTheDataLeavesOut) {
  Session s = test_session();
  const DocId id = open_ok(s, static_form());
  ASSERT_FALSE(s.get(id)->template_);
  const auto done = import(s, id, "data.xml", "<form1><name>Bo</name></form1>");
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(value_of(s, id, "name"), "Bo");
  EXPECT_EQ(value_of(s, id, "extra"), "");
  // An XFDF file still goes to the form data import.
  const auto xfdf = import(s, id, "data.xfdf",
                           "<?xml version=\"1.0\"?><xfdf xmlns=\"http://ns.adobe.com/xfdf/\">"
                           "<fields><field name=\"extra\"><value>Back</value></field></fields></xfdf>");
  ASSERT_TRUE(xfdf) << xfdf.error().message();
  EXPECT_EQ(value_of(s, id, "extra"), "Back");
}

std::expected<std::string, EditError> exported(const Session& s, DocId id, Format format) {
  auto doc = s.snapshot(id);
  if (!doc) return std::unexpected(doc.error());
  auto bytes = export_data(*doc, format, false, true);
  if (!bytes) return std::unexpected(bytes.error());
  return text_of(*bytes);
}

TEST(XfaDataExport, GivesTheDatasetsAsXmlOrXdp) {
  Session s = test_session();
  const DocId id = open_ok(s, priced_form(), "a&b.pdf");
  const auto xdp = exported(s, id, Format::Xdp);
  ASSERT_TRUE(xdp) << xdp.error().message();
  EXPECT_TRUE(xdp->starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xdp:xdp ")) << *xdp;
  EXPECT_NE(xdp->find("<qty>4</qty><total>9</total>"), std::string::npos) << *xdp;
  EXPECT_NE(xdp->find("<pdf href=\"a&amp;b.pdf\""), std::string::npos) << *xdp;
  const auto xml = exported(s, id, Format::Xml);
  ASSERT_TRUE(xml) << xml.error().message();
  EXPECT_EQ(xml->find("xdp:xdp"), std::string::npos) << *xml;
  EXPECT_NE(xml->find("<form1"), std::string::npos) << *xml;
  // What it exported imports back unchanged.
  const auto back = import(s, id, "back.xdp", *xdp);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(value_of(s, id, "total"), "9");
}

}  // namespace xfa_data_session
}  // namespace folium_engine::test
