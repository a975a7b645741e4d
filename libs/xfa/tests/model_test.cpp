// The model's value readers and the measurement reader.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "folium/xfa/model.hpp"
#include "folium/xfa/parse.hpp"

namespace {

using namespace folium_xfa::model;
using folium_xfa::parse::measure;

// Blanks around the text are trimmed, but the match is otherwise exact, so " lr-tb " is found
// while "TB" is not. An unknown word and an absent one both fall back to Position, so a caller
// cannot tell them apart from a written "position".
TEST(XfaModelValues, LayoutByTrimmedExactText) {
  const std::vector<std::pair<std::optional<std::string>, Layout>> cases = {
      {" lr-tb ", Layout::LrTb},      {"TB", Layout::Position}, {std::nullopt, Layout::Position},
      {"position", Layout::Position}, {"tb", Layout::Tb},       {"rl-tb", Layout::RlTb},
      {"table", Layout::Table},       {"row", Layout::Row},
  };
  for (const auto& [text, layout] : cases)
    EXPECT_EQ(parse_layout(text), layout) << text.value_or("-");
}

// There is no fallback here, unlike the layout reader: an unknown word such as "middle", or "Left"
// with a capital, gives no value, just as absent text does. Two source words, justify and
// justifyAll, collapse into one alignment.
TEST(XfaModelValues, HorizontalAlignment) {
  const std::vector<std::pair<std::optional<std::string>, std::optional<HAlign>>> cases = {
      {"justifyAll", HAlign::Justify}, {"justify", HAlign::Justify}, {"Left", std::nullopt},
      {std::nullopt, std::nullopt},    {" center ", HAlign::Center}, {"right", HAlign::Right},
      {"left", HAlign::Left},          {"middle", std::nullopt},
  };
  for (const auto& [text, align] : cases)
    EXPECT_EQ(parse_h_align(text), align) << text.value_or("-");
}

TEST(XfaModelValues, ColorFromThreeNumbers) {
  // Each number is clamped to 0 to 255 and divided by 255, so "300,-5,128" becomes 1, 0 and
  // 128/255. Numbers after the third are ignored, but an empty or unreadable part among the first
  // three fails the whole text. Infinity and NaN parse as numbers yet count as 0, so "inf" does
  // not clamp up to 1.
  const std::vector<std::pair<std::string, std::optional<Color>>> cases = {
      {"255,0,0", Color{1, 0, 0}},
      {"300,-5,128", Color{1, 0, 128.0 / 255}},
      {" 255 , 255 ,0 ", Color{1, 1, 0}},
      {"255,0", std::nullopt},
      {"0,0,255,7", Color{0, 0, 1}},
      {"0,x,0", std::nullopt},
      {"inf,0,0", Color{0, 0, 0}},
      {"nan,255,0", Color{0, 1, 0}},
      {"", std::nullopt},
      {"0,0,", std::nullopt},
  };
  for (const auto& [text, color] : cases) EXPECT_EQ(Color::parse(text), color) << text;
}

TEST(XfaModelValues, PresenceAndAccess) {
  EXPECT_EQ(parse_presence(" hidden "), Presence::Hidden);
  EXPECT_EQ(parse_presence("invisible"), Presence::Invisible);
  EXPECT_EQ(parse_presence("inactive"), Presence::Inactive);
  // Presence falls back to Visible for a word it does not know, while an unknown access word gives
  // no value and leaves the choice to the caller.
  EXPECT_EQ(parse_presence("Hidden"), Presence::Visible);
  EXPECT_EQ(parse_presence(std::nullopt), Presence::Visible);
  EXPECT_EQ(parse_access("readOnly"), Access::ReadOnly);
  EXPECT_EQ(parse_access("locked"), std::nullopt);
}

TEST(XfaMeasure, NumberAndTwoLetterUnitToPoints) {
  // A bare number is already in points; px counts as 3/4 point and pc as 12, so "4px" gives 3 and
  // "2pc" gives 24. Units are lower case, and blanks may stand before them but not inside them.
  // Results are clamped to 100000 either way, and exponents are refused.
  const std::vector<std::pair<std::string, std::optional<double>>> cases = {
      {"10 mm", 10 * 72 / 25.4},
      {"1cm", 28.346456692913385},
      {"12PT", std::nullopt},
      {"50%", std::nullopt},
      {"1e3", std::nullopt},
      {"-2000000", -100000},
      {"2000000pt", 100000},
      {" 7 ", 7},
      {"1in", 72},
      {"4px", 3},
      {"2pc", 24},
      {"+1.5pt", 1.5},
      {"pt", std::nullopt},
      {"", std::nullopt},
      {"1 p t", std::nullopt},
      {"1mmm", std::nullopt},
      {"inf", std::nullopt},
  };
  for (const auto& [text, points] : cases) {
    const auto got = measure(text);
    // The assertion stops the test on a mismatch, so that the expected value is known to be
    // present when it is dereferenced below.
    ASSERT_EQ(got.has_value(), points.has_value()) << text;
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *points) << text;
    }
  }
}

