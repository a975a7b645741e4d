// The writers never fail: a model full of values that are not numbers, out of every range,
// and text with control characters, non-characters and broken UTF-8 still gives files whose
// every XML part parses and whose names stay inside the package.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "folium/export/export.hpp"
#include "folium/testing/tools.hpp"
#include "package.hpp"

namespace {

using folium_export::Block;
using folium_export::Image;
using folium_export::Page;

// Gives one page for each extreme value, with that value in the page size, boxes, type sizes,
// colours and angles. Both tests below use the same pages.
std::vector<Page> hostile_pages() {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // The explicit length 6 keeps the NUL inside the text. After the controls come two
  // non-characters, broken UTF-8, markup for XML and RTF, a character outside the 16-bit range,
  // and an encoded surrogate, which UTF-8 does not allow.
  const std::string nasty = std::string("a\0b\x01\x1F\x7F", 6) + "\xEF\xBF\xBE\xEF\xBF\xBF" +
                            "\xFF\xC3(" + "<&\"'>]]>{\\}\xF0\x9F\x98\x80\xED\xA0\x80";
  // 1e308 is finite but overflows as soon as a writer converts points to twentieths, and 5e-324 is
  // the smallest positive double, which rounds to nothing.
  const std::vector<double> values = {kNaN, kInf, -kInf, 1e308, -1e308, 0, -5, 5e-324};
  std::vector<Page> pages;
  for (const double v : values) {
    Page page;
    page.width = v;
    page.height = -v;
    for (int k = 0; k < 3; ++k) {
      Block b;
      b.text = nasty;
      // The products make further extremes: infinity times 0 is NaN, and 1e308 times 2 is
      // infinity.
      b.x0 = v, b.y0 = -v, b.x1 = v * k, b.y1 = 100.0 * k;
      b.size = v;
      b.color = {v, -v, kNaN};
      b.angle = k == 1 ? v : 0;
      b.bold = b.italic = k == 2;
      page.blocks.push_back(b);
    }
    // A table's worth of aligned blocks with strange sizes.
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        Block b;
        b.text = nasty;
        // The first cell of each row stretches far across the others, although the column starts
        // stay regular at 72, 172 and 272.
        b.x0 = 72 + 100.0 * col, b.x1 = b.x0 + (col == 0 ? 1e300 : 40);
        b.y1 = 700 - 20.0 * row, b.y0 = b.y1 - 10;
        b.size = col == 1 ? v : 10;
        page.blocks.push_back(b);
      }
    Image image;
    image.data = {0, 1, 2};
    // The extension ends up in a file name and in attributes, so it tries to climb out of the
    // folder and to close a quote.
    image.ext = "../../evil\"<";
    image.x0 = v, image.y0 = 0, image.x1 = -v, image.y1 = v;
    image.width = v, image.height = kNaN, image.angle = v;
    page.images.push_back(image);
    pages.push_back(page);
  }
  return pages;
}

TEST(HostileModels, EveryPackagePartParses) {
  const auto pages = hostile_pages();
  const folium_testing::TempDir dir;
  // Without the tool the parse is skipped, but the checks on names and characters still run.
  const bool lint = folium_testing::have_tool("xmllint");
  for (const auto& [name, package] : {std::pair{"docx", folium_export::docx(pages, "t\x01<")},
                                      {"pptx", folium_export::pptx::pptx(pages, "t\x01<")}}) {
    const auto entries = export_tests::entries(package);
    ASSERT_FALSE(entries.empty()) << name;
    std::size_t k = 0;
    // Names are checked for every entry, pictures included, while the content checks apply to the
    // XML parts only.
    for (const auto& e : entries) {
      EXPECT_EQ(e.name.find(".."), std::string::npos) << name << ": " << e.name;
      EXPECT_EQ(e.name.find('"'), std::string::npos) << name << ": " << e.name;
      if (e.name.ends_with(".xml") || e.name.ends_with(".rels")) {
        for (const char c : e.data) {
          // The cast is needed because a plain char may be signed, and then the bytes of UTF-8
          // text would be negative and fail the comparison.
          const auto u = static_cast<unsigned char>(c);
          EXPECT_TRUE(u >= 0x20 || c == '\t' || c == '\n' || c == '\r') << name << ": " << e.name;
        }
        if (lint) {
          const auto path = dir / (std::string(name) + std::to_string(k++) + ".xml");
          folium_testing::write_file(path, e.data);
          const auto run = folium_testing::run_tool({"xmllint", "--noout", path.string()});
          EXPECT_EQ(run.exit_code, 0) << name << ": " << e.name << "\n" << run.err;
        }
      }
    }
  }
}

TEST(HostileModels, RichTextAndWebPagesStayClean) {
  const auto pages = hostile_pages();
  const auto rtf = export_tests::text(folium_export::rtf(pages));
  // RTF is held to 7-bit text here, so other characters must be written as escapes. The assertion
  // stops at the first bad byte instead of reporting thousands.
  for (const char c : rtf) {
    const auto u = static_cast<unsigned char>(c);
    ASSERT_TRUE(u < 0x80 && (u >= 0x20 || c == '\n')) << static_cast<int>(u);
  }
  EXPECT_TRUE(rtf.starts_with("{\\rtf1"));
  EXPECT_TRUE(rtf.ends_with("}"));
  // Every brace of the text is escaped, so the groups balance.
  int depth = 0;
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    // A backslash takes the next character with it, so an escaped brace does not count as opening
    // or closing a group.
    if (rtf[i] == '\\') {
      ++i;
      continue;
    }
    if (rtf[i] == '{') ++depth;
    if (rtf[i] == '}') --depth;
    // Checking at each step catches a group closed too early, which a final total of zero could
    // hide.
    ASSERT_GE(depth, 0);
  }
  EXPECT_EQ(depth, 0);

  const auto html = export_tests::text(folium_export::html(pages, "t\x01<"));
  for (const char c : html) {
    const auto u = static_cast<unsigned char>(c);
    ASSERT_TRUE(u >= 0x20 || c == '\t' || c == '\n' || c == '\r') << static_cast<int>(u);
  }
  // The text itself contains this pair of characters, so finding it in the page would mean that
  // some text went out unescaped.
  EXPECT_EQ(html.find("<&"), std::string::npos);
  EXPECT_TRUE(html.ends_with("</body>\n</html>\n"));
}

}  // namespace
