// Importing data files into a form, applying values, and merging data files into a table.

#include <gtest/gtest.h>

#include <filesystem>

#include "fixture.hpp"
#include "folium/testing/tools.hpp"
#include "folium/xfdf/xfdf.hpp"

namespace {

using namespace folium_xfdf;
using V = std::vector<std::string>;

TEST(ApplyValues, SetsEachKindByItsRule) {
  // One row of the table: the pairs to apply, then the field to look at and the values it should
  // hold afterwards, in sorted order.
  struct Case {
    std::string what;
    Pairs pairs;
    std::string field;
    V want;
  };
  // An empty string among several values is skipped, so "c", "", "a" selects two items. Cutting at
  // commas is shown for a single value given to the multiple-choice list, where "a, b" becomes a
  // and b with the space removed.
  const std::vector<Case> cases = {
      {"Off turns a check box off", {{"Agree", V{"Off"}}}, "Agree", V{}},
      {"an empty value turns it off", {{"Agree", V{""}}}, "Agree", V{}},
      {"no value turns it off", {{"Agree", V{}}}, "Agree", V{}},
      {"Yes turns it on", {{"Agree", V{"Yes"}}}, "Agree", V{"Yes"}},
      {"one value of a multiple list is cut at commas", {{"Colour", V{"a, b"}}}, "Colour", V{"a", "b"}},
      {"several values select each", {{"Colour", V{"c", "", "a"}}}, "Colour", V{"a", "c"}},
      {"a read-only text field receives its value", {{"Locked", V{"kept"}}}, "Locked", V{"kept"}},
      {"the last pair wins", {{"Name", V{"one"}}, {"Name", V{"two"}}}, "Name", V{"two"}},
      {"a radio button by its export value", {{"Pick", V{"y"}}}, "Pick", V{"y"}},
      {"Off clears a radio group", {{"Pick", V{"Off"}}}, "Pick", V{}},
      {"a nested name", {{"person.name", V{"Bo"}}}, "person.name", V{"Bo"}},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh form in which Agree is already on and Pick is set to x. Without that
    // start, the cases that turn something off would pass even if nothing had been done.
    auto doc = xfdf_fixture::open(xfdf_fixture::form({"", "/V /Yes /AS /Yes", "", "", "", "/V /x"}));
    Report report;
    folium_xfdf::apply_values(doc, c.pairs, report);
    auto got = xfdf_fixture::value_of(doc, c.field);
    // Sorting makes the comparison independent of the order in which the list's selected items
    // come back.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.want) << c.what;
    // The report counts applied pairs, not distinct fields: the case that sets Name twice has to
    // report 2.
    EXPECT_EQ(report.fields, c.pairs.size()) << c.what;
    EXPECT_TRUE(report.rejected.empty()) << c.what;
  }
}

// Just Locked counts as set. The unknown name and the push button are passed over silently: they
// are neither counted nor listed as rejected.
TEST(ApplyValues, KeepsReadOnlyFlagsAndSkipsUnknownNamesAndButtons) {
  auto doc = xfdf_fixture::open(xfdf_fixture::form());
  Report report;
  folium_xfdf::apply_values(doc, {{"Locked", V{"x"}}, {"Nobody", V{"y"}}, {"Go", V{"z"}}}, report);
  EXPECT_EQ(report.fields, 1u);
  EXPECT_TRUE(report.rejected.empty());
  const auto list = folium_forms::fields(doc);
  // The value was written to a read-only field, yet the flag must still be there afterwards.
  EXPECT_TRUE(xfdf_fixture::named(list, "Locked")->flags & folium_forms::FF_READ_ONLY);
}

// A value that is not among the list's options puts the field's name into rejected and doesn't
// stop the run: the Name pair after it is still applied and is the one counted.
TEST(ApplyValues, ARefusedValueIsRecorded) {
  auto doc = xfdf_fixture::open(xfdf_fixture::form());
  Report report;
  folium_xfdf::apply_values(doc, {{"Colour", V{"nothing like it"}}, {"Name", V{"ok"}}}, report);
  EXPECT_EQ(report.fields, 1u);
  EXPECT_EQ(report.rejected, V{"Colour"});
}

// Reduces a result to one string, so that success and the different errors can stand in the same
// table of expectations.
std::string message(const std::expected<Report, DataError>& r) {
  return r ? std::string("imported") : r.error().message();
}

// No file name is passed, so the content alone decides. Repeated byte order marks and blank lines
// before the XML are skipped. An upper-case <XFDF> root is read as plain XML field data, which is
// why its <Name> child counts as a field.
TEST(Import, RecognisesTheKindFromTheBytes) {
  const std::string xfdf = "\xEF\xBB\xBF\xEF\xBB\xBF\n\n<?xml version=\"1.0\"?><xfdf xmlns=\"http://ns.adobe.com/xfdf/\">"
                           "<fields><field name=\"Name\"><value>Ann</value></field></fields></xfdf>";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {xfdf, "imported"},
      {"<fields><Name>Ann</Name></fields>", "imported"},
      {"<XFDF><Name>Ann</Name></XFDF>", "imported"},
      {"Name,Agree\nAnn,Off\n", "imported"},
      {"Name\tAgree\nAnn\tOff\n", "imported"},
      {"<xfdf><fields/></xfdf>", "nothing in the file matches this document"},
      {"Nobody\nAnn\n", "nothing in the file matches this document"},
      {"<xfdf><annots><text page=\"0\"/></annots></xfdf>", "nothing in the file matches this document"},
      {"Na", "this file isn't XFDF, FDF, XML or text form data"},
      {"<fields><a></fields>", "the file can't be read: "},
      {"%FDF-1.2\ngarbage", "the file can't be read: "},
      {"<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><fields><Name>&e;</Name></fields>",
       "the file can't be read: document type declarations are not accepted"},
      {"<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><xfdf>&b;</xfdf>",
       "the file can't be read: document type declarations are not accepted"},
  };
  // The form is opened anew for each input, so a value left by an earlier import can't make a
  // later one pass.
  for (const auto& [bytes, want] : cases) {
    auto doc = xfdf_fixture::open(xfdf_fixture::form());
    const auto got = message(folium_xfdf::import(doc, bytes));
    // Compared as a prefix, because the parser's own words after "can't be read: " are not pinned
    // down here.
    EXPECT_TRUE(got.starts_with(want)) << bytes << " gave " << got;
    if (want == "imported") {
      EXPECT_EQ(xfdf_fixture::value_of(doc, "Name"), V{"Ann"}) << bytes;
    }
  }
}

