// The library's XML reader: byte ranges, namespaces, references, refusals and limits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/platform/base64.hpp"
#include "src/xml.hpp"

namespace {

using folium_xfa::xml::Document;
using folium_xfa::xml::Node;
using folium_xfa::xml::NodeKind;
using folium_xfa::xml::ParseError;

// Parses short literal XML texts and compares the nodes, byte ranges and errors that come back
// with expected values, then puts the base64 codec through accepted and refused texts. A parse
// yields either a Document, whose tree is walked through Node handles, or a ParseError compared by
// kind and number together. Each test builds its own input, so no state passes between them and
// their order is free. Most parses take this node limit; the limit test and the deep nesting test
// pass their own.
constexpr std::size_t kLimit = 1000;

TEST(XfaXmlReader, GivesByteRangesNamesAndNamespaces) {
  const std::string text =
      "<?xml version=\"1.0\"?>\n<x:root xmlns:x=\"urn:a\" xmlns=\"urn:b\" k='v'>"
      "<child a=\"1\" x:a=\"2\">t&amp;&#x41;&#66;</child><x:leaf/></x:root>";
  auto doc = Document::parse(text, kLimit);
  ASSERT_TRUE(doc.has_value());
  const Node root = doc->root();
  EXPECT_EQ(root.local_name(), "root");
  EXPECT_EQ(root.prefix(), "x");
  EXPECT_EQ(root.namespace_uri(), "urn:a");
  EXPECT_EQ(root.attribute("k"), "v");
  // The range opens at the root's own "<", past the declaration and its line break. Its end is one
  // past the last byte, so end minus begin is the length of the element's source.
  EXPECT_EQ(root.begin_byte(), text.find("<x:root"));
  EXPECT_EQ(root.end_byte(), text.size());
  const Node child = root.first_child_element();
  EXPECT_EQ(child.local_name(), "child");
  EXPECT_EQ(child.namespace_uri(), "urn:b");  // the default namespace
  // The child carries both a="1" and x:a="2"; neither lookup may answer with the prefixed "2"
  // here.
  EXPECT_EQ(child.attribute("a"), "1");
  EXPECT_EQ(child.attribute_any("a"), "1");
  EXPECT_EQ(text.substr(child.begin_byte(), child.end_byte() - child.begin_byte()),
            "<child a=\"1\" x:a=\"2\">t&amp;&#x41;&#66;</child>");
  // The named reference and both numeric ones (hex 41 is A, decimal 66 is B) join the plain "t" in
  // a single text node.
  EXPECT_EQ(child.first_child().text(), "t&AB");
  const Node leaf = child.next_sibling_element();
  EXPECT_EQ(leaf.namespace_uri(), "urn:a");
  EXPECT_EQ(leaf.next_sibling_element(), Node());
  // The leaf declares nothing itself: both entries come from the root, in the order they are
  // written there.
  const auto scope = leaf.in_scope_namespaces();
  ASSERT_EQ(scope.size(), 2u);
  EXPECT_EQ(scope[0].prefix, "x");
  EXPECT_EQ(scope[1].uri, "urn:b");
}

TEST(XfaXmlReader, TextsKeepCdataAndNormaliseLineEnds) {
  auto doc = Document::parse("<a>x\r\ny<![CDATA[<b>&amp;]]><!-- c --><?p q?></a>", kLimit);
  ASSERT_TRUE(doc.has_value());
  std::vector<std::pair<NodeKind, std::string>> seen;
  for (Node n = doc->root().first_child(); n; n = n.next_sibling())
    seen.emplace_back(n.kind(), std::string(n.text()));
  // CDATA stays a node of its own and its "&amp;" is not expanded, while the CR LF before it
  // shrinks to one line feed.
  const std::vector<std::pair<NodeKind, std::string>> expected = {
      {NodeKind::Text, "x\ny"},
      {NodeKind::Text, "<b>&amp;"},
      {NodeKind::Comment, " c "},
      {NodeKind::Instruction, "p q"},
  };
  EXPECT_EQ(seen, expected);
  auto attr = Document::parse("<a v=\"1\t2\n3\r\n4\"/>", kLimit);
  // A tab, a line feed and a CR LF pair each turn into one space.
  EXPECT_EQ(attr->root().attribute("v"), "1 2 3 4");
}

TEST(XfaXmlReader, DescendantsAreOneRunInDocumentOrder) {
  auto doc = Document::parse("<a><b><c/>t</b><d/></a><e/>", kLimit);
  ASSERT_TRUE(doc.has_value());
  const Node b = doc->root().first_child_element();
  std::vector<std::string> names;
  // Nodes are numbered in document order (a, b, c, t, d, e), so the run after b holds c and its
  // text t and stops before d.
  for (std::uint32_t i = b.index() + 1; i < b.descendants_end(); ++i) {
    const Node n = doc->node(i);
    names.push_back(n.is_element() ? std::string(n.local_name()) : "#" + std::string(n.text()));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"c", "#t"}));
  EXPECT_EQ(doc->root().next_sibling_element().local_name(), "e");  // joined packets
}

