// The hidden content pass over whole documents: which groups are hidden by the default
// configuration, what counts as hidden text, and how removing writes a page back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/model/pages.hpp"
#include "folium/redact/hidden.hpp"
#include "folium/testing/cos_documents.hpp"

namespace hidden_pass_tests {

using folium_cos::document::Document;
using folium_cos::object::ObjRef;
namespace sanitize = folium_redact::sanitize;

std::string stream(const std::string& content, const std::string& extra = "") {
  return folium_testing::stream_object(content, "", extra);
}

// One page (object 3) over the content of object 4, with Helvetica as F1 (object 5) and
// the catalog's optional-content properties `oc` over the groups 6, 7 and 8 (A, B, C).
Document page_doc(const std::string& content, const std::string& oc = "",
                  const std::string& page_extra = "") {
  return folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R" + (oc.empty() ? std::string() : " /OCProperties " + oc) + " >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font "
      "<< /F1 5 0 R >> /Properties << /PA 6 0 R /PB 7 0 R >> >>" + page_extra + " >>",
      stream(content),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "<< /Type /OCG /Name (A) >>",
      "<< /Type /OCG /Name (B) >>",
      "<< /Type /OCG /Name (C) >>",
  });
}

TEST(HiddenLayers, TheDefaultConfigurationDecides) {
  const ObjRef b{7, 0}, c{8, 0};
  struct Row {
    const char* what;
    std::string oc;
    std::vector<ObjRef> hidden;
  } rows[] = {
      {"BaseState OFF: the groups not switched on", "<< /OCGs [6 0 R 7 0 R 8 0 R] /D << /BaseState /OFF /ON [6 0 R] >> >>", {b, c}},
      {"BaseState ON: the listed groups switched off", "<< /OCGs [6 0 R 7 0 R 8 0 R] /D << /BaseState /ON /OFF [8 0 R 99 0 R] >> >>", {c}},
      {"no BaseState reads as ON", "<< /OCGs [6 0 R 7 0 R 8 0 R] /D << /OFF [8 0 R] >> >>", {c}},
      {"a group off twice is there twice", "<< /OCGs [6 0 R 7 0 R 8 0 R] /D << /OFF [7 0 R 7 0 R] >> >>", {b, b}},
      {"no default configuration", "<< /OCGs [6 0 R 7 0 R 8 0 R] >>", {}},
      {"OCGs not an array", "<< /OCGs 6 0 R /D << /OFF [6 0 R] >> >>", {}},
  };
  for (const Row& row : rows) {
    const Document doc = page_doc("", row.oc);
    EXPECT_EQ(sanitize::hidden_layers(doc), row.hidden) << row.what;
  }
  const Document none = page_doc("");
  EXPECT_TRUE(sanitize::hidden_layers(none).empty());
  EXPECT_TRUE(sanitize::catalog(none).has_value());
}

TEST(HiddenContentPass, WhatCountsAsHiddenText) {
  struct Row {
    const char* what;
    std::string content;
    std::uint64_t count;
  } rows[] = {
      {"render mode 3 inside the page", "BT /F1 12 Tf 3 Tr 72 700 Td (abc) Tj ET", 3},
      {"render mode 0 inside the page", "BT /F1 12 Tf 72 700 Td (abc) Tj ET", 0},
      {"render mode 0 outside the crop box", "BT /F1 12 Tf 900 900 Td (ab) Tj ET", 2},
      {"a zero-size glyph outside", "BT /F1 0 Tf 900 900 Td (ab) Tj ET", 0},
  };
  for (const Row& row : rows) {
    Document doc = page_doc(row.content);
    const auto counted = sanitize::content_pass(doc, true, false, false);
    ASSERT_TRUE(counted.has_value()) << row.what;
    EXPECT_EQ(*counted, row.count) << row.what;
  }
}

TEST(HiddenContentPass, HiddenGroupsAreCountedAndRemoved) {
  const std::string oc = "<< /OCGs [6 0 R 7 0 R] /D << /OFF [6 0 R] >> >>";
  Document doc = page_doc("/OC /PA BDC BT /F1 12 Tf 72 700 Td (gone) Tj ET EMC "
                          "/OC /PB BDC BT /F1 12 Tf 72 600 Td (kept) Tj ET EMC", oc);
  EXPECT_EQ(sanitize::content_pass(doc, false, true, false), 1u);
  // Counting changed nothing.
  EXPECT_TRUE(folium_model::pages(doc)[0].dict.get("Contents")->as_ref().has_value());
  EXPECT_EQ(sanitize::content_pass(doc, false, true, true), 1u);
  EXPECT_EQ(sanitize::content_pass(doc, false, true, false), 0u);
}

TEST(HiddenContentPass, NothingAskedReadsNoPageAndUnreadablePagesSplitTheModes) {
  // A page whose content can't be decoded: nothing asked reads no page, counting skips it,
  // removing refuses naming the page.
  Document bad = folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
      stream("xxxxx", " /Filter /NoSuchDecode"),
  });
  EXPECT_EQ(sanitize::content_pass(bad, false, false, true), 0u);
  EXPECT_EQ(sanitize::content_pass(bad, false, true, true), 0u) << "no hidden group";
  EXPECT_EQ(sanitize::content_pass(bad, true, false, false), 0u);
  const auto refused = sanitize::content_pass(bad, true, false, true);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "page 1 has content that can't be read, so it can't be redacted safely");
}