TEST(XfaModelNodes, CopiesShareNothingAndCommonIsReachableForEveryKind) {
  Subform inner;
  inner.common.name = "inner";
  Field f;
  f.common.name = "f";
  inner.children.push_back(Node(f));
  Subform outer;
  outer.children.push_back(Node(inner));
  outer.children.push_back(Node(Draw{}));
  outer.children.push_back(Node(Area{}));
  outer.children.push_back(Node(ExclGroup{}));
  Subform copy = outer;
  // Changes a field two levels down in the copy. If copying shared child nodes, the original would
  // read "changed" on the next line.
  copy.children[0].subform()->children[0].field()->common.name = "changed";
  EXPECT_EQ(*outer.children[0].subform()->children[0].common().name, "f");
  EXPECT_NE(copy, outer);
  const std::vector<Node::Kind> kinds = {Node::Kind::Subform, Node::Kind::Draw, Node::Kind::Area,
                                         Node::Kind::ExclGroup};
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(outer.children[i].kind(), kinds[i]);
    EXPECT_EQ(outer.children[i].common().presence, Presence::Visible);
  }
  EXPECT_EQ(outer.children[1].field(), nullptr);
}

TEST(XfaModelNodes, HoldsScriptLooksEverywhereAScriptCanBe) {
  // Puts the field inside a subform under the root, so the search has to go down through nested
  // children to find it.
  auto with_field = [](Field f) {
    Template t;
    Subform s;
    s.children.push_back(Node(std::move(f)));
    t.root.children.push_back(Node(std::move(s)));
    return t;
  };
  EXPECT_FALSE(holds_script(Template{}));
  Field blank;
  // A script made of blanks and line feeds counts as no script.
  blank.events.push_back({"click", "  \n", Language::JavaScript});
  EXPECT_FALSE(holds_script(with_field(blank)));
  Field clicked;
  clicked.events.push_back({"click", "app.alert(1)", Language::JavaScript});
  EXPECT_TRUE(holds_script(with_field(clicked)));
  Field calculated;
  calculated.calculate = Script{"calculate", "1+1", Language::FormCalc};
  EXPECT_TRUE(holds_script(with_field(calculated)));
  Template on_page;
  PageArea area;
  // Page area nodes hang off the root's page set and not its children, so a search of the children
  // alone would miss this one.
  area.nodes.push_back(Node(clicked));
  on_page.root.page_set = PageSet{{area}};
  EXPECT_TRUE(holds_script(on_page));
  Template grouped;
  ExclGroup g;
  // A group keeps its members as plain fields and not as nodes, which needs its own branch in the
  // search.
  g.fields.push_back(calculated);
  grouped.root.children.push_back(Node(std::move(g)));
  EXPECT_TRUE(holds_script(grouped));
}

}  // namespace
