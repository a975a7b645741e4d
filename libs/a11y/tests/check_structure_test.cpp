// The structure rules of the check: alternate text, tables with their column counting,
// lists and headings, the 200 kept findings and the depth of the walk.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_fixture.hpp"
#include "folium/a11y/check.hpp"

namespace {

using check_fixture::found;
using check_fixture::Pdf;
using check_fixture::said;
using folium_a11y::Finding;
using folium_a11y::Options;
using folium_a11y::Rule;

// A tagged one-page document whose root K is `kids` (direct dictionaries written inline),
// with `role_map` entries; page 1 is object 4.
Pdf tree(const std::string& kids, const std::string& role_map = "") {
  Pdf pdf;
  // An empty role map is left out altogether, so those trees have no RoleMap entry at all.
  pdf.tag("/K " + kids + (role_map.empty() ? "" : " /RoleMap << " + role_map + " >>"));
  pdf.page("/P << /MCID 0 >> BDC BT (a) Tj ET EMC");
  return pdf;
}

std::string el(const std::string& type, const std::string& k = "", const std::string& extra = "") {
  // `k` is pasted in as it stands: "0" is a content number, another el() a single nested kid, and
  // a bracketed text an array. No Pg is written, which is why the messages expected from these
  // trees name no page.
  return "<< /S /" + type + (k.empty() ? "" : " /K " + k) + " " + extra + " >>";
}

TEST(CheckStructure, AlternateTextRules) {
  struct Row {
    const char* what;
    std::string kids;
    std::string role_map;
    Rule rule;
    std::vector<std::string> found;
  };
  // An Alt of spaces counts as none, and ActualText on an ancestor stands in for a missing Alt. Of
  // two nested Alts only the inner one is reported. Types are followed through the role map, so
  // Chart is judged as a Figure, while A and B mapped to each other must end the lookup without
  // becoming one. An OBJR counts as content for one rule and as a hidden annotation for the other.
  const std::vector<Row> rows = {
      {"figure without alt", el("Figure", "0"), "", Rule::FiguresAlternateText,
       {"Figure element: no alternate text"}},
      {"whitespace alt", el("Figure", "0", "/Alt (   )"), "", Rule::FiguresAlternateText,
       {"Figure element: no alternate text"}},
      {"ActualText ancestor", el("Span", el("Figure", "0"), "/ActualText (A chart)"), "",
       Rule::FiguresAlternateText, {}},
      {"nested alt once", el("Sect", el("Figure", "0", "/Alt (inner)"), "/Alt (outer)"), "",
       Rule::NestedAlternateText,
       {"Figure element: its alternate text is inside another element's and will never be read"}},
      {"Chart mapped to Figure", el("Chart", "0"), "/Chart /Figure", Rule::FiguresAlternateText,
       {"Figure element: no alternate text"}},
      {"names mapped to each other", el("A", "0"), "/A /B /B /A", Rule::FiguresAlternateText, {}},
      {"formula", el("Formula", "0"), "", Rule::OtherElementsAlternateText,
       {"Formula element: no alternate text"}},
      {"alt without content", el("Sect", el("P"), "/Alt (x)"), "", Rule::AssociatedWithContent,
       {"Sect element: alternate text on an element with no page content"}},
      {"alt over a link", el("Sect", "<< /Type /OBJR /Obj 6 0 R >>", "/Alt (x)"), "",
       Rule::HidesAnnotation, {"Sect element: alternate text hides an annotation inside it"}},
      {"an OBJR is content", el("Sect", "<< /Type /OBJR /Obj 6 0 R >>", "/Alt (x)"), "",
       Rule::AssociatedWithContent, {}},
  };
  for (const Row& row : rows) {
    Pdf pdf = tree(row.kids, row.role_map);
    pdf.add("<< /Subtype /Link /Rect [0 0 5 5] >>");  // object 6, what the OBJR rows name
    EXPECT_EQ(said(pdf, row.rule), row.found) << row.what;
  }
}

TEST(CheckStructure, TableAndListPlacement) {
  const std::string cell = el("TD", "0");
  struct Row {
    const char* what;
    std::string kids;
    Rule rule;
    std::vector<std::string> found;
  };
  // Placement is judged by the parent element, and several parents may do: a Lbl is accepted in an
  // LI, a TOCI or a Note. An empty table lacks headers and a summary, yet it has no rows that
  // could differ. A summary is found whether A is one dictionary or an array of them, even in an
  // entry without an O.
  const std::vector<Row> rows = {
      {"TR under the root", el("TR", "[" + cell + "]"), Rule::Rows,
       {"TR element: not in a Table, THead, TBody or TFoot"}},
      {"TR in a TBody", el("Table", el("TBody", el("TR", cell))), Rule::Rows, {}},
      {"TD in a Table", el("Table", cell), Rule::ThAndTd, {"TD element: not in a TR"}},
      {"headers missing", el("Table", el("TR", cell)), Rule::Headers,
       {"Table element: no header cells (TH)"}},
      {"empty table", el("Table"), Rule::Headers, {"Table element: no header cells (TH)"}},
      {"empty table is regular", el("Table"), Rule::Regularity, {}},
      {"with a header", el("Table", el("TR", el("TH", "0"))), Rule::Headers, {}},
      {"no summary", el("Table"), Rule::Summary, {"Table element: no summary"}},
      {"summary", el("Table", "", "/A << /O /Table /Summary (Sales) >>"), Rule::Summary, {}},
      {"summary in an array", el("Table", "", "/A [<< /O /Layout >> << /Summary (S) >>]"),
       Rule::Summary, {}},
      {"LI outside a list", el("LI"), Rule::ListItems, {"LI element: not in an L (list)"}},
      {"LI in L", el("L", el("LI")), Rule::ListItems, {}},
      {"Lbl outside LI", el("L", el("Lbl")), Rule::LblAndLBody,
       {"Lbl element: not in an LI (list item)"}},
      {"Lbl in a TOCI", el("TOC", el("TOCI", el("Lbl"))), Rule::LblAndLBody, {}},
      {"Lbl in a Note", el("Note", el("Lbl")), Rule::LblAndLBody, {}},
  };
  for (const Row& row : rows) EXPECT_EQ(said(tree(row.kids), row.rule), row.found) << row.what;
}

std::string row_of(const std::vector<std::string>& cells) {
  std::string k = "[";
  for (const auto& c : cells) k += c + " ";
  return el("TR", k + "]");
}

TEST(CheckStructure, RegularityCountsColumnsWithSpans) {
  const std::string th = el("TH", "0");
  // The attributes go into A, the same place where a table keeps its summary.
  const auto span = [](const std::string& attr) { return el("TD", "0", "/A << " + attr + " >>"); };
  struct Row {
    const char* what;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> found;
  };
  // A cell spanning two rows takes a column in the next one: with /RowSpan 2 the second row has 1
  // + 1 = 2 columns, like the first. A ColSpan that is zero, negative or not whole counts as 1,
  // 2.0 counts as 2, and 20000 is cut to 10000. The last row therefore compares 10000 columns with
  // 1.
  const std::vector<Row> rows = {
      {"3, 3, 2", {{th, th, th}, {th, th, th}, {th, th}},
       {"Table element: rows have between 2 and 3 columns"}},
      {"a row span fills the next row", {{span("/RowSpan 2"), th}, {th}}, {}},
      {"without the span the rows differ", {{th, th}, {th}},
       {"Table element: rows have between 1 and 2 columns"}},
      {"ColSpan 0 spans one", {{span("/ColSpan 0"), th}, {th, th}}, {}},
      {"ColSpan -3 spans one", {{span("/ColSpan -3"), th}, {th, th}}, {}},
      {"ColSpan 2.5 spans one", {{span("/ColSpan 2.5"), th}, {th, th}}, {}},
      {"ColSpan 2.0 spans two", {{span("/ColSpan 2.0")}, {th, th}}, {}},
      {"ColSpan 20000 spans 10000", {{span("/ColSpan 20000")}, {th}},
       {"Table element: rows have between 1 and 10000 columns"}},
  };
  for (const Row& row : rows) {
    std::string k = "[";
    for (const auto& cells : row.rows) k += row_of(cells) + " ";
    const auto f = found(tree(el("Table", k + "]")), Rule::Regularity);
    std::vector<std::string> messages;
    for (const auto& x : f) messages.push_back(x.message);
    EXPECT_EQ(messages, row.found) << row.what;
    // The raw arguments are checked on one row only. {min} and {max} lead the list although the
    // template itself shows just {ty} and {what}.
    if (!f.empty() && std::string(row.what) == "3, 3, 2") {
      EXPECT_EQ(f[0].template_, "{ty} element: {what}");
      EXPECT_EQ(f[0].args.front(), (folium_a11y::FindingArg{"{min}", "2"}));
      EXPECT_EQ(f[0].args[1], (folium_a11y::FindingArg{"{max}", "3"}));
    }
  }
}

TEST(CheckStructure, HeadingsShouldNotSkipLevels) {
  struct Row {
    std::vector<const char*> headings;
    std::vector<std::string> found;
  };
  // A heading may go at most one level deeper than the one before it, and the first must be an H1.
  // Going back up is free, so H2 followed by H1 is fine. H and H7 are not counted as levels: in
  // the last row H1 is still the first heading.
  const std::vector<Row> rows = {
      {{"H1", "H3"}, {"H3 element: H3 follows an H1; headings should not skip levels"}},
      {{"H2"}, {"H2 element: the first heading is an H2; headings should not skip levels"}},
      {{"H1", "H2", "H1", "H2"}, {}},
      {{"H1", "H2", "H3", "H2", "H1"}, {}},
      {{"H", "H7", "H1"}, {}},
  };
  for (const Row& row : rows) {
    std::string k = "[";
    for (const char* h : row.headings) k += el(h, "0") + " ";
    const auto f = found(tree(k + "]"), Rule::AppropriateNesting);
    std::vector<std::string> messages;
    for (const auto& x : f) messages.push_back(x.message);
    EXPECT_EQ(messages, row.found) << row.headings.size();
  }
  // The H1 and H3 case again, for its arguments: {n} is the level found, 3, and {d} the level it
  // follows, 1.
  const auto f = found(tree("[" + el("H1", "0") + el("H3", "0") + "]"), Rule::AppropriateNesting);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].args[0], (folium_a11y::FindingArg{"{n}", "3"}));
  EXPECT_EQ(f[0].args[1], (folium_a11y::FindingArg{"{d}", "1"}));
}

