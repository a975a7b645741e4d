// Form data exported, imported and merged through the probe, judged by xmllint, Python's
// csv reader and qpdf.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"

namespace {

// A text field, a check box with on state Yes and a multiple-choice list.
std::string data_form(const std::string& name, const std::string& agree, const std::string& colour) {
  // The objects are numbered 1 to 7 in list order. Each argument is raw PDF syntax pasted into its
  // field's dictionary, so an empty one leaves that field unset. Both check box states share the
  // empty appearance, object 7; the tests compare state names, not drawings.
  return folium_testing::write_pdf(
      {"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R] /DA (/Helv 0 Tf 0 g) >> >>",
       "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R] >>",
       "<< /T (Name) /FT /Tx /Subtype /Widget /Rect [10 700 200 720] " + name + " >>",
       "<< /T (Agree) /FT /Btn /Subtype /Widget /Rect [10 600 30 620] " + agree +
           " /AP << /N << /Yes 7 0 R /Off 7 0 R >> >> >>",
       "<< /T (Colour) /FT /Ch /Ff 2097152 /Opt [(Red) (Blue) (Green)] /Subtype /Widget "
       "/Rect [10 550 200 590] " + colour + " >>",
       "<< /Type /XObject /Subtype /Form /BBox [0 0 20 20] /Length 0 >>\nstream\n\nendstream"});
}

// Keeps each value as the JSON qpdf gives, so a list's array of choices compares as an array and
// not as text. Output that doesn't parse gives an empty map, and the caller's at() then throws and
// fails the test.
std::map<std::string, nlohmann::json> qpdf_values(const std::filesystem::path& file) {
  const auto r = folium_testing::run_tool({"qpdf", "--json", "--json-key=acroform", file.string()});
  std::map<std::string, nlohmann::json> out;
  const auto j = nlohmann::json::parse(r.out, nullptr, false);
  if (j.is_discarded()) return out;
  for (const auto& f : j["acroform"]["fields"]) out[f["fullname"].get<std::string>()] = f["value"];
  return out;
}

// The rows Python's csv module reads from a file, as JSON.
nlohmann::json python_rows(const std::filesystem::path& file) {
  const auto r = folium_testing::run_tool(
      {"python3", "-c",
       "import csv, json, sys\nprint(json.dumps(list(csv.reader(open(sys.argv[1], newline='')))))",
       file.string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  return nlohmann::json::parse(r.out, nullptr, false);
}

TEST(DataProbe, ExportsReadAsTheirFormats) {
  folium_testing::TempDir dir;
  const auto form = dir / "form.pdf";
  // The name holds a comma and quotation marks, which CSV has to quote, and the list has two
  // choices, which a table must fit into one cell.
  folium_testing::write_file(form, data_form("/V (Ann, \"A\")", "/V /Yes /AS /Yes", "/V [(Red) (Blue)]"));
  // Only the output's name differs between the runs, so its extension is what picks the format.
  for (const auto* name : {"out.xfdf", "out.fdf", "out.csv", "out.xml", "out.txt"}) {
    const auto r = folium_testing::run_tool({FORM_PROBE_EXE, "export", form.string(), (dir / name).string()});
    ASSERT_EQ(r.exit_code, 0) << name << ": " << r.err;
  }
  const auto xfdf = folium_testing::read_file(dir / "out.xfdf");
  EXPECT_TRUE(xfdf.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << xfdf;
  EXPECT_NE(xfdf.find("<f href=\"form.pdf\"/>"), std::string::npos);
  EXPECT_TRUE(folium_testing::read_file(dir / "out.fdf").starts_with("%FDF-1.2\n%\xE2\xE3\xCF\xD3\n"));
  // A missing tool drops only its own checks, since the ones above need nothing but the probe.
  if (folium_testing::have_tool("xmllint")) {
    for (const auto* name : {"out.xfdf", "out.xml"}) {
      const auto lint = folium_testing::run_tool({"xmllint", "--noout", (dir / name).string()});
      EXPECT_EQ(lint.exit_code, 0) << name << ": " << lint.err;
    }
  }
  if (folium_testing::have_tool("python3")) {
    EXPECT_EQ(python_rows(dir / "out.csv"),
              nlohmann::json::parse(R"j([["Name","Agree","Colour"],["Ann, \"A\"","Yes","Red, Blue"]])j"));
  }
}

// Exports the filled form, imports that data into the blank one and compares the two as qpdf reads
// them, so a value lost in either direction shows up as a difference from the original.
TEST(DataProbe, ImportedValuesReadAsQpdfReadsTheOriginal) {
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  folium_testing::TempDir dir;
  const auto filled = dir / "filled.pdf";
  const auto blank = dir / "blank.pdf";
  // The name's hex string opens with FEFF, the mark PDF uses for UTF-16 text, so the round trip
  // covers that encoding as well as plain names and literals.
  folium_testing::write_file(filled, data_form("/V <FEFF005A006F00EB0020002600200042006F>", "/V /Yes /AS /Yes", "/V [(Red) (Green)]"));
  folium_testing::write_file(blank, data_form("", "", ""));
  for (const auto* data : {"data.xfdf", "data.fdf", "data.csv", "data.xml", "data.txt"}) {
    SCOPED_TRACE(data);
    ASSERT_EQ(folium_testing::run_tool({FORM_PROBE_EXE, "export", filled.string(), (dir / data).string()}).exit_code, 0);
    const auto out = dir / (std::string(data) + ".pdf");
    const auto r = folium_testing::run_tool(
        {FORM_PROBE_EXE, "import", blank.string(), (dir / data).string(), out.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto check = folium_testing::run_tool({"qpdf", "--check", out.string()});
    EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
    const auto want = qpdf_values(filled);
    const auto got = qpdf_values(out);
    EXPECT_EQ(got.at("Name"), want.at("Name"));
    EXPECT_EQ(got.at("Agree"), want.at("Agree"));
    // The table formats carry a list's choices as one text, which the import cuts again.
    EXPECT_EQ(got.at("Colour"), want.at("Colour"));
  }
  // A PDF passed as the data file is refused by import and leaves no output, although merge,
  // tested below, reads one.
  const auto refused = folium_testing::run_tool(
      {FORM_PROBE_EXE, "import", blank.string(), filled.string(), (dir / "x.pdf").string()});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "x.pdf"));
}

TEST(DataProbe, TwoExportsMergeIntoOneTable) {
  folium_testing::TempDir dir;
  const auto one = dir / "one.pdf";
  const auto two = dir / "two.pdf";
  folium_testing::write_file(one, data_form("/V (Ann)", "", "/V [(Red) (Blue)]"));
  // The value starts with =, which a spreadsheet would take for a formula; the expected table has
  // an apostrophe in front of it.
  folium_testing::write_file(two, data_form("/V (=HYPERLINK(1))", "/V /Yes /AS /Yes", ""));
  ASSERT_EQ(folium_testing::run_tool({FORM_PROBE_EXE, "export", one.string(), (dir / "one.xfdf").string()}).exit_code, 0);
  ASSERT_EQ(folium_testing::run_tool({FORM_PROBE_EXE, "export", two.string(), (dir / "two.fdf").string()}).exit_code, 0);
  const auto table = dir / "table.csv";
  // The output comes first and the inputs after it, each giving one row in the order named. The
  // last input is a filled form, not exported data, and its row equals the one from its own FDF.
  const auto r = folium_testing::run_tool({FORM_PROBE_EXE, "merge", table.string(),
                                           (dir / "one.xfdf").string(), (dir / "two.fdf").string(),
                                           two.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  if (folium_testing::have_tool("python3")) {
    // Agree has no value in one.pdf and comes out as Off, while the unset Colour in two.pdf is an
    // empty cell.
    EXPECT_EQ(python_rows(table), nlohmann::json::parse(R"j([["Name","Agree","Colour"],)j"
                                                        R"j(["Ann","Off","Red, Blue"],)j"
                                                        R"j(["'=HYPERLINK(1)","Yes",""],)j"
                                                        R"j(["'=HYPERLINK(1)","Yes",""]])j"));
  }
  // Merge writes CSV but doesn't take it as input, and the message names the file without its
  // directory.
  folium_testing::write_file(dir / "plain.csv", "Name\nAnn\n");
  const auto refused = folium_testing::run_tool(
      {FORM_PROBE_EXE, "merge", (dir / "bad.csv").string(), (dir / "plain.csv").string()});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, "plain.csv: this file isn't XFDF, FDF, XML or text form data\n");
}

}  // namespace