TEST(Import, HostileXmlIsRefusedWithinLimits) {
  auto doc = xfdf_fixture::open(xfdf_fixture::form());
  std::string deep;
  // The tags are never closed, so the text is malformed as well. The expected message names the
  // depth, which shows that nesting is judged before well-formedness.
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  EXPECT_EQ(message(folium_xfdf::import(doc, deep)),
            "the file can't be read: the file nests XML elements 100000 deep, past the 1024 the reader "
            "accepts");
  std::string many = "<fields>";
  // Each <a/> is 4 bytes and the <fields> tags around them take 17, so the reserve covers the
  // whole string and it never has to grow while being built.
  many.reserve(3'000'000 * 4 + 20);
  for (int i = 0; i < 3'000'000; ++i) many += "<a/>";
  many += "</fields>";
  // Three million elements in one flat row pass the depth check and have to be stopped by the node
  // limit instead.
  const auto refused = message(folium_xfdf::import(doc, many));
  EXPECT_TRUE(refused.starts_with("the file can't be read: more than 2000000 XML nodes")) << refused;
}

TEST(Import, CalculatedFieldsAreWorkedOutOnceAfterTheLastValue) {
  // total = a + b and grand = total + c, in that /CO order, on a form that also holds
  // a field no calculation reads.
  const auto sum = [](const std::string& names) {
    // The script sits inside a PDF literal string, so its own parentheses are escaped with a
    // backslash. The doubled backslash in the C++ source yields the single one in the document.
    return "/AA << /C << /JS (AFSimple_Calculate\\(\"SUM\", \"" + names + "\"\\);) >> >>";
  };
  const std::string w = " /FT /Tx /Subtype /Widget /P 3 0 R /Rect [10 10 110 30] ";
  auto doc = xfdf_fixture::open(folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R 9 0 R] "
      "/CO [7 0 R 8 0 R] /DA (/Helv 0 Tf 0 g) >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R 7 0 R 8 0 R "
      "9 0 R] >>",
      "<< /T (a)" + w + ">>",
      "<< /T (b)" + w + ">>",
      "<< /T (c)" + w + ">>",
      "<< /T (total)" + w + sum("a, b") + " >>",
      "<< /T (grand)" + w + sum("total, c") + " >>",
      "<< /T (note)" + w + ">>",
  }));
  // Taken before the import, so that the difference below counts only the objects the import
  // changed or added.
  const auto before = doc.modified_objects().size();
  const auto report = folium_xfdf::import(
      doc, "<xfdf><fields><field name=\"a\"><value>1</value></field><field name=\"b\"><value>2"
           "</value></field><field name=\"c\"><value>4</value></field><field name=\"note\">"
           "<value>hi</value></field></fields></xfdf>");
  ASSERT_TRUE(report) << report.error().message();
  EXPECT_EQ(report->fields, 4u);
  // With a = 1, b = 2 and c = 4, total becomes 1 + 2 = 3 and grand 3 + 4 = 7. Grand reads total,
  // so working it out first would miss the new sum.
  EXPECT_EQ(xfdf_fixture::value_of(doc, "total"), V{"3"});
  EXPECT_EQ(xfdf_fixture::value_of(doc, "grand"), V{"7"});
  EXPECT_EQ(xfdf_fixture::value_of(doc, "note"), V{"hi"});
  // Each of the six widgets is written once and gets one new appearance: the totals are
  // drawn once with their final values, not after every imported value.
  EXPECT_EQ(doc.modified_objects().size() - before, 12u);
}

