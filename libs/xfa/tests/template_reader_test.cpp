// The template reader: finding the template, the node tree, page sets, occurrences, saved
// form state, page-number fields and the four refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "folium/xfa/parse.hpp"

namespace {

using namespace folium_xfa::model;
using folium_xfa::parse::parse;

const std::string kNs = "http://www.xfa.org/schema/xfa-template/3.3/";

// The body goes in unescaped, so callers pass ready markup. The namespace makes the element
// recognisable as a template even when it holds no subform.
std::string in_template(const std::string& body) {
  return "<template xmlns=\"" + kNs + "\">" + body + "</template>";
}

// For texts that must parse. A fatal gtest assertion needs a function returning void, so a failure
// is recorded with EXPECT and an empty Template lets the caller go on.
Template read(const std::string& text) {
  auto r = parse(text);
  // error() is evaluated only when there is no value.
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message());
  return r ? r->form : Template{};
}

// Wraps inner in the given number of elements of one name: nested("a", 2, "x") gives
// <a><a>x</a></a>, and zero levels give inner alone.
std::string nested(const std::string& name, int levels, const std::string& inner = "") {
  std::string open, close;
  for (int i = 0; i < levels; ++i) {
    open += "<" + name + ">";
    close = "</" + name + ">" + close;
  }
  return open + inner + close;
}

// The reasons are nesting too deep, XML that is not accepted, no template element, and a template
// without a root subform. Whole messages are compared, so the byte offsets and depths in them
// count too.
TEST(XfaTemplateReader, RefusesWithItsFourReasons) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The depth counts each open element: the template, the subform and 1023 more make 1025. In the
  // third case <template> and <subform> take 10 and 9 bytes, which puts the wrong end tag at byte
  // 19. The last two cases differ in the namespace: under a foreign one a template with just a
  // pageSet is not recognised at all, under the XFA one it is found and then lacks its subform.
  const std::vector<Case> cases = {
      {in_template("<subform>" + nested("a", 1023) + "</subform>"),
       "the XFA template could not be read: the template nests XML elements 1025 deep, past the "
       "1024 the reader accepts"},
      {"<!DOCTYPE t [<!ENTITY x \"y\">]>" + in_template("<subform/>"),
       "the XFA template could not be read: template XML: a document type declaration is not "
       "accepted (byte 0)"},
      {"<template><subform></template>",
       "the XFA template could not be read: template XML: the end tag at byte 19 does not match "
       "its element"},
      {"<xdp><other/></xdp>", "the XFA template could not be read: no <template> element"},
      {"<template xmlns=\"urn:other\"><pageSet/></template>",
       "the XFA template could not be read: no <template> element"},
      {in_template("<pageSet/>"),
       "the XFA template could not be read: the template has no root subform"},
  };
  for (const auto& c : cases) {
    const auto r = parse(c.text);
    // Cutting the text to 80 characters keeps the deeply nested case from flooding the failure
    // output.
    ASSERT_FALSE(r.has_value()) << c.text.substr(0, 80);
    EXPECT_EQ(r.error().kind(), folium_xfa::XfaError::Kind::Template);
    EXPECT_EQ(r.error().message(), c.message);
  }
  // 1024 levels are read: the template, the root subform and 1022 more.
  EXPECT_TRUE(parse(in_template("<subform>" + nested("a", 1022) + "</subform>")).has_value());
}

