// The live form scripts see: instances from data and occurrences, SOM paths, values from
// the data or the template's defaults, overrides by exact path, events in form order and
// the bounds of one walk.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/xfa/form_tree.hpp"
#include "folium/xfa/parse.hpp"

namespace {

using folium_xfa::data::DataNode;
using folium_xfa::script::form_tree;
using folium_xfa::script::FormKind;
using folium_xfa::script::FormNode;
using folium_xfa::script::LiveForm;
using folium_xfa::script::Overrides;

// A template that fails to parse is reported here and replaced by an empty one, so the caller goes
// on without touching the missing result.
folium_xfa::model::Template parse(const std::string& body) {
  auto read = folium_xfa::parse::parse(
      "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\">" + body + "</template>");
  EXPECT_TRUE(read.has_value()) << body;
  return read ? std::move(read->form) : folium_xfa::model::Template{};
}

// Takes the children before the value, the reverse of DataNode's own order, so that tests can
// leave out the value of a group.
DataNode data(std::string name, std::vector<DataNode> children = {}, std::string value = {}) {
  return DataNode{std::move(name), std::move(value), std::move(children)};
}

// Every node's SOM path in walk order.
void soms(const FormNode& n, std::vector<std::string>& out) {
  // A parent is listed before its children, which stay in order; the expected lists below depend
  // on this.
  out.push_back(n.som);
  for (const FormNode& c : n.children) soms(c, out);
}
std::vector<std::string> soms(const LiveForm& live) {
  std::vector<std::string> out;
  soms(live.root, out);
  return out;
}

const FormNode* find(const FormNode& n, const std::string& som) {
  if (n.som == som) return &n;
  for (const FormNode& c : n.children)
    if (const FormNode* f = find(c, som)) return f;
  return nullptr;
}

// Can be pasted into a subform or a field, where it gives each instance of that node one
// JavaScript click event.
constexpr const char* kClick =
    "<event activity=\"click\"><script contentType=\"application/x-javascript\">go()</script>"
    "</event>";

TEST(FormTree, InstancesComeFromTheDataOrTheOccurrence) {
  // Without data, the initial count decides how many rows there are. A max of -1 means no upper
  // limit, which the nodes report as repeatable with no max.
  const std::string row = std::string("<subform name=\"row\"><occur initial=\"3\" max=\"-1\"/>") +
                          kClick + "<field name=\"c\"/></subform>";
  const auto live = form_tree(parse("<subform name=\"form1\">" + row + "</subform>"), nullptr, {});
  EXPECT_EQ(soms(live), (std::vector<std::string>{
                            "form1[0]", "form1[0].row[0]", "form1[0].row[0].c[0]", "form1[0].row[1]",
                            "form1[0].row[1].c[0]", "form1[0].row[2]", "form1[0].row[2].c[0]"}));
  // The event is declared once in the template but appears for each instance, under that
  // instance's own path.
  ASSERT_EQ(live.events.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(live.events[i].som, "form1[0].row[" + std::to_string(i) + "]");
    EXPECT_EQ(live.events[i].activity, "click");
    EXPECT_EQ(live.events[i].language, folium_xfa::model::Language::JavaScript);
    EXPECT_EQ(live.root.children[i].index, i);
    EXPECT_TRUE(live.root.children[i].repeatable);
    EXPECT_FALSE(live.root.children[i].max.has_value());
  }

  struct Case {
    const char* occur;
    std::size_t records;
    std::size_t instances;
  };
  // With records present, their number is cut to max: 8 become 5. Where max is unlimited a bound
  // of 50 still holds, so 80 records give 50 rows. Max also beats a larger initial count, and with
  // no records at all the initial count of 2 applies.
  const Case cases[] = {{"<occur max=\"-1\"/>", 80, 50},
                        {"<occur max=\"5\"/>", 8, 5},
                        {"<occur initial=\"2\" max=\"1\"/>", 8, 1},
                        {"<occur initial=\"2\" max=\"4\"/>", 0, 2}};
  for (const Case& c : cases) {
    const auto form = parse(std::string("<subform name=\"form1\"><subform name=\"row\">") +
                            c.occur + "<field name=\"c\"/></subform></subform>");
    // The list is made of equal copies; the records sit under form1, which in turn sits under the
    // outer data node.
    std::vector<DataNode> rows(c.records, data("row", {data("c", {}, "x")}));
    const DataNode root = data("data", {data("form1", rows)});
    EXPECT_EQ(form_tree(form, &root, {}).root.children.size(), c.instances) << c.occur;
  }
}

TEST(FormTree, UnnamedNodesAndTheirPaths) {
  const auto live = form_tree(
      parse("<subform name=\"form1\"><subform name=\"a\"><field/><field/>"
            "<subform><field name=\"in\"/></subform><draw><value><text>Hi</text></value></draw>"
            "<exclGroup><field/></exclGroup></subform></subform>"),
      nullptr, {});
  // Unnamed fields are all called field[0], so two of them share a path. An unnamed subform or
  // draw adds no step and carries its parent's path, which is why the inner field is a[0].in[0].
  // An unnamed exclusion group does add one, group[0].
  EXPECT_EQ(soms(live),
            (std::vector<std::string>{"form1[0]", "form1[0].a[0]", "form1[0].a[0].field[0]",
                                      "form1[0].a[0].field[0]", "form1[0].a[0]",
                                      "form1[0].a[0].in[0]", "form1[0].a[0]",
                                      "form1[0].a[0].group[0]", "form1[0].a[0].group[0].field[0]"}));
  const FormNode& a = live.root.children[0];
  EXPECT_EQ(a.children[0].index, 0u);
  EXPECT_EQ(a.children[1].index, 0u);
  // The name is still set where the path has no step for the node, so name and path must not be
  // taken for one another.
  EXPECT_EQ(a.children[2].name, "#subform");
  EXPECT_EQ(a.children[3].name, "draw");
  EXPECT_EQ(a.children[3].value, "Hi");
  EXPECT_EQ(a.children[3].kind, FormKind::Draw);
}

TEST(FormTree, ValuesComeFromTheDataElseTheDefault) {
  const auto form = parse(
      "<subform name=\"form1\"><field name=\"blank\"><value><text> dflt </text></value></field>"
      "<field name=\"given\"><value><float>1</float></value></field><field name=\"none\"/>"
      "<exclGroup name=\"g\"><field name=\"r\"><items><text>1</text></items></field>"
      "<field name=\"r\"><items><text>2</text></items></field></exclGroup></subform>");
  // "blank" has data made only of spaces, which counts as none and lets the default through. The
  // value of g is the one chosen in the group.
  const DataNode root = data("data", {data("form1", {data("blank", {}, "  "), data("given", {}, " 7 "),
                                                     data("g", {}, " 2 ")})});
  // The cast gives both list entries the same pointer type, which the braced list needs.
  for (const DataNode* d : {&root, static_cast<const DataNode*>(nullptr)}) {
    const auto live = form_tree(form, d, {});
    const auto& kids = live.root.children;
    EXPECT_EQ(kids[0].value, "dflt");
    EXPECT_EQ(kids[1].value, d ? "7" : "1");
    EXPECT_TRUE(kids[1].numeric);
    EXPECT_FALSE(kids[0].numeric);
    EXPECT_EQ(kids[2].value, "");
    EXPECT_EQ(kids[3].value, d ? "2" : "");
    EXPECT_EQ(kids[3].children[0].value, "");
    // The group's value 2 is trimmed and compared with each button's item: only the matching
    // button carries it, the other stays empty.
    EXPECT_EQ(kids[3].children[1].value, d ? "2" : "");
    EXPECT_EQ(kids[3].children[1].som, "form1[0].g[0].r[1]");
  }
}

TEST(FormTree, OverridesApplyToTheirExactPath) {
  const auto form = parse(
      "<subform name=\"form1\"><field name=\"a\"/><field name=\"a\"/><field name=\"b\" "
      "access=\"readOnly\"/><draw name=\"d\" presence=\"invisible\"/></subform>");
  Overrides changes;
  // form1[0].a[5] names no node, so its entry has no effect and raises no error.
  changes.presence = {{"form1[0].a[1]", "hidden"}, {"form1[0].a[5]", "inactive"}};
  changes.access = {{"form1[0].a[0]", "protected"}};
  const auto kids = form_tree(form, nullptr, changes).root.children;
  // The first a stays visible although the second is hidden: an override is matched on the whole
  // path with its index, not on the name.
  EXPECT_EQ(kids[0].presence, "visible");
  EXPECT_EQ(kids[0].access, "protected");
  EXPECT_EQ(kids[1].presence, "hidden");
  EXPECT_EQ(kids[1].access, "open");
  EXPECT_EQ(kids[2].access, "readOnly");
  EXPECT_EQ(kids[3].presence, "invisible");
  // A draw has no access setting of its own in the template and reports "open".
  EXPECT_EQ(kids[3].access, "open");
}

TEST(FormTree, EventsInFormOrder) {
  const auto live = form_tree(
      parse(std::string("<subform name=\"form1\"><pageSet>"
                        "<pageArea name=\"empty\"><contentArea w=\"1in\" h=\"1in\"/></pageArea>"
                        "<pageArea><contentArea w=\"1in\" h=\"1in\"/><field name=\"head\">") +
            kClick +
            "</field></pageArea></pageSet>"
            "<field name=\"f\"><calculate><script>  </script></calculate>"
            "<validate><message><text>Too big</text></message><script>$ lt 10</script>"
            "</validate></field>"
            "<field name=\"k\"><calculate><script>1 + 1</script></calculate></field></subform>"),
      nullptr, {});
  // The page area is declared first, but its event comes last, after those of the form's content.
  // The blank calculate script of f gives no event, so three remain.
  ASSERT_EQ(live.events.size(), 3u);
  EXPECT_EQ(live.events[0].som, "form1[0].f[0]");
  EXPECT_EQ(live.events[0].activity, "validate");
  EXPECT_EQ(live.events[0].message, "Too big");
  EXPECT_EQ(live.events[0].language, folium_xfa::model::Language::FormCalc);
  EXPECT_EQ(live.events[1].activity, "calculate");
  // Only the validate event has a message; for others it is unset rather than empty.
  EXPECT_EQ(live.events[1].message, std::nullopt);
  EXPECT_EQ(live.events[2].som, "#pageArea[1].head[0]");
  // The empty first page area is left out; the second keeps its position in its path.
  ASSERT_EQ(live.root.children.size(), 3u);
  // The areas follow the fields f and k, so the page area is the third child.
  EXPECT_EQ(live.root.children[2].som, "#pageArea[1]");
  EXPECT_EQ(live.root.children[2].name, "#pageArea");
  EXPECT_EQ(live.root.children[2].kind, FormKind::Area);
  EXPECT_FALSE(live.truncated);
}

TEST(FormTree, AnEmptyTemplateGivesTheEmptyRoot) {
  const auto live = form_tree(folium_xfa::model::Template{}, nullptr, {});
  // A root without a name has an empty path, not a path with an index.
  EXPECT_EQ(live.root.som, "");
  EXPECT_FALSE(live.truncated);
}

// Each field has its own name, and so its own path, and adds exactly one event to the walk.
folium_xfa::model::Field clicked_field(std::size_t i) {
  folium_xfa::model::Field f;
  f.common.name = "f" + std::to_string(i);
  f.events.push_back({"click", "go()", folium_xfa::model::Language::JavaScript});
  return f;
}

TEST(FormTree, AWalkStopsAtItsBounds) {
  folium_xfa::model::Template form;
  form.root.common.name = "form1";
  // One event per field makes 20,005, five more than the bound of 20,000.
  for (std::size_t i = 0; i < 20'005; ++i) form.root.children.emplace_back(clicked_field(i));
  auto live = form_tree(form, nullptr, {});
  EXPECT_TRUE(live.truncated);
  EXPECT_EQ(live.events.size(), 20'000u);
  EXPECT_EQ(live.root.children.size(), 20'005u) << "the tree goes on past the events' bound";

  // Fills the form up to 200,010 fields, with no scripts in the added ones, so this time the bound
  // on nodes is put to the test.
  for (std::size_t i = 20'005; i < 200'010; ++i)
    form.root.children.emplace_back(folium_xfa::model::Field{});
  live = form_tree(form, nullptr, {});
  EXPECT_TRUE(live.truncated);
  // The bound is 200,000 nodes; with the root taking one, 199,999 of the fields remain and the
  // last 11 are cut.
  EXPECT_EQ(live.root.children.size(), 199'999u) << "the root counts as the first node";
}

}  // namespace