TEST(XfaXmlReader, RefusesWhatIsNotWellFormedOrDeclaresEntities) {
  using K = ParseError::Kind;
  struct Case {
    std::string text;
    K kind;
    std::size_t at;
  };
  // The number is the byte where the trouble lies: for "<a><b></a>" it is 6, the wrong end tag;
  // for "<a><b>" it is 3, the innermost open element.
  const std::vector<Case> cases = {
      {"<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>", K::Doctype, 0},
      {"<a>&e;</a>", K::Reference, 3},
      {"<a>&#0;</a>", K::Reference, 3},
      {"<a>&#xD800;</a>", K::Reference, 3},
      {"<a>& b</a>", K::Reference, 3},
      {"<a><b></a>", K::MismatchedEnd, 6},
      {"<a><b>", K::Unclosed, 3},
      {"<a b=\"1", K::CutOff, 0},
      {"<a b=1/>", K::Malformed, 5},
      {"<a b=\"<\"/>", K::Malformed, 6},
      {"x<a/>", K::OutsideRoot, 0},
      {"", K::NoElement, 0},
      {"<!-- only a comment -->", K::NoElement, 0},
      {"</a>", K::Malformed, 0},
      {"<a><!-- open", K::CutOff, 3},
  };
  for (const auto& c : cases) {
    auto doc = Document::parse(c.text, kLimit);
    ASSERT_FALSE(doc.has_value()) << c.text;
    EXPECT_EQ(doc.error(), (ParseError{c.kind, c.at})) << c.text;
  }
}

TEST(XfaXmlReader, StopsPastTheNodeLimit) {
  std::string text = "<a>";
  for (int i = 0; i < 10; ++i) text += "<b/>";
  text += "</a>";
  // One root and ten children make 11 nodes, so a limit of exactly 11 still passes and 10 is
  // refused.
  EXPECT_TRUE(Document::parse(text, 11).has_value());
  const auto refused = Document::parse(text, 10);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), (ParseError{ParseError::Kind::TooManyNodes, 10}));
}

// The reader keeps its open elements on the heap: a nesting no recursive reader survives
// is read whole.
TEST(XfaXmlReader, ReadsAMillionNestedElementsWithoutRecursion) {
  const std::size_t levels = 1000000;
  std::string text;
  // Each level takes 3 bytes to open and 4 to close.
  text.reserve(levels * 7);
  for (std::size_t i = 0; i < levels; ++i) text += "<a>";
  for (std::size_t i = 0; i < levels; ++i) text += "</a>";
  auto doc = Document::parse(text, 2000000);
  ASSERT_TRUE(doc.has_value());
  EXPECT_EQ(doc->size(), levels);
  EXPECT_EQ(doc->root().descendants_end(), levels);
}

TEST(XfaBase64, StrictStandardAlphabetWithPadding) {
  struct Case {
    std::string text;
    std::optional<std::string> bytes;
  };
  // In "TR==" the R is 17, binary 010001, and its low four bits belong to no byte; they must be
  // zero, as in Q (16).
  const std::vector<Case> cases = {
      {"", ""},
      {"TQ==", "M"},
      {"TWE=", "Ma"},
      {"TWFu", "Man"},
      {"+/8=", "\xfb\xff"},
      {"TQ", std::nullopt},    // no padding
      {"TR==", std::nullopt},  // leftover bits
      {"TWF=", std::nullopt},  // leftover bits
      {"T=Fu", std::nullopt},  // padding inside
      {"TW-u", std::nullopt},  // outside the alphabet
      {"TWFu TWFu", std::nullopt},
      {"TQ==TWFu", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = folium_platform::base64::decode(c.text);
    ASSERT_EQ(got.has_value(), c.bytes.has_value()) << c.text;
    if (!got) continue;
    EXPECT_EQ(std::string(got->begin(), got->end()), *c.bytes) << c.text;
    // Encoding gives back the very same text because the decoder accepts just one spelling for
    // given bytes.
    EXPECT_EQ(folium_platform::base64::encode(*got), c.text);
  }
}

}  // namespace