// A data packet that is not well-formed (bare "&", as filled in by hand) leaves the form
// readable with no data and a warning; a damaged template is still refused, and so is a
// damaged data packet when something else is damaged too.
TEST(XfaTemplateReader, ADamagedDataPacketGivesTheFormWithoutItsData) {
  const std::string form = in_template(
      "<subform name=\"form1\"><field name=\"name\"/><field name=\"city\"/></subform>");
  const std::string data_ns = "http://www.xfa.org/schema/xfa-data/1.0/";
  // warned is compared only for texts that are read; a refused text leaves no result to hold
  // warnings.
  struct Case {
    std::string text;
    bool read;
    bool warned;
  };
  // The first two rows damage just the data, once inside an xdp wrapper with a prefixed end tag
  // containing a space, once as a bare sibling of the template. The third is well-formed and must
  // not warn. The fourth damages the template as well, and the fifth never closes datasets, so
  // neither is read.
  const std::vector<Case> cases = {
      {"<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">\n" + form +
           "\n<xfa:datasets xmlns:xfa=\"" + data_ns +
           "\"><xfa:data><form1><name>Smith & Sons</name><city>A&B</city></form1></xfa:data>"
           "</xfa:datasets >\n</xdp:xdp>\n",
       true, true},
      {form + "\n<datasets><data><form1><name>R&D</name></form1></data></datasets>\n", true, true},
      {form + "\n<xfa:datasets xmlns:xfa=\"" + data_ns +
           "\"><xfa:data><form1><name>ok</name></form1></xfa:data></xfa:datasets>\n",
       true, false},
      {"<template><subform name=\"form1\"></template>\n<datasets><data>&</data></datasets>",
       false, false},
      {form + "\n<datasets><data>&</data>", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto r = parse(c.text);
    ASSERT_EQ(r.has_value(), c.read) << (r ? "" : r.error().message());
    if (!r) continue;
    // The size is asserted before children[1] is used, and shows that dropping the data took no
    // template nodes with it.
    ASSERT_EQ(r->form.root.children.size(), 2u) << "the template's fields are there";
    EXPECT_EQ(r->form.root.children[1].common().name, "city");
    const bool warned = std::ranges::find(r->warnings, folium_xfa::parse::kDamagedDataWarning) !=
                        r->warnings.end();
    EXPECT_EQ(warned, c.warned);
  }
}

// A text nested a million deep is measured and refused before any tree is built.
TEST(XfaTemplateReader, AMillionNestedElementsAreRefusedBeforeReading) {
  // None of these elements is closed, yet the expected error is the depth, 1 + 1 + 1000000, so the
  // depth check has to come ahead of any complaint about missing end tags.
  std::string text = "<template><subform>";
  for (int i = 0; i < 1000000; ++i) text += "<a>";
  const auto r = parse(text);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(),
            "the XFA template could not be read: the template nests XML elements 1000002 deep, "
            "past the 1024 the reader accepts");
}

// A template without a namespace is accepted because it has a subform child. In the second text
// the first template has a foreign namespace and no subform, so the search passes over it to the
// prefixed one; there the first subform becomes the root and the later one is ignored.
TEST(XfaTemplateReader, FindsTheTemplateByNamespaceOrByItsSubform) {
  const Template plain = read("<xdp><template><subform name=\"plain\"/></template></xdp>");
  EXPECT_EQ(plain.root.common.name, "plain");
  const Template searched =
      read("<xdp><template xmlns=\"urn:x\"><pageSet/></template><t:template xmlns:t=\"" + kNs +
           "\"><subform name=\"second\"/><subform name=\"unread\"/></t:template></xdp>");
  EXPECT_EQ(searched.root.common.name, "second");
}

// The page set stands beside the root subform, not in it, and still ends up in root.page_set. A
// page area without a medium is 612 by 792 points, and without a contentArea it gets one covering
// the whole page.
TEST(XfaTemplateReader, TheTemplatesPageSetServesARootWithoutOne) {
  const Template t =
      read(in_template("<pageSet><pageArea name=\"\"/></pageSet><subform name=\"root\"/>"));
  ASSERT_TRUE(t.root.page_set.has_value());
  ASSERT_EQ(t.root.page_set->page_areas.size(), 1u);
  EXPECT_EQ(t.root.page_set->page_areas[0].name, std::string());
  EXPECT_EQ(t.root.page_set->page_areas[0].width, 612);
  EXPECT_EQ(t.root.page_set->page_areas[0].content_areas, (std::vector<Rect>{{0, 0, 612, 792}}));
}

