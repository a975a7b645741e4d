// The XFDF and FDF files as written, and their field sections read back.

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "folium/xfdf/xfdf.hpp"

namespace {

using folium_xfdf::DataError;
using folium_xfdf::Pairs;
using V = std::vector<std::string>;

// The fixed opening of an exported XFDF file, shared by the tests that compare the whole text.
constexpr std::string_view HEAD =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xfdf xmlns=\"http://ns.adobe.com/xfdf/\" xml:space=\"preserve\">\n";

// Parses xml, whose root must be the fields element itself, and collects its pairs from an empty
// name prefix and level 0. The text has to be well formed: the check on the tree uses EXPECT, as
// ASSERT can't be used in a function that returns a value, so it doesn't stop here.
std::expected<Pairs, DataError> walk(const std::string& xml) {
  auto tree = folium_xfdf::xml::parse(xml);
  EXPECT_TRUE(tree.has_value()) << (tree ? "" : tree.error().message());
  Pairs out;
  auto r = folium_xfdf::walk_xfdf(tree->root(), "", out, 0);
  if (!r) return std::unexpected(r.error());
  return out;
}

// Puts one value inside the given number of fields, each named f. fields_nested(2) holds a single
// value, whose full name is f.f.
std::string fields_nested(std::size_t levels) {
  std::string s = "<fields>";
  for (std::size_t i = 0; i < levels; ++i) s += "<field name=\"f\">";
  s += "<value>v</value>";
  for (std::size_t i = 0; i < levels; ++i) s += "</field>";
  return s + "</fields>";
}

// With annotations and fields both switched off, only the reference to the document remains, and
// its name is escaped like other attribute text.
TEST(XfdfExport, BothChoicesOffLeaveTheFrame) {
  const auto doc = xfdf_fixture::open(xfdf_fixture::form());
  EXPECT_EQ(folium_xfdf::export_xfdf(doc, false, false, "a&b.pdf"),
            std::string(HEAD) + "<f href=\"a&amp;b.pdf\"/>\n</xfdf>\n");
}

TEST(XfdfExport, FieldsNestByNameAndReadBack) {
  // The doubled backslash puts the PDF escape \r into the string, so the value holds a real
  // carriage return. It must leave as &#13; to survive the XML reader and come back unchanged
  // below.
  const auto doc = xfdf_fixture::open(xfdf_fixture::form(
      {"/V (Ann\\r& <Co>)", "", "/V [(a) (b)]", "", "", ""}));
  const auto text = folium_xfdf::export_xfdf(doc, false, true, "form.pdf");
  EXPECT_EQ(text, std::string(HEAD) +
                      "<fields>\n<field name=\"Name\"><value>Ann&#13;&amp; &lt;Co&gt;</value></field>\n"
                      "<field name=\"Agree\"><value>Off</value></field>\n"
                      "<field name=\"Colour\"><value>a</value><value>b</value></field>\n"
                      "<field name=\"Locked\"></field>\n"
                      "<field name=\"person\"><field name=\"name\"></field>\n</field>\n"
                      "<field name=\"Pick\"><value>Off</value></field>\n"
                      "</fields>\n<f href=\"form.pdf\"/>\n</xfdf>\n");
  auto tree = folium_xfdf::xml::parse(text);
  ASSERT_TRUE(tree);
  Pairs out;
  ASSERT_TRUE(folium_xfdf::walk_xfdf(tree->root().child("fields"), "", out, 0));
  // Locked and person.name were written as fields without a value element, so they yield no pair.
  // Agree and Pick have no value either, but were written as Off and do come back.
  EXPECT_EQ(out, (Pairs{{"Name", V{"Ann\r& <Co>"}}, {"Agree", V{"Off"}}, {"Colour", V{"a", "b"}},
                        {"Pick", V{"Off"}}}));
}

// Here the dots are part of the fields' own /T names and no parent exists in the document. The
// export still cuts the names at the dots and puts b and c into one shared a element.
TEST(XfdfExport, SiblingsShareTheirParentElement) {
  const auto doc = xfdf_fixture::open(folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [3 0 R 4 0 R] >> >>",
      "<< /Type /Pages /Kids [] /Count 0 >>",
      "<< /T (a.b) /FT /Tx /V (1) >>",
      "<< /T (a.c) /FT /Tx /V (2) >>",
  }));
  const auto text = folium_xfdf::export_xfdf(doc, false, true, "x");
  EXPECT_NE(text.find("<field name=\"a\"><field name=\"b\"><value>1</value></field>\n"
                      "<field name=\"c\"><value>2</value></field>\n</field>\n"),
            std::string::npos)
      << text;
}

