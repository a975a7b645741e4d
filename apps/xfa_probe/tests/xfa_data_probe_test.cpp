// The probe's data commands against outside readers: a written value is what pugixml reads
// in the stream qpdf decodes, nothing else of the packet changed, the file keeps its
// original bytes in front and passes qpdf's check; imports pass it too; an export imported
// into a fresh copy exports to the same bytes.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "folium/cos/bytes.hpp"
#include "folium/cos/document.hpp"
#include "folium/cos/object.hpp"
#include "folium/testing/pdf_writer.hpp"
#include "folium/testing/tools.hpp"
#include "xfa_probe_forms.hpp"

namespace {

using folium_testing::run_tool;

const std::string kProbe = XFA_PROBE_EXE;
const std::string kDataNs = "http://www.xfa.org/schema/xfa-data/1.0/";

// Both fields sit directly under form1, so the data path of the first is form1[0].name[0].
const std::string kTemplate =
    "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\"><subform name=\"form1\">"
    "<field name=\"name\"/><field name=\"city\"/></subform></template>";
// The line breaks and indentation matter: the write test compares the packet byte for byte and so
// shows that they survive. The text is built from `kDataNs`, which must stay defined above it, as
// globals of one file are initialised in order.
const std::string kDatasets = "<xfa:datasets xmlns:xfa=\"" + kDataNs +
                              "\">\n  <xfa:data>\n    <form1>\n      <name>Ann</name>\n"
                              "      <city>Rio</city>\n    </form1>\n  </xfa:data>\n"
                              "</xfa:datasets>\n";

// A PDF whose XFA array holds a template (object 4) and the datasets above (object 5).
std::string fixture() { return xfa_probe_tests::form_pdf(kTemplate, kDatasets); }

// The object number the written file's XFA array names for its datasets.
std::uint32_t datasets_object(const std::string& path) {
  // The number is looked up in the file at hand instead of being taken as 5, so the tests hold
  // whichever object a write puts the datasets in. The XFA array alternates names and streams,
  // hence the step of two and the reading of entry i + 1. A result of 0 means that the file did
  // not open or names no datasets; in a PDF, number 0 belongs to the free list and is never a real
  // object.
  const std::string bytes = folium_testing::read_file(path);
  auto doc = folium_cos::document::Document::open(folium_cos::bytes::make_buffer(
      std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
  if (!doc) return 0;
  const auto root = doc->resolve(*doc->trailer.get("Root"));
  const auto form = doc->resolve(*root->dict_view()->get("AcroForm"));
  const auto* xfa = form->dict_view()->get("XFA")->as_array();
  for (std::size_t i = 0; i + 1 < xfa->size(); i += 2)
    if ((*xfa)[i].as_string()->to_text() == "datasets") return (*xfa)[i + 1].as_ref()->num;
  return 0;
}

// The stream's filters are undone by qpdf, so the probe's own decoding cannot hide a mistake in
// its own encoding.
std::string decoded_datasets(const std::string& path) {
  const auto shown = run_tool({"qpdf", "--show-object=" + std::to_string(datasets_object(path)),
                               "--filtered-stream-data", path});
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  return shown.out;
}

// A query that finds nothing gives an empty node and so the text "", which fails against the
// non-empty values the tests expect. The returned string is a copy, needed because pugixml's text
// lives only as long as `doc`.
std::string pugi_text(const std::string& xml, const std::string& query) {
  pugi::xml_document doc;
  const auto parsed = doc.load_buffer(xml.data(), xml.size());
  EXPECT_TRUE(parsed) << parsed.description();
  return doc.select_node(query.c_str()).node().text().get();
}

// Each test starts from a newly written form.pdf. Commands write their result under another name,
// so `in_` keeps the original to compare with and to import into again.
class XfaDataProbe : public ::testing::Test {
 protected:
  void SetUp() override {
    in_ = path("form.pdf");
    folium_testing::write_file(in_, fixture());
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  folium_testing::TempDir dir_;
  std::string in_;
};

// The city is child 1, directly after the name, so the indentation between the elements does not
// appear as nodes of its own.
TEST_F(XfaDataProbe, DataTreeAsJson) {
  const auto probe = run_tool({kProbe, "data", in_});
  ASSERT_EQ(probe.exit_code, 0) << probe.err;
  const auto tree = nlohmann::json::parse(probe.out);
  EXPECT_EQ(tree["name"], "data");
  EXPECT_EQ(tree["children"][0]["name"], "form1");
  EXPECT_EQ(tree["children"][0]["children"][1],
            nlohmann::json::parse(R"({"name":"city","text":"Rio","children":[]})"));
}

TEST_F(XfaDataProbe, WrittenValueIsWhatPugixmlReads) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  const std::string out = path("written.pdf");
  // The value holds `&`, `<` and `>`, which cannot all stand unescaped in XML text, so the test
  // covers escaping on the way in and reading back on the way out.
  const auto probe = run_tool({kProbe, "write", in_, out, "form1[0].name[0]=Bob & Co <x>"});
  ASSERT_EQ(probe.exit_code, 0) << probe.err;
  EXPECT_EQ(probe.out, "");  // no notes

  const auto check = run_tool({"qpdf", "--check", out});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  const std::string original = folium_testing::read_file(in_);
  const std::string written = folium_testing::read_file(out);
  // The file must have grown before its front is compared: the original bytes stay as they were
  // and the change is appended behind them.
  ASSERT_GT(written.size(), original.size());
  EXPECT_EQ(written.substr(0, original.size()), original);

  const std::string packet = decoded_datasets(out);
  // pugixml knows no namespaces and sees `xfa:data` as a plain name; `local-name()` makes the
  // query independent of the prefix.
  EXPECT_EQ(pugi_text(packet, "/*[local-name()='datasets']/*[local-name()='data']/form1/name"),
            "Bob & Co <x>");
  EXPECT_EQ(pugi_text(packet, "//city"), "Rio");
  // Only the three letters of Ann are replaced in the original text, so equality also proves that
  // the rest of the packet, white space included, is unchanged.
  std::string expected = kDatasets;
  expected.replace(expected.find("Ann"), 3, "Bob &amp; Co &lt;x&gt;");
  EXPECT_EQ(packet, expected);
}

TEST_F(XfaDataProbe, RefusalsAndNotes) {
  const std::string out = path("none.pdf");
  const auto bad = run_tool({kProbe, "write", in_, out, "no-equals-sign"});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.err.find("PATH=TEXT"), std::string::npos);
  const auto same = run_tool({kProbe, "write", in_, out, "form1[0].name[0]=Ann"});
  EXPECT_EQ(same.exit_code, 1);  // nothing to change
  // form1[0] is a valid path, but its data node holds the name and city elements, which a plain
  // text would wipe out. The reason comes as a note on standard output, unlike the refused imports
  // below, which use the error stream.
  const auto structured = run_tool({kProbe, "write", in_, out, "form1[0]=x"});
  EXPECT_EQ(structured.exit_code, 1);
  EXPECT_EQ(structured.out,
            "XFA data not written for fields whose data node holds structured content: form1[0]\n");
  const std::string data = path("foreign.xml");
  folium_testing::write_file(data, "<xfdf xmlns=\"http://ns.adobe.com/xfdf/\"/>");
  const auto foreign = run_tool({kProbe, "import", in_, data, out});
  EXPECT_EQ(foreign.exit_code, 1);
  EXPECT_EQ(foreign.err, "<xfdf> is not XFA form data\n");
  // Unlike the xfdf file this one has no foreign namespace and could be a bare data record; it is
  // refused only because its root is not this form's.
  folium_testing::write_file(data, "<order/>");
  const auto other_root = run_tool({kProbe, "import", in_, data, out});
  EXPECT_EQ(other_root.err, "the data file's root is <order>; this form's data root is <form1>\n");
}

TEST_F(XfaDataProbe, ImportsPassQpdfAndExportsRoundTrip) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  struct Row {
    const char* file;
    std::string text;
  };
  // The two accepted shapes: a bare record with the form's root element, and a full XDP package,
  // here behind a UTF-8 byte order mark that the reader has to skip.
  const std::vector<Row> rows = {
      {"record.xml", "<form1><name>Zed</name><city>Oslo</city></form1>"},
      {"data.xdp", "\xEF\xBB\xBF<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"><xfa:datasets "
                   "xmlns:xfa=\"" + kDataNs + "\"><xfa:data><form1><name>Zed</name></form1>"
                   "</xfa:data></xfa:datasets></xdp:xdp>"},
  };
  for (const Row& r : rows) {
    const std::string data = path(r.file), out = path(std::string(r.file) + ".pdf");
    folium_testing::write_file(data, r.text);
    const auto probe = run_tool({kProbe, "import", in_, data, out});
    ASSERT_EQ(probe.exit_code, 0) << r.file << probe.err;
    const auto check = run_tool({"qpdf", "--check", out});
    EXPECT_EQ(check.exit_code, 0) << r.file << check.out << check.err;
    EXPECT_EQ(pugi_text(decoded_datasets(out), "//form1/name"), "Zed") << r.file;
  }

  // For each format the path is record, filled form, first export, fresh form, second export. Both
  // imports start from `in_`, which still says Ann and Rio, so the second export can only match if
  // the first one carried the data.
  for (const std::string ext : {".xml", ".xdp"}) {
    const std::string first = path("first" + ext), second = path("second" + ext);
    // Imported data is compact (an import drops indentation), so exporting it and importing
    // the export into a fresh copy must give it back byte for byte.
    const std::string record = path("lima.xml"), filled = path("filled" + ext + ".pdf");
    folium_testing::write_file(record, "<form1><name>Ann</name><city>Lima</city></form1>");
    ASSERT_EQ(run_tool({kProbe, "import", in_, record, filled}).exit_code, 0);
    ASSERT_EQ(run_tool({kProbe, "export", filled, first}).exit_code, 0);
    const std::string fresh = path("fresh" + ext + ".pdf");
    const auto imported = run_tool({kProbe, "import", in_, first, fresh});
    ASSERT_EQ(imported.exit_code, 0) << imported.err;
    ASSERT_EQ(run_tool({kProbe, "export", fresh, second}).exit_code, 0);
    const std::string a = folium_testing::read_file(first), b = folium_testing::read_file(second);
    if (ext == ".xml") {
      EXPECT_EQ(a, b);
    } else {  // the pdf element names the file each export was made from
      // Compares what comes before the pdf element. If an export had none, `find` would give npos
      // and `substr` the whole text, so nothing would be skipped unnoticed.
      EXPECT_EQ(a.substr(0, a.find("<pdf ")), b.substr(0, b.find("<pdf ")));
    }
    // Two exports could also agree on the wrong data; Lima, which is not in the original form,
    // shows that they hold the imported record.
    EXPECT_EQ(pugi_text(a, "//city"), "Lima") << ext;
  }
}

}  // namespace