// Lengths come out in points, 72 to the inch, and a bare number is already in points.
TEST(XfaTemplateReader, PageSetsPageAreasAndContentAreas) {
  const Template t = read(in_template(
      "<subform><pageSet><pageArea name=\"first\"/></pageSet>"
      "<pageSet><pageArea name=\"a\"><medium short=\"8.5in\" long=\"11in\" "
      "orientation=\"landscape\"/>"
      "<contentArea x=\"1in\" w=\"2000\" h=\"0\"/><draw name=\"d\"/><occur min=\"2\"/></pageArea>"
      "<pageSet><pageArea name=\"nested\"><medium short=\"0\"/><occur "
      "max=\"-1\"/></pageArea></pageSet>"
      "<pageArea name=\"b\"/></pageSet></subform>"));
  ASSERT_TRUE(t.root.page_set.has_value());
  const auto& areas = t.root.page_set->page_areas;
  ASSERT_EQ(areas.size(), 3u);  // the second page set wins; its own areas come first
  // Areas directly in the page set precede those of nested sets, so b comes before nested although
  // it is written after it.
  EXPECT_EQ(areas[0].name, "a");
  EXPECT_EQ(areas[1].name, "b");
  EXPECT_EQ(areas[2].name, "nested");
  // Landscape puts the long edge across: 11in is 792 wide and 8.5in is 612 high.
  EXPECT_EQ(areas[0].width, 792);
  EXPECT_EQ(areas[0].height, 612);
  // The width 2000 is cut to 792 and the height 0 raised to 1. The x offset of 72 is not taken off
  // the width, so the area may reach past the page edge.
  EXPECT_EQ(areas[0].content_areas, (std::vector<Rect>{{72, 0, 792, 1}}));
  // The medium, contentArea and occur elements are properties of the page area, so the draw is its
  // one node.
  ASSERT_EQ(areas[0].nodes.size(), 1u);
  EXPECT_EQ(areas[0].nodes[0].kind(), Node::Kind::Draw);
  // A min of 2 without a max lifts the max to 2, no occur at all gives 1, and a max of -1 means no
  // limit, held as nullopt.
  EXPECT_EQ(areas[0].occur_max, 2u);
  EXPECT_EQ(areas[1].occur_max, 1u);
  // A short edge of 0 is raised to 1, so the page keeps a positive width.
  EXPECT_EQ(areas[2].width, 1);
  EXPECT_EQ(areas[2].occur_max, std::nullopt);
}

// Whatever the attributes say, the result keeps min <= initial <= max, with an absent max meaning
// unlimited.
TEST(XfaTemplateReader, OccurrencesAreBoundedAndConsistent) {
  struct Case {
    std::string occur;
    std::uint32_t min;
    std::optional<std::uint32_t> max;
    std::uint32_t initial;
  };
  // A missing or unreadable max becomes the larger of 1 and min: min -4 is raised to 0 and gives
  // max 1, while min " 3 " with max "x" gives 3. A max below min is raised to it, so 5 and 2 give
  // 5 and 5. A min of 2000 is capped at 1000. An initial outside the range moves to the nearer
  // end: 7 with max 3 gives 3.
  const std::vector<Case> cases = {
      {"", 1, 1, 1},
      {"<occur min=\"0\" max=\"0\"/>", 0, 0, 0},
      {"<occur min=\"5\" max=\"2\"/>", 5, 5, 5},
      {"<occur min=\"2000\"/>", 1000, 1000, 1000},
      {"<occur max=\"-1\"/>", 1, std::nullopt, 1},
      {"<occur initial=\"0\" min=\"1\"/>", 1, 1, 1},
      {"<occur initial=\"7\" max=\"3\"/>", 1, 3, 3},
      {"<occur min=\"-4\"/>", 0, 1, 0},
      {"<occur min=\" 3 \" max=\"x\"/>", 3, 3, 3},
  };
  for (const auto& c : cases) {
    const Template t = read(in_template("<subform>" + c.occur + "</subform>"));
    EXPECT_EQ(t.root.occur_min, c.min) << c.occur;
    EXPECT_EQ(t.root.occur_max, c.max) << c.occur;
    EXPECT_EQ(t.root.occur_initial, c.initial) << c.occur;
  }
}

