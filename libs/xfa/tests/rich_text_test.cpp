// Rich text: paragraphs, line breaks, styles and embedded field references.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader.hpp"
#include "xml_snippet.hpp"

namespace {

using namespace folium_xfa::model;
using folium_xfa::parse::parse_rich;

// The snippet ends with this call, so the parsed text must not refer back into it. The added body
// element is the root the parser starts from.
RichText rich(const std::string& body) {
  Snippet s("<body>" + body + "</body>");
  return parse_rich(s.root());
}

// Each paragraph as its runs' texts joined with "|", embeds as "#name".
std::vector<std::string> shape(const RichText& r) {
  std::vector<std::string> out;
  for (const auto& p : r.paragraphs) {
    std::string line;
    for (std::size_t i = 0; i < p.runs.size(); ++i) {
      if (i) line += "|";
      // The bar keeps run boundaries visible, so "A|B" is told apart from a single run "AB". An
      // embed takes the place of the run's text.
      line += p.runs[i].embed ? "#" + *p.runs[i].embed : p.runs[i].text;
    }
    out.push_back(line);
  }
  return out;
}

TEST(XfaRichText, ParagraphsAndLineBreaks) {
  struct Case {
    std::string body;
    std::vector<std::string> paragraphs;
  };
  // White space between paragraphs makes none, and loose text becomes one of its own. One break
  // starts a new paragraph, two leave an empty one between, and breaks at the end add nothing. The
  // embed "##Total" is read as "Total", and the single "#" expected is the one the helper adds.
  const std::vector<Case> cases = {
      {"\n  <p>A</p>\n  <p>B</p>\n", {"A", "B"}},
      {"lead<p>A</p>", {"lead", "A"}},
      {"<p>A<br/>B</p>", {"A", "B"}},
      {"<p>A<br/><br/>B</p>", {"A", "", "B"}},
      {"<p>A<br/></p>", {"A"}},
      {"<p>A</p><br/><br/>", {"A"}},
      {"<div>A<span>B</span></div>", {"A|B"}},
      {"<p><span embed=\"##Total\"/></p>", {"#Total"}},
      {"<html><sup>x</sup><!-- c --></html>", {"x"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(shape(rich(c.body)), c.paragraphs) << c.body;
}

TEST(XfaRichText, AlignmentByTheFirstDeclarationThatReads) {
  // The value "middle" is not recognised, so it is passed over and the later "right" applies; it
  // does not end the search.
  const std::vector<std::pair<std::string, std::optional<HAlign>>> cases = {
      {"text-align:center", HAlign::Center},
      {"text-align: middle; text-align: right", HAlign::Right},
      {"color:red", std::nullopt},
      {"text-align:justifyAll", HAlign::Justify},
  };
  for (const auto& [style, align] : cases) {
    const RichText r = rich("<p style=\"" + style + "\">x</p>");
    ASSERT_EQ(r.paragraphs.size(), 1u) << style;
    EXPECT_EQ(r.paragraphs[0].align, align) << style;
  }
  EXPECT_EQ(rich("lead").paragraphs[0].align, std::nullopt);
}

TEST(XfaRichText, StylesOfTheRuns) {
  struct Case {
    std::string body;
    // An unset value means that the text says nothing about the style, which differs from false,
    // where it is switched off explicitly.
    std::optional<bool> bold, italic, underline;
    std::optional<double> size;
  };
  // Bold begins at weight 600: 700 and +600 are bold, 599 is not, and "bolder" reads as not bold.
  // The b element wins over a normal weight in its own style. A size of 0 or one that cannot be
  // read clears the inherited 12, while a style without a size keeps it.
  const std::vector<Case> cases = {
      {"<span style=\"font-weight:700\">x</span>", true, {}, {}, {}},
      {"<span style=\"font-weight:+600\">x</span>", true, {}, {}, {}},
      {"<span style=\"font-weight:599\">x</span>", false, {}, {}, {}},
      {"<span style=\"font-weight:bolder\">x</span>", false, {}, {}, {}},
      {"<b style=\"font-weight:normal\">x</b>", true, {}, {}, {}},
      {"<i><u>x</u></i>", {}, true, true, {}},
      {"<span style=\"font-style:oblique;text-decoration:underline overline\">x</span>",
       {},
       true,
       true,
       {}},
      {"<span style=\"font-style:normal\">x</span>", {}, false, {}, {}},
      {"<span style=\"font-size:12pt\">x</span>", {}, {}, {}, 12},
      {"<span style=\"font-size:12pt\"><span style=\"font-size:0\">x</span></span>",
       {},
       {},
       {},
       {}},
      {"<span style=\"font-size:12pt\"><span style=\"font-size:big\">x</span></span>",
       {},
       {},
       {},
       {}},
      {"<span style=\"font-size:12pt\"><span style=\"color:red\">x</span></span>", {}, {}, {}, 12},
  };
  for (const auto& c : cases) {
    const RichText r = rich(c.body);
    ASSERT_EQ(r.paragraphs.size(), 1u) << c.body;
    ASSERT_EQ(r.paragraphs[0].runs.size(), 1u) << c.body;
    const folium_xfa::model::Run& run = r.paragraphs[0].runs[0];
    EXPECT_EQ(run.bold, c.bold) << c.body;
    EXPECT_EQ(run.italic, c.italic) << c.body;
    EXPECT_EQ(run.underline, c.underline) << c.body;
    EXPECT_EQ(run.size, c.size) << c.body;
  }
}

TEST(XfaRichText, ContentPastSixtyFourLevelsIsIgnored) {
  // The first paragraph lies outside the spans, so it must survive at any depth and shows that
  // only the deep text is dropped.
  auto nested = [](int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
      open += "<span>";
      close += "</span>";
    }
    return "<p>A</p>" + open + "deep" + close;
  };
  // The body is depth 0: text inside 64 spans is read, inside 65 it is not.
  EXPECT_EQ(shape(rich(nested(64))), (std::vector<std::string>{"A", "deep"}));
  EXPECT_EQ(shape(rich(nested(65))), (std::vector<std::string>{"A"}));
}

TEST(XfaRichText, PlainJoinsParagraphsWithLineFeeds) {
  EXPECT_EQ(rich("<p>A</p><p>B</p>").plain(), "A\nB");
  // The empty paragraph between the two breaks gives the second line feed, and the embedded
  // reference adds no text.
  EXPECT_EQ(rich("<p>A<br/><br/>B<span embed=\"#x\"/></p>").plain(), "A\n\nB");
  EXPECT_EQ(RichText{}.plain(), "");
}

}  // namespace
