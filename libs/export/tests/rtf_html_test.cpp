// The rich-text and web writers.

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "folium/export/export.hpp"
#include "folium/testing/tools.hpp"
#include "blocks.hpp"
#include "package.hpp"

namespace {

using export_tests::count;
using export_tests::has;
using export_tests::text;
using folium_export::Block;
using folium_export::Image;
using folium_export::Page;

// Passes small pages to the rtf and html writers and searches their output, as one string, for
// exact fragments. Both formats are checked against the same table_page, so spanning cells can be
// compared between them. RTF counts lengths in twips, 20 to the point, and font sizes in half
// points, which explains the expected numbers. One test goes further and has LibreOffice convert
// the result, then reads the page size back from the PDF.
Block flow_block(std::string t, double top, double size = 10) {
  return export_tests::line_block(std::move(t), 72, 300, top, size);
}

// A page with one table: columns 72, 200 and 350, right edge 500; the last row's first cell
// spans two columns.
Page table_page() {
  Page page;
  for (int row = 0; row < 2; ++row)
    for (const double x : {72.0, 200.0, 350.0}) {
      Block b = flow_block("c", 700 - 20.0 * row);
      b.x0 = x;
      // The table's right edge is expected 4 points past the furthest cell edge, so 496 gives 500.
      b.x1 = x == 350 ? 496 : x + 40;
      page.blocks.push_back(b);
    }
  Block wide = flow_block("wide", 660);
  // Reaching 300, the cell passes the column start at 200 but not the one at 350, so it spans two
  // columns.
  wide.x1 = 300;
  page.blocks.push_back(wide);
  Block end = flow_block("end", 660);
  end.x0 = 350, end.x1 = 400;
  page.blocks.push_back(end);
  return page;
}

TEST(Rtf, EscapingOfText) {
  struct Case {
    std::string in, out;
  };
  // Code units are written as signed 16-bit numbers, with a question mark for readers that cannot
  // show them. U+FFFD is 65,533 - 65,536 = -3, and a character beyond 16 bits becomes two
  // surrogates: 55,357 - 65,536 = -10,179 and 56,832 - 65,536 = -8,704. The explicit length of 9
  // keeps the zero byte in the input; it is dropped along with the form feed, the delete character
  // and U+FFFE. Tabs and line feeds pass through here.
  const std::vector<Case> cases = {
      {"\xC3\xA9", "\\u233?"},        {"\xE2\x82\xAC", "\\u8364?"},
      {"\xEF\xBF\xBD", "\\u-3?"},     {"\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?"},
      {"a{b}c\\d", "a\\{b\\}c\\\\d"}, {std::string("n\0u\fl\x7F\xEF\xBF\xBE", 9), "nul"},
      {"tab\tline\n", "tab\tline\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(folium_export::rtf_text(c.in), c.out) << c.in;
}

TEST(Rtf, DocumentsParagraphsColoursAndPages) {
  EXPECT_EQ(text(folium_export::rtf(std::vector<Page>{})),
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}}\n}");

  Block bold = flow_block("Text", 700, 12);
  bold.bold = true;
  const auto black =
      text(folium_export::rtf(std::vector<Page>{Page{{bold, flow_block("Small", 600, 11.25)}}}));
  EXPECT_TRUE(has(black, "{\\pard\\fs24\\b Text\\par}\n"));
  // 11.25 points are 22.5 half points, rounded up to 23.
  EXPECT_TRUE(has(black, "{\\pard\\fs23 Small\\par}\n"));
  // Black needs no colour table, so a document with only black text has none.
  EXPECT_FALSE(has(black, "colortbl"));
  EXPECT_FALSE(has(black, "\\cf"));

  Block red1 = flow_block("one", 700), red2 = flow_block("two", 600),
        blue = flow_block("three", 500);
  red1.color = red2.color = {1, 0, 0};
  blue.color = {0, 0, 1};
  // This page adds nothing to the text but still counts as a page, so two page breaks stand next
  // to each other below.
  Page pictures_only{{}, {Image{{1, 2}, "png", 0, 0, 10, 10, 10, 10, 0}}};
  const auto coloured =
      text(folium_export::rtf(std::vector<Page>{Page{{red1, red2}}, pictures_only, Page{{blue}}}));
  // The lone semicolon is entry 0, the reader's default colour. The others are numbered from 1 in
  // order of first use, and the two red blocks share one entry.
  EXPECT_TRUE(has(coloured, "}}\n{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n"));
  EXPECT_EQ(count(coloured, "\\cf1 "), 2u);
  EXPECT_EQ(count(coloured, "\\cf2 "), 1u);
  EXPECT_EQ(count(coloured, "\\page"), 2u);
  EXPECT_TRUE(has(coloured, "\\par}\n\\page\n\\page\n{\\pard"));
  EXPECT_TRUE(coloured.ends_with("\\par}\n}"));
  // Without the cast a byte above 0x7F could be negative where char is signed, and would pass the
  // comparison.
  for (const char c : coloured) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

// The page size and margins travel with the text: the document takes the first page's, and
// a page of another size starts a section with its own.
TEST(Rtf, PageSizesAndMargins) {
  Page wide{{flow_block("wide", 500)}};
  wide.width = 1190;
  wide.height = 842;
  Page letter{{flow_block("letter", 700)}};
  const auto doc = text(folium_export::rtf(std::vector<Page>{wide, wide, letter}));
  // 1190 x 20 = 23,800 and 842 x 20 = 16,840 twips; the margins of 1440 are 72 points.
  EXPECT_TRUE(doc.starts_with("{\\rtf1\\ansi\\deff0\\paperw23800\\paperh16840\\margl1440\\margr1440"
                              "\\margt1440\\margb1440{\\fonttbl")) << doc;
  // Only the step between the two wide pages is a plain page break. The change to Letter starts a
  // new section, which begins a page by itself.
  EXPECT_EQ(count(doc, "\\page\n"), 1u) << doc;
  EXPECT_TRUE(has(doc, "\\sect\\sectd\\pgwsxn12240\\pghsxn15840\\marglsxn1440\\margrsxn1440"
                       "\\margtsxn1440\\margbsxn1440\n")) << doc;
  // A small page keeps margins in proportion.
  Page tiny{{flow_block("x", 40)}};
  tiny.width = 60;
  tiny.height = 90;
  const auto small = text(folium_export::rtf(std::vector<Page>{tiny}));
  // The margins are an eighth of each side: 1200 / 8 = 150 and 1800 / 8 = 225.
  EXPECT_TRUE(has(small, "\\paperw1200\\paperh1800\\margl150\\margr150\\margt225\\margb225")) << small;
}

// LibreOffice lays the text out on the pages the file names: a wide page's words all stay
// on a page as wide.
TEST(Rtf, LibreOfficeTakesThePageSize) {
  if (!folium_testing::have_tool("soffice") || !folium_testing::have_tool("pdfinfo"))
    GTEST_SKIP() << "LibreOffice or pdfinfo is not installed";
  Page wide;
  wide.width = 1190;
  wide.height = 842;
  Block line = export_tests::line_block(
      "one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen "
      "sixteen seventeen eighteen nineteen twenty", 72, 1100, 500, 10);
  wide.blocks.push_back(line);
  const folium_testing::TempDir dir;
  const auto bytes = folium_export::rtf(std::vector<Page>{wide});
  folium_testing::write_file(dir / "wide.rtf", std::string(bytes.begin(), bytes.end()));
  // The profile lies in the temporary directory, so the run neither depends on nor changes the
  // user's own LibreOffice settings.
  const auto converted = folium_testing::run_tool(
      {"soffice", "-env:UserInstallation=file://" + (dir / "profile").string(), "--headless",
       "--convert-to", "pdf", "--outdir", dir.path().string(), (dir / "wide.rtf").string()});
  // Stops here on failure, since there would be no PDF to measure.
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  const auto info = folium_testing::run_tool({"pdfinfo", (dir / "wide.pdf").string()});
  ASSERT_EQ(info.exit_code, 0) << info.err;
  // LibreOffice keeps sizes in hundredths of a millimetre: within a point.
  double w = 0, h = 0;
  int pages = 0;
  const auto size_at = info.out.find("Page size:");
  const auto pages_at = info.out.find("Pages:");
  // Both positions must be checked before they are added to the string's pointer; npos would point
  // far outside it.
  ASSERT_NE(size_at, std::string::npos) << info.out;
  ASSERT_NE(pages_at, std::string::npos) << info.out;
  ASSERT_EQ(std::sscanf(info.out.c_str() + size_at, "Page size: %lf x %lf", &w, &h), 2) << info.out;
  ASSERT_EQ(std::sscanf(info.out.c_str() + pages_at, "Pages: %d", &pages), 1) << info.out;
  EXPECT_NEAR(w, 1190, 1) << info.out;
  EXPECT_NEAR(h, 842, 1) << info.out;
  EXPECT_EQ(pages, 1) << info.out;
}

TEST(Rtf, TableRows) {
  const auto doc = text(folium_export::rtf(std::vector<Page>{table_page()}));
  // cellx gives each cell's right edge, which is the next column's start or the table's edge: 200,
  // 350 and 500 points are 4000, 7000 and 10,000 twips.
  EXPECT_TRUE(has(
      doc,
      "\\trowd\\trgaph108\\cellx4000\\cellx7000\\cellx10000{\\intbl\\fs20 c}\\cell{\\intbl\\fs20 "
      "c}\\cell{\\intbl\\fs20 c}\\cell\\row\n"));
  // The spanning cell leaves out the edge at 4000 and ends at 7000, where its second column does.
  EXPECT_TRUE(
      has(doc,
          "\\trowd\\trgaph108\\cellx7000\\cellx10000{\\intbl\\fs20 wide}\\cell{\\intbl\\fs20 "
          "end}\\cell\\row\n"));
}

// Readers skip a bare line feed, so each break inside a block must be an RTF line break or
// the words on either side of it run together.
TEST(Rtf, LineBreaksInsideABlockKeepTheWordsApart) {
  struct Case {
    std::string in, paragraph;
  };
  // A carriage return followed by a line feed is one break, not two. In the last case the text's
  // own backslash and braces are escaped while the inserted line command is not, so escaping must
  // not run over the commands.
  const std::vector<Case> cases = {
      {"first line\nsecond line\nthird line",
       "{\\pard\\fs20 first line\\line second line\\line third line\\par}\n"},
      {"crlf\r\nends", "{\\pard\\fs20 crlf\\line ends\\par}\n"},
      {"lone\rreturn", "{\\pard\\fs20 lone\\line return\\par}\n"},
      {"r1-a\nr1-b\n\\{x}", "{\\pard\\fs20 r1-a\\line r1-b\\line \\\\\\{x\\}\\par}\n"},
  };
  for (const auto& c : cases) {
    const auto doc = text(folium_export::rtf(std::vector<Page>{Page{{flow_block(c.in, 700)}}}));
    EXPECT_TRUE(has(doc, c.paragraph)) << doc;
    // The only line feeds left end the header, the paragraph and nothing else.
    EXPECT_EQ(count(doc, "\n"), 2u) << doc;
  }
  // A table cell's lines are broken the same way.
  Page page = table_page();
  page.blocks[0].text = "top\nbottom";
  const auto doc = text(folium_export::rtf(std::vector<Page>{page}));
  EXPECT_TRUE(has(doc, " top\\line bottom}\\cell")) << doc;
}

TEST(Html, Document) {
  const std::string head =
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>A &amp; "
      "&lt;B&gt;</title>\n<style>"
      "body{max-width:46em;margin:2em "
      "auto;font-family:sans-serif;line-height:1.45}img{max-width:100%}"
      "hr{border:0;border-top:1px solid #ccc;margin:2em "
      "0}table{border-collapse:collapse;margin:1em 0}"
      "td,th{border:1px solid #999;padding:2px 6px;vertical-align:top}</style>\n</head>\n<body>\n";
  // With no pages the body is empty, but the document is still complete and the title is escaped.
  EXPECT_EQ(text(folium_export::html(std::vector<Page>{}, "A & <B>")), head + "</body>\n</html>\n");

  // Smaller than the body, this short bold block remains a paragraph with its emphasis. At 10
  // points its weight alone would make it a heading.
  Block both = flow_block("Text", 700, 9.5);
  both.bold = both.italic = true;
  Block heading = flow_block("Text", 750, 20);
  heading.bold = true;
  Block red = flow_block("Red", 600);
  red.color = {1, 0, 0};
  // The 300 bytes at 10 points outweigh the other blocks and set the body size. The 20-point block
  // is then twice the body and becomes h1, without a strong tag of its own.
  Page body{{both, heading, red, flow_block(std::string(300, 'x'), 400)}};
  const auto page = text(folium_export::html(std::vector<Page>{body}, "T"));
  EXPECT_TRUE(has(page, "\n<p><strong><em>Text</em></strong></p>\n"));
  EXPECT_TRUE(has(page, "\n<h1>Text</h1>\n"));
  EXPECT_TRUE(has(page, "\n<p style=\"color:#FF0000\">Red</p>\n"));

  const auto tables = text(folium_export::html(std::vector<Page>{table_page()}, "T"));
  EXPECT_TRUE(has(tables, "<table>\n<tr><td>c</td><td>c</td><td>c</td></tr>\n"));
  // The same cell that spans two columns in the RTF test becomes a colspan here.
  EXPECT_TRUE(has(tables, "<tr><td colspan=\"2\">wide</td><td>end</td></tr>\n</table>\n"));
}

TEST(Html, PicturesAndPages) {
  const auto with = [](std::string ext, std::vector<std::uint8_t> data) {
    return text(folium_export::html(
        std::vector<Page>{Page{{}, {Image{std::move(data), std::move(ext), 0, 0, 1, 1, 1, 1, 0}}}},
        ""));
  };
  EXPECT_TRUE(has(with("jpg", {'M', 'a', 'n'}),
                  "<p><img alt=\"\" src=\"data:image/jpeg;base64,TWFu\"></p>\n"));
  // Base64 writes three bytes as four characters, so two bytes end in one equals sign, one byte in
  // two, and no data leaves the text after the comma empty.
  EXPECT_TRUE(has(with("png", {'M', 'a'}), "src=\"data:image/png;base64,TWE=\""));
  EXPECT_TRUE(has(with("jpeg", {'M'}), "src=\"data:image/png;base64,TQ==\""));
  EXPECT_TRUE(has(with("png", {}), "src=\"data:image/png;base64,\""));

  const auto pages = text(folium_export::html(
      std::vector<Page>{Page{{flow_block("one", 700)}}, Page{{flow_block("two", 700)}}}, ""));
  EXPECT_EQ(count(pages, "<hr>"), 1u);
  // The rule stands only between the pages, as the page breaks do in the item stream.
  EXPECT_TRUE(has(pages, "<p>one</p>\n<hr>\n<p>two</p>\n"));
}

}  // namespace