TEST(XfdfRead, ReadsValuesByLocalNameAndLimitsNesting) {
  // A field without a name is skipped together with what is inside it, so x never appears. An
  // empty value element counts as one empty string, unlike a missing one. Prefixes are ignored,
  // elements other than value add nothing, and the spaces around " 1 " are kept.
  const std::vector<std::pair<std::string, Pairs>> cases = {
      {"<fields><field><field name=\"x\"><value>1</value></field></field>"
       "<field name=\"e\"><value/></field><x:field xmlns:x=\"u\" name=\"n\"><x:value>v</x:value>"
       "<other>o</other></x:field></fields>",
       {{"e", V{""}}, {"n", V{"v"}}}},
      {"<fields><field name=\"a\"><field name=\"b\"><value> 1 </value></field></field></fields>",
       {{"a.b", V{" 1 "}}}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto got = walk(cases[i].first);
    ASSERT_TRUE(got) << cases[i].first;
    EXPECT_EQ(*got, cases[i].second);
  }
  auto deep64 = walk(fields_nested(64));
  ASSERT_TRUE(deep64);
  ASSERT_EQ(deep64->size(), 1u);
  // The full name joins 64 one-letter names with 63 dots, which makes 64 * 2 - 1 = 127 characters.
  EXPECT_EQ(deep64->front().first.size(), 64u * 2 - 1);
  // One level more fails the whole read; the value is not returned under a shortened name.
  const auto deep65 = walk(fields_nested(65));
  ASSERT_FALSE(deep65);
  EXPECT_EQ(deep65.error().message(), "the file can't be read: XFDF fields nest more than 64 deep");
}

TEST(FdfExport, WritesTheFileByteForByte) {
  const auto doc = xfdf_fixture::open(xfdf_fixture::form(
      {"/V (Ann)", "", "/V [(a) (b)]", "/V <FEFF00E9>", "", "/V /x"}));
  const auto fdf = folium_xfdf::export_fdf(doc, false, true, "doc.pdf");
  // The header line takes 9 bytes, and the comment line with its four high bytes takes 6. Object 1
  // therefore starts at byte 15, the offset the cross-reference table gives below.
  ASSERT_TRUE(fdf.starts_with("%FDF-1.2\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /FDF << /Fields ["));
  // FDF keeps person.name as one flat name, where XFDF nests it. Button states are written as
  // names, text as strings, and a field without a value as an empty string.
  EXPECT_NE(fdf.find("<< /T (Name) /V (Ann) >> << /T (Agree) /V /Off >> "
                     "<< /T (Colour) /V [(a) (b)] >> << /T (Locked) /V <FEFF00E9> >> "
                     "<< /T (person.name) /V () >> << /T (Pick) /V /x >> ] /F (doc.pdf) >> >>\nendobj\n"),
            std::string::npos)
      << fdf;
  const auto xref = fdf.find("xref\n0 2\n0000000000 65535 f \n0000000015 00000 n \n");
  ASSERT_NE(xref, std::string::npos);
  // startxref must hold the byte position of the xref keyword, so it is compared with the place
  // where the table was found and not with a fixed number.
  EXPECT_TRUE(fdf.ends_with("trailer\n<< /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
                            "\n%%EOF\n"));
  // Text beyond ASCII is written in hex as UTF-16 with its byte order mark: É is U+00C9, hence
  // FEFF00C9.
  EXPECT_EQ(folium_xfdf::pdf_string("É"), "<FEFF00C9>");
  EXPECT_EQ(folium_xfdf::pdf_string(""), "()");
}

TEST(FdfExport, ReadsBackAsTheSamePairs) {
  const auto doc = xfdf_fixture::open(xfdf_fixture::form(
      {"/V (Ann)", "/V /Yes /AS /Yes", "/V [(a) (b)]", "", "", ""}));
  const auto text = folium_xfdf::export_fdf(doc, true, true, "doc.pdf");
  // Asking for annotations writes the /Annots key even when the document has none to list.
  EXPECT_NE(text.find("/Annots [] /F (doc.pdf)"), std::string::npos);
  auto values = folium_xfdf::data_values(text);
  ASSERT_TRUE(values) << values.error().message();
  // Locked and person.name come back holding one empty string, because the export wrote /V () for
  // them. The XFDF route gives no pair for such fields.
  EXPECT_EQ(*values, (Pairs{{"Name", V{"Ann"}}, {"Agree", V{"Yes"}}, {"Colour", V{"a", "b"}},
                            {"Locked", V{""}}, {"person.name", V{""}}, {"Pick", V{"Off"}}}));
}

// Turns a generated PDF into an FDF file whose first object is the root. The 8 bytes of the PDF
// header are replaced by 8 others, so the offsets in the cross-reference table stay correct.
std::string fdf_of(const std::vector<std::string>& objects) {
  auto pdf = folium_testing::write_pdf(objects);
  return "%FDF-1.2" + pdf.substr(8);
}

TEST(FdfRead, WalksKidsToThirtyThreeLevels) {
  // Object n + 1 is the field of level n; its kid is the next one.
  std::vector<std::string> objects{"<< /FDF << /Fields [2 0 R] >> >>"};
  // Level 1 is object 2 and its kid is object 3, hence level + 2. Level 40 points at object 42,
  // the closing field added after the loop.
  for (int level = 1; level <= 40; ++level)
    objects.push_back("<< /T (f" + std::to_string(level) + ") /V (v" + std::to_string(level) +
                      ") /Kids [" + std::to_string(level + 2) + " 0 R] >>");
  objects.push_back("<< /T (end) >>");
  auto values = folium_xfdf::data_values(fdf_of(objects));
  ASSERT_TRUE(values) << values.error().message();
  // Each level has a value of its own and gives one pair. Of the 40 levels the first 33 are
  // returned and the deeper ones are left out without an error.
  ASSERT_EQ(values->size(), 33u);
  EXPECT_EQ(values->back().second, V{"v33"});
}

TEST(FdfRead, ReadsNamesKidsAndValueKinds) {
  auto values = folium_xfdf::data_values(fdf_of({
      "<< /FDF << /Fields [2 0 R << /V (lost) /Kids [3 0 R] >> << /T () /Kids [<< /T (b) /V /N#23x >>] >> "
      "<< /T (n) /V 5 >> << /T (arr) /V [(1) 7 (2)] >>] >> >>",
      "<< /T (a) /Kids [3 0 R] >>",
      "<< /T (b) /V (1) >>",
  }));
  ASSERT_TRUE(values) << values.error().message();
  // A field without /T is dropped along with its kids, while an empty /T adds neither a name nor a
  // dot, so its kid is plain b. The name value keeps its #23 as written. A number gives a pair
  // with no values, and a number inside an array is passed over.
  EXPECT_EQ(*values, (Pairs{{"a.b", V{"1"}}, {"b", V{"N#23x"}}, {"n", V{}}, {"arr", V{"1", "2"}}}));
}

TEST(FdfRead, SharedKidsCannotMakeTheWalkEndless) {
  // Every level lists the next one twice: 2^33 visits without a budget.
  std::vector<std::string> objects{"<< /FDF << /Fields [2 0 R] >> >>"};
  for (int level = 1; level <= 40; ++level) {
    const auto kid = std::to_string(level + 2) + " 0 R ";
    objects.push_back("<< /T (f) /V (v) /Kids [" + kid + kid + "] >>");
  }
  objects.push_back("<< /T (end) >>");
  auto values = folium_xfdf::data_values(fdf_of(objects));
  ASSERT_TRUE(values);
  // The walk stops at its budget and still succeeds with the pairs gathered so far, so the test
  // checks an upper bound and not an exact count.
  EXPECT_LE(values->size(), 200'000u);
}

TEST(FdfRead, RefusesBodiesWithoutRootOrFdf) {
  // /Root is written directly in the trailer here, not as a reference to an object, and that
  // counts as having no root.
  auto direct = folium_xfdf::data_values(
      "%FDF-1.2\n1 0 obj\n<< /FDF << >> >>\nendobj\ntrailer\n<< /Root << /FDF << >> >> >>\n%%EOF\n");
  ASSERT_FALSE(direct);
  EXPECT_EQ(direct.error().message(), "the file can't be read: no /Root");
  // This file opens and has a root, but the root lacks /FDF. It is therefore reported as not being
  // form data, not as a file that can't be read.
  auto no_fdf = folium_xfdf::data_values(fdf_of({"<< /Type /Catalog >>"}));
  ASSERT_FALSE(no_fdf);
  EXPECT_EQ(no_fdf.error(), DataError::not_form_data());
}

}  // namespace
