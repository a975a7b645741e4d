// The structure tree after redaction: which marked-content sections changed or emptied,
// and how the elements pointing at them are edited.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "folium/cos/names.hpp"
#include "folium/redact/tags.hpp"
#include "folium/testing/cos_documents.hpp"

namespace {

using namespace folium_cos::names;
namespace tags = folium_redact::tags;
using Ids = std::set<std::int64_t>;

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// touched pairs the sections of both contents by MCID and returns two sets: those whose content
// differs, and those that paint nothing in the new content. A section missing there is in both.
TEST(Tags, TouchedSectionsOfOldAndNewContent) {
  const Document doc;
  Dict resources;
  Dict properties;
  Dict p7;
  p7.set("MCID", Object(std::int64_t{7}));
  // "/P /P7 BDC" names its property list instead of writing it out, so section 7 is found only
  // through this entry.
  properties.set("P7", Object(std::move(p7)));
  resources.set("Properties", Object(std::move(properties)));
  // Section 5 only sets a clipping path and paints nothing, so it counts as emptied in every row,
  // even the unchanged one. Section 8 shows text outside BT and ET and still counts as painting.
  const std::string old_content =
      "/P <</MCID 3>> BDC BT (A) Tj ET EMC /P <</MCID 4>> BDC BT (BC) Tj ET EMC "
      "/P <</MCID 5>> BDC 0 0 1 1 re W n EMC /P /P7 BDC 0 0 1 1 re f EMC /P <</MCID 8>> BDC (x) Tj EMC";
  struct Row {
    const char* what;
    std::string new_content;
    // Emptied goes by what is painted, not by the operators left: "[] TJ" empties section 3, while
    // "[(B) -500] TJ" still shows B, so section 4 is only changed.
    Ids changed, emptied;
  } rows[] = {
      {"unchanged", old_content, {}, {5}},
      {"text of section 3 removed completely",
       "/P <</MCID 3>> BDC BT [] TJ ET EMC /P <</MCID 4>> BDC BT (BC) Tj ET EMC "
       "/P <</MCID 5>> BDC 0 0 1 1 re W n EMC /P /P7 BDC 0 0 1 1 re f EMC /P <</MCID 8>> BDC (x) Tj EMC",
       {3}, {3, 5}},
      {"section 4 partly removed, 7 gone, 8 emptied",
       "/P <</MCID 3>> BDC BT (A) Tj ET EMC /P <</MCID 4>> BDC BT [(B) -500] TJ ET EMC "
       "/P <</MCID 5>> BDC 0 0 1 1 re W n EMC /P <</MCID 8>> BDC EMC",
       {4, 7, 8}, {5, 7, 8}},
      {"nothing left", "", {3, 4, 5, 7, 8}, {3, 4, 5, 7, 8}},
  };
  for (const auto& row : rows) {
    const auto [changed, emptied] = tags::touched(doc, resources, bytes(old_content), bytes(row.new_content));
    EXPECT_EQ(changed, row.changed) << row.what;
    EXPECT_EQ(emptied, row.emptied) << row.what;
  }
  // A section nested in another belongs to both.
  const auto nested = tags::by_mcid(doc, resources, bytes("/P <</MCID 1>> BDC /Q <</MCID 2>> BDC 0 0 1 1 re f EMC EMC"));
  ASSERT_EQ(nested.size(), 2u);
  EXPECT_TRUE(nested.at(1).paints);
  EXPECT_EQ(nested.at(1).bytes, nested.at(2).bytes);
}

// A tagged two-page document: element 6 on page 3 with K as given, and its siblings.
Document tagged(const std::string& k, const std::string& more_kids = "") {
  // Objects are numbered from 1 by their place in this list, and the references rely on that
  // order. Element 7 repeats MCID 3 because the number is unique only within one content stream.
  // Objects 11 and 12 join the tree only through more_kids.
  return folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 5 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      "<< /Type /Page /Parent 2 0 R >>",
      "<< /Type /Page /Parent 2 0 R >>",
      "<< /Type /StructTreeRoot /K [6 0 R 7 0 R 8 0 R " + more_kids + "] >>",
      "<< /S /P /Pg 3 0 R /K " + k + " /Alt (a) /ActualText (b) /E (c) >>",
      "<< /S /P /Pg 4 0 R /K [3] /Alt (other page) >>",
      "<< /S /Div /Pg 3 0 R /K [9 0 R] >>",
      "<< /S /Span /K [3] /Alt (inherits the page) >>",
      "<< /S /Span /Pg 3 0 R /K << /MCID 3 >> /Alt (not an MCR) >>",
      "<< /S /Span /Pg 3 0 R /K [12 0 R] /Alt (x) >>",
      "[11 0 R 5 0 R]",
  });
}

// Neither lookup is checked, so num must name a dictionary that exists in the document.
const Dict& element(const Document& doc, std::uint32_t num) { return *doc.get(num)->as_dict(); }

