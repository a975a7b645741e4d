// The data tree read from a datasets packet, data paths from SOM expressions with and
// without the template, the tree's edits, and the lookups in the XFA writer's fields.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/xfa/data.hpp"
#include "xfa_fixtures.hpp"

namespace {

using namespace folium_xfa::data;
using folium_xfa::model::Area;
using folium_xfa::model::Field;
using folium_xfa::model::Subform;

// A whole attribute, ready to be placed inside a start tag, rather than the bare URI.
const std::string kNs = "xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"";

// Puts the content inside datasets and data, so paths in the tests start at the content's own top
// elements. A fatal assertion cannot be used in a function that returns a value, so a failed parse
// is recorded and an empty node is returned.
DataNode tree_of(const std::string& data_content) {
  auto t = parse_datasets("<xfa:datasets " + kNs + "><xfa:data>" + data_content +
                          "</xfa:data></xfa:datasets>");
  EXPECT_TRUE(t.has_value());
  return t.value_or(DataNode{});
}

DataNode leaf(std::string name, std::string value = {}) { return DataNode{std::move(name), std::move(value), {}}; }

TEST(SomToPath, TableOfExpressions) {
  struct Row {
    std::string som;
    DataPath path;
  };
  // Unnamed steps such as #subform[0] and a leading $record give no path step. An index of * or -1
  // becomes 0 and +3 becomes 3; 999999 is capped at 100000, but a number too long to read becomes
  // 0, as does one padded with blanks. Blanks before a name are trimmed while one before the
  // bracket stays, hence "a ".
  const std::vector<Row> rows = {
      {"form1[0].#subform[0].page1[0].name[2]", {{"form1", 0}, {"page1", 0}, {"name", 2}}},
      {"a[*].b[-1].c[+3]", {{"a", 0}, {"b", 0}, {"c", 3}}},
      {"x[999999]", {{"x", 100000}}},
      {"x[99999999999999999999999]", {{"x", 0}}},
      {"$record.a.b[1]]", {{"a", 0}, {"b", 1}}},
      {" a [ 2 ] . b", {{"a ", 0}, {"b", 0}}},
      {" . .. ", {}},
  };
  for (const Row& r : rows) EXPECT_EQ(som_to_path(r.som), r.path) << r.som;
}

TEST(DataTree, ValuesAndGroups) {
  // A comment's body joins the text around it, giving "xcy". An element with element children is a
  // group, so the loose x in g is dropped.
  const DataNode t = tree_of("<a>x<!--c-->y</a><g> x <b>1</b></g><e/>");
  ASSERT_EQ(t.children.size(), 3u);
  EXPECT_EQ(t.children[0].value, "xcy");
  EXPECT_EQ(t.children[1].value, "");
  ASSERT_EQ(t.children[1].children.size(), 1u);
  EXPECT_EQ(t.children[1].children[0].value, "1");
  EXPECT_EQ(t.text_at({{"g", 0}, {"b", 0}}), "1");
  // An index past the last sibling gives no value, which is different from an empty one.
  EXPECT_EQ(t.text_at({{"g", 0}, {"b", 1}}), std::nullopt);
  // The empty path stands for the data element itself.
  EXPECT_EQ(t.count({}, "a"), 1u);
  EXPECT_EQ(t.count({{"missing", 0}}, "a"), 0u);
}

TEST(DataTree, DataElementFoundOnlyUnderTheFirstDatasets) {
  // The datasets may sit below another root, and data need not be its first child.
  auto later = parse_datasets("<xdp><xfa:datasets " + kNs +
                              "><other/><xfa:data><a>1</a></xfa:data></xfa:datasets></xdp>");
  ASSERT_TRUE(later);
  EXPECT_EQ(later->text_at({{"a", 0}}), "1");
  // The search stops at the first datasets: the second one does hold a data element, but it is not
  // tried.
  EXPECT_FALSE(parse_datasets("<x><datasets><nodata/></datasets><datasets><data/></datasets></x>"));
  EXPECT_FALSE(parse_datasets("<x><datasets><data>"));  // not well-formed
}

TEST(DataTree, DeepLeafKeepsItsChildrenTexts) {
  std::string open, close;
  for (int i = 0; i < 64; ++i) {
    open += "<n>";
    close += "</n>";
  }
  // The 64 nested elements bring the innermost n to the depth where the tree stops making
  // children. There x and y are folded into the value of n: x gives "a", while y gives nothing,
  // its b included.
  const DataNode t = tree_of(open + "<x>a</x><y><z/>b</y>" + close);
  const DataNode* at = &t;
  for (int i = 0; i < 64; ++i) {
    ASSERT_EQ(at->children.size(), 1u) << i;
    at = &at->children[0];
  }
  EXPECT_TRUE(at->children.empty());
  EXPECT_EQ(at->value, "a");  // y's first child is an element
}

TEST(DataTree, ValueAtJoinsListItems) {
  // f holds nothing but value elements, so it reads as a list: items are trimmed, the empty one is
  // skipped, and the rest are joined by a line feed. The other element in g stops it from being a
  // list, and the plain leaf h keeps its blanks.
  const DataNode t = tree_of("<f><value> a </value><value/><value>b</value></f>"
                             "<g><value>a</value><other>b</other></g><h> keep </h>");
  EXPECT_EQ(t.value_at({{"f", 0}}), "a\nb");
  EXPECT_EQ(t.value_at({{"g", 0}}), "");
  EXPECT_EQ(t.value_at({{"h", 0}}), " keep ");
  EXPECT_EQ(t.value_at({{"none", 0}}), std::nullopt);
}

TEST(DataTree, ApplyOperations) {
  struct Row {
    const char* what;
    DataOp op;
    std::size_t rows;  // row children of the root afterwards
  };
  // Instances only adds: asking for 0 leaves the one row in place, and asking for 20000 stops at
  // 10000. Remove does nothing when the index is past the end or the path is empty.
  const std::vector<Row> rows = {
      {"ensure three on one", Instances{{}, "row", 3}, 3},
      {"ensure none", Instances{{}, "row", 0}, 1},
      {"ensure 20000", Instances{{}, "row", 20000}, 10000},
      {"remove the second of one", Remove{{{"row", 1}}}, 1},
      {"remove the first", Remove{{{"row", 0}}}, 0},
      {"remove at an empty path", Remove{{}}, 1},
  };
  for (const Row& r : rows) {
    // Each operation gets a fresh tree with one row, so no result depends on the rows before it.
    DataNode t{"data", {}, {leaf("row", "r0")}};
    t.apply(r.op);
    EXPECT_EQ(t.count({}, "row"), r.rows) << r.what;
  }
}

TEST(DataTree, SetChangesOnlyLeaves) {
  DataNode t{"data", {}, {DataNode{"g", {}, {leaf("b", "1")}}}};
  const DataNode before = t;
  t.apply(Set{{{"g", 0}}, "x"});
  EXPECT_EQ(t, before);  // a group keeps its children and no value
  // Set creates what is missing on the way, including lower siblings: index 2 makes m[0], m[1] and
  // m[2], hence the count of 3.
  t.apply(Set{{{"n", 0}, {"m", 2}}, "v"});
  EXPECT_EQ(t.text_at({{"n", 0}, {"m", 2}}), "v");
  EXPECT_EQ(t.count({{"n", 0}}, "m"), 3u);
  // Indexes start at 0, so 10000 would be the 10001st instance and is refused, while 9999 below is
  // the last one allowed.
  t.apply(Set{{{"big", 10000}}, "v"});
  EXPECT_EQ(t.count({}, "big"), 0u);  // past the instance limit nothing is made
  DataNode u;
  ASSERT_NE(u.ensure({{"big", 9999}}), nullptr);
  EXPECT_EQ(u.count({}, "big"), 10000u);
}

TEST(DataPathOverTemplate, AreasMakeNoDataLevel) {
  Subform root;
  root.common.name = "form1";
  Area addr;
  addr.common.name = "addr";
  Field street;
  street.common.name = "street";
  addr.children.emplace_back(street);
  root.children.emplace_back(addr);
  Subform unnamed;
  Subform p1;
  p1.common.name = "p1";
  Field x;
  x.common.name = "x";
  p1.children.emplace_back(x);
  unnamed.children.emplace_back(p1);
  root.children.emplace_back(unnamed);

  // The area is a step in the expression but not in the data, so street lies directly under form1.
  EXPECT_EQ(data_path(root, "form1[0].addr[0].street[0]"), (DataPath{{"form1", 0}, {"street", 0}}));
  // p1 sits inside an unnamed subform that the expression does not mention; it is still found, and
  // that subform adds no step.
  EXPECT_EQ(data_path(root, "form1[0].p1[0].x[0]"),
            (DataPath{{"form1", 0}, {"p1", 0}, {"x", 0}}));
  // The first name does not match the template's root, so the template gives no guidance and every
  // step is kept, addr included.
  EXPECT_EQ(data_path(root, "other[0].addr[0].street[1]"),
            (DataPath{{"other", 0}, {"addr", 0}, {"street", 1}}));
  // The lookup passes through the unnamed subform to reach p1, but does not enter p1 to find x.
  ASSERT_NE(named(root.children, "p1"), nullptr);
  EXPECT_EQ(named(root.children, "x"), nullptr);  // named containers are not looked into
  EXPECT_EQ(named(root.children, "nothing"), nullptr);
}

// A subform bound with match="none" (a page of a form converted from AcroForm) adds no data
// level, whatever it is called; its repeated or bound siblings still do.
TEST(DataPathOverTemplate, UnboundSubformsMakeNoDataLevel) {
  Subform root;
  root.common.name = "form1";
  Subform page;
  page.common.name = "Page1";
  // The page keeps its name, so only this flag can explain why its step disappears.
  page.data_level = false;
  Field name;
  name.common.name = "name";
  Subform box;
  box.common.name = "box";
  Field inner;
  inner.common.name = "inner";
  box.children.emplace_back(inner);
  page.children.emplace_back(name);
  page.children.emplace_back(box);
  root.children.emplace_back(page);
  Subform bound;
  bound.common.name = "Page2";
  bound.children.emplace_back(name);
  root.children.emplace_back(bound);

  struct Case {
    std::string som;
    DataPath want;
  };
  // Dropping Page1 does not affect what lies below it: box still makes a level. Page2 leaves the
  // flag at its default and keeps its step.
  const std::vector<Case> cases{
      {"form1[0].Page1[0].name[0]", {{"form1", 0}, {"name", 0}}},
      {"form1[0].Page1[0].box[0].inner[0]", {{"form1", 0}, {"box", 0}, {"inner", 0}}},
      {"form1[0].Page2[0].name[0]", {{"form1", 0}, {"Page2", 0}, {"name", 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(data_path(root, c.som), c.want) << c.som;
}

TEST(FieldLookups, SomItemsAndOnValues) {
  using namespace xfa_fixtures;
  Document store;
  // Has neither FLSom nor FLItems, to exercise the fallbacks.
  Dict plain;
  const ObjRef bare = store.add(plain);
  Dict written;
  written.set("FLSom", PdfString::text("form1[0].box[0]"));
  Array items;
  items.push_back(Object(PdfString::text("Yes")));
  written.set("FLItems", Object(std::move(items)));
  const ObjRef box = store.add(written);

  // The stored FLSom wins over the name in the datum; without it, as in the next check, that name
  // is returned unchanged, with no indexes added.
  EXPECT_EQ(som_of(store, FieldDatum{"form1.box", Check{}, box}), "form1[0].box[0]");
  EXPECT_EQ(som_of(store, FieldDatum{"form1.box", Check{}, bare}), "form1.box");
  // With no FLItems the on value falls back to "1"; otherwise it is the first item.
  EXPECT_EQ(items_of(store, bare), (std::pair<std::string, std::string>{"1", ""}));
  EXPECT_EQ(items_of(store, box), (std::pair<std::string, std::string>{"Yes", ""}));

  struct Row {
    std::string value, on;
    bool is;
  };
  // Blanks around the value are ignored, and "OFF" is not on. "1" and "Yes" do not stand in for
  // each other: the value must match the field's own on value. When that on value is blank, "x"
  // counts as on but "false" does not.
  const std::vector<Row> rows = {
      {" Yes ", "Yes", true}, {"OFF", "Yes", false}, {"1", "Yes", false}, {"Yes", "1", false},
      {"x", " ", true},       {"false", "", false},  {"", "Yes", false}, {"", "", true},
  };
  for (const Row& r : rows) EXPECT_EQ(is_on(r.value, r.on), r.is) << r.value << "/" << r.on;
}

}  // namespace
