// New datasets markup: escaping, element names, the tree of elements to create with its
// limits, imported nodes with their namespaces, and the grouped notes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/xfa/data.hpp"

namespace {

using namespace folium_xfa::data;
using folium_xfa::XfaReasonKind;

// The dropped flag tells of characters left out, not of escaped ones, so "&amp;" leaves it false.
TEST(Escape, TableOfCharacters) {
  struct Row {
    std::string in, out;
    bool dropped;
  };
  // A carriage return is written as a character reference because an XML reader would turn a raw
  // one into a line feed. Tab, line feed and apostrophe can stand as they are in element text.
  const std::vector<Row> rows = {
      {"Bob & Co", "Bob &amp; Co", false},
      {"<a \"b\">", "&lt;a &quot;b&quot;&gt;", false},
      {"a\rb", "a&#xD;b", false},
      {"t\tl\n'", "t\tl\n'", false},
      {std::string("a\x01z"), "az", true},
      {std::string("x\x7F\xC2\x85y"), "xy", true},
      {"\xEF\xBF\xBE\xEF\xBF\xBF" "ok", "ok", true},
      {"\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC", false},
  };
  for (const Row& r : rows) {
    const Escaped e = escape(r.in);
    EXPECT_EQ(e.text, r.out) << r.in;
    EXPECT_EQ(e.dropped, r.dropped) << r.in;
  }
}

TEST(XmlName, TableOfNames) {
  // A character that can't be in a name becomes one underscore, even when it takes two bytes as in
  // the second row. A digit or hyphen at the start is kept behind an added underscore, and an
  // empty name becomes a lone one.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"name", "name"},    {"caf\xC3\xA9", "caf_"}, {"1st", "_1st"}, {"", "_"},
      {"a b:c", "a_b_c"},  {"-x", "_-x"},           {"_ok.1", "_ok.1"},
  };
  for (const auto& [in, out] : rows) EXPECT_EQ(xml_name(in), out) << in;
}

TEST(BuildTree, PathsWithinLimits) {
  Build tree;
  std::size_t budget = kCreationBudget;
  // Indexes start at 0, so row 2 needs three rows: one form1, three rows and one cell take 5 from
  // the budget. The later path to row 1 finds its elements already there and costs nothing.
  Build* cell = tree.at({{"form1", 0}, {"row", 2}, {"cell", 0}}, budget);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(budget, kCreationBudget - 5);
  cell->text = "v";
  ASSERT_NE(tree.at({{"form1", 0}, {"row", 1}}, budget), nullptr);
  EXPECT_EQ(budget, kCreationBudget - 5);
  std::string out;
  tree.write_children(out);
  EXPECT_EQ(out, "<form1><row></row><row></row><row><cell>v</cell></row></form1>");

  // The highest index allowed is 10000, which makes 10,001 elements.
  EXPECT_EQ(tree.at({{"x", 10001}}, budget), nullptr);
  Build fresh;
  std::size_t big = kCreationBudget;
  ASSERT_NE(fresh.at({{"x", 10000}}, big), nullptr);
  EXPECT_EQ(fresh.children.size(), 10001u);

  std::size_t three = 3;
  Build small;
  // Index 3 needs four elements and the budget holds three. The cost is checked before anything is
  // built, so neither the tree nor the budget changes.
  EXPECT_EQ(small.at({{"x", 3}}, three), nullptr);
  EXPECT_TRUE(small.children.empty());
  EXPECT_EQ(three, 3u);
  DataPath deep(65, Step{"d", 0});
  EXPECT_EQ(small.at(deep, three), nullptr);
}

// Wants with a common start share the parent element. An empty value still gives an element here;
// merge is where empty values without the create flag are left out.
TEST(BuildChildren, WantsAndNotes) {
  Notes notes;
  EXPECT_EQ(build_children({{"a.b", {{"a", 0}, {"b", 0}}, "1", false},
                            {"a.c", {{"a", 0}, {"c", 0}}, "2", false},
                            {"a.e", {{"a", 0}, {"e", 0}}, "", false}},
                           notes),
            "<a><b>1</b><c>2</c><e></e></a>");
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(build_children({{"form1.x", {{"x", 0}}, "a\x01" "b", false}}, notes), "<x>ab</x>");
  ASSERT_EQ(notes.size(), 1u);
  // The note names the want by its label, "form1.x", not by its path, which is just x.
  EXPECT_EQ(notes[0].message(), "Characters XML can't hold were left out of the XFA data of: form1.x");
}

TEST(SkippedNotes, FiveNamesThenEllipsis) {
  Notes notes;
  for (int i = 1; i <= 7; ++i) skipped(notes, XfaReasonKind::SkippedTooDeep, "f" + std::to_string(i));
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].message(),
            "XFA data not written for fields whose data path is too deep or repeats too often: "
            "f1, f2, f3, f4, f5, \xE2\x80\xA6");
  // The 30 calls alternate between two further reasons, so they add two notes to the first one.
  for (int i = 0; i < 30; ++i)
    skipped(notes, i % 2 ? XfaReasonKind::SkippedStructured : XfaReasonKind::SkippedCharacters, "x");
  EXPECT_EQ(notes.size(), 3u);  // one note per reason
}

// A namespace without a prefix of its own is declared as n0 on the element that uses it, and again
// on the child, which doesn't lean on its parent. Attributes in the data namespace take the prefix
// passed in, and xml: needs no declaration because XML binds it itself.
TEST(SerializeNode, NamespacesAndEmptyElements) {
  ImportNode child{"c", {}, "t", {}, std::string("urn:other")};
  ImportNode node{"rec",
                  {{"contentType", std::string(kDataNamespace), "image/png"},
                   {"lang", std::string("http://www.w3.org/XML/1998/namespace"), "en"},
                   {"id", std::nullopt, "a&b"}},
                  "",
                  {child, ImportNode{"empty", {}, "", {}, std::nullopt}},
                  std::string("urn:other")};
  std::string out;
  serialize_node(node, "xfa", out, 0);
  EXPECT_EQ(out,
            "<n0:rec xmlns:n0=\"urn:other\" xfa:contentType=\"image/png\" xml:lang=\"en\" "
            "id=\"a&amp;b\"><n0:c xmlns:n0=\"urn:other\">t</n0:c><empty/></n0:rec>");
  std::string deep;
  // The last argument is the depth; past the limit the node is left out whole, with no
  // half-written tag.
  serialize_node(node, "xfa", deep, 65);
  EXPECT_TRUE(deep.empty());
}

}  // namespace
