// Splicing rewritten operators into page content and storing the new content in the page.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "folium/content/content.hpp"
#include "folium/cos/names.hpp"
#include "folium/edit/text.hpp"
#include "folium/edit/text_splice.hpp"
#include "folium/testing/cos_documents.hpp"

namespace {

namespace text = folium_edit::text;
using folium_content::Op;
using folium_content::Pieces;
using namespace folium_cos::names;

std::string spliced(const std::vector<std::string>& streams, text::SpliceChoice choice) {
  std::vector<std::vector<std::uint8_t>> raw;
  for (const auto& s : streams) raw.emplace_back(s.begin(), s.end());
  const Pieces pieces = Pieces::join(raw);
  const auto parsed = pieces.parse();
  const auto out = text::splice(pieces, parsed.ops, std::move(choice));
  std::string joined;
  for (std::size_t i = 0; i < out.size(); ++i) joined += (i ? "|" : "") + std::string(out[i].begin(), out[i].end());
  return joined;
}

std::vector<Op> show(const char* s) {
  return {Op::create("Tj", {Object(folium_cos::object::PdfString{s})})};
}

TEST(TextSplice, OnlyTheChosenRangesChange) {
  struct Case {
    const char* what;
    std::vector<std::string> streams;
    text::SpliceChoice choice;
    std::string want;
  };
  const std::vector<Case> cases = {
      // The byte before "(A)" is the f of Tf: the new operand must not fuse with it.
      {"fused neighbour", {"BT/F1 12 Tf(A)Tj ET"}, text::LineSplice{2, show("B"), {}}, "BT/F1 12 Tf\n(B) Tj\n ET"},
      {"spaced neighbour", {"BT /F1 12 Tf (A) Tj ET"}, text::LineSplice{2, show("B"), {}}, "BT /F1 12 Tf (B) Tj\n ET"},
      {"offset 0", {"(A)Tj"}, text::LineSplice{0, show("B"), {}}, "(B) Tj\n"},
      // NUL is a token byte, not white space.
      {"after NUL", {std::string("BT\0(A)Tj ET", 11)}, text::LineSplice{1, show("B"), {}},
       std::string("BT\0\n(B) Tj\n ET", 14)},
      {"anchor also removed", {"BT (a) Tj (b) Tj ET"}, text::LineSplice{1, show("c"), {1, 2}}, "BT (c) Tj\n  ET"},
      {"neighbours deleted keep what lies between", {"q 1 w % note\n 2 w Q"},
       text::MoveSplice{{{1, {}}, {2, {}}}}, "q  % note\n  Q"},
      {"re-flow anchor outside the set inserts before it", {"BT (a) Tj (b) Tj ET"},
       text::ParagraphSplice{2, show("c"), {1}}, "BT  (c) Tj\n(b) Tj ET"},
      {"re-flow anchor in the set is replaced", {"BT (a) Tj (b) Tj ET"},
       text::ParagraphSplice{1, show("c"), {1, 2}}, "BT (c) Tj\n  ET"},
      {"an empty list writes nothing", {"BT(a)Tj ET"}, text::ParagraphSplice{1, {}, {}}, "BT(a)Tj ET"},
      {"streams keep their own bytes", {"BT (a) Tj", "(b) Tj ET"}, text::MoveSplice{{{2, show("c")}}},
       "BT (a) Tj|(c) Tj\n ET"},
  };
  for (const auto& c : cases) EXPECT_EQ(spliced(c.streams, c.choice), c.want) << c.what;
}

TEST(TextSplice, PageObjectTakesTheNewContents) {
  auto doc = folium_testing::open_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /Resources 4 0 R /Contents 5 0 R >>",
      "<< /Font << /F1 6 0 R >> >>",
      "<< /Length 0 >>\nstream\n\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
      "[1 2 3]",
  });
  const Object old_resources = *doc.get(4);

  // An array is no page: the error names it and nothing is stored.
  auto refused = text::update_dict(doc, ObjRef{7, 0}, {Object(ObjRef{5, 0}), std::nullopt});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "object 7 0 R is not a dictionary");
  EXPECT_FALSE(doc.is_edited(7));

  // A move keeps the resources as they were, a reference included.
  ASSERT_TRUE(text::update_dict(doc, ObjRef{3, 0}, {Object(ObjRef{8, 0}), std::nullopt}));
  EXPECT_EQ(doc.get(3)->as_dict()->get("Resources")->as_ref(), (ObjRef{4, 0}));
  EXPECT_EQ(doc.get(3)->as_dict()->get("Contents")->as_ref(), (ObjRef{8, 0}));

  // A substituted font makes the resources the page's own direct dictionary; the old object stays.
  Dict resources = *doc.dict(*doc.get(3)->as_dict()->get("Resources"));
  resources.set("Extra", 1);
  ASSERT_TRUE(text::update_dict(doc, ObjRef{3, 0}, {Object(ObjRef{9, 0}), resources}));
  const Dict page = *doc.get(3)->as_dict();
  ASSERT_NE(page.get("Resources")->as_dict(), nullptr);
  EXPECT_EQ(*page.get("Resources")->as_dict(), resources);
  EXPECT_EQ(*doc.get(4), old_resources);
  // Keys keep their places.
  EXPECT_EQ(page.iter()[2].first, "Resources");
  EXPECT_EQ(page.iter()[3].first, "Contents");
}

}  // namespace
