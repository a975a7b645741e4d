// XML field data, CSV and tab-separated text written and read, and the nesting scan.

#include <gtest/gtest.h>

#include "fixture.hpp"
#include "folium/xfdf/xfdf.hpp"

namespace {

using namespace folium_xfdf;

// Builds depth elements, one inside the other, all closed: nested(2) is <a><a></a></a>.
std::string nested(std::size_t depth) {
  std::string s;
  for (std::size_t i = 0; i < depth; ++i) s += "<a>";
  for (std::size_t i = 0; i < depth; ++i) s += "</a>";
  return s;
}

// The three formats treat the same values differently. XML escapes the ampersand and keeps the
// line feed, CSV quotes cells that hold a comma or line feed, and tab-separated text replaces the
// line feed with a space, so that a row stays on one line.
TEST(TableExport, WritesXmlCsvAndTextOfTheFields) {
  const auto doc = xfdf_fixture::open(xfdf_fixture::form(
      {"/V (Ann & Bo)", "", "/V [(a) (b)]", "/V (one\ntwo)", "", "/V /x"}));
  EXPECT_EQ(folium_xfdf::export_data(doc, Format::Xml),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<fields xmlns:xfdf=\"http://ns.adobe.com/xfdf-transition/\">\n"
            "<Name>Ann &amp; Bo</Name>\n<Agree>Off</Agree>\n<Colour>a, b</Colour>\n"
            "<Locked>one\ntwo</Locked>\n<person.name></person.name>\n<Pick>x</Pick>\n</fields>\n");
  EXPECT_EQ(folium_xfdf::export_data(doc, Format::Csv),
            "Name,Agree,Colour,Locked,person.name,Pick\nAnn & Bo,Off,\"a, b\",\"one\ntwo\",,x\n");
  EXPECT_EQ(folium_xfdf::export_data(doc, Format::Text),
            "Name\tAgree\tColour\tLocked\tperson.name\tPick\nAnn & Bo\tOff\ta, b\tone two\t\tx\n");
}

// A name that can't be an XML element name is altered, with the true one kept in xfdf:original. A
// leading digit gets an underscore before it, and a space or colon becomes one. The empty name
// becomes a lone underscore. Straße is a valid element name, so it needs no attribute.
TEST(TableExport, NamesThatAreNoXmlNamesKeepTheirOriginal) {
  const auto doc = xfdf_fixture::open(folium_testing::write_pdf({
      "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [3 0 R 4 0 R 5 0 R 6 0 R] >> >>",
      "<< /Type /Pages /Kids [] /Count 0 >>",
      "<< /T (1st choice) /FT /Tx /V (He said \"hi\") >>",
      "<< /T (x:y) /FT /Tx /V (cr\\ronly) >>",
      "<< /T <FEFF005300740072006100DF0065> /FT /Tx /V (s) >>",
      "<< /T () /FT /Tx /V (e) >>",
  }));
  EXPECT_EQ(folium_xfdf::export_data(doc, Format::Xml),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<fields xmlns:xfdf=\"http://ns.adobe.com/xfdf-transition/\">\n"
            "<_1st_choice xfdf:original=\"1st choice\">He said &quot;hi&quot;</_1st_choice>\n"
            "<x_y xfdf:original=\"x:y\">cr&#13;only</x_y>\n<Straße>s</Straße>\n"
            "<_ xfdf:original=\"\">e</_>\n</fields>\n");
  // CSV has no such limits on names, so the header carries them unaltered and ends with an empty
  // cell for the unnamed field. Quotes inside a value are doubled and the cell is quoted.
  EXPECT_EQ(folium_xfdf::export_data(doc, Format::Csv),
            "1st choice,x:y,Straße,\n\"He said \"\"hi\"\"\",cr\ronly,s,e\n");
}

// The header line and the value line are both written even when they are empty, which gives two
// line feeds.
TEST(TableExport, NoFieldsGiveEmptyLines) {
  const auto doc = xfdf_fixture::open(folium_testing::blank_pdf());
  EXPECT_EQ(folium_xfdf::export_data(doc, Format::Csv), "\n\n");
  EXPECT_EQ(folium_xfdf::export_data(doc, Format::Text), "\n\n");
  EXPECT_TRUE(folium_xfdf::export_data(doc, Format::Xml).ends_with("-transition/\">\n</fields>\n"));
}

TEST(TableRead, ReadsCsvTabsAndXmlFieldData) {
  using V = std::vector<std::string>;
  // Only the first row after the header is read, and a row shorter than the header gives no pair
  // for the columns it lacks. A header with a single column leaves its row uncut, so "x,y" stays
  // one value. Blank lines are skipped in CSV, but after a tabbed header a blank line is a row
  // with an empty first cell. In XML, an element's value is its own text, so h, which has only a
  // child, is empty.
  const std::vector<std::pair<std::string, Pairs>> cases = {
      {"A,B\n1\n", {{"A", V{"1"}}}},
      {"A\nx,y\n", {{"A", V{"x,y"}}}},
      {"A,B\r\n1,2\r\n", {{"A", V{"1"}}, {"B", V{"2"}}}},
      {"\n\nA,B\n\n1,\"two\nlines\"\n", {{"A", V{"1"}}, {"B", V{"two\nlines"}}}},
      {"a\"b,c\"d,e\n1,2\n", {{"ab,cd", V{"1"}}, {"e", V{"2"}}}},
      {"a\tb\n\n", {{"a", V{""}}}},
      {"a\tb\r\n1\t2\r\nmore", {{"a", V{"1"}}, {"b", V{"2"}}}},
      {"\xEF\xBB\xBF<data><f1>x</f1><g original=\"my field\">y</g><h><i>z</i></h></data>",
       {{"f1", V{"x"}}, {"my field", V{"y"}}, {"h", V{""}}}},
      {"<fields xmlns:q=\"u\"><p:a xmlns:p=\"v\" q:original=\"n\">1 &amp; 2</p:a></fields>",
       {{"n", V{"1 & 2"}}}},
  };
  for (const auto& [text, want] : cases) {
    auto got = folium_xfdf::read_table(text);
    ASSERT_TRUE(got.has_value()) << text << ": " << got.error().message();
    EXPECT_EQ(*got, want) << text;
  }
}

// A header alone is not enough. "a\tb\n" is refused because no line follows the header, while one
// more line feed would supply an empty row.
TEST(TableRead, RefusesWhatHoldsNoValues) {
  const std::vector<std::string> cases = {"\n\n\n", "A,B\n", "", "a\tb\n", "a\tb"};
  for (const auto& text : cases)
    EXPECT_EQ(folium_xfdf::read_table(text).error(), DataError::not_form_data()) << text;
}

TEST(DepthScan, CountsNestingWithoutBuildingATree) {
  // The limit is inclusive: 1024 open elements pass and 1025 are refused.
  EXPECT_TRUE(folium_xfdf::check_form_xml_depth(nested(1024)));
  const auto deep = folium_xfdf::check_form_xml_depth(nested(1025));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().message(),
            "the file can't be read: the file nests XML elements 1025 deep, past the 1024 the reader "
            "accepts");
  // Ten thousand siblings add no depth, because each closes itself. The quoted > in x='>' must not
  // be taken for the end of the tag, or the slash that closes the element would be missed.
  std::string empties;
  for (int i = 0; i < 5000; ++i) empties += "<a/><b x='>' />";
  EXPECT_TRUE(folium_xfdf::check_form_xml_depth("<r>" + empties + "</r>"));
  // Tags inside a comment, a CDATA section or a processing instruction are not elements. With r
  // the real depth is exactly 1 + 1023 = 1024, so counting even one of them would push it over the
  // limit.
  EXPECT_TRUE(folium_xfdf::check_form_xml_depth(
      "<r><!-- <a><a> --><![CDATA[<a><a>]]><?pi <a> ?>" + nested(1023) + "</r>"));
  // A hundred thousand open elements are measured, not recursed into.
  const auto hostile = folium_xfdf::check_form_xml_depth(nested(100000));
  ASSERT_FALSE(hostile);
  EXPECT_NE(hostile.error().message().find("100000 deep"), std::string::npos);
}

}  // namespace
