// XFA data files: what is read from them and every refusal, imports into the form's data,
// and exports as XML or XDP cut out of the packet.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/xfa/data.hpp"
#include "folium/xfa/packets.hpp"
#include "xfa_fixtures.hpp"

namespace {

using namespace folium_xfa::data;
using namespace xfa_fixtures;

// The fixtures and the expected outputs are both built from this one string, so the comparisons
// below are exact down to its trailing slash.
const std::string kNsUri = "http://www.xfa.org/schema/xfa-data/1.0/";
const std::string kBom = "\xEF\xBB\xBF";

// Folds both outcomes into one string, so a file that is wrongly read shows up as "accepted"
// against the expected message, and error() is not called on a result that holds a value.
std::string refusal(const std::string& text, std::optional<std::string> root = std::nullopt) {
  auto r = parse_data_file(text, root);
  return r ? std::string("accepted") : r.error().message();
}

// A row with no root leaves the root's name unchecked; only the first one names the root the form
// expects.
TEST(ParseDataFile, Refusals) {
  struct Row {
    std::string text;
    std::optional<std::string> root;
    std::string message;
  };
  std::string deep;
  // One level past the limit of 64. The tags are never closed, yet the message expected is the
  // nesting one, so the depth has to be reported ahead of the missing end tags.
  for (int i = 0; i < 65; ++i) deep += "<a>";
  // Messages name the root without its prefix. A datasets element in a foreign namespace is
  // refused as a root, while one in no namespace is accepted as datasets and fails only for want
  // of a data element. The last row is one byte over the limit and holds no element at all, so its
  // message also shows that the size is judged before the content.
  const std::vector<Row> rows = {
      {"<form1><name>Ann</name></form1>", "order",
       "the data file's root is <form1>; this form's data root is <order>"},
      {"<xfdf xmlns=\"http://ns.adobe.com/xfdf/\"/>", std::nullopt, "<xfdf> is not XFA form data"},
      {"<x:datasets xmlns:x=\"urn:other\"><data/></x:datasets>", std::nullopt,
       "<datasets> is not XFA form data"},
      {"<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"><template/></xdp:xdp>", std::nullopt,
       "the XDP holds no datasets"},
      {"<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"><xfa:datasets xmlns:xfa=\"" + kNsUri +
           "\"/></xdp:xdp>",
       std::nullopt, "the datasets hold no data element"},
      {"<datasets><other/></datasets>", std::nullopt, "the datasets hold no data element"},
      {deep, std::nullopt, "the data file nests more than 64 levels deep"},
      {"<!DOCTYPE x [<!ENTITY e \"y\">]><x>&e;</x>", std::nullopt,
       "the data file is not XML: a document type declaration is not accepted (byte 0)"},
      {std::string(kMaxDataFileBytes + 1, ' '), std::nullopt, "the data file is larger than 16 MB"},
  };
  // The text shown on failure is cut to 80 bytes, as one row is over 16 MB long.
  for (const Row& r : rows) EXPECT_EQ(refusal(r.text, r.root), r.message) << r.text.substr(0, 80);
}

TEST(ParseDataFile, NodesRead) {
  // Both byte order marks have to be skipped, not just the first.
  auto two_boms = parse_data_file(kBom + kBom + "<xfa:data xmlns:xfa=\"" + kNsUri +
                                      "\"><a>1</a><b/></xfa:data>",
                                  std::nullopt);
  ASSERT_TRUE(two_boms);
  // The nodes are the children of the data element, a and b; the wrapper itself is not one of
  // them.
  ASSERT_EQ(two_boms->size(), 2u);
  EXPECT_EQ((*two_boms)[0].name, "a");
  EXPECT_EQ((*two_boms)[0].text, "1");

  // A root that is not a wrapper is itself the single node, with name as its child.
  auto bare = parse_data_file("<form1><name>Ann</name></form1>", std::string("form1"));
  ASSERT_TRUE(bare);
  ASSERT_EQ(bare->size(), 1u);
  EXPECT_EQ((*bare)[0].children.size(), 1u);
  EXPECT_TRUE(parse_data_file("<form1/>", std::nullopt));

  // One element per rule: a has only blanks around its child, m has real text beside a child, c
  // holds just a comment, and p carries namespaces and attributes.
  auto texts = parse_data_file("<data><a>  <b>1</b>  </a><m>x<b>1</b></m><c><!--c--></c>"
                               "<p xmlns:foo=\"urn:f\" xmlns=\"urn:d\" xmlns:xfa=\"" + kNsUri +
                                   "\" xfa:contentType=\"image/png\" id=\"1\"/></data>",
                               std::nullopt);
  ASSERT_TRUE(texts);
  ASSERT_EQ(texts->size(), 4u);
  // Blanks around a child element are indentation and are dropped.
  EXPECT_EQ((*texts)[0].text, "");
  EXPECT_EQ((*texts)[1].text, "x");
  // A comment's body counts as text, here "c".
  EXPECT_EQ((*texts)[2].text, "c");
  const ImportNode& p = (*texts)[3];
  EXPECT_EQ(p.ns, std::optional<std::string>("urn:d"));
  // The three namespace declarations on p are not attributes, which leaves contentType and id.
  ASSERT_EQ(p.attributes.size(), 2u);
  EXPECT_EQ(p.attributes[0], (ImportAttribute{"contentType", kNsUri, "image/png"}));
  // An attribute without a prefix has no namespace, even though the default namespace urn:d
  // applies to the element.
  EXPECT_EQ(p.attributes[1], (ImportAttribute{"id", std::nullopt, "1"}));
  // Elements count at every depth: a and its b, m and its b, c, and p make 6.
  EXPECT_EQ(import_count(*texts), 6u);
}

// A form whose XFA array holds a template and, when given, a datasets packet.
Document form_with(std::optional<std::string> datasets) {
  std::vector<std::pair<std::string, std::string>> packets = {
      {"template", "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\"><subform "
                   "name=\"form1\"/></template>"}};
  if (datasets) packets.push_back({"datasets", *datasets});
  return with_packets(packets);
}

TEST(ExportData, RecordOrWholeDataElement) {
  // With a single record the export is that record, not the data element around it. The xfa
  // declaration made on an ancestor is copied onto it so that the prefix stays bound, and the
  // single quotes and the &amp; come through exactly as written in the packet.
  const std::string one = "<xfa:datasets xmlns:xfa=\"" + kNsUri +
                          "\"><xfa:data><form1 a='1'><n>&amp;</n></form1></xfa:data></xfa:datasets>";
  auto xml = export_data(form_with(one), false, "form.pdf");
  ASSERT_TRUE(xml);
  EXPECT_EQ(*xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<form1 xmlns:xfa=\"" + kNsUri +
                      "\" a='1'><n>&amp;</n></form1>\n");
  // Two records would give a file with two roots, so the data element is exported whole.
  const std::string two = "<xfa:datasets xmlns:xfa=\"" + kNsUri +
                          "\"><xfa:data><a/><b/></xfa:data></xfa:datasets>";
  auto whole = export_data(form_with(two), false, "form.pdf");
  ASSERT_TRUE(whole);
  EXPECT_EQ(*whole, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xfa:data xmlns:xfa=\"" + kNsUri +
                        "\"><a/><b/></xfa:data>\n");
  // Without a datasets packet the XDP still gets an empty data element, and the file name is
  // escaped for its attribute: a&b.pdf becomes a&amp;b.pdf.
  auto none = export_data(form_with(std::nullopt), true, "a&b.pdf");
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xdp:xdp "
                   "xmlns:xdp=\"http://ns.adobe.com/xdp/\">\n<xfa:datasets xmlns:xfa=\"" +
                       kNsUri +
                       "\"><xfa:data></xfa:data></xfa:datasets>\n<pdf href=\"a&amp;b.pdf\" "
                       "xmlns=\"http://ns.adobe.com/xdp/pdf/\"/>\n</xdp:xdp>\n");
  // The packet uses the xfa prefix without declaring it; the exported record then gets
  // declarations for both xfa and xdp.
  auto undeclared = export_data(form_with("<xfa:datasets><xfa:data><r/></xfa:data></xfa:datasets>"),
                                false, "");
  ASSERT_TRUE(undeclared);
  EXPECT_EQ(*undeclared, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r xmlns:xfa=\"" + kNsUri +
                             "\" xmlns:xdp=\"http://ns.adobe.com/xdp/\"/>\n");
  Document plain;
  EXPECT_EQ(export_data(plain, true, "").error().message(), "the document is not an XFA form");
}

