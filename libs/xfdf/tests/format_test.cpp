// Formats by extension, the number lists, the error sentences and escaping.

#include <gtest/gtest.h>

#include "folium/xfdf/xfdf.hpp"

namespace {

using folium_xfdf::DataError;
using folium_xfdf::Format;

// Letter case is ignored, but otherwise the extension must match exactly: "xfdf " with its
// trailing space is not trimmed and gives no format.
TEST(DataFormat, ExtensionsPickTheirFormatAndNothingElse) {
  const std::vector<std::pair<std::string, std::optional<Format>>> cases = {
      {"XFDF", Format::Xfdf}, {"Xml", Format::Xml},   {"TSV", Format::Text}, {"tab", Format::Text},
      {"txt", Format::Text},  {"csv", Format::Csv},   {"fdf", Format::Fdf},  {"xdp", Format::Xdp},
      {"xfd", std::nullopt},  {"pdf", std::nullopt},  {"", std::nullopt},    {"xfdf ", std::nullopt},
      {"json", std::nullopt},
  };
  for (const auto& [ext, want] : cases) EXPECT_EQ(folium_xfdf::from_extension(ext), want) << ext;
}

// Pieces that don't read as a finite number are dropped without an error, as are empty ones. A tab
// is no separator, so "1\t2" is one piece that isn't a number and the list stays empty.
TEST(DataFormat, NumberListsCutAtCommasSemicolonsAndSpaces) {
  const std::vector<std::pair<std::string, std::vector<double>>> cases = {
      {"10, 20;30  x 4.5e1", {10, 20, 30, 45}},
      {"1,,2", {1, 2}},
      {" 3 ;a; 4", {3, 4}},
      {"1\t2", {}},
      {"", {}},
      {"-1.5,+2,.5", {-1.5, 2, 0.5}},
      {"inf nan 1e", {}},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(folium_xfdf::csv(text), want) << text;
}

TEST(DataFormat, ErrorsSayTheirSentence) {
  EXPECT_EQ(DataError::unreadable("bad data").message(), "the file can't be read: bad data");
  EXPECT_EQ(DataError::not_form_data().message(), "this file isn't XFDF, FDF, XML or text form data");
  EXPECT_EQ(DataError::nothing_matches().message(), "nothing in the file matches this document");
  // A document error passes through with its own sentence, without the "can't be read" prefix that
  // unreadable adds.
  EXPECT_EQ(DataError::cos(folium_cos::CosError::decode("broken")).message(),
            folium_cos::CosError::decode("broken").message());
}

// A carriage return is written as a character reference because an XML reader turns a literal one
// into a line feed. Form feed and \x01 are dropped, as XML 1.0 has no way to hold them.
TEST(DataFormat, EscapingKeepsTabsAndLineFeedsAndDropsOtherControls) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a<b>&\"c\"", "a&lt;b&gt;&amp;&quot;c&quot;"},
      {"x\ry", "x&#13;y"},
      {"t\tn\n", "t\tn\n"},
      {"f\fg\x01", "fg"},
      {"it's ß", "it's ß"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(folium_xfdf::esc(text), want);
}

}  // namespace
