// The probe against outside readers: its packets text equals the streams as qpdf decodes
// them, joined as the form's readers join them, and its template nodes name the same
// fields, in the same order, as Python's own XML reader finds in the template packet.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "folium/cos/object.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"

namespace {

using folium_testing::run_tool;

// XFA_PROBE_EXE has to be defined outside this file as a string literal, the path of the program
// that the tests start as a separate process.
const std::string kProbe = XFA_PROBE_EXE;

// The nodes are chosen for their edge cases: Footer lies inside a page area, Amount inside an area
// without a name, Yes and No inside an exclusion group, and the last field's name holds the two
// UTF-8 bytes of one non-ASCII letter. The tests below rely on this order and on the names, so a
// field added before Title shifts the indexes they look up.
const std::string kTemplate =
    "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\">\n"
    "<subform name=\"form1\" layout=\"tb\"><pageSet><pageArea name=\"Page1\">"
    "<medium short=\"8.5in\" long=\"11in\" orientation=\"landscape\"/>"
    "<field name=\"Footer\"/></pageArea></pageSet>\n"
    "<subform name=\"Header\"><field name=\"Title\"><event activity=\"click\">"
    "<script contentType=\"application/x-javascript\">app.alert(1)</script></event></field>"
    "<draw name=\"Logo\"/></subform>\n"
    "<exclGroup name=\"Choice\"><field name=\"Yes\"/><field name=\"No\"/></exclGroup>"
    "<area><field name=\"Amount\"><calculate><script>Sum(1, 2)</script></calculate></field></area>"
    "<field name=\"Caf\xc3\xa9\"/></subform></template>";
const std::string kDatasets =
    "<xfa:datasets "
    "xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data/></xfa:datasets>";

// A PDF whose AcroForm's XFA array names three streams: objects 4, 5 and 6, the template
// compressed.
std::string fixture() {
  // Object numbers follow the position in this vector, the first entry being object 1. The
  // references in the catalog and in the XFA array, and the numbers the tests give to qpdf, hold
  // only while this order stays.
  std::vector<std::string> objects;
  objects.push_back("<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [] /Count 0 >>");
  objects.push_back("<< /Fields [] /XFA [(preamble) 4 0 R (template) 5 0 R (datasets) 6 0 R] >>");
  // The preamble opens the xdp element that the datasets stream closes, so neither of these two
  // packets is well-formed XML alone; only the joined packets are. The template packet has its own
  // root and can be parsed by itself.
  objects.push_back(
      folium_testing::stream_object("<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">"));
  // The compressed bytes go in as they are and the stream's dictionary names the filter, so a
  // reader that skipped decoding would give different text.
  const auto flated = folium_cos::object::Stream::flate({}, kTemplate);
  objects.push_back(
      folium_testing::stream_object(std::string(flated.data.view()), "/Filter /FlateDecode "));
  objects.push_back(folium_testing::stream_object(kDatasets + "</xdp:xdp>"));
  return folium_testing::write_pdf(objects);
}

// GoogleTest builds a new fixture object for each test, so no test sees a file that another one
// wrote.
class XfaProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (dir_ / "form.pdf").string();
    folium_testing::write_file(path_, fixture());
  }
  folium_testing::TempDir dir_;
  std::string path_;
};

TEST_F(XfaProbe, PacketsEqualTheStreamsAsQpdfDecodesThem) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  // qpdf exits with 0 only when it finds neither errors nor warnings, so a malformed fixture shows
  // up here and not as a puzzling difference in the packets.
  const auto check = run_tool({"qpdf", "--check", path_});
  ASSERT_EQ(check.exit_code, 0) << check.out << check.err;
  std::string joined;
  // The order is that of the XFA array, and a newline follows each packet, the last one included.
  for (int object : {4, 5, 6}) {
    const auto shown = run_tool(
        {"qpdf", "--show-object=" + std::to_string(object), "--filtered-stream-data", path_});
    ASSERT_EQ(shown.exit_code, 0) << shown.err;
    joined += shown.out + "\n";
  }
  const auto probe = run_tool({kProbe, "packets", path_});
  ASSERT_EQ(probe.exit_code, 0) << probe.err;
  EXPECT_EQ(probe.out, joined);
  // The comparison above sets one reader against another; this one ties the output to the source
  // text and so proves that the compressed packet came through decoded.
  EXPECT_NE(probe.out.find(kTemplate), std::string::npos);
}