TEST(HiddenContentPass, RemovingWritesAnArrayOfNewStreamsAndLeavesCleanPagesAlone) {
  Document doc = page_doc("BT /F1 12 Tf 72 700 Td (seen) Tj ET BT /F1 12 Tf 3 Tr 72 600 Td (unseen) Tj ET");
  EXPECT_EQ(sanitize::content_pass(doc, true, false, true), 6u);
  const auto after = folium_model::pages(doc)[0].dict;
  const auto* contents = after.get("Contents")->as_array();
  ASSERT_NE(contents, nullptr);
  ASSERT_EQ(contents->size(), 1u);
  const auto fresh = (*contents)[0].as_ref();
  ASSERT_TRUE(fresh.has_value());
  EXPECT_NE(fresh->num, 4u);
  // The old stream stays: another page may share it.
  EXPECT_NE(doc.get(4)->as_stream(), nullptr);
  EXPECT_EQ(sanitize::content_pass(doc, true, false, false), 0u);

  Document clean = page_doc("BT /F1 12 Tf 72 700 Td (seen) Tj ET");
  const auto untouched = folium_model::pages(clean)[0].dict;
  EXPECT_EQ(sanitize::content_pass(clean, true, true, true), 0u);
  EXPECT_EQ(folium_model::pages(clean)[0].dict, untouched);
}

// The walks over outlines and name trees end on files that loop: a Next chain that comes
// back counts its bound, a First that points at an ancestor is cut by the depth, and a
// name tree whose kid is its own parent stops at its depth.
TEST(HiddenWalks, OutlinesAndNameTreesAreBoundedOnLoopingFiles) {
  const Document doc = folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [] /Count 0 >>",
      // 3 and 4: a chain of two items whose Next loops back to 3.
      "<< /Title (a) /Next 4 0 R >>",
      "<< /Title (b) /Next 3 0 R >>",
      // 5: an item with a child 6 that has one child 7; 8 is a lone item.
      "<< /Title (c) /First 6 0 R /Next 8 0 R >>",
      "<< /Title (d) /First 7 0 R >>",
      "<< /Title (e) >>",
      "<< /Title (f) >>",
      // 9: an item whose child is itself.
      "<< /Title (g) /First 9 0 R >>",
      // 10: a name tree node of five Names elements and a kid 11 that points back to 10.
      "<< /Names [(a) 1 (b) 2 (c)] /Kids [11 0 R 12 0 R] >>",
      "<< /Kids [10 0 R] >>",
      "<< /Names [(x) 3] >>",
      "<< /Names 5 >>",
      // 14: an item that is its own child and its own next; 15: a node that is both its kids.
      "<< /Title (h) /First 14 0 R /Next 14 0 R >>",
      "<< /Names [(y) 4] /Kids [15 0 R 15 0 R] >>",
  });
  using folium_cos::object::Object;
  const Object loop(ObjRef{3, 0}), nested(ObjRef{5, 0}), self(ObjRef{9, 0}), missing(ObjRef{99, 0});
  EXPECT_EQ(sanitize::outline_len(doc, nullptr, 0), 0u);
  EXPECT_EQ(sanitize::outline_len(doc, &missing, 0), 0u);
  EXPECT_EQ(sanitize::outline_len(doc, &nested, 0), 4u);
  EXPECT_EQ(sanitize::outline_len(doc, &loop, 0), sanitize::kOutlineChain);
  EXPECT_EQ(sanitize::outline_len(doc, &self, 0), sanitize::kOutlineDepth + 1);
  EXPECT_EQ(sanitize::outline_len(doc, &nested, sanitize::kOutlineDepth + 1), 0u);

  const auto leaf = sanitize::sub(doc, *doc.get(10)->as_dict(), "Kids");
  EXPECT_FALSE(leaf.has_value()) << "an array is no dictionary";
  EXPECT_EQ(sanitize::name_tree_len(doc, *doc.get(12)->as_dict(), 0), 1u);
  EXPECT_EQ(sanitize::name_tree_len(doc, *doc.get(13)->as_dict(), 0), 0u);
  // The top node: 2 of its own, then per level down its looping kid adds the top node's
  // 2 + 1 again until the depth runs out.
  const std::size_t looped = sanitize::name_tree_len(doc, *doc.get(10)->as_dict(), 0);
  EXPECT_GT(looped, 2u);
  EXPECT_EQ(sanitize::name_tree_len(doc, *doc.get(10)->as_dict(), sanitize::kNameTreeDepth + 1), 0u);
  EXPECT_EQ(sanitize::name_tree_len(doc, *doc.get(10)->as_dict(), sanitize::kNameTreeDepth), 2u);
  // Loops at every level end within the walk's budget instead of multiplying the bounds.
  const Object both(ObjRef{14, 0});
  EXPECT_EQ(sanitize::outline_len(doc, &both, 0), sanitize::kWalkItems);
  EXPECT_EQ(sanitize::name_tree_len(doc, *doc.get(15)->as_dict(), 0), sanitize::kWalkItems);
}

}  // namespace hidden_pass_tests