TEST(XfaTemplateReader, SubformPropertiesAndNodeKinds) {
  const Template t = read(in_template(
      "<subform layout=\"table\" columnWidths=\"10 bad -5 1in\"><breakBefore "
      "targetType=\"pageArea\"/>"
      "<overflow leader=\"\"/><subformSet><subform/></subformSet><area><field/></area>"
      "<exclGroup layout=\"tb\"><field name=\"r1\"/><draw/><field name=\"r2\"/>"
      "<assist><toolTip> pick "
      "</toolTip></assist></exclGroup><unknown/><draw><value><text>hi</text></value></draw>"
      "</subform>"));
  EXPECT_EQ(t.root.layout, Layout::Table);
  // Four entries give three widths: one of the two bad entries is dropped and the other becomes 0.
  // The 1in entry, written fourth, therefore ends up as the third column.
  EXPECT_EQ(t.root.column_widths, (std::vector<double>{10, 0, 72}));
  EXPECT_TRUE(t.root.break_before);
  EXPECT_FALSE(t.root.break_after);
  // An empty leader name counts as no leader.
  EXPECT_EQ(t.root.overflow_leader, std::nullopt);
  // The subformSet, area, exclGroup and draw each give a child; the break, the overflow and the
  // unknown element give none.
  ASSERT_EQ(t.root.children.size(), 4u);
  EXPECT_EQ(t.root.children[0].subform()->layout, Layout::Tb);
  EXPECT_EQ(t.root.children[1].area()->children.size(), 1u);
  const ExclGroup* g = t.root.children[2].excl_group();
  ASSERT_NE(g, nullptr);
  // The draw between the two fields is left out of the group.
  EXPECT_EQ(g->fields.size(), 2u);
  EXPECT_EQ(g->tool_tip, "pick");
  EXPECT_EQ(g->layout, Layout::Tb);
  EXPECT_EQ(t.root.children[3].draw()->value, Value(std::string("hi")));

  // A breakAfter without a targetType still counts as a break. The before side is written both as
  // the attribute of a break element and as breakBefore with an unfamiliar target.
  const Template broken =
      read(in_template("<subform><break before=\"contentArea\"/><breakAfter/><breakBefore "
                       "targetType=\"x\"/></subform>"));
  EXPECT_TRUE(broken.root.break_before);
  EXPECT_TRUE(broken.root.break_after);
}

// Unlike the limit of 1024 XML elements, which refuses the whole text, this one cuts the tree and
// keeps the rest of the form.
TEST(XfaTemplateReader, NodesPastSixtyFourLevelsAreDropped) {
  const Template t = read(in_template("<subform>" + nested("subform", 70) + "</subform>"));
  std::size_t depth = 0;
  const Subform* s = &t.root;
  // Each step goes one subform down from the root, so depth counts the levels below it: 70 are
  // written and 64 remain.
  while (!s->children.empty()) {
    s = s->children[0].subform();
    ++depth;
  }
  EXPECT_EQ(depth, 64u);
}

