/*
 * Checks the text that PDF objects and content operations are written as, and that this text reads
 * back to the same operations. One table pairs single objects with their exact syntax, and a
 * second test does the same for whole operations, an inline image among them. The last test sends
 * content through parse, write, parse and write again, and compares the operations of both reads
 * and the bytes of both writes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "folium/content/content.hpp"
#include "folium/cos/writer.hpp"

namespace {

using folium_content::InlineImage;
using folium_content::Op;
using folium_content::parse;
using folium_content::serialize_ops;
using namespace folium_cos::object;

std::string content_text(const std::vector<std::uint8_t>& v) {
  return std::string(v.begin(), v.end());
}

std::string written(const Object& o) {
  std::vector<std::uint8_t> out;
  folium_cos::writer::serialize(o, out);
  return content_text(out);
}

TEST(ContentWrite, OperandSyntax) {
  Dict d;
  d.set("Type", Object::name("Page"));
  d.set("Parent", ObjRef{3, 0});
  d.set("MediaBox", Array{Object(0), Object(0), Object(612), Object(792)});
  // Tabs, line ends and the like have escapes of their own and don't count as bad bytes: five in
  // ten stay literal. Three bad bytes in fifteen are written in octal, two in three turn the
  // string hexadecimal.
  const std::pair<Object, std::string> cases[] = {
      {Object(), "null"},
      {Object(true), "true"},
      {Object(false), "false"},
      {Object(-42), "-42"},
      {Object(3.0), "3"},
      {Object(-2.0), "-2"},
      {Object(-0.0), "0"},
      {Object(0.1), "0.1"},
      {Object(-0.5), "-0.5"},
      {Object(1.0 / 3.0), "0.3333333333333333"},
      {Object(0.0000001), "0.0000001"},
      {Object(1e20), "100000000000000000000"},
      {Object(std::nan("")), "0"},
      {Object(std::numeric_limits<double>::infinity()), "0"},
      {Object(PdfString{"", false}), "()"},
      {Object(PdfString{"a(b)c\\", false}), "(a\\(b\\)c\\\\)"},
      {Object(PdfString{"t\tn\nr\rb\bf\f", false}), "(t\\tn\\nr\\rb\\bf\\f)"},
      {Object(PdfString{"abcdefghijkl\x0b\x7f\xff", false}), "(abcdefghijkl\\013\\177\\377)"},
      {Object(PdfString{"AB", true}), "<4142>"},
      // More than a quarter of bad bytes: hexadecimal.
      {Object(PdfString{"\x01\x02z", false}), "<01027A>"},
      {Object::name("A B"), "/A#20B"},
      {Object::name("a#b/c!~"), "/a#23b#2Fc!~"},
      {Object::name(""), "/"},
      {Object(Array{}), "[]"},
      {Object(Array{Object(1), Object::name("x"), Object(Array{Object(2.5)})}), "[1 /x [2.5]]"},
      {Object(Dict{}), "<<>>"},
      {Object(d), "<</Type /Page/Parent 3 0 R/MediaBox [0 0 612 792]>>"},
  };
  for (const auto& [obj, text] : cases) EXPECT_EQ(written(obj), text);
}

TEST(ContentWrite, Operations) {
  std::vector<Op> ops;
  ops.push_back(Op::create("Td", {Object(1), Object(2)}));
  ops.push_back(Op::create("q", {}));
  // The operand 9 does not appear in the output: an operation with an image is written from the
  // image's dictionary and data.
  Op image = Op::create("BI", {Object(9)});
  InlineImage img;
  img.dict.set("W", 2);
  img.dict.set("CS", Object::name("G"));
  img.data = {'\x01', 'E', 'I'};
  image.image = img;
  ops.push_back(image);
  EXPECT_EQ(content_text(serialize_ops(ops)),
            "1 2 Td\nq\nBI /W 2 /CS /G ID \x01"
            "EI\nEI\n");
  EXPECT_EQ(content_text(serialize_ops({})), "");
}

// Writing what was read and reading it again gives the same operations, and writing
// those gives the same bytes: nothing drifts on a second pass.
TEST(ContentWrite, RoundTripIsStable) {
  const std::string inputs[] = {
      "q 1 0 0 1 10 20 cm 0.5 g 0 0 m 10 10 l S Q",
      "BT /F1 12 Tf [(a\\)) -250 <00ff> 1.5] TJ (\\101\\n) ' 1 2 (x) \" ET",
      "/P <</MCID 3 /Alt (x y)>> BDC EMC /Sh#20x sh",
      "BI /W 2 /H 1 /BPC 8 /CS /G /D [1 0] ID \x01\x02 EI Q",
      "BI /W 1 ID EIx abc",
      "BI /W 1 ID data ends\n",
      "99999999999999999999 .5 -.25 +3 0.000001 123456789.125 foo",
      "5 0 R bar null true false baz",
  };
  for (const auto& in : inputs) {
    const auto first = parse(in);
    // Content the parser skipped would be missing from both passes alike, so the comparisons below
    // could not notice it.
    EXPECT_EQ(first.skipped, 0u) << in;
    const auto bytes = serialize_ops(first.ops);
    const auto second =
        parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // Must stop here on a mismatch, since the loop indexes the second list by the size of the
    // first.
    ASSERT_EQ(second.ops.size(), first.ops.size()) << in;
    for (std::size_t i = 0; i < first.ops.size(); ++i) {
      EXPECT_EQ(second.ops[i].operator_, first.ops[i].operator_) << in;
      EXPECT_EQ(second.ops[i].operands, first.ops[i].operands) << in;
      EXPECT_EQ(second.ops[i].image, first.ops[i].image) << in;
    }
    // Compared with the first writing and not with the input, whose spelling may change: `.5`
    // comes back as 0.5.
    EXPECT_EQ(serialize_ops(second.ops), bytes) << in;
  }
}

}  // namespace
