// Form fields reached from the tree and from stray widgets, layers and their radio
// groups, the font list, and the document-wide facts the gathering reads itself.

#include <gtest/gtest.h>

#include "summary_fixtures.hpp"

namespace {

using namespace summary_fixtures;
using folium_render::structure::ObjId;

// Names in the order the summary lists them, so that one comparison catches a missing field, an
// extra one, a double one and a wrong order.
std::vector<std::string> field_names(const in::DocInfo& info) {
  std::vector<std::string> out;
  for (const auto& f : info.fields) out.push_back(f.name);
  return out;
}

TEST(SummaryForms, FieldsFromTheTreeAndFromStrayWidgets) {
  // Object 20 stands both in /Fields and in /Annots and must be listed once. The widget written
  // straight into /Annots has a /T and an /FT just like object 21, but is no object of its own and
  // gives no field.
  auto b = pages(1, "/AcroForm << /Fields [20 0 R] >>",
                 {"/Annots [20 0 R 21 0 R 22 0 R 23 0 R 24 0 R 25 0 R 27 0 R << /Subtype /Widget "
                  "/T (direct) /FT /Tx >>]"});
  b.obj(20, "<< /Subtype /Widget /T (listed) /FT /Tx /Rect [0 0 1 1] >>");
  b.obj(21, "<< /Subtype /Widget /T (own) /FT /Tx /Rect [0 0 1 1] >>");
  // Two widgets of one field that /Fields does not name.
  b.obj(22, "<< /Subtype /Widget /Parent 26 0 R /Rect [0 0 1 1] >>");
  b.obj(23, "<< /Subtype /Widget /Parent 26 0 R /Rect [0 0 1 1] >>");
  // The name comes from here, as neither widget has a /T of its own.
  b.obj(26, "<< /T (shared) /FT /Btn /Ff 32768 /Kids [22 0 R 23 0 R] >>");
  b.obj(24, "<< /Subtype /Widget /Rect [0 0 1 1] >>");  // none of /FT /T /Parent
  // A parent chain that loops.
  b.obj(25, "<< /Subtype /Widget /Parent 28 0 R /Rect [0 0 1 1] >>");
  // 28 and 29 name each other, so the climb from widget 25 finds no top, and the widget is dropped
  // although both parents have a /T.
  b.obj(28, "<< /T (loop) /Parent 29 0 R >>");
  b.obj(29, "<< /T (back) /Parent 28 0 R >>");
  // A chain of 64 parents is too long.
  b.obj(27, "<< /Subtype /Widget /Parent 200 0 R /Rect [0 0 1 1] >>");
  // 200 to 263 are 64 objects and 263 has no /Parent: the chain does end, so its length alone
  // keeps widget 27 out.
  for (std::uint32_t i = 200; i < 264; ++i) {
    b.obj(i, "<< /T (c" + std::to_string(i) + ")" +
                 (i < 263 ? " /Parent " + std::to_string(i + 1) + " 0 R" : "") + " >>");
  }
  auto info = summary(b.bytes());
  EXPECT_EQ(field_names(info), (std::vector<std::string>{"listed", "own", "shared"}));
}

// The top of a chain of 63 parents is listed (as a field of its own: it names no kids).
TEST(SummaryForms, ParentChainOf63IsClimbed) {
  // Without an /AcroForm the widget is the only way to the field.
  auto b = pages(1, "", {"/Annots [27 0 R]"});
  b.obj(27, "<< /Subtype /Widget /Parent 200 0 R /Rect [0 0 1 1] /FT /Tx >>");
  // 200 to 262 are 63 objects, one fewer than in the test above; together the two tests pin the
  // limit from both sides.
  for (std::uint32_t i = 200; i < 263; ++i) {
    b.obj(i, "<< /T (c)" + (i < 262 ? " /Parent " + std::to_string(i + 1) + " 0 R" : "") + " >>");
  }
  auto info = summary(b.bytes());
  EXPECT_EQ(info.fields.size(), 1u);
}

TEST(SummaryForms, LayersAndRadioGroups) {
  std::string five_thousand;
  for (int i = 0; i < 5000; ++i) five_thousand += "30 0 R ";
  auto b =
      pages(1,
            "/OCProperties << /OCGs [30 0 R 31 0 R 32 0 R << /Type /OCG /Name (direct) >> 33 0 R] "
            "/D << /BaseState /OFF /ON [31 0 R 32 0 R] /OFF [32 0 R 5] "
            "/RBGroups [[30 0 R] 7 [30 0 R 31 0 R] [" +
                five_thousand + "] [31 0 R 32 0 R]] >> >>");
  b.obj(30, "<< /Type /OCG /Name (Base) >>");
  b.obj(31, "<< /Type /OCG /Name (Shown) >>");
  b.obj(32, "<< /Type /OCG /Name (Both) >>");
  b.obj(33, "<< /Type /OCG >>");
  auto info = summary(b.bytes());
  // 30 follows /BaseState and is off, 31 is switched on by /ON, and 32 is in both arrays, where
  // /OFF wins. The group written directly in /OCGs has no object number to be known by and is left
  // out; 33 has no /Name and is called Layer.
  const std::vector<in::Layer> expected = {{"Base", {30, 0}, false},
                                           {"Shown", {31, 0}, true},
                                           {"Both", {32, 0}, false},
                                           {"Layer", {33, 0}, false}};
  EXPECT_EQ(info.layers, expected);
  ASSERT_EQ(info.radio_groups.size(), 2u);  // the first is too small, the budget ends the walk
  EXPECT_EQ(info.radio_groups[0], (std::vector<ObjId>{{30, 0}, {31, 0}}));
  // The 1 member of the group that is too small, the 2 of the first one kept and these 4093 make
  // 4096: the groups share one count of members. The long group is cut where the count runs out,
  // its repeats of object 30 are kept, and the group after it is not reached.
  EXPECT_EQ(info.radio_groups[1].size(), 4093u);
}

TEST(SummaryForms, DocumentFacts) {
  auto b = pages(1,
                 "/MarkInfo << /Marked true >> /NeedsRendering true /AcroForm << /XFA 40 0 R "
                 "/Fields [41 0 R] >> "
                 "/Names << /JavaScript null >>");
  b.obj(40, "<< >>");
  b.obj(41, "<< /T (f) /FT /Tx >>");
  // The title is trimmed, a subject of white space alone counts as none, and a name such as /Tool
  // is taken as text.
  b.obj(42, "<< /Title (  Report ) /Author () /Subject (   ) /Producer /Tool >>");
  b.trailer("/Root 1 0 R /Info 42 0 R");
  auto info = summary(b.bytes());
  EXPECT_EQ(info.title, "Report");
  EXPECT_FALSE(info.author.has_value());
  EXPECT_FALSE(info.subject.has_value());
  EXPECT_EQ(info.producer, "Tool");
  EXPECT_TRUE(info.tagged);
  EXPECT_EQ(info.xfa, true);
  // The key is enough: its value here is null.
  EXPECT_TRUE(info.javascript);
  EXPECT_FALSE(info.encrypted);

  auto plain =
      pages(1, "/MarkInfo << /Marked 43 0 R >> /AcroForm << /XFA 40 0 R /Fields [41 0 R] >>");
  plain.obj(40, "<< >>").obj(41, "<< /T (f) /FT /Tx >>").obj(43, "true");
  auto second = summary(plain.bytes());
  // /Marked is true only by way of object 43, and the reference is not followed.
  EXPECT_FALSE(second.tagged);
  // xfa has three answers: true with /XFA and /NeedsRendering, false with /XFA alone, and no value
  // where the form has no /XFA, whatever /NeedsRendering says.
  EXPECT_EQ(second.xfa, false);
  EXPECT_FALSE(second.javascript);
  EXPECT_FALSE(summary(pages(1, "/NeedsRendering true /AcroForm << >>").bytes()).xfa.has_value());
}

TEST(SummaryFonts, OneEntryPerFontSortedByName) {
  const std::string fonts =
      "/F1 20 0 R /F2 21 0 R /F3 22 0 R /F4 23 0 R /F5 24 0 R /F6 25 0 R /F7 26 0 R /F8 27 0 R /F9 "
      "28 0 R";
  // Object 20 is used on all ten pages and must still give one entry.
  std::vector<std::string> page_extra(10, "/Resources << /Font << /A 20 0 R >> >>");
  page_extra[0] = "/Resources << /Font << " + fonts + " >> >>";
  auto b = pages(10, "", page_extra);
  b.obj(20,
        "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arial /FontDescriptor 30 0 R "
        "/Encoding /WinAnsiEncoding >>");
  // Less its prefix this is Arial too, of the same type and with the same font file as object 20,
  // so both share one entry, which shows object 20's encoding. Object 22 has neither prefix nor
  // font file and stays apart.
  b.obj(21, "<< /Type /Font /Subtype /TrueType /BaseFont /GHIJKL+Arial /FontDescriptor 30 0 R >>");
  b.obj(22, "<< /Type /Font /Subtype /TrueType /BaseFont /Arial >>");
  b.obj(23, "<< /Type /Font /Subtype /Type3 /Encoding << /Differences [1 /a] >> >>");
  // The name in object 40 is not fetched, so this font is listed as unnamed.
  b.obj(24, "<< /Type /Font /Subtype /Type1 /BaseFont 40 0 R >>");
  b.obj(25,
        "<< /Type /Font /Subtype /Type0 /BaseFont /Kozuka /Encoding 31 0 R /DescendantFonts [32 0 "
        "R] >>");
  // Small letters before the plus sign, or nothing after it as in object 27, make no subset
  // prefix, so both names stay whole.
  b.obj(26, "<< /Type /Font /Subtype /Type1 /BaseFont /abcdef+Lower >>");
  b.obj(27, "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+ >>");
  b.obj(28, "<< /Type /Font /Subtype /Type0 /BaseFont /Ident /Encoding /Identity-H >>");
  b.obj(30, "<< /Type /FontDescriptor /FontFile2 33 0 R >>");
  b.stream(31, "/Type /CMap", "cmap");
  // A Type0 font has its font file below its descendant, so the search has to go through
  // /DescendantFonts.
  b.obj(32, "<< /Type /Font /Subtype /CIDFontType0 /FontDescriptor << /FontFile3 33 0 R >> >>");
  b.stream(33, "", "font");
  b.obj(40, "/Indirect");
  auto info = summary(b.bytes());
  // Names sort by their bytes: the bracket before capitals, capitals before small letters. Equal
  // names stay in the order found, Type3 object 23 before Type1 object 24. A Type3 font counts as
  // embedded without any font file.
  const std::vector<in::FontInfo> expected = {
      {"(unnamed)", "Type3", std::string("Custom"), true, false},
      {"(unnamed)", "Type1", std::nullopt, false, false},
      {"ABCDEF+", "Type1", std::nullopt, false, false},
      {"Arial", "TrueType", std::string("WinAnsiEncoding"), true, true},
      {"Arial", "TrueType", std::nullopt, false, false},
      {"Ident", "Type0", std::string("Identity-H"), false, false},
      {"Kozuka", "Type0", std::string("Embedded CMap"), true, false},
      {"abcdef+Lower", "Type1", std::nullopt, false, false},
  };
  EXPECT_EQ(info.fonts, expected);
}

}  // namespace
