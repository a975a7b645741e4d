// An XFA form's data exported and imported through the session as the program does: the
// XDP and the saved datasets read by pugixml, the imported values and the totals calculated
// from them read by qpdf, and every saved file passing qpdf's check.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "folium/testing/tools.hpp"
#include "folium/testing/xfa_forms.hpp"
#include "saved_datasets.hpp"

namespace {
namespace xfa_data_probe {

using folium_testing::run_tool;
using form_probe_tests::saved_datasets;

const std::string kProbe = FORM_PROBE_EXE;

// A dynamic form: qty, a total calculated from it (qty * 2 + 1) and a repeating row of one
// item field, with one row of data.
std::string order_form() {
  const std::string xfa_template =
      folium_testing::priced_template_head() +
      "<subform name=\"row\" layout=\"tb\"><occur max=\"-1\"/>"
      "<field name=\"item\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui></field></subform>"
      "</subform></template>";
  const std::string datasets =
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
      "<qty>4</qty><total></total><row><item>first</item></row></form1></xfa:data></xfa:datasets>";
  return folium_testing::one_page_xfa_pdf(xfa_template, datasets);
}

// The values of the form's fields whose full name starts with `name`, in the order qpdf
// lists the AcroForm's fields.
std::vector<std::string> field_values(const std::string& file, const std::string& name) {
  const auto shown = run_tool({"qpdf", "--json", "--json-key=acroform", file});
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  const auto all = nlohmann::json::parse(shown.out, nullptr, false);
  std::vector<std::string> out;
  if (all.is_discarded()) return out;
  for (const auto& f : all["acroform"]["fields"])
    if (f["fullname"].get<std::string>().starts_with(name) && f["value"].is_string())
      out.push_back(f["value"].get<std::string>());
  return out;
}

// The form data pugixml reads from an XDP, a bare data file or a datasets packet: qty,
// total and the items, joined "4|9|first".
std::string form_data(const std::string& xml) {
  pugi::xml_document doc;
  const auto parsed = doc.load_string(xml.c_str());
  EXPECT_TRUE(parsed) << parsed.description() << ": " << xml.substr(0, 300);
  const auto form = doc.select_node("//*[local-name()='form1']").node();
  std::string out = std::string(form.child("qty").text().get()) + "|" + form.child("total").text().get();
  for (const auto& row : form.children("row")) out += std::string("|") + row.child("item").text().get();
  return out;
}

void expect_checked(const std::filesystem::path& file) {
  const auto checked = run_tool({"qpdf", "--check", file.string()});
  EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
}

TEST(XfaDataProbe, ExportsTheDatasetsAsXdp) {
  folium_testing::TempDir dir;
  const auto in = dir / "order.pdf";
  folium_testing::write_file(in, order_form());
  const auto xdp = dir / "order.xdp";
  const auto r = run_tool({kProbe, "export", in.string(), xdp.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = folium_testing::read_file(xdp);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(text.c_str())) << text;
  EXPECT_STREQ(doc.document_element().name(), "xdp:xdp");
  EXPECT_STREQ(doc.select_node("//*[local-name()='pdf']").node().attribute("href").value(),
               "order.pdf");
  EXPECT_EQ(form_data(text), "4|9|first") << "the total calculated when the form opened";
  const auto xml = dir / "order.xml";
  ASSERT_EQ(run_tool({kProbe, "export", in.string(), xml.string()}).exit_code, 0);
  EXPECT_EQ(form_data(folium_testing::read_file(xml)), "4|9|first");
}

TEST(XfaDataProbe, ImportedDataFillsTheFieldsAndTheCalculationsFollow) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  folium_testing::TempDir dir;
  const auto in = dir / "order.pdf";
  folium_testing::write_file(in, order_form());
  const auto data = dir / "data.xml";
  folium_testing::write_file(data,
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<form1><qty>7</qty>"
                             "<row><item>a</item></row><row><item>b</item></row>"
                             "<row><item>c</item></row></form1>\n");
  const auto out = dir / "imported.pdf";
  const auto r = run_tool({kProbe, "import", in.string(), data.string(), out.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  expect_checked(out);
  EXPECT_EQ(field_values(out.string(), "qty"), std::vector<std::string>{"u:7"});
  EXPECT_EQ(field_values(out.string(), "total"), std::vector<std::string>{"u:15"});
  EXPECT_EQ(field_values(out.string(), "item"), (std::vector<std::string>{"u:a", "u:b", "u:c"}))
      << "the form was laid out again with a row for each";
  EXPECT_EQ(form_data(saved_datasets(out.string())), "7|15|a|b|c");
  // Exported again, the data reads the same.
  const auto again = dir / "again.xdp";
  ASSERT_EQ(run_tool({kProbe, "export", out.string(), again.string()}).exit_code, 0);
  EXPECT_EQ(form_data(folium_testing::read_file(again)), "7|15|a|b|c");
  // Its own XDP imports back into the first form.
  const auto back = dir / "back.pdf";
  ASSERT_EQ(run_tool({kProbe, "import", in.string(), again.string(), back.string()}).exit_code, 0);
  expect_checked(back);
  EXPECT_EQ(field_values(back.string(), "total"), std::vector<std::string>{"u:15"});
}

TEST(XfaDataProbe, AFileThatIsNotThisFormsDataWritesNothing) {
  folium_testing::TempDir dir;
  const auto in = dir / "order.pdf";
  folium_testing::write_file(in, order_form());
  const auto data = dir / "other.xml";
  folium_testing::write_file(data, "<invoice><qty>7</qty></invoice>");
  const auto out = dir / "x.pdf";
  const auto r = run_tool({kProbe, "import", in.string(), data.string(), out.string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("the data file's root is <invoice>; this form's data root is <form1>"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace xfa_data_probe
}  // namespace
