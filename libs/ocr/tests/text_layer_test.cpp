// The invisible text layer: the stream's frame, each word's matrix fitted to its box, the
// numbers as written, and the text as the standard font's bytes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "folium/ocr/text_layer.hpp"

namespace {

using folium_ocr::PlacedWord;
using folium_ocr::text_layer;

const std::string FRAME_START = "/OCR BMC\nBT\n3 Tr\n/FLHelv 1 Tf\n";
const std::string FRAME_END = "ET\nEMC\n";

// The one word line of a layer holding only `word`.
std::string line_of(const PlacedWord& word) {
  const std::string layer = text_layer({word});
  EXPECT_EQ(layer.substr(0, FRAME_START.size()), FRAME_START);
  EXPECT_EQ(layer.substr(layer.size() - FRAME_END.size()), FRAME_END);
  return layer.substr(FRAME_START.size(), layer.size() - FRAME_START.size() - FRAME_END.size());
}

// The six numbers of a line, read back.
std::vector<double> matrix_of(const std::string& line) {
  std::vector<double> out;
  std::size_t at = 0;
  for (int i = 0; i < 6; ++i) {
    const auto end = line.find(' ', at);
    out.push_back(std::stod(line.substr(at, end - at)));
    at = end + 1;
  }
  return out;
}

TEST(TextLayer, FrameAndSkippedWords) {
  EXPECT_EQ(text_layer({}), FRAME_START + FRAME_END);
  // No width (empty text) or no height: nothing written.
  EXPECT_EQ(text_layer({{"", {10, 10}, {30, 0}, {0, 10}}}), FRAME_START + FRAME_END);
  EXPECT_EQ(text_layer({{"ace", {10, 10}, {30, 0}, {0, 0}}}), FRAME_START + FRAME_END);
}

TEST(TextLayer, WordLinesFitTheirBoxes) {
  struct Case {
    PlacedWord word;
    std::string line;
  };
  // Helvetica's own widths: w(ace) = 1.612; w(gap) = 1.668; w(Gap) = 1.89; w(...) = 0.834.
  const std::vector<Case> cases = {
      // ascent 0.523, descent 0
      {{"ace", {100, 200}, {30, 0}, {0, 10}}, "18.6104 0 0 19.1205 100 200 Tm (ace) Tj\n"},
      // descent -0.21, ascent 0.523: s 0.733, the baseline 0.21 / 0.733 of the box up
      {{"gap", {0, 0}, {16.68, 0}, {0, 7.33}}, "10 0 0 10 0 2.1 Tm (gap) Tj\n"},
      // descent -0.21, ascent 0.718: s 0.928
      {{"Gap", {0, 0}, {18.9, 0}, {0, 9.28}}, "10 0 0 10 0 2.1 Tm (Gap) Tj\n"},
      // punctuation only: descent -0.21, ascent 0.72: s 0.93
      {{"...", {0, 0}, {8.34, 0}, {0, 9.3}}, "10 0 0 10 0 2.1 Tm (...) Tj\n"},
      // é is tall: ascent 0.718; w 0.556
      {{"\xC3\xA9", {0, 0}, {5.56, 0}, {0, 7.18}}, "10 0 0 10 0 0 Tm (\xE9) Tj\n"},
      // parentheses are escaped, and tall and descending: s 0.928; w 1.166
      {{"(x)", {0, 0}, {11.66, 0}, {0, 9.28}}, "10 0 0 10 0 2.1 Tm (\\(x\\)) Tj\n"},
      // a character outside WinAnsi is a question mark; the fit uses the text as given
      {{"a\xE2\x84\xA2\xE2\x82\xAC", {0, 0}, {21.12, 0}, {0, 5.23}},
       "10 0 0 10 0 0 Tm (a\x99\x80) Tj\n"},
      {{"a\xE4\xB8\xAD", {0, 0}, {11.12, 0}, {0, 7.18}}, "10 0 0 10 0 0 Tm (a?) Tj\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(line_of(c.word), c.line) << c.word.text;
}

TEST(TextLayer, RotatedWordsTurnWithThePage) {
  // On a page turned a quarter: the word runs up and its top lies to the left.
  const std::string line = line_of({"ace", {500, 100}, {0, 30}, {-10, 0}});
  const auto m = matrix_of(line);
  EXPECT_EQ(line.substr(0, 2), "0 ");
  EXPECT_EQ(m[0], 0);
  EXPECT_GT(m[1], 0);
  EXPECT_LT(m[2], 0);
  EXPECT_EQ(m[3], 0);
  EXPECT_EQ(line.find("-0 "), std::string::npos) << line;
}

TEST(TextLayer, NumbersAsWritten) {
  const std::vector<std::pair<double, std::string>> cases = {
      {1.5, "1.5"},    {2, "2"},           {0.00004, "0"},  {-0.00004, "0"}, {12.34567, "12.3457"},
      {-0.0, "0"},     {-3.25, "-3.25"},   {1e-10, "0"},    {100, "100"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(folium_ocr::layer_number(value), text) << value;
}

}  // namespace