TEST(CheckStructure, FindingsNameTheirPageAndElement) {
  Pdf pdf;
  // Written out because tag() must name the figure before it is added. The root takes 3, the
  // figure 4, the content stream 5 and the page 6, which the figure's Pg relies on; an object
  // added in between would break both numbers.
  const int figure = 4;
  pdf.tag("/K [" + Pdf::ref(figure) + "]");
  pdf.add("<< /S /Figure /K 0 /Pg 6 0 R >>");
  pdf.page("/Figure << /MCID 0 >> BDC 0 0 m 100 100 l S EMC");
  const auto f = found(pdf, Rule::FiguresAlternateText);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].message, "Figure element on page 1: no alternate text");
  EXPECT_EQ(f[0].template_, "{ty} element on page {p}: {what}");
  EXPECT_EQ(f[0].page, 0u);
  EXPECT_EQ(f[0].element, (folium_cos::object::ObjRef{4, 0}));
  // The figure's drawing on its page is the area to highlight.
  ASSERT_TRUE(f[0].rect.has_value());
  // The rectangle must have a width and a height. The line ends at 100, and the right edge may lie
  // up to 1 beyond it.
  EXPECT_LT((*f[0].rect)[0], (*f[0].rect)[2]);
  EXPECT_LT((*f[0].rect)[1], (*f[0].rect)[3]);
  EXPECT_LE((*f[0].rect)[2], 101.0);
}

