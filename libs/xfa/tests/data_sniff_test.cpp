// Telling XFA data files from ordinary form data by their root, and importing them into a
// form's datasets through the session's entry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/xfa/data.hpp"
#include "folium/xfa/xfa.hpp"
#include "xfa_fixtures.hpp"

namespace {

using namespace xfa_fixtures;

const std::string kBom = "\xEF\xBB\xBF";

TEST(IsData, JudgedByTheRootsLocalName) {
  struct Row {
    std::string text;
    bool xfa;
  };

  std::string hundred_comments;
  for (int i = 0; i < 100; ++i) hundred_comments += "<!--c-->";
  std::string beyond_window(70000, ' ');
  const std::vector<Row> rows = {
      {"<xfdf xmlns=\"http://ns.adobe.com/xfdf/\"/>", false},
      {"<fields/>", false},
      {"<html><body/></html>", false},
      {"<body>x</body>", false},
      {"<xfa:fields xmlns:xfa=\"urn:x\"/>", false},
      {"<h:html xmlns:h=\"urn:h\"/>", false},
      {"<HTML/>", true},
      {"<form1><name>Ann</name></form1>", true},
      {"<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"/>", true},
      {"<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"/>", true},
      {"", false},
      {kBom + kBom + " \n\t", false},
      {kBom + kBom + "\n <form1/>", true},
      // The prolog is skipped item by item; the document type is never read.
      {"<?xml version=\"1.0\"?>\n<!-- a -->\n<!DOCTYPE form1>\n<?pi x?>\n<form1/>", true},
      {"<?xml version=\"1.0\"?><!DOCTYPE xfdf><xfdf/>", false},
      {"<?xml version=\"1.0\"", false},
      {"<!-- never closed <form1/>", false},
      {"<!DOCTYPE x [<!ENTITY e \"y\">]><x>&e;</x>", false},
      // At most 100 prolog items are skipped: a 101st is taken for the root.
      {hundred_comments + "<xfdf/>", false},
      {hundred_comments + "<!--c--><xfdf/>", true},
      {"<form1\u3000a=\"1\"/>", true},
      {"<a:fields\u3000/>", false},
      {"<:/>", false},
      {"< form1/>", false},
      {"text", false},
      // Only the first 64 KiB are looked at.
      {beyond_window + "<form1/>", false},
  };
  for (const Row& r : rows) EXPECT_EQ(folium_xfa::is_data(r.text), r.xfa) << r.text.substr(0, 90);

}

TEST(IsData, AWindowEndingInsideACharacterTakesTheWholeText) {
  // The window ends between two characters: the root past it is not seen.
  EXPECT_FALSE(folium_xfa::is_data(std::string(65536, ' ') + "<form1/>"));
  // Byte 65,536 is inside an em space: the text is judged whole.
  EXPECT_TRUE(folium_xfa::is_data(std::string(65535, ' ') + "\u2003" + "<form1/>"));
}

const std::string kNs = "http://www.xfa.org/schema/xfa-data/1.0/";
const std::string kTemplate =
    "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\"><subform name=\"form1\">"
    "<field name=\"name\"/></subform></template>";

TEST(ImportDataEntry, TakesTheFormsRootAndFollowsTheStreamItWrote) {
  auto store = with_packets({{"template", kTemplate},
                             {"datasets", "<xfa:datasets xmlns:xfa=\"" + kNs +
                                              "\"><xfa:data><form1/></xfa:data></xfa:datasets>"}});
  std::optional<folium_cos::object::ObjRef> datasets;
  const auto before = store.modified_objects().size();
  auto wrong = folium_xfa::import_data(store, "<order><name>Bo</name></order>", datasets);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().message(),
            "the data file's root is <order>; this form's data root is <form1>");
  EXPECT_EQ(store.modified_objects().size(), before);
  EXPECT_FALSE(datasets);

  auto first = folium_xfa::import_data(store, "<form1><name>Ann</name></form1>", datasets);
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(*first, 2u);
  ASSERT_TRUE(datasets);
  const auto written = *datasets;
  auto second = folium_xfa::import_data(
      store, "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\"><xfa:datasets xmlns:xfa=\"" + kNs +
                 "\"><xfa:data><form1><name>Cy</name></form1></xfa:data></xfa:datasets></xdp:xdp>",
      datasets);
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_EQ(datasets, written) << "the second import overwrites the stream the first added";
  const auto out = folium_xfa::data::export_data(store, false, "");
  ASSERT_TRUE(out);
  EXPECT_NE(out->find("<name>Cy</name>"), std::string::npos) << *out;
}

}  // namespace