TEST(Import, XfdfRoundTripsThroughABlankCopyAsQpdfReadsIt) {
  // Sets values of different shapes: text with an ampersand, a check box, two selected list items,
  // a read-only text and a radio choice. The name under person stays empty.
  auto filled = xfdf_fixture::open(xfdf_fixture::form(
      {"/V (Ann & Co)", "/V /Yes /AS /Yes", "/V [(a) (c)]", "/V (ro)", "", "/V /y"}));
  const auto xfdf = folium_xfdf::export_xfdf(filled, false, true, "form.pdf");
  auto blank = xfdf_fixture::open(xfdf_fixture::form());
  auto report = folium_xfdf::import(blank, xfdf);
  ASSERT_TRUE(report) << report.error().message();
  EXPECT_EQ(report->fields, 5u);  // person.name has no value to carry
  for (const auto* name : {"Name", "Agree", "Colour", "Locked", "person.name", "Pick"})
    EXPECT_EQ(xfdf_fixture::value_of(blank, name), xfdf_fixture::value_of(filled, name)) << name;
  // The skip comes after the comparisons made in this process, so the round trip itself is tested
  // even where the tool is absent.
  if (!folium_testing::have_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  // The process id keeps test processes that run at the same time from overwriting each other's
  // file.
  const auto path = std::filesystem::temp_directory_path() /
                    ("xfdf_import_" + std::to_string(::getpid()) + ".pdf");
  folium_testing::write_file(path, xfdf_fixture::written(blank));
  const auto check = folium_testing::run_tool({"qpdf", "--check", path.string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  const auto json = folium_testing::run_tool({"qpdf", "--json", "--json-key=acroform", path.string()});
  // Both runs of the tool are finished and their output is held in memory, so the file can go
  // before the remaining checks.
  std::filesystem::remove(path);
  // In qpdf's JSON the prefix u: marks a text string, while a name such as /Yes keeps its slash.
  // The check box therefore has to be stored as a name, not as text.
  EXPECT_NE(json.out.find("\"value\": \"u:Ann & Co\""), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"value\": \"u:ro\""), std::string::npos);
  EXPECT_NE(json.out.find("\"value\": \"/Yes\""), std::string::npos);
}

TEST(Merge, ReadsFdfXfdfAndPdfAndRefusesOtherData) {
  const auto filled = xfdf_fixture::form({"/V (Bo)", "", "", "", "", ""});
  // Text ahead of the %PDF- header must not hide the kind of the file or spoil its reading.
  auto pdf = folium_xfdf::data_values("junk before the header " + filled);
  ASSERT_TRUE(pdf) << pdf.error().message();
  EXPECT_EQ(pdf->front(), (folium_xfdf::Pair{"Name", V{"Bo"}}));
  // Agree has no /V in this form and is reported as Off, not as a field without a value.
  EXPECT_EQ(pdf->at(1), (folium_xfdf::Pair{"Agree", V{"Off"}}));
  // Tables and plain XML field data are refused here although import accepts them; merging takes
  // only FDF, XFDF and PDF.
  EXPECT_EQ(folium_xfdf::data_values("Name,Agree\nAnn,Off\n").error(), DataError::not_form_data());
  EXPECT_EQ(folium_xfdf::data_values("<fields/>").error(), DataError::not_form_data());
  // The root is recognised by its local name, whatever its prefix or namespace. A file without
  // fields is a success with no pairs, unlike import, which reports that nothing matches.
  auto none = folium_xfdf::data_values("<x:xfdf xmlns:x=\"u\"/>");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

// Columns appear in the order in which names are first met across the files, and a file lacking a
// column leaves its cell empty. When a file repeats a name, the first value stands: Bo, not
// "later". That is the reverse of apply_values, where the last pair wins.
TEST(Merge, BuildsOneRowPerFile) {
  EXPECT_EQ(folium_xfdf::merge_csv({}), "\n");
  const Pairs one{{"Name", V{"Ann"}}, {"Colour", V{"Red", "Blue"}}};
  const Pairs two{{"Name", V{"Bo"}}, {"Agree", V{"Off"}}, {"Name", V{"later"}}};
  EXPECT_EQ(folium_xfdf::merge_csv({one, two}),
            "Name,Colour,Agree\nAnn,\"Red, Blue\",\nBo,,Off\n");
  // A file without pairs still gets its row, here one comma for two empty cells, so rows and files
  // stay in step.
  EXPECT_EQ(folium_xfdf::merge_csv({one, {}}), "Name,Colour\nAnn,\"Red, Blue\"\n,\n");
}

// A spreadsheet may run a cell that begins with =, +, @ or a carriage return, so such cells get a
// leading apostrophe, header cells included. The number -5 is left alone, as a mark would turn it
// into text.
TEST(Merge, CellsThatLookLikeFormulasRunNoFormula) {
  const Pairs file{{"a", V{"=1+2"}}, {"b", V{"-5"}}, {"c", V{"+x"}}, {"d", V{"@SUM(A1)"}},
                   {"e", V{"\rcr"}}, {"f", V{"plain"}}, {"=g", V{"1e3"}}};
  EXPECT_EQ(folium_xfdf::merge_csv({file}),
            "a,b,c,d,e,f,'=g\n'=1+2,-5,'+x,'@SUM(A1),\"'\rcr\",plain,1e3\n");
}

}  // namespace