// Saved nodes are paired with template nodes by name and, among equal names, by order: the first A
// with the first, the second with the second. The third saved A has no partner and must not hide
// either field. The unnamed outer subform pairs with the unnamed root.
TEST(XfaTemplateReader, TheSavedFormStateReachesTheNodesItNames) {
  const std::string form =
      "<form xmlns=\"http://www.xfa.org/schema/xfa-form/2.8/\"><subform presence=\"hidden\">"
      "<field name=\"A\" "
      "access=\"readOnly\"><caption><value><text>Saved</text></value></caption></field>"
      "<field name=\"A\" access=\"locked\" "
      "presence=\"invisible\"><value><text>no</text></value></field>"
      "<field name=\"A\" presence=\"hidden\"/><draw name=\"\" presence=\"hidden\"/>"
      "<subform name=\"S\"><draw name=\"D\" presence=\"inactive\"/></subform>"
      "</subform></form>";
  const Template t = read(
      "<xdp>" +
      in_template(
          "<subform><field name=\"A\"><caption><value><text>Label</text></value></caption></field>"
          "<field name=\"A\"><value><text>kept</text></value></field>"
          "<subform name=\"S\"><draw name=\"D\"/></subform></subform>") +
      form + "</xdp>");
  EXPECT_EQ(t.root.common.presence, Presence::Hidden);
  const Field* first = t.root.children[0].field();
  const Field* second = t.root.children[1].field();
  EXPECT_EQ(first->access, Access::ReadOnly);
  // The saved caption replaces the template's label, whereas a saved field value is not taken
  // over: the second field still has "kept", not "no".
  EXPECT_EQ(first->caption->value, Value(std::string("Saved")));
  EXPECT_EQ(first->common.presence, Presence::Visible);
  // "locked" is not a known access, so the field stays open, while the presence on the same
  // element is still applied.
  EXPECT_EQ(second->access, Access::Open);
  EXPECT_EQ(second->common.presence, Presence::Invisible);
  EXPECT_EQ(second->value, Value(std::string("kept")));
  EXPECT_EQ(t.root.children[2].subform()->children[0].common().presence, Presence::Inactive);
}

// A field is collected when it has an id and a ready or layoutReady script that asks for the page
// or the page count. Missing id, a click event, or membership of an exclGroup each keep a field
// out.
TEST(XfaTemplateReader, FieldsShowingPageNumbersAreCollectedByTheirId) {
  // id is passed as a whole attribute with its leading space, so an empty string gives a field
  // without one.
  auto field = [](const std::string& id, const std::string& activity, const std::string& script) {
    return "<field" + id + "><event activity=\"" + activity + "\"><script>" + script +
           "</script></event></field>";
  };
  const Template t = read(in_template(
      "<subform>" +
      field(" id=\"count\"", "layoutReady",
            "this.rawValue = xfa.layout.pageCount() + layout.page(this)") +
      field(" id=\"page\"", "ready", "layout.absPage(this)") +
      field("", "layoutReady", "pageCount") + field(" id=\"click\"", "click", "pageCount") +
      "<exclGroup><field id=\"inGroup\"><event "
      "activity=\"ready\"><script>pageCount</script></event></field></exclGroup>"
      "<pageSet><pageArea>" +
      field(" id=\"footer\"", "layoutReady", "layout.page(this)") +
      "</pageArea></pageSet></subform>"));
  // The count script calls both pageCount and page, and the count wins. Order matters in the
  // comparison: the body's fields come first, then the page area's footer.
  const std::vector<std::pair<std::string, PageRole>> expected = {{"count", PageRole::PageCount},
                                                                  {"page", PageRole::PageNumber},
                                                                  {"footer", PageRole::PageNumber}};
  EXPECT_EQ(t.page_roles, expected);
}

TEST(XfaTemplateReader, ReadsTheFieldsOfAFullTemplate) {
  // parse is called directly because read would discard the warnings.
  const auto r = parse(
      in_template("<subform name=\"form1\"><field name=\"Pick\"><ui><choiceList/></ui><items>" +
                  [] {
                    // One item more than the 1000 that are kept, so the list is cut and the single
                    // warning names the field.
                    std::string s;
                    for (int i = 0; i < 1001; ++i) s += "<text>x</text>";
                    return s;
                  }() +
                  "</items></field></subform>"));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->warnings,
            (std::vector<std::string>{
                "the choice list Pick has more than 1000 items; the rest are left out"}));
}

}  // namespace