TEST(CheckStructure, TwoHundredFindingsAreKeptOfTwoHundredAndFifty) {
  Pdf pdf;
  // tag() itself uses the next number for the root, so the figures start one after it.
  const int first = pdf.next() + 1;
  std::string k = "[";
  for (int i = 0; i < 250; ++i) k += Pdf::ref(first + i) + " ";
  pdf.tag("/K " + k + "]");
  for (int i = 0; i < 250; ++i) pdf.add("<< /S /Figure /K " + std::to_string(i) + " >>");
  pdf.page("");
  const auto report = folium_a11y::check(pdf.open(), Options{});
  const auto& f = report.result(Rule::FiguresAlternateText)->findings;
  // 200 findings are kept and one closing line counts the rest, 250 - 200 = 50. The checks below
  // show that the kept ones are the first 200 in the order of the root's K.
  ASSERT_EQ(f.size(), 201u);
  EXPECT_EQ(f[0].element, (folium_cos::object::ObjRef{static_cast<std::uint32_t>(first), 0}));
  EXPECT_EQ(f[199].element,
            (folium_cos::object::ObjRef{static_cast<std::uint32_t>(first + 199), 0}));
  EXPECT_EQ(f[200].message, "\u2026 and 50 more");
}

// Builds the element directly as an object, without the PDF text that el() writes, so nesting
// isn't limited by a parser. `kids` is moved in, which keeps deep trees from being copied at each
// level.
folium_cos::object::Dict element(std::string_view type, folium_cos::object::Object kids) {
  folium_cos::object::Dict d;
  d.set("S", folium_cos::object::Object::name(type));
  d.set("K", std::move(kids));
  return d;
}

