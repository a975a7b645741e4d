// The Word writer and the escaping, colour and run rules the writers share.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "folium/export/export.hpp"
#include "blocks.hpp"
#include "package.hpp"

namespace {

using export_tests::count;
using export_tests::has;
using folium_export::Block;
using folium_export::Image;
using folium_export::Page;

// Both values stand in for sizes, colours and coordinates that are not finite. The cases below pin
// down the finite value or the ordinary layout that replaces them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The default of 10 points serves as the body size in the layout tests, so a block is given its
// own size only where that size matters to the case.
Block docx_block(std::string text, double x0, double y0, double x1, double y1, double size = 10) {
  return export_tests::block(std::move(text), x0, y0, x1, y1, size);
}

// The bytes are four characters of a PNG signature whatever `ext` says, which works because the
// writer is expected to copy pictures without decoding them. The picture's own width and height
// are taken from the box, so it starts out undistorted.
Image docx_image(double x0, double y0, double x1, double y1, std::string ext = "png") {
  return export_tests::picture({0x89, 'P', 'N', 'G'}, std::move(ext), x0, y0, x1, y1, x1 - x0,
                               y1 - y0);
}

// The result is a copy, because the collection of parts is a temporary that ends with this
// statement.
std::string document(const std::vector<Page>& pages) {
  return export_tests::parts(folium_export::docx(pages, "Doc"))["word/document.xml"];
}

// Covers three different fates of awkward input: markup characters become entities, characters XML
// cannot hold vanish, and bytes that are not UTF-8 become U+FFFD.
TEST(Docx, EscapingDropsControlsAndKeepsTheRest) {
  struct Case {
    std::string in, out;
  };
  // The explicit length 14 carries the text past its embedded NUL and takes in the literal's
  // terminating NUL as well, and both are dropped. U+FFFE and U+FFFF are dropped while a real
  // U+FFFD stays. A stray FF and a C3 cut off from its second byte each give one U+FFFD.
  const std::vector<Case> cases = {
      {"a<b & \"c\" > 'd'", "a&lt;b &amp; &quot;c&quot; &gt; 'd'"},
      {"tab\tline\ncr\r", "tab\tline\ncr\r"},
      {std::string("nul\0form\fdel\x7F", 14), "nulformdel"},
      {"caf\xC3\xA9 \xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", "caf\xC3\xA9 \xEF\xBF\xBD"},
      {"bad \xFF\xC3", "bad \xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(folium_export::esc(c.in), c.out) << c.in;
}

TEST(Docx, ColoursAndRuns) {
  struct HexCase {
    std::array<double, 3> color;
    std::optional<std::string> out;
  };
  // Components are clamped to 0..1, scaled by 255 and rounded: 0.5 gives 127.5 and so 80, and
  // 0.003 gives 0.765 and so 01. NaN and infinity count as 0. A colour that rounds to black gives
  // no value, as 0.001 does with 0.255, so the default text colour applies.
  const std::vector<HexCase> colours = {
      {{0, 0, 0}, std::nullopt},        {{1, 0.5, 0}, "FF8000"},       {{2, -1, kNaN}, "FF0000"},
      {{kInf, 0, 0.001}, std::nullopt}, {{0.0, 0.0, 0.003}, "000001"},
  };
  for (const auto& c : colours) EXPECT_EQ(folium_export::hex(c.color), c.out);

  struct RunCase {
    double size;
    bool bold, italic;
    std::array<double, 3> color;
    std::string props;
  };
  // Word counts type size in half points, so 12 becomes 24 and 11.25 becomes 22.5, rounded to 23.
  // The result is held to 2..3276, which is why 0.4 gives 2 and 2000 gives 3276, and NaN falls
  // back to 12 points. The property order matters, since the schema fixes it.
  const std::vector<RunCase> runs = {
      {12, false, false, {0, 0, 0}, "<w:sz w:val=\"24\"/>"},
      {0.4, false, false, {0, 0, 0}, "<w:sz w:val=\"2\"/>"},
      {2000, false, false, {0, 0, 0}, "<w:sz w:val=\"3276\"/>"},
      {kNaN, false, false, {0, 0, 0}, "<w:sz w:val=\"24\"/>"},
      {11.25,
       true,
       true,
       {1, 0.5, 0},
       "<w:b/><w:i/><w:color w:val=\"FF8000\"/><w:sz w:val=\"23\"/>"},
  };
  // Only the properties vary between rows. The fixed text shows that a run escapes its own
  // content, so callers pass it raw, and that it asks Word to keep leading and trailing spaces.
  for (const auto& r : runs)
    EXPECT_EQ(folium_export::run_xml("x<y", r.size, r.bold, r.italic, r.color),
              "<w:r><w:rPr>" + r.props + "</w:rPr><w:t xml:space=\"preserve\">x&lt;y</w:t></w:r>")
        << r.size;
}

// Page measures are in twentieths of a point: 612 by 792 points become 12240 by 15840, and the
// margins of 1440 are one inch.
TEST(Docx, SectionsCarryThePageSizeAndMargins) {
  EXPECT_EQ(folium_export::section(612, 792),
            "<w:sectPr><w:type w:val=\"nextPage\"/><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar "
            "w:top=\"1440\" "
            "w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\" w:header=\"720\" w:footer=\"720\" "
            "w:gutter=\"0\"/></w:sectPr>");
  // On a small page a margin is an eighth of the side instead of an inch: 4000 / 8 = 500 at the
  // sides and 2000 / 8 = 250 above and below. Header and footer distances are half the top margin,
  // here 125.
  const auto small = folium_export::section(200, 100);
  EXPECT_TRUE(has(small, "<w:pgSz w:w=\"4000\" w:h=\"2000\"/>"));
  EXPECT_TRUE(has(small,
                  "w:top=\"250\" w:right=\"500\" w:bottom=\"250\" w:left=\"500\" w:header=\"125\" "
                  "w:footer=\"125\""));
  // A page of a few points is given an inch, with margins of an eighth of it.
  EXPECT_TRUE(has(folium_export::section(kNaN, 1), "<w:pgSz w:w=\"12240\" w:h=\"1440\"/>"));
  // The upper limit is 31680, which is 22 inches, and a negative side gets the same one-inch floor
  // as a tiny one.
  EXPECT_TRUE(has(folium_export::section(1e9, -5), "<w:pgSz w:w=\"31680\" w:h=\"1440\"/>"));
  // 60 points would be 1200, below the floor, so the side becomes 1440. The margin is taken from
  // the raised side, 1440 / 8 = 180.
  EXPECT_TRUE(has(folium_export::section(60, 9),
                  "<w:pgSz w:w=\"1440\" w:h=\"1440\"/><w:pgMar w:top=\"180\" w:right=\"180\""));
}

// A page either flows as paragraphs or has its blocks placed as shapes. The cases sit in pairs on
// both sides of each threshold, so a changed limit shows up as one named failure.
TEST(Docx, WhichPagesArePositioned) {
  struct Case {
    const char* what;
    Page page;
    bool positioned;
  };
  // The lambdas forward however many arguments they get, so the default size and extension still
  // apply when a case leaves them out.
  const auto b = [](auto... a) { return docx_block(a...); };
  const auto i = [](auto... a) { return docx_image(a...); };
  auto rotated = [&](double angle) {
    Page p{{b("text", 72, 700, 200, 712)}};
    p.blocks[0].angle = angle;
    return p;
  };
  // Tilt counts in both directions, from somewhere above 0.1 degrees. The text box starts at 100,
  // so a picture ending at 100.6 overlaps it by 0.6 points on both axes. The block of 100 letters
  // makes 10 points the body size, against which the 20-point block is large; it matters only
  // where the boxes meet, 590..640 against 600..612.
  const std::vector<Case> cases = {
      {"0.2 degrees", rotated(0.2), true},
      {"-0.2 degrees", rotated(-0.2), true},
      {"0.1 degrees", rotated(0.1), false},
      {"a picture 0.6 pt over text", Page{{b("text", 100, 100, 200, 200)}, {i(0, 0, 100.6, 100.6)}},
       true},
      {"a picture 0.5 pt over text", Page{{b("text", 100, 100, 200, 200)}, {i(0, 0, 100.5, 100.5)}},
       false},
      {"two pictures over each other only",
       Page{{b("text", 400, 400, 500, 410)}, {i(0, 0, 100, 100), i(50, 50, 150, 150)}}, false},
      {"large text over text",
       Page{{b(std::string(100, 'a'), 72, 600, 500, 612), b("BIG", 72, 590, 300, 640, 20)}}, true},
      {"large text alone",
       Page{{b(std::string(100, 'a'), 72, 600, 500, 612), b("BIG", 72, 400, 300, 440, 20)}}, false},
      {"boxes that are not numbers",
       Page{{b("text", kNaN, kNaN, kNaN, kNaN)}, {i(kNaN, 0, kInf, 10)}}, false},
  };
  // The shape of the first text block is the sign of a positioned page, so the sign can be
  // expected only where the page has a block.
  for (const auto& c : cases)
    EXPECT_EQ(has(document({c.page}), "<v:rect id=\"Text1\""),
              c.positioned && !c.page.blocks.empty())
        << c.what;
}

TEST(Docx, TheOverlapTestStopsAtItsBudget) {
  // 1,001 pictures over 1,000 blocks: the only overlap is the last picture's, beyond a
  // million pairs, so the page flows.
  Page page;
  // The blocks are 5 points wide and start 10 points apart, so they do not overlap one another and
  // cannot make the page positioned themselves.
  for (int k = 0; k < 1000; ++k)
    page.blocks.push_back(docx_block("t", 10.0 * k, 0, 10.0 * k + 5, 5));
  // These thousand pictures lie far above the blocks and use up 1,000 x 1,000 pairs without a hit.
  // The picture added next covers the corner of the first block.
  for (int k = 0; k < 1000; ++k) page.images.push_back(docx_image(0, 500, 1, 501));
  page.images.push_back(docx_image(0, 0, 3, 3));
  EXPECT_FALSE(has(document({page}), "<v:rect id=\"Text1\""));
  // Removing 999 of the idle pictures leaves two, so only 2,000 pairs remain and the same overlap
  // is now found. This shows that the budget, not the geometry, decided the first result.
  page.images.erase(page.images.begin() + 1, page.images.begin() + 1000);
  EXPECT_TRUE(has(document({page}), "<v:rect id=\"Text1\""));
}

TEST(Docx, PositionedShapes) {
  // The long middle block sets the body size to 10 points, and the 40-point block lies across it.
  // The first block and the picture are tilted below.
  Page page{{docx_block("Tilted", 100, 500, 200, 520, 12),
             docx_block(std::string(300, 'a'), 72, 100, 500, 400, 10),
             docx_block("HUGE", 72, 300, 400, 360, 40)},
            {docx_image(300, 600, 400, 650)}};
  page.blocks[0].angle = 90;
  page.images[0].angle = -30;
  const auto doc = document({page});
  // Rotated 90° counter-clockwise: 270 in the shape's clockwise rotation, the box as tall as
  // the type and as wide as the block is high.
  EXPECT_TRUE(has(
      doc,
      "<v:rect id=\"Text1\" style=\"position:absolute;margin-left:140.000pt;margin-top:276.000pt;"
      "width:20.000pt;height:12.000pt;rotation:270.000;z-index:1;"));
  // The page is 792 points high and shapes are measured from its top, so a box top at 360 gives
  // 792 - 360 = 432. Large text goes behind both the picture at -1 and the first block at 1.
  EXPECT_TRUE(has(
      doc,
      "<v:rect id=\"Text3\" style=\"position:absolute;margin-left:72.000pt;margin-top:432.000pt;"
      "width:328.000pt;height:60.000pt;rotation:0.000;z-index:-2;"));
  // Shape numbers run on from the three text blocks, so the first picture is number 4, while its
  // relationship id counts pictures alone. The model's angle of -30 turns into 30 clockwise.
  EXPECT_TRUE(has(
      doc,
      "<v:rect id=\"Image4\" style=\"position:absolute;margin-left:300.000pt;margin-top:142.000pt;"
      "width:100.000pt;height:50.000pt;rotation:30.000;z-index:-1;"));
  EXPECT_TRUE(has(doc, "<v:imagedata r:id=\"rIdImg1\"/>"));
}

TEST(Docx, FlowPicturesTablesAndNumbering) {
  Page first{{docx_block("Intro", 72, 740, 200, 750)},
             {docx_image(0, 100, 600, 400), docx_image(72, 10, 172, 60, "jpg")}};
  Page second{{}, {docx_image(72, 500, 172, 600)}};
  // Two tables, one straight after the other (the title line between them belongs to both),
  // and nothing after them.
  second.blocks.push_back(docx_block("Shared", 72, 240, 400, 250));
  // The tables have rows at 300 and 280, then at 200 and 180, with the title at 240 between them.
  // Columns start at 72, 222 and 372.
  for (int t = 0; t < 2; ++t)
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 3; ++col)
        second.blocks.push_back(docx_block("c", 72 + 150.0 * col, 300 - 100.0 * t - 20.0 * row,
                                           112 + 150.0 * col, 310 - 100.0 * t - 20.0 * row));
  const auto package = folium_export::docx(std::vector<Page>{first, second}, "Doc");
  auto parts = export_tests::parts(package);
  const auto& doc = parts["word/document.xml"];
  // 600 pt on a 612 pt page shrinks to the 468 pt column.
  EXPECT_TRUE(has(doc, "<wp:extent cx=\"5943600\" cy=\"2971800\"/>"));
  // A picture narrower than the column keeps its size: 100 by 50 points at 12700 units a point.
  EXPECT_TRUE(has(doc, "<wp:extent cx=\"1270000\" cy=\"635000\"/>"));
  // Pictures are numbered through the whole document, not per page, so the one on the second page
  // is number 3 in both its file name and its relationship id.
  EXPECT_TRUE(has(doc, "<pic:cNvPr id=\"2\" name=\"image2.jpg\"/>"));
  EXPECT_TRUE(has(doc, "<a:blip r:embed=\"rIdImg3\"/>"));
  // Word joins tables that touch, so an empty paragraph has to stand between them.
  EXPECT_TRUE(has(doc, "</w:tbl><w:p/><w:tbl>"));
  EXPECT_EQ(count(doc, "<w:tbl>"), 2u);
  EXPECT_EQ(count(doc, "<w:sectPr>"), 2u);
  EXPECT_TRUE(has(
      doc,
      "</w:tbl><w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"20\" w:lineRule=\"exact\"/></w:pPr>"
      "</w:p><w:sectPr>"));
  EXPECT_TRUE(
      has(doc, "<w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"880\"/>"));
  // New pages come from the section type alone. A break as well would add an empty page.
  EXPECT_FALSE(has(doc, "w:br"));
  EXPECT_EQ(parts["word/media/image1.png"], std::string("\x89PNG"));
  EXPECT_EQ(parts["word/media/image2.jpg"], std::string("\x89PNG"));
  EXPECT_EQ(parts["word/media/image3.png"], std::string("\x89PNG"));
  EXPECT_TRUE(has(
      parts["word/_rels/document.xml.rels"],
      "<Relationship Id=\"rIdImg3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/image\" Target=\"media/image3.png\"/>"));
  // Pictures are stored as they are, since their formats are compressed already, and the XML parts
  // are deflated.
  for (const auto& e : export_tests::entries(package))
    EXPECT_EQ(e.method, e.name.starts_with("word/media/") ? 0 : 8) << e.name;
}

TEST(Docx, HeadingsAndTableCells) {
  // The 400 letters fix the body size at 10 points. Against it 20 points gives a first-level
  // heading and 13 points a second-level one, and both keep their own type size in the run.
  Page page{{docx_block(std::string(400, 'b'), 72, 100, 500, 400),
             docx_block("Chapter", 72, 700, 300, 730, 20),
             docx_block("Section", 72, 650, 300, 665, 13)}};
  const auto doc = document({page});
  EXPECT_TRUE(has(
      doc, "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:rPr><w:sz w:val=\"40\"/>"));
  EXPECT_TRUE(has(
      doc, "<w:p><w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr><w:r><w:rPr><w:sz w:val=\"26\"/>"));

  // A four-column table whose last row has a one-column cell and a two-column cell.
  Page table;
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 4; ++col)
      table.blocks.push_back(
          docx_block("c", 72 + 100.0 * col, 700 - 20.0 * row, 100 + 100.0 * col, 710 - 20.0 * row));
  // The second cell runs from 172 to 350, past the third column's start at 272 but short of the
  // fourth's at 372. It therefore spans two columns, 200 points or 4000 units wide.
  table.blocks.push_back(docx_block("one", 72, 660, 100, 670));
  table.blocks.push_back(docx_block("two", 172, 660, 350, 670));
  const auto cells = document({table});
  EXPECT_TRUE(
      has(cells,
          "<w:tc><w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/><w:gridSpan w:val=\"2\"/></w:tcPr>"));
  // The row is filled up to four columns with an empty cell, which still needs a paragraph because
  // a table cell without one is not valid.
  EXPECT_TRUE(
      has(cells,
          "</w:tc><w:tc><w:tcPr><w:tcW w:w=\"0\" w:type=\"auto\"/></w:tcPr><w:p/></w:tc></w:tr>"));
}

TEST(Docx, ThePackageParts) {
  const auto package = folium_export::docx(std::vector<Page>{}, "A & <B>");
  const auto entries = export_tests::entries(package);
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels",
                                             "docProps/core.xml", "word/document.xml",
                                             "word/styles.xml", "word/_rels/document.xml.rels"}));
  auto parts = export_tests::parts(package);
  const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  // The single newline is the one after the declaration, so no part may carry line breaks of its
  // own here.
  for (const auto& [name, xml] : parts) {
    EXPECT_TRUE(xml.starts_with(decl)) << name;
    EXPECT_EQ(count(xml, "\n"), 1u) << name;
  }
  // Without pages there is no section at all, and the body stays empty.
  EXPECT_EQ(
      parts["word/document.xml"],
      decl +
          "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
          "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
          "xmlns:v=\"urn:schemas-microsoft-com:vml\" "
          "xmlns:w10=\"urn:schemas-microsoft-com:office:word\">"
          "<w:body></w:body></w:document>");
  EXPECT_EQ(
      parts["docProps/core.xml"],
      decl +
          "<cp:coreProperties "
          "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
          "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>A &amp; &lt;B&gt;</dc:title>"
          "</cp:coreProperties>");
  EXPECT_EQ(
      parts["_rels/.rels"],
      decl +
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
          "officeDocument\" "
          "Target=\"word/document.xml\"/><Relationship Id=\"rId2\" "
          "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
          "core-properties\" "
          "Target=\"docProps/core.xml\"/></Relationships>");
  EXPECT_TRUE(has(parts["word/styles.xml"],
                  "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name "
                  "w:val=\"heading 1\"/>"));
  // The same input must give the same bytes, so nothing like the current time or a random id may
  // enter the package.
  EXPECT_EQ(folium_export::docx(std::vector<Page>{}, "A & <B>"), package);

  // An empty last page gets the small closing paragraph before its section.
  const auto blank = document({Page{}});
  EXPECT_TRUE(
      has(blank,
          "<w:body><w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"20\" w:lineRule=\"exact\"/>"
          "</w:pPr></w:p><w:sectPr>"));
  // Pages before the last close their section in a paragraph of their own.
  const auto two = document({Page{}, Page{{}, {}, 200, 100}});
  EXPECT_TRUE(has(two,
                  "<w:body><w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"20\" "
                  "w:lineRule=\"exact\"/><w:sectPr>"));
  EXPECT_TRUE(has(two, "<w:pgSz w:w=\"4000\" w:h=\"2000\"/>"));
}

}  // namespace