TEST_F(XfaProbe, TemplateNodesNameTheFieldsPythonsReaderFinds) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("python3");
  const auto packet = run_tool({"qpdf", "--show-object=5", "--filtered-stream-data", path_});
  ASSERT_EQ(packet.exit_code, 0) << packet.err;
  // ElementTree writes a tag as the namespace in braces followed by the local name, hence the
  // split at the closing brace. The names leave as UTF-8 bytes, so the locale's encoding cannot
  // change them. A field without a name would make the script fail, as get would return None.
  const std::string script =
      "import sys, xml.etree.ElementTree as E\n"
      "root = E.fromstring(sys.stdin.buffer.read())\n"
      "for e in root.iter():\n"
      "    if e.tag.rsplit('}', 1)[-1] == 'field':\n"
      "        sys.stdout.buffer.write(e.get('name').encode('utf-8') + b'\\n')\n";
  const auto python = run_tool({"python3", "-c", script}, packet.out);
  ASSERT_EQ(python.exit_code, 0) << python.err;

  const auto probe = run_tool({kProbe, "template", path_});
  ASSERT_EQ(probe.exit_code, 0) << probe.err;
  const auto listing = nlohmann::json::parse(probe.out);
  std::string names;
  // Joining the names with newlines makes the comparison cover order as well as content: Footer,
  // Title, Yes, No, Amount, then the accented name.
  for (const auto& node : listing["nodes"])
    if (node["kind"] == "field") names += node["name"].get<std::string>() + "\n";
  EXPECT_EQ(names, python.out);

  EXPECT_EQ(listing["root"], "form1");
  EXPECT_EQ(listing["warnings"], nlohmann::json::array());
  // At 72 points to the inch, 8.5in is 612 and 11in is 792; the landscape orientation makes the
  // long side the width.
  EXPECT_EQ(listing["page_areas"],
            nlohmann::json::parse(R"([{"name":"Page1","width":792.0,"height":612.0}])"));
  EXPECT_EQ(listing["nodes"][0],
            nlohmann::json::parse(R"({"kind":"subform","name":"form1","depth":0})"));
  // The page set and the page area add no level: Footer has depth 1, directly below form1.
  EXPECT_EQ(listing["nodes"][1],
            nlohmann::json::parse(R"({"kind":"field","name":"Footer","depth":1})"));
  // The nodes before it are form1, Footer and Header, which gives index 3; form1 and Header
  // enclose it, which gives depth 2.
  EXPECT_EQ(listing["nodes"][3],
            nlohmann::json::parse(R"({"kind":"field","name":"Title","depth":2})"));
  // The script in the calculate element names no content type and is listed as formcalc, with the
  // enclosing element as its activity.
  EXPECT_EQ(listing["scripts"], nlohmann::json::parse(
                                    R"([{"activity":"click","language":"javascript"},
                                        {"activity":"calculate","language":"formcalc"}])"));
}

TEST_F(XfaProbe, ARefusalGoesToStandardError) {
  const std::string plain = (dir_ / "plain.pdf").string();
  std::string pdf = fixture();
  const std::size_t at = pdf.find("/AcroForm 3 0 R");
  // The 15 spaces are exactly as long as the text they replace, so the byte offsets in the
  // cross-reference table still fit. The form's objects stay in the file, but the catalog no
  // longer leads to them.
  pdf.replace(at, 15, "               ");
  folium_testing::write_file(plain, pdf);
  const auto probe = run_tool({kProbe, "template", plain});
  EXPECT_EQ(probe.exit_code, 1);
  EXPECT_EQ(probe.out, "");
  EXPECT_EQ(probe.err, "the document is not an XFA form\n");
  // The same file is no error for this command: it exits with 0 and prints nothing, where the
  // template command exits with 1.
  const auto packets = run_tool({kProbe, "packets", plain});
  EXPECT_EQ(packets.exit_code, 0);
  EXPECT_EQ(packets.out, "");
}

}  // namespace