std::size_t figures_without_alt(folium_cos::object::Object root_kids) {
  using folium_cos::object::Object;
  // The tree root is added first because the catalog needs its reference. Nothing here sets
  // MarkInfo: the figure rule has only the StructTreeRoot entry to go by.
  auto doc = folium_cos::document::Document::new_empty();
  folium_cos::object::Dict root;
  root.set("Type", Object::name("StructTreeRoot"));
  root.set("K", std::move(root_kids));
  const auto ref = doc.add(Object(std::move(root)));
  const auto catalog = *doc.root();
  EXPECT_TRUE(doc.update_dict(catalog.num, catalog.gen,
                              [&](folium_cos::object::Dict& c) { c.set("StructTreeRoot", Object(ref)); }));
  const auto report = folium_a11y::check(doc, Options{});
  return report.result(Rule::FiguresAlternateText)->findings.size();
}

TEST(CheckStructure, TheWalkReadsTwoHundredAndFiftySixLevels) {
  using folium_cos::object::Object;
  // Elements holding each other directly in K (deeper than a file's syntax may nest, so
  // built in memory): the 257th is at depth 256 and read, the 258th is not.
  for (int count : {257, 258}) {
    // The tree grows from the inside out: the Figure comes first and each turn wraps it in one
    // more Div. With 257 elements the outermost is at depth 0 and the Figure at 256. Only the
    // Figure can give a finding, so 1 or 0 tells whether the walk reached it.
    Object k(element("Figure", Object(0)));
    for (int i = 1; i < count; ++i) k = Object(element("Div", std::move(k)));
    EXPECT_EQ(figures_without_alt(std::move(k)), count == 257 ? 1u : 0u) << count;
  }
  // Each array level adds one; a reference adds nothing.
  for (int count : {129, 130}) {
    Object k(element("Figure", Object(0)));
    // Each turn now adds two levels, the array and the Div around it. With 129 elements the Figure
    // lies at 2 * 128 = 256 and is read; with 130 it lies at 258 and is not.
    for (int i = 1; i < count; ++i)
      k = Object(element("Div", Object(folium_cos::object::Array{std::move(k)})));
    EXPECT_EQ(figures_without_alt(std::move(k)), count == 129 ? 1u : 0u) << count;
  }
}

TEST(CheckStructure, SharedAndLoopingElementsAreWalkedOnce) {
  Pdf pdf;
  // The root lists object 4 twice and the figure also holds itself, so a walk that kept no record
  // of visited elements would report it again or never end.
  pdf.tag("/K [4 0 R 4 0 R]");
  pdf.add("<< /S /Figure /K [0 4 0 R] >>");
  pdf.page("");
  EXPECT_EQ(found(pdf, Rule::FiguresAlternateText).size(), 1u);
}

TEST(CheckStructure, NoTreeOrNoKidsFindsNothing) {
  Pdf bare;
  // The document is marked as tagged but its root has no K. With no elements there is nothing to
  // lack an Alt, a header cell or a heading level.
  bare.tag();
  bare.page("");
  for (Rule r : {Rule::FiguresAlternateText, Rule::Headers, Rule::AppropriateNesting})
    EXPECT_TRUE(found(bare, r).empty());
}

}  // namespace