TEST(Tags, ElementsPointingAtChangedContentAreEdited) {
  const ObjRef page{3, 0};
  struct Row {
    const char* what;
    std::string k;
    Ids changed, emptied;
    // A lone number goes together with its key, while an array only loses the entry: K 3 leaves no
    // K, K [3] leaves [].
    std::optional<Object> k_after;  // none: K removed
    // Covers Alt, ActualText and E alike. They can spell out removed content, so they go once a
    // referenced section changed, even where K keeps both entries.
    bool alt_kept;
    // Counts edited elements, not edits: losing a kid and three texts makes element 6 count once.
    std::size_t count;
  } rows[] = {
      {"a removed section among two kids", "[3 4]", {3}, {3}, Object(Array{Object(std::int64_t{4})}),
       false, 2},
      {"a removed section as the only kid", "3", {3}, {3}, std::nullopt, false, 2},
      {"a removed section as the only kid of an array", "[3]", {3}, {3}, Object(Array{}), false, 2},
      {"a partly removed section", "[3 4]", {3}, {},
       Object(Array{Object(std::int64_t{3}), Object(std::int64_t{4})}), false, 2},
      {"nothing changed", "[3 4]", {}, {},
       Object(Array{Object(std::int64_t{3}), Object(std::int64_t{4})}), true, 0},
  };
  for (const auto& row : rows) {
    // clean edits the tree in place, so each row needs a new document.
    Document doc = tagged(row.k);
    const auto count = tags::clean(doc, page, std::nullopt, row.changed, row.emptied);
    ASSERT_TRUE(count) << row.what;
    // Element 6 and element 9, which takes its page from element 8.
    EXPECT_EQ(*count, row.count) << row.what;
    const Object* k = element(doc, 6).get("K");
    EXPECT_EQ(k ? std::optional<Object>(*k) : std::nullopt, row.k_after) << row.what;
    EXPECT_EQ(element(doc, 6).contains("Alt"), row.alt_kept) << row.what;
    EXPECT_EQ(element(doc, 6).contains("ActualText"), row.alt_kept) << row.what;
    EXPECT_EQ(element(doc, 6).contains("E"), row.alt_kept) << row.what;
    // The element of the other page and the kid that is no marked-content reference stay.
    EXPECT_TRUE(element(doc, 7).contains("Alt")) << row.what;
    EXPECT_TRUE(element(doc, 10).contains("Alt")) << row.what;
  }
}

TEST(Tags, ARewrittenFormsReferencesMoveToItsCopy) {
  Document doc = folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 4 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R >>",
      "<< /Type /StructTreeRoot /K [5 0 R 6 0 R] >>",
      "<< /S /P /Pg 3 0 R /K [<< /Type /MCR /MCID 1 /Stm 9 0 R /StmOwn 9 0 R >> 7 0 R] /Alt (a) >>",
      "<< /S /P /Pg 3 0 R /K [8 0 R] /Alt (b) >>",
      "<< /Type /MCR /MCID 2 /Stm 9 0 R >>",
      "<< /Type /MCR /MCID 1 >>",
      "<< /Type /XObject /Subtype /Form /Length 0 >>\nstream\n\nendstream",
  });
  // The old form comes first, its copy second. Object 20 does not exist here, as only references
  // to it are written.
  const tags::FormPair pair{{9, 0}, {20, 0}};
  // Nothing was emptied, so both kids stay and kids[0] is still the inline one. Its section 1 did
  // not change, yet its Stm has to move as well, or it would keep pointing at the old form.
  const auto count = tags::clean(doc, {3, 0}, pair, Ids{2}, Ids{});
  ASSERT_TRUE(count);
  EXPECT_EQ(*count, 1u);
  const Array& kids = *element(doc, 5).get("K")->as_array();
  EXPECT_EQ(kids[0].as_dict()->reference("Stm"), (ObjRef{20, 0}));
  EXPECT_EQ(kids[0].as_dict()->reference("StmOwn"), (ObjRef{20, 0}));
  // This kid is an object of its own, so its new Stm is written there and not in element 5.
  EXPECT_EQ(element(doc, 7).reference("Stm"), (ObjRef{20, 0}));
  EXPECT_FALSE(element(doc, 5).contains("Alt"));
  // The page's own content reference is not the form's.
  EXPECT_TRUE(element(doc, 6).contains("Alt"));
  EXPECT_FALSE(element(doc, 8).contains("Stm"));
}

// mcid_of takes the page inherited from the elements above, then the page asked for, then the form
// pair if a form's content is meant.
TEST(Tags, MarkedContentKidsAreMatchedByPageAndStream) {
  Document doc = tagged("[3]");
  const ObjRef page{3, 0}, other{4, 0};
  Dict with_pg;
  with_pg.set("Type", Object::name("MCR"));
  with_pg.set("Pg", Object(other));
  with_pg.set("MCID", Object(std::int64_t{5}));
  // The kid's own Pg, page 4, wins over the inherited page 3.
  EXPECT_EQ(tags::mcid_of(doc, Object(with_pg), page, other, std::nullopt), 5);
  EXPECT_EQ(tags::mcid_of(doc, Object(with_pg), page, page, std::nullopt), std::nullopt);
  EXPECT_EQ(tags::mcid_of(doc, Object(std::int64_t{2}), page, page, std::nullopt), 2);
  EXPECT_EQ(tags::mcid_of(doc, Object(std::int64_t{2}), std::nullopt, page, std::nullopt), std::nullopt);
  // A bare number means page content, so it never matches a form.
  EXPECT_EQ(tags::mcid_of(doc, Object(std::int64_t{2}), page, page, tags::FormPair{{9, 0}, {10, 0}}),
            std::nullopt);
  Dict untyped;
  untyped.set("MCID", Object(std::int64_t{5}));
  EXPECT_EQ(tags::mcid_of(doc, Object(untyped), page, page, std::nullopt), std::nullopt);
}

TEST(Tags, ACyclicTreeEnds) {
  // Object 12 holds the tree root itself among its elements.
  Document doc = tagged("[3 4]", "11 0 R 12 0 R");
  // The walk meets 11 and the root again through 12, so it must not descend into them each time.
  // Elements 6 and 9 still count once each.
  const auto count = tags::clean(doc, {3, 0}, std::nullopt, Ids{3}, Ids{3});
  ASSERT_TRUE(count);
  EXPECT_EQ(*count, 2u);
}

}  // namespace
