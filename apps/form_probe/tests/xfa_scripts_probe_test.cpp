// An XFA form's own scripts run when it opens and when it is filled through the session:
// the calculated total and the hidden field are read back from the saved file by qpdf,
// pugixml, pdftotext and mutool.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "folium/testing/tools.hpp"
#include "folium/testing/xfa_forms.hpp"
#include "saved_datasets.hpp"

namespace {
namespace scripts_probe {

using folium_testing::run_tool;
using form_probe_tests::data_value;
using form_probe_tests::saved_datasets;

const std::string kProbe = FORM_PROBE_EXE;

// A dynamic form of a qty field, a total calculated from it and a remark field, with the
// remark's initialize script given (none when empty).
std::string scripted_form(const std::string& remark_script) {
  const std::string xfa_template =
      folium_testing::priced_template_head() +
      "<field name=\"remark\" w=\"3in\" h=\"24pt\"><ui><textEdit/></ui>" +
      (remark_script.empty()
           ? std::string()
           : "<event activity=\"initialize\"><script contentType=\"application/x-formcalc\">" +
                 remark_script + "</script></event>") +
      "</field></subform></template>";
  const std::string datasets =
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
      "<qty>4</qty><total></total><remark>Secretremark</remark></form1></xfa:data></xfa:datasets>";
  return folium_testing::one_page_xfa_pdf(xfa_template, datasets);
}

nlohmann::json qpdf_json(const std::string& file) {
  const auto shown = run_tool({"qpdf", "--json", "--json-stream-data=inline",
                               "--decode-level=generalized", file});
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  return nlohmann::json::parse(shown.out, nullptr, false);
}

// The object of the given reference text ("12 0 R") in qpdf's JSON, the trailer for
// "trailer-value".
const nlohmann::json& object_at(const nlohmann::json& all, const std::string& ref) {
  static const nlohmann::json none;
  for (const auto& section : all["qpdf"])
    if (section.is_object())
      for (const auto& [key, value] : section.items())
        if (key == "obj:" + ref || (ref == "trailer-value" && key == "trailer"))
          return value.contains("value") ? value["value"] : value["stream"]["dict"];
  return none;
}

// The value (qpdf writes "u:text") of the field whose /T is `name`.
std::string field_value(const nlohmann::json& all, const std::string& name) {
  for (const auto& section : all["qpdf"]) {
    if (!section.is_object()) continue;
    for (const auto& [key, value] : section.items()) {
      if (!value.contains("value") || !value["value"].is_object()) continue;
      const auto& d = value["value"];
      if (d.contains("/T") && d["/T"] == "u:" + name && d.contains("/V"))
        return d["/V"].get<std::string>();
    }
  }
  return "<none>";
}

class XfaScriptsProbe : public ::testing::Test {
 protected:
  // The scripted form (with the remark's initialize script given) filled by the probe with
  // `assignment` (NAME=TEXT) and saved: the saved file's path; empty, a failure said, when
  // the probe fails.
  std::string filled(const std::string& remark_script, const std::string& assignment) {
    const auto in = dir_ / "form.pdf";
    const auto out = dir_ / "filled.pdf";
    folium_testing::write_file(in, scripted_form(remark_script));
    const auto set = run_tool({kProbe, "set", in.string(), out.string(), assignment});
    EXPECT_EQ(set.exit_code, 0) << set.err << set.out;
    return set.exit_code == 0 ? out.string() : std::string();
  }

 private:
  folium_testing::TempDir dir_;
};

TEST_F(XfaScriptsProbe, ACalculationRunsWhenTheFormIsFilled) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("mutool");
  const std::string out = filled("", "remark=x");
  ASSERT_FALSE(out.empty());
  const auto checked = run_tool({"qpdf", "--check", out});
  EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
  EXPECT_EQ(field_value(qpdf_json(out), "total"), "u:9");
  EXPECT_EQ(data_value(saved_datasets(out), "total"), "9");
}

TEST_F(XfaScriptsProbe, AnInitializeScriptHidesAFieldInTheSavedFile) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  const std::string out = filled("$.presence = \"hidden\"", "qty=5");
  ASSERT_FALSE(out.empty());
  const auto checked = run_tool({"qpdf", "--check", out});
  EXPECT_EQ(checked.exit_code, 0) << checked.out << checked.err;
  const auto all = qpdf_json(out);
  const auto& trailer = object_at(all, "trailer-value");
  ASSERT_TRUE(trailer.contains("/Root")) << trailer.dump();
  const auto& catalog = object_at(all, trailer["/Root"].get<std::string>());
  ASSERT_TRUE(catalog.contains("/AcroForm")) << catalog.dump();
  const nlohmann::json& acro = catalog["/AcroForm"].is_string()
                                   ? object_at(all, catalog["/AcroForm"].get<std::string>())
                                   : catalog["/AcroForm"];
  ASSERT_TRUE(acro.contains("/FLXfaOverrides")) << acro.dump().substr(0, 400);
  const auto& presence = acro["/FLXfaOverrides"]["/Presence"];
  ASSERT_TRUE(presence.contains("/form1[0].remark[0]")) << presence.dump();
  EXPECT_EQ(presence["/form1[0].remark[0]"], "u:hidden");
  const auto text = run_tool({"pdftotext", out, "-"});
  EXPECT_EQ(text.out.find("Secretremark"), std::string::npos) << text.out;
  EXPECT_EQ(field_value(all, "total"), "u:11") << "the calculation ran after the fill";
}

TEST_F(XfaScriptsProbe, WithoutTheScriptTheRemarkShows) {
  FOLIUM_REQUIRE_TOOL("pdftotext");
  const std::string out = filled("", "qty=5");
  ASSERT_FALSE(out.empty());
  const auto text = run_tool({"pdftotext", out, "-"});
  EXPECT_NE(text.out.find("Secretremark"), std::string::npos) << text.out;
}

}  // namespace scripts_probe
}  // namespace
