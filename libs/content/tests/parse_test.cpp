#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/content/content.hpp"

namespace {

using folium_content::ByteRange;
using folium_content::Op;
using folium_content::parse;
using namespace folium_cos::object;

std::string str(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A compact picture of a parse: "op[operand count]@start-end" per operation.
std::string shape(const folium_content::Parsed& p) {
  std::string out;
  for (const Op& op : p.ops) {
    if (!out.empty()) out += ' ';
    out += op.operator_ + "[" + std::to_string(op.operands.size()) + "]@" +
           std::to_string(op.range.start) + "-" + std::to_string(op.range.end);
  }
  return out + " skipped " + std::to_string(p.skipped);
}

TEST(ContentParse, ShapesAndSkips) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"q 1 0 0 1 10 20 cm", "q[0]@0-1 cm[6]@2-18 skipped 0"},
      {"", " skipped 0"},
      {"  % only a comment\n", " skipped 0"},
      {"1 2 foo", "foo[2]@0-7 skipped 0"},
      {"BT /F1 12 Tf ET", "BT[0]@0-2 Tf[2]@3-12 ET[0]@13-15 skipped 0"},
      // Operands left at the end without an operator are dropped and counted.
      {"1 0 0 RG 5 6", "RG[3]@0-8 skipped 2"},
      // Stray closing delimiters count one each.
      {") q }", "q[0]@2-3 skipped 2"},
      {"] > { Q", "Q[0]@6-7 skipped 3"},
      // An unterminated literal string swallows the rest.
      {"q (never closes Tj Q", "q[0]@0-1 skipped 18"},
      // null, true and false are operands, not operators.
      {"null true false xyz", "xyz[3]@0-19 skipped 0"},
      // A comment between operands; an operator ends at a delimiter.
      {"1 %c\n2 m/x Do", "m[2]@0-8 Do[1]@8-13 skipped 0"},
      {"[(a) 1 (b)] TJ", "TJ[1]@0-14 skipped 0"},
      {"<< /A 1 >> BDC EMC", "BDC[1]@0-14 EMC[0]@15-18 skipped 0"},
      // A token that is no number is skipped byte by byte, the rest read anew.
      {"1a re", "a[0]@1-2 re[0]@3-5 skipped 1"},
      {"+ m", "m[0]@2-3 skipped 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(shape(parse(c.input)), c.expected) << c.input;
}

TEST(ContentParse, OperandValues) {
  const auto p = parse("0.5 -3 /Name (a\\)b) <4142> [1 2] true null 5 0 R op");
  ASSERT_EQ(p.ops.size(), 1u);
  const std::vector<Object> expected = {Object(0.5),
                                        Object(-3),
                                        Object::name("Name"),
                                        Object(PdfString{"a)b", false}),
                                        Object(PdfString{"AB", true}),
                                        Object(Array{Object(1), Object(2)}),
                                        Object(true),
                                        Object(),
                                        Object(folium_cos::object::ObjRef{5, 0})};
  EXPECT_EQ(p.ops[0].operands, expected);
  EXPECT_EQ(p.skipped, 0u);
}

TEST(ContentParse, Nums) {
  auto op = Op::create(
      "cm", {Object(9), Object(1), Object(0), Object(0.5), Object(1), Object(10), Object(20)});
  const auto six = op.nums<6>();
  ASSERT_TRUE(six);
  EXPECT_EQ(*six, (std::array<double, 6>{1, 0, 0.5, 1, 10, 20}));
  EXPECT_EQ(op.nums<2>(), (std::array<double, 2>{10, 20}));
  op.operands[3] = Object::name("x");
  EXPECT_FALSE(op.nums<6>());
  EXPECT_TRUE(op.nums<2>());
  EXPECT_FALSE(Op::create("m", {Object(1)}).nums<2>());
  EXPECT_EQ(Op::create("m", {}).range, (ByteRange{0, 0}));
}

struct ImageCase {
  std::string input;
  std::size_t image_op;  // index of the BI operation
  std::size_t entries;
  std::string data;
  ByteRange range;
  std::string shape;
};

TEST(ContentParse, InlineImages) {
  const ImageCase cases[] = {
      {"BI /W 2 /H 1 /BPC 8 /CS /G ID \x01\x02 EI Q",
       0,
       4,
       "\x01\x02",
       {0, 35},
       "BI[0]@0-35 Q[0]@36-37 skipped 0"},
      // EI preceded by a regular byte, or followed by one, is data.
      {"BI /W 1 ID xEI EIx\nEI q", 0, 1, "xEI EIx", {0, 21}, "BI[0]@0-21 q[0]@22-23 skipped 0"},
      // No valid EI: the image takes the rest.
      {"BI /W 1 ID abc EIz", 0, 1, "abc EIz", {0, 18}, "BI[0]@0-18 skipped 0"},
      // EI right after the separator: empty data.
      {"BI /W 1 ID EI q", 0, 1, "", {0, 13}, "BI[0]@0-13 q[0]@14-15 skipped 0"},
      // ID at the very end.
      {"BI /W 1 ID", 0, 1, "", {0, 10}, "BI[0]@0-10 skipped 0"},
      // The data ends among the entries: complete with what was read.
      {"BI /W 1 /H 2 ", 0, 2, "", {0, 13}, "BI[0]@0-13 skipped 0"},
      // Operands before BI are dropped without being counted; the range starts at them.
      {"q 7 8 BI /W 1 ID z EI", 1, 1, "z", {2, 21}, "q[0]@0-1 BI[0]@2-21 skipped 0"},
      // A repeated key keeps its first place with the later value.
      {"BI /W 1 /W 3 ID z EI", 0, 1, "z", {0, 20}, "BI[0]@0-20 skipped 0"},
      // Binary data with delimiters and newlines inside.
      {std::string("BI /W 4 ID ) (\n\0 EI\n", 20) + "Q",
       0,
       1,
       std::string(") (\n\0", 5),
       {0, 19},
       "BI[0]@0-19 Q[0]@20-21 skipped 0"},
  };
  for (const auto& c : cases) {
    const auto p = parse(c.input);
    EXPECT_EQ(shape(p), c.shape) << c.input;
    ASSERT_GT(p.ops.size(), c.image_op) << c.input;
    const Op& op = p.ops[c.image_op];
    ASSERT_TRUE(op.image) << c.input;
    EXPECT_EQ(op.image->dict.size(), c.entries) << c.input;
    EXPECT_EQ(str(op.image->data), c.data) << c.input;
    EXPECT_EQ(op.range, c.range) << c.input;
    EXPECT_TRUE(op.operands.empty());
  }
  const auto p = parse("BI /W 2 /H 1 /BPC 8 /CS /G ID \x01\x02 EI");
  const auto& dict = p.ops[0].image->dict;
  EXPECT_EQ(dict.integer("W"), 2);
  EXPECT_EQ(dict.integer("BPC"), 8);
  EXPECT_EQ(dict.name("CS"), "G");
  EXPECT_EQ(dict.iter()[1].first, "H");
  EXPECT_EQ(parse("BI /W 1 /W 3 ID z EI").ops[0].image->dict.integer("W"), 3);
}

// Handed on one at a time, the operations are the ones the list holds, each with its own
// operands only, and the same bytes are counted as passed over.
TEST(ContentParse, EachOperationHandedOnIsTheOneTheListHolds) {
  const std::string inputs[] = {
      "q 1 0 0 1 10 20 cm Q",
      "",
      "1 0 0 RG 5 6",
      ") q } ] > { Q",
      "q (never closes Tj Q",
      "null true false xyz 1 2 3 4 5 6 cm n",
      "BT /F1 12 Tf [(a) 1 (b)] TJ ET (c) Tj T* 7 8 9 BI /W 2 /H 1 /BPC 8 /CS /G ID \x01\x02 EI Q",
      "<< /A 1 >> BDC EMC /P << /MCID 3 >> BDC (long enough to be kept on the heap) Tj EMC",
      "1 2 BI /W 1 5 6 ID data EI Q 3 re",
      "q BI /W ) ID data",
      "1a re + m",
  };
  for (const std::string& input : inputs) {
    SCOPED_TRACE(input);
    const auto whole = parse(input);
    std::vector<Op> handed;
    const std::size_t skipped = folium_content::parse_each(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()),
        [&](const Op& op) { handed.push_back(op); });
    EXPECT_EQ(handed, whole.ops);
    EXPECT_EQ(skipped, whole.skipped);
  }
}

TEST(ContentParse, AbandonedInlineImages) {
  // A key that is not a name abandons the image up to just after the next EI.
  {
    const auto p = parse("BI /W 1 5 6 ID data EI Q");
    EXPECT_EQ(shape(p), "Q[0]@23-24 skipped 22");
  }
  // A value that cannot be read, and no EI after it: everything from BI is skipped.
  {
    const auto p = parse("q BI /W ) ID data");
    EXPECT_EQ(shape(p), "q[0]@0-1 skipped 15");
  }
}

}  // namespace