TEST(ImportData, ReplacesTheDataAndCounts) {
  Document store = form_with("<xfa:datasets xmlns:xfa=\"" + kNsUri +
                             "\">\n<xfa:data><old/></xfa:data>\n</xfa:datasets>");
  auto imported = import_data(store, "<form1><name>Ann</name><n>1</n></form1>", std::string("form1"),
                              std::nullopt);
  ASSERT_TRUE(imported);
  // form1, name and n: the record's own element is counted too.
  EXPECT_EQ(imported->count, 3u);
  EXPECT_TRUE(imported->write.changed);
  auto out = export_data(store, false, "");
  ASSERT_TRUE(out);
  // The match starts at the quote and bracket that end form1's start tag, because the export puts
  // namespace declarations there.
  EXPECT_NE(out->find("\"><name>Ann</name><n>1</n></form1>"), std::string::npos);

  // The root is still checked when the stream of an earlier import is handed in.
  auto refused = import_data(store, "<order/>", std::string("form1"), imported->write.stored);
  ASSERT_FALSE(refused);
  // The file itself is readable here; the import fails because a document without XFA has nowhere
  // to put it.
  Document no_xfa;
  auto nothing = import_data(no_xfa, "<form1/>", std::nullopt, std::nullopt);
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error().message(), "the data could not be written");
}

// A form whose XFA array holds no datasets packet gets one from the import, as a value write
// makes one, placed before the postamble; the imported values read back and export.
TEST(ImportData, MakesTheDatasetsPacketWhenTheFormHasNone) {
  Document store = with_packets({
      {"preamble", "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">"},
      {"template", "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\">"
                   "<subform name=\"form1\"><field name=\"name\"/></subform></template>"},
      {"postamble", "</xdp:xdp>"},
  });
  auto imported = import_data(store, "<form1><name>Ann</name></form1>", std::string("form1"),
                              std::nullopt);
  ASSERT_TRUE(imported) << imported.error().message();
  EXPECT_TRUE(imported->write.changed);
  EXPECT_EQ(imported->count, 2u);
  const auto packets = folium_xfa::packets::read_packets(store);
  // Reading can fail, or succeed and find no XFA, so both layers are checked before the double
  // dereference below.
  ASSERT_TRUE(packets && *packets);
  const auto tree = parse_datasets((*packets)->text);
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->text_at({{"form1", 0}, {"name", 0}}), "Ann");
  const std::string& text = (*packets)->text;
  // If no datasets were written, find would return npos, the largest value, and the comparison
  // would fail as well.
  EXPECT_LT(text.find("datasets"), text.find("</xdp:xdp>")) << "before the postamble";
  auto out = export_data(store, false, "");
  ASSERT_TRUE(out);
  EXPECT_NE(out->find("<name>Ann</name>"), std::string::npos);
}

}  // namespace
