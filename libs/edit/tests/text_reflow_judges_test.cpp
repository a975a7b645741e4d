// A re-flowed paragraph keeps its shape, as pdftotext reads the result: the first line
// stays indented where the page indented it, the later lines start at the paragraph's left
// edge, no line runs past the old right edge, and row breaks the width alone made are
// joined again when the new text no longer needs them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "folium/edit/text.hpp"
#include "folium/edit/text_paragraph.hpp"
#include "folium/testing/bbox_words.hpp"
#include "folium/testing/cos_documents.hpp"
#include "folium/testing/tools.hpp"
#include "text_fixture.hpp"

namespace {

namespace text = folium_edit::text;
using folium_testing::BoxWord;

// Courier 10: every character 6 points. The first row starts 12 points in; rows 1 to 3
// end at x 342 when justified (row 2 by 3 points of word spacing, row 3 by 0.75), and
// no row could take the next row's first word, so every break is the width's own.
std::string paragraph(bool justified, bool blue_word) {
  const std::string row2 = blue_word ? "(into the machine ) Tj 0 0 1 rg (code) Tj 0 g ( that a computer runs) Tj "
                                     : "(into the machine code that a computer runs) Tj ";
  return std::string("BT /F1 10 Tf 1 0 0 1 84 700 Tm (Compilers turn the source text of a program) Tj ") +
         (justified ? "3 Tw " : "") + "1 0 0 1 72 688 Tm " + row2 + (justified ? "0.75 Tw " : "") +
         "1 0 0 1 72 676 Tm (while the program is loaded and its data are) Tj 0 Tw "
         "1 0 0 1 72 664 Tm (read from the disk) Tj ET";
}

std::vector<BoxWord> rewritten_words(const std::string& content, const std::string& new_text,
                                     const text::BlockStyle& style, const std::string& name) {
  auto doc = text_fixture::page({content});
  const auto blocks = text::text_blocks(doc, 0);
  EXPECT_TRUE(blocks && blocks->size() == 1) << name;

  if (!blocks || blocks->empty()) return {};
  const std::string& old = blocks->front().text;
  // The editor hands over the block's text, its rows apart by line feeds.
  EXPECT_NE(old.find('\n'), std::string::npos) << name;
  std::string edited = old;
  if (!new_text.empty()) edited.replace(edited.find("source"), 6, new_text);
  const auto done = text::rewrite_block(doc, 0, 0, edited, style);
  EXPECT_TRUE(done) << name << ": " << (done ? "" : done.error().message());
  const folium_testing::TempDir dir;
  const auto path = dir / "reflowed.pdf";
  folium_testing::write_file(path, folium_testing::saved(doc));
  const auto check = folium_testing::run_tool({"qpdf", "--check", path.string()});
  EXPECT_EQ(check.exit_code, 0) << name << "\n" << check.out << check.err;
  const auto run = folium_testing::run_tool({"pdftotext", "-bbox", path.string(), "-"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return folium_testing::bbox_words(run.out);
}

// The words of each line, top to bottom, by their top edge.
std::vector<std::vector<BoxWord>> lines_of(const std::vector<BoxWord>& words) {
  std::vector<std::vector<BoxWord>> out;
  for (const auto& w : words) {
    if (out.empty() || std::abs(out.back().front().y0 - w.y0) > 2) out.emplace_back();
    out.back().push_back(w);
  }
  return out;
}

TEST(ReflowJudged, ARetypedWordKeepsTheFirstLineIndentAndTheRightEdge) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  const struct {
    const char* name;
    bool justified;
    bool blue_word;  // a mixed-style row: the styled rewrite
  } cases[] = {
      {"ragged, one style", false, false},
      {"justified, one style", true, false},
      {"ragged, a blue word", false, true},
      {"justified, a blue word", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto words = rewritten_words(paragraph(c.justified, c.blue_word), "written", {}, c.name);
    const auto lines = lines_of(words);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].front().text, "Compilers");
    EXPECT_NEAR(lines[0].front().x0, 84, 0.6);
    for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_NEAR(lines[i].front().x0, 72, 0.6) << lines[i].front().text;
    for (const auto& w : words) EXPECT_LE(w.x1, 342.6) << w.text;
  }
}

TEST(ReflowJudged, AWordMadeLargerJoinsTheRowsTheWidthNoLongerBreaks) {
  FOLIUM_REQUIRE_TOOL("qpdf");
  FOLIUM_REQUIRE_TOOL("pdftotext");
  for (const bool blue : {false, true}) {
    SCOPED_TRACE(blue ? "a blue word" : "one style");
    text::BlockStyle style;
    text::RangeStyle larger;
    larger.start = 19;  // "source"
    larger.end = 25;
    larger.size = 13;
    style.ranges = {larger};
    const auto lines = lines_of(rewritten_words(paragraph(false, blue), "", style, "larger"));
    ASSERT_GE(lines.size(), 3u);
    // "program" went down a row, and the row it joined runs on into "while": no word is
    // left alone on a line but the paragraph's last.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_GE(lines[i].size(), 2u) << lines[i].front().text;
    const auto row_of = [&](const std::string& word) {
      for (std::size_t i = 0; i < lines.size(); ++i)
        if (std::ranges::any_of(lines[i], [&](const BoxWord& w) { return w.text == word; })) return i;
      return lines.size();
    };
    EXPECT_EQ(row_of("runs"), row_of("while"));
    EXPECT_NEAR(lines[0].front().x0, 84, 0.6);
  }
}

}  // namespace
