// The XFA script host: the node table it flattens from the form, the merging and caps of
// its effects with their notes, its instance operations, and SOM resolution over it.

#include <gtest/gtest.h>

#include <string>

#include "formcalc_form.hpp"

namespace {

using namespace folium_js::xfa;
using formcalc_test::field;
using formcalc_test::repeated;
using formcalc_test::subform;

// form1: three rows (no maximum, minimum 0) each with a cell; a subform total holding a
// field total; a subform sub with a field here; a field far.
XfaNode som_form() {
  XfaNode row = repeated("row", {field("cell")}, std::nullopt, 0);
  XfaNode form = subform("form1", {row, row, row, subform("total", {field("total", "in")}),
                                   subform("sub", {field("here")}), field("far", "x")});
  // The three rows are copies of one node, so numbering waits until the tree is whole and each
  // copy has its place.
  formcalc_test::number(form, "");
  return form;
}

// Keeps the order of `found`, so comparisons check order as well as content. The indices must come
// from the same host, as they are used without a range check.
std::vector<std::string> soms(const XHost& host, const std::vector<std::size_t>& found) {
  std::vector<std::string> out;
  for (std::size_t i : found) out.push_back(host.nodes[i].som);
  return out;
}

// Parents come before their children in the table: 0 is the root, 1 is form1, 2 the first row and
// 3 its cell. Later tests use these positions directly, so a change to `som_form` can break them.
TEST(XfaHost, TheTableIsTheFormUnderARoot) {
  const XHost host(som_form(), "form1[0].sub[0].here[0]", "T", 0, 1);
  // Stops the test here if the table is too short for the fixed indices below.
  ASSERT_GE(host.nodes.size(), 2u);
  EXPECT_EQ(host.nodes[0].name, "form");
  EXPECT_EQ(host.nodes[0].kind, NodeKind::Form);
  EXPECT_EQ(host.nodes[0].children, std::vector<std::size_t>{1});
  EXPECT_EQ(host.nodes[1].name, "form1");
  EXPECT_EQ(host.nodes[host.current].som, "form1[0].sub[0].here[0]");
  EXPECT_EQ(host.nodes[1].presence, "visible");
  EXPECT_EQ(host.nodes[1].access, "open");
  // No node of that SOM, or the empty SOM, which only the root has: the top subform.
  EXPECT_EQ(XHost(som_form(), "nothing", "", 0, 1).current, 1u);
  EXPECT_EQ(XHost(som_form(), "", "", 0, 1).current, 1u);
}

// The 70 nested subforms sit at depths 1 to 70 and the leaf at 71, so the leaf is cut off. Its SOM
// then matches no node, and the current node falls back to the top subform at index 1.
TEST(XfaHost, AFormDeeperThanTheCapIsCut) {
  XfaNode deep = field("leaf");
  for (int i = 0; i < 70; ++i) deep = subform("s", {std::move(deep)});
  formcalc_test::number(deep, "");
  // One name here and 69 from the loop make the 70 subforms above the leaf.
  std::string leaf_som = "s[0]";
  for (int i = 0; i < 69; ++i) leaf_som += ".s[0]";
  leaf_som += ".leaf[0]";
  const XHost host(std::move(deep), leaf_som, "", 0, 1);
  // The root at depth 0 and the chain down to depth 64.
  EXPECT_EQ(host.nodes.size(), 65u);
  EXPECT_EQ(host.current, 1u);
}

// A later value for the same SOM replaces the earlier one in place, even with a presence change
// recorded in between. A reset ends that: a value set after it needs its own entry, or applying
// the effects in order would let the reset undo it.
TEST(XfaHost, EffectsMergeUntilAStructuralChange) {
  XHost host(som_form(), "", "", 0, 1);
  // Five times the cap of 10000 changes, yet no note appears at the end, since merged values take
  // up a single entry.
  for (int i = 0; i < 50000; ++i) host.push(effect::SetValue{"a", std::to_string(i)});
  ASSERT_EQ(host.effects().size(), 1u);
  EXPECT_EQ(host.effects()[0], XfaEffect(effect::SetValue{"a", "49999"}));
  host.push(effect::SetPresence{"a", "hidden"});
  host.push(effect::ResetData{{"x"}});
  host.push(effect::SetValue{"a", "after"});
  host.push(effect::SetValue{"a", "again"});
  const std::vector<XfaEffect> expected = {effect::SetValue{"a", "49999"},
                                           effect::SetPresence{"a", "hidden"},
                                           effect::ResetData{{"x"}}, effect::SetValue{"a", "again"}};
  EXPECT_EQ(host.effects(), expected);
  EXPECT_TRUE(host.notes().empty());
}

TEST(XfaHost, CapsDropAndCountWithNotes) {
  XHost host(som_form(), "", "", 0, 1);
  // Every SOM is different, so nothing merges and five pushes go over the cap.
  for (int i = 0; i < 10'005; ++i) host.push(effect::SetValue{std::to_string(i), "v"});
  EXPECT_EQ(host.effects().size(), 10'000u);
  for (int i = 0; i < 1'001; ++i) host.console_line("line");
  EXPECT_EQ(host.console().size(), 1'000u);
  // The value cap keeps 65,536 characters and cuts one more.
  const std::size_t cell = 3;
  ASSERT_EQ(host.nodes[cell].name, "cell");
  // With the effect list already full, this call and the next one still change the table, but
  // their effects are dropped. Together with the five pushes above that makes the 7 in the first
  // note.
  EXPECT_TRUE(host.set_value(cell, std::string(65'536, 'v')));
  EXPECT_EQ(host.nodes[cell].value.size(), 65'536u);
  EXPECT_TRUE(host.set_value(cell, std::string(65'537, 'w')));
  EXPECT_EQ(host.nodes[cell].value, std::string(65'536, 'w'));
  // The notes come in a fixed order, changes, console lines, cut values, whichever limit was
  // reached first.
  const std::vector<std::string> notes = {
      "the script made more than 10000 changes; 7 more were left out",
      "the script printed more than 1000 console lines; 1 more were left out",
      "the script set 1 value(s) longer than 65536 characters; they were cut"};
  EXPECT_EQ(host.notes(), notes);
}

TEST(XfaHost, ClipCountsCharactersNotBytes) {
  EXPECT_EQ(clip(std::string(4096, 'a')), std::string(4096, 'a'));
  EXPECT_EQ(clip(std::string(4097, 'a')), std::string(4096, 'a') + "\u2026");
  std::string wide;
  // Each character takes two bytes in UTF-8, so cutting at 4096 characters must keep 8192 bytes
  // and never split a pair. The ellipsis is added on top of the 4096.
  for (int i = 0; i < 4097; ++i) wide += "\xc3\xa9";
  const std::string clipped = clip(wide);
  EXPECT_EQ(clipped, wide.substr(0, 2 * 4096) + "\u2026");
  // The flag tells whether anything was cut; a value exactly at the limit is returned whole.
  const auto [value, cut] = clip_value(std::string(65'536, 'a'));
  EXPECT_FALSE(cut);
  EXPECT_EQ(value.size(), 65'536u);
}

TEST(XfaHost, SetValueOnlyOnLiveFields) {
  XHost host(som_form(), "", "", 0, 1);
  EXPECT_FALSE(host.set_value(1, "x"));                // a subform
  EXPECT_FALSE(host.set_value(host.nodes.size(), "x"));  // outside the table
  // A removed node keeps its slot in the table and is only flagged, so index 3 is still in range
  // and the flag alone must refuse the write.
  host.nodes[3].removed = true;
  EXPECT_FALSE(host.set_value(3, "x"));
  EXPECT_TRUE(host.effects().empty());
}

TEST(XfaHost, InstancesAreAddedAfterTheLastAndRemovedRenumbered) {
  XHost host(som_form(), "", "", 0, 1);
  // Gives the first row's cell a value, so that the empty cell checked below shows a new instance
  // doesn't take over its data.
  host.nodes[3].value = "kept out of the copy";
  const auto added = host.add_instance(1, "row");
  ASSERT_TRUE(added);
  EXPECT_EQ(host.nodes[*added].som, "form1[0].row[3]");
  EXPECT_EQ(host.nodes[host.nodes[*added].children[0]].som, "form1[0].row[3].cell[0]");
  EXPECT_EQ(host.nodes[host.nodes[*added].children[0]].value, "");
  // The new row follows the three old ones among the children, ahead of the subform total, and
  // doesn't go to the end of the list.
  EXPECT_EQ(host.nodes[1].children[3], *added);
  // Removing the first renumbers the rest.
  host.remove_instance(1, "row", 0);
  const auto rows = instances(host.nodes, 1, "row");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(soms(host, rows), (std::vector<std::string>{"form1[0].row[0]", "form1[0].row[1]",
                                                         "form1[0].row[2]"}));
  // The last instance is never removed; the run's additions stop at 1000.
  host.set_instances(1, "row", 0);
  // One row stays although 0 were asked for and the rows' minimum is 0.
  EXPECT_EQ(instances(host.nodes, 1, "row").size(), 1u);
  // The 1000 additions are counted over the whole run. `add_instance` above used one, which leaves
  // 999, and with the one remaining row that makes 1000.
  host.set_instances(1, "row", 5000);
  EXPECT_EQ(instances(host.nodes, 1, "row").size(), 1000u);
  // A field is not repeatable: nothing is added.
  EXPECT_FALSE(host.add_instance(1, "far"));
}

// `found` lists the SOMs in the order they are resolved; an empty list means the expression names
// nothing.
struct SomCase {
  std::string name;
  std::string from;  // SOM of the start node
  std::string text;
  std::vector<std::string> found;
};

TEST(XfaHost, SomExpressionsResolve) {
  const std::string here = "form1[0].sub[0].here[0]";
  const std::vector<std::string> rows = {"form1[0].row[0]", "form1[0].row[1]", "form1[0].row[2]"};
  // The first name is looked for near the start node and then outward through its ancestors, so
  // `far` is found from inside sub. Names after it are looked for only below what was already
  // found, so `sub.far` gives nothing. Several matches that lead to the same node give it once, as
  // the three rows do with their parent.
  const std::vector<SomCase> cases = {
      {"absolute", here, "xfa.form.form1.sub.here", {here}},
      {"$form", here, "$form.form1.sub.here", {here}},
      {"record and data anchors", here, "xfa.record.form1", {"form1[0]"}},
      {"datasets anchor", here, "xfa.datasets.data.form1", {"form1[0]"}},
      {"every row", here, "row[*]", rows},
      {"the third row", here, "row[2]", {rows[2]}},
      {"past the rows", here, "row[7]", {}},
      {"a plus index is absolute", here, "row[+1]", {rows[1]}},
      {"a minus index is nothing", here, "row[-1]", {}},
      {"the scope search finds an uncle", here, "far", {"form1[0].far[0]"}},
      {"a later name never searches ancestors", here, "sub.far", {}},
      {"this.parent", here, "this.parent", {"form1[0].sub[0]"}},
      {"parent ignores its index", here, "parent[3]", {"form1[0].sub[0]"}},
      {"the outer of two nested totals", "", "$form..total", {"form1[0].total[0]"}},
      {"$data is no anchor", here, "$data.x", {}},
      {"$template is no anchor", here, "$template.x", {}},
      {"$host names nothing", here, "$host", {}},
      {"empty text is the start", here, "", {here}},
      {"blanks are the start", here, "   ", {here}},
      {"an anchor with an index names nothing", here, "this[0]", {}},
      {"the common parent once", here, "row[*].parent", {"form1[0]"}},
  };
  const XHost host(som_form(), "", "", 0, 1);
  for (const SomCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty `from` means the root, whose SOM is empty. A SOM that matches no node would also
    // leave 0 and start at the root without a failure, so spell new cases with care.
    std::size_t from = 0;
    for (std::size_t i = 0; i < host.nodes.size(); ++i)
      if (host.nodes[i].som == c.from) from = i;
    EXPECT_EQ(soms(host, resolve_som(host, from, c.text)), c.found);
  }
}

TEST(XfaHost, DescendantsStopAtTheFirstMatchAndSkipRemoved) {
  XHost host(som_form(), "", "", 0, 1);
  EXPECT_EQ(soms(host, descendants_named(host.nodes, 0, "cell", 0)),
            (std::vector<std::string>{"form1[0].row[0].cell[0]", "form1[0].row[1].cell[0]",
                                      "form1[0].row[2].cell[0]"}));
  host.nodes[2].removed = true;  // the first row
  // Only the row is flagged, not its cell, so the search must pass over the whole branch of a
  // removed node.
  EXPECT_EQ(descendants_named(host.nodes, 0, "cell", 0).size(), 2u);
  // A start index outside the table gives an empty result.
  EXPECT_TRUE(descendants_named(host.nodes, host.nodes.size(), "cell", 0).empty());
}

}  // namespace
