// The presentation writer: slide size and margins, the title, the stacked body and the
// package parts.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>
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

// Builds small pages, runs them through the presentation writer, unpacks the resulting archive and
// searches the slide XML for exact fragments or measured frames. pptx_parts does the writing and
// unpacking, slides_of picks the slides out in order, and texts_of reduces them to the text of
// their runs. Lengths in the XML are in EMU, 12,700 to the point, so the expected numbers are page
// points times that factor. The overflow tests add each frame's offset and height and compare the
// sum with the slide's lower margin.
Block slide_block(std::string text, double top, double size = 12) {
  return export_tests::line_block(std::move(text), 72, 300, top, size);
}

// The picture is 50 points tall with its upper edge at top. Its three bytes are no real image,
// which is enough because the tests only look for them unchanged in the package.
Image slide_image(double top, double width = 100) {
  return export_tests::picture({1, 2, 3}, "png", 72, top - 50, 72 + width, top);
}

// The map is returned by value and callers index it with operator[], which yields an empty string
// for a name that is not in the package.
std::map<std::string, std::string> pptx_parts(const std::vector<Page>& pages) {
  return export_tests::parts(folium_export::pptx::pptx(pages, "Deck"));
}

// A Letter page gives 612 x 12,700 = 7,772,400 by 792 x 12,700 = 10,058,400. Its margins are a
// sixteenth of each side, 485,775 and 628,650, which leaves 7,772,400 - 2 x 485,775 = 6,800,850
// for the content. The tiny page shows the lower limits: 72 points for a side and 9 points for a
// margin. Without a usable size the slide is 720 by 540 points.
TEST(Pptx, SlideSizeAndMargins) {
  struct Case {
    const char* what;
    std::vector<Page> pages;
    std::string size;
    std::string first_offset;  // the title's offset: the margins
  };
  const std::vector<Case> cases = {
      {"no pages", {}, "<p:sldSz cx=\"9144000\" cy=\"6858000\"/>", ""},
      {"Letter",
       {Page{{slide_block("T", 700)}, {}, 612, 792}},
       "<p:sldSz cx=\"7772400\" cy=\"10058400\"/>",
       "<a:off x=\"485775\" y=\"628650\"/><a:ext cx=\"6800850\""},
      {"20 by 20 points",
       {Page{{slide_block("T", 10)}, {}, 20, 20}},
       "<p:sldSz cx=\"914400\" cy=\"914400\"/>",
       "<a:off x=\"114300\" y=\"114300\"/><a:ext cx=\"685800\""},
      {"sizes that are not numbers",
       {Page{{}, {}, std::numeric_limits<double>::quiet_NaN(), -3}},
       "<p:sldSz cx=\"9144000\" cy=\"6858000\"/>",
       ""},
  };
  for (const auto& c : cases) {
    auto parts = pptx_parts(c.pages);
    EXPECT_TRUE(has(parts["ppt/presentation.xml"], c.size)) << c.what;
    // One slide is expected even from an empty list of pages.
    EXPECT_TRUE(parts.contains("ppt/slides/slide1.xml")) << c.what;
    EXPECT_FALSE(parts.contains("ppt/slides/slide2.xml")) << c.what;
    if (!c.first_offset.empty()) {
      EXPECT_TRUE(has(parts["ppt/slides/slide1.xml"], c.first_offset)) << c.what;
    }
  }
  const auto empty = pptx_parts({})["ppt/slides/slide1.xml"];
  EXPECT_FALSE(has(empty, "<p:sp>"));
  // The shape tree keeps its own group properties when it holds no shapes. They take id 1, so the
  // first shape on a slide is numbered 2.
  EXPECT_TRUE(has(empty, "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/>"));
}

TEST(Pptx, TitleAndBodyShapes) {
  {
    auto slide = pptx_parts({Page{{slide_block("small", 700, 10)}}})["ppt/slides/slide1.xml"];
    EXPECT_TRUE(has(slide, "name=\"Title 2\""));
    // The title box is at least 36 points high, 457,200 EMU, which a 10-point title does not
    // exceed.
    EXPECT_TRUE(has(slide, "cy=\"457200\""));
    slide = pptx_parts({Page{{slide_block("big", 700, 40)}}})["ppt/slides/slide1.xml"];
    // Above that minimum the height follows the font: 40 x 1.5 = 60 points, or 762,000 EMU.
    EXPECT_TRUE(has(slide, "cy=\"762000\""));
  }
  {
    // The later of two equal largest blocks is the title; three blocks in a row make one box.
    const auto slide =
        pptx_parts({Page{{slide_block("first", 700, 20), slide_block("second", 600, 20),
                          slide_block("a", 500), slide_block("b", 400)}}})["ppt/slides/slide1.xml"];
    EXPECT_TRUE(has(slide, "name=\"Title 2\""));
    // The title is written ahead of the body, so the chosen block comes first although it stands
    // lower on the page.
    EXPECT_LT(slide.find("second"), slide.find("first"));
    EXPECT_EQ(count(slide, "name=\"TextBox"), 1u);
    // One paragraph for the title and one for each of the three body blocks.
    EXPECT_EQ(count(slide, "<a:p>"), 4u);
  }
  {
    const auto slide =
        pptx_parts({Page{{slide_block("T", 750, 30), slide_block("a", 700), slide_block("b", 500)},
                         {slide_image(600)}}})["ppt/slides/slide1.xml"];
    // The picture at 600 lies between the blocks at 700 and 500 in reading order, so it closes one
    // text box and the next block opens another.
    EXPECT_EQ(count(slide, "name=\"TextBox"), 2u);
    // Shapes share one counter: title 2, text box 3, picture 4.
    EXPECT_TRUE(has(slide, "name=\"Picture 4\""));
    EXPECT_TRUE(has(slide, "<a:blip r:embed=\"rIdImg1\"/>"));
  }
  {
    // A block of nothing but spaces does not become a title.
    const auto slide = pptx_parts({Page{{slide_block("   ", 700)}}})["ppt/slides/slide1.xml"];
    EXPECT_FALSE(has(slide, "Title"));
  }
}

// Sizes are written in hundredths of a point and held between 100 and 400,000, so 0.5 is raised to
// 1 point and 1e9 is cut to 4000. An infinite size falls back to 12 points. Black is left out of
// the run, while any other colour tested here adds a fill.
TEST(Pptx, Runs) {
  using folium_export::pptx::run_drawingml;
  EXPECT_EQ(run_drawingml("a<b", 0.5, false, false, {0, 0, 0}),
            "<a:r><a:rPr sz=\"100\"/><a:t>a&lt;b</a:t></a:r>");
  EXPECT_EQ(run_drawingml("x", 12, true, true, {1, 0, 0}),
            "<a:r><a:rPr sz=\"1200\" b=\"1\" i=\"1\"><a:solidFill><a:srgbClr "
            "val=\"FF0000\"/></a:solidFill>"
            "</a:rPr><a:t>x</a:t></a:r>");
  EXPECT_TRUE(
      has(run_drawingml("x", std::numeric_limits<double>::infinity(), false, false, {0, 0, 0}),
          "sz=\"1200\""));
  EXPECT_TRUE(has(run_drawingml("x", 1e9, false, false, {0, 0, 0}), "sz=\"400000\""));
}

TEST(Pptx, TablesAndPictures) {
  Page page{{slide_block("Title", 780, 30)}, {slide_image(100, 2000)}};
  // Moves the title to the right of the table's columns, which lie between 72 and 402.
  page.blocks[0].x0 = 500, page.blocks[0].x1 = 600;
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 4; ++col) {
      Block b = slide_block("c", 700 - 20.0 * row);
      b.x0 = 72 + 100.0 * col;
      b.x1 = b.x0 + 30;
      page.blocks.push_back(b);
    }
  // The cell runs from 72 to 370, past the column starts at 172 and 272 but short of the one at
  // 372, so it covers three columns.
  Block wide = slide_block("spans three", 660);
  wide.x1 = 370;
  page.blocks.push_back(wide);
  Block last = slide_block("end", 660);
  last.x0 = 372, last.x1 = 390;
  page.blocks.push_back(last);
  const auto slide = pptx_parts({page})["ppt/slides/slide1.xml"];
  EXPECT_TRUE(
      has(slide, "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\">"));
  // Three columns start 100 points apart, which gives 1,270,000 EMU each. The last runs from 372
  // to 4 points past the furthest right edge, 402, so it is 34 points or 431,800 EMU wide.
  EXPECT_EQ(count(slide, "<a:gridCol w=\"1270000\"/>"), 3u);
  EXPECT_TRUE(has(slide, "<a:gridCol w=\"431800\"/>"));
  EXPECT_TRUE(has(slide, "<a:tc gridSpan=\"3\">"));
  // A spanning cell is followed by a placeholder for each further column it covers, so a span of
  // three leaves two. The row then still has as many cells as the grid has columns.
  EXPECT_EQ(count(slide, "<a:tc hMerge=\"1\">"), 2u);
  EXPECT_EQ(count(slide, "<a:tr h=\"304800\">"), 3u);
  // Three rows of four grid columns make 12 cells; the merged placeholders carry borders as well.
  EXPECT_EQ(
      count(slide, "<a:lnL w=\"12700\" cmpd=\"sng\"><a:solidFill><a:srgbClr val=\"999999\"/>"),
      12u);
  // A picture wider than the content shrinks to it, centred: 2000 pt to 6,800,850 EMU.
  EXPECT_TRUE(has(slide, "<a:off x=\"485775\" y=\""));
  // The picture is 2000 by 50 points, or 25,400,000 by 635,000 EMU. Scaling by 6,800,850 /
  // 25,400,000 turns the height into 170,021.
  EXPECT_TRUE(has(slide, "<a:ext cx=\"6800850\" cy=\"170021\"/>"));
}

TEST(Pptx, PictureNumbersRunOverThePackage) {
  const std::vector<Page> pages{Page{{}, {slide_image(700), slide_image(400)}},
                                Page{{}, {slide_image(700)}}};
  const auto package = folium_export::pptx::pptx(pages, "A&B");
  auto parts = export_tests::parts(package);
  // Relationship ids count pictures within a slide and start again at 1, while media files are
  // numbered through the whole package. The second slide's first picture is therefore rIdImg1 but
  // image3.png.
  EXPECT_TRUE(has(parts["ppt/slides/_rels/slide1.xml.rels"], "Id=\"rIdImg2\""));
  EXPECT_TRUE(has(parts["ppt/slides/_rels/slide1.xml.rels"], "Target=\"../media/image2.png\""));
  EXPECT_TRUE(
      has(parts["ppt/slides/_rels/slide2.xml.rels"],
          "<Relationship Id=\"rIdImg1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
          "Target=\"../media/image3.png\"/>"));
  EXPECT_TRUE(parts["ppt/slides/_rels/slide2.xml.rels"].find("rIdLayout") <
              parts["ppt/slides/_rels/slide2.xml.rels"].find("rIdImg1"));
  // None of the bytes is zero, so the string literal reaches its full length of three.
  EXPECT_EQ(parts["ppt/media/image3.png"], std::string("\x01\x02\x03"));
  EXPECT_TRUE(has(parts["docProps/core.xml"], "<dc:title>A&amp;B</dc:title>"));
  // Slide ids start at 256, the lowest value the format allows, so the second slide has 257.
  EXPECT_TRUE(has(parts["ppt/presentation.xml"], "<p:sldId id=\"257\" r:id=\"rIdSld2\"/>"));
  EXPECT_TRUE(has(parts["[Content_Types].xml"], "<Override PartName=\"/ppt/slides/slide2.xml\""));
  EXPECT_TRUE(has(parts["ppt/theme/theme1.xml"],
                  "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"));

  std::vector<std::string> names;
  // Reads the entries directly, because the map from parts is sorted by name and loses the order
  // in the archive.
  for (const auto& e : export_tests::entries(package)) names.push_back(e.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{
                "[Content_Types].xml", "_rels/.rels", "docProps/core.xml", "ppt/presentation.xml",
                "ppt/_rels/presentation.xml.rels", "ppt/slideMasters/slideMaster1.xml",
                "ppt/slideMasters/_rels/slideMaster1.xml.rels", "ppt/slideLayouts/slideLayout1.xml",
                "ppt/slideLayouts/_rels/slideLayout1.xml.rels", "ppt/theme/theme1.xml",
                "ppt/slides/slide1.xml", "ppt/slides/_rels/slide1.xml.rels",
                "ppt/slides/slide2.xml", "ppt/slides/_rels/slide2.xml.rels", "ppt/media/image1.png",
                "ppt/media/image2.png", "ppt/media/image3.png"}));
}

// The slides of a package in order, as their XML.
std::vector<std::string> slides_of(const std::vector<Page>& pages) {
  auto parts = pptx_parts(pages);
  std::vector<std::string> out;
  // Stops at the first number without a slide. contains does not insert, so the probe cannot
  // create the part it looks for.
  for (int l = 1; parts.contains("ppt/slides/slide" + std::to_string(l) + ".xml"); ++l)
    out.push_back(parts["ppt/slides/slide" + std::to_string(l) + ".xml"]);
  return out;
}

std::vector<std::string> texts_of(const std::vector<std::string>& slides) {
  std::vector<std::string> out;
  // A literal < in the text is escaped, so the next < ends the run. Other escapes stay as written
  // in the XML.
  static const std::regex run("<a:t>([^<]*)</a:t>");
  for (const auto& slide : slides)
    for (std::sregex_iterator it(slide.begin(), slide.end(), run), end; it != end; ++it)
      out.push_back((*it)[1]);
  return out;
}

// A page of 612 x 792 points: a slide 10,058,400 EMU high with a margin of 628,650 above and
// below.
TEST(Pptx, APageTooFullForOneSlideContinuesOnTheNext) {
  struct Case {
    const char* what;
    Page page;
    std::size_t min_slides;
    std::vector<std::string> texts;  // every run's text over all slides, in order
  };
  std::vector<Case> cases;
  {
    // The heading's 24 points make it the largest block and so the title. Eighty lines of 12
    // points need at least 960 points, while the slide has 792 - 2 x 49.5 = 693 between its
    // margins.
    Case c{"eighty short blocks", Page{{slide_block("Heading", 780, 24)}}, 2, {}};
    for (int k = 0; k < 80; ++k) {
      c.page.blocks.push_back(slide_block("block number " + std::to_string(k), 760 - 9.0 * k));
      c.texts.push_back("block number " + std::to_string(k));
    }
    cases.push_back(std::move(c));
  }
  {
    Case c{"one block of 300 lines", Page{{slide_block("Heading", 780, 24)}}, 3, {}};
    std::string text;
    for (int k = 0; k < 300; ++k) {
      // The parentheses make the right operand a std::string; two character pointers could not be
      // added.
      text += (k ? "\n" : "") + ("line " + std::to_string(k));
      c.texts.push_back("line " + std::to_string(k));
    }
    Block tall = export_tests::block(text, 72, 10, 300, 760, 12);
    c.page.blocks.push_back(tall);
    cases.push_back(std::move(c));
  }
  {
    // One line of running text far longer than a slide holds, split between words.
    Case c{"one long paragraph", Page{{slide_block("Heading", 780, 24)}}, 2, {}};
    std::string text;
    for (int k = 0; k < 3000; ++k) text += (k ? " " : "") + ("w" + std::to_string(k));
    // The texts list stays empty for this case, since where the runs are split is up to the
    // writer. The check below then compares the joined words instead.
    c.page.blocks.push_back(export_tests::block(text, 72, 10, 540, 760, 12));
    cases.push_back(std::move(c));
  }
  for (const auto& c : cases) {
    const auto slides = slides_of({c.page});
    EXPECT_GE(slides.size(), c.min_slides) << c.what;
    static const std::regex frame("<a:off x=\"(\\d+)\" y=\"(\\d+)\"/><a:ext cx=\"(\\d+)\" cy=\"(\\d+)\"/>");
    for (std::size_t l = 0; l < slides.size(); ++l) {
      // The same title heads every slide of the page.
      EXPECT_TRUE(has(slides[l], "<a:t>Heading</a:t>")) << c.what << " slide " << l + 1;
      // Groups 2 and 4 are the offset from the top and the height, so their sum is a shape's lower
      // edge. It may not pass 9,429,750.
      for (std::sregex_iterator it(slides[l].begin(), slides[l].end(), frame), end; it != end; ++it)
        EXPECT_LE(std::stoll((*it)[2]) + std::stoll((*it)[4]), 10'058'400 - 628'650)
            << c.what << " slide " << l + 1 << ": " << it->str();
    }
    auto texts = texts_of(slides);
    // The title is repeated on each slide; with it removed, only the body's text is left to
    // compare.
    std::erase(texts, "Heading");
    if (!c.texts.empty()) {
      EXPECT_EQ(texts, c.texts) << c.what;
    } else {
      // Split between words: the words, in order, each whole.
      std::string joined;
      // Each split is taken to have replaced one space. A word cut in two would gain a space here,
      // and a dropped or repeated word would also show as a difference.
      for (const auto& t : texts) joined += (joined.empty() ? "" : " ") + t;
      std::string expected;
      for (int k = 0; k < 3000; ++k) expected += (k ? " " : "") + ("w" + std::to_string(k));
      EXPECT_EQ(joined, expected) << c.what;
    }
  }
}

TEST(Pptx, TallPicturesAndTablesStayOnTheSlide) {
  // A picture taller than the slide shrinks to the room below the title, aspect kept.
  Page pictured{{slide_block("Heading", 780, 24), slide_block("before", 760)},
                {slide_image(700)}};
  // Stretches the picture down to 3000 points while its width stays 100, so height over width must
  // remain 30 after shrinking.
  pictured.images[0].y0 = -2300;  // 100 x 3000 points
  const auto slides = slides_of({pictured});
  ASSERT_EQ(slides.size(), 2u);
  // The greedy match runs on to the last frame after the picture's name, which is the picture's
  // own because nothing follows it in reading order.
  static const std::regex picture(
      "name=\"Picture \\d+\".*<a:off x=\"(\\d+)\" y=\"(\\d+)\"/><a:ext cx=\"(\\d+)\" cy=\"(\\d+)\"/>");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(slides[1], m, picture)) << slides[1];
  EXPECT_LE(std::stoll(m[2]) + std::stoll(m[4]), 10'058'400 - 628'650);
  EXPECT_NEAR(std::stod(m[4]) / std::stod(m[3]), 30.0, 0.01);

  // A table of 40 rows (24 points each on a slide) is split between rows.
  Page table;
  for (int row = 0; row < 40; ++row)
    for (int col = 0; col < 3; ++col) {
      Block b = slide_block("r" + std::to_string(row) + "c" + std::to_string(col), 760 - 18.0 * row, 10);
      b.x0 = 72 + 150.0 * col;
      b.x1 = b.x0 + 40;
      table.blocks.push_back(b);
    }
  const auto split = slides_of({table});
  // Between the margins there are 8,801,100 EMU, room for at most 28 rows of 304,800, so 40 rows
  // need a second slide.
  ASSERT_GE(split.size(), 2u);
  std::size_t rows = 0;
  for (const auto& slide : split) {
    rows += count(slide, "<a:tr h=\"304800\">");
    // The p:xfrm element belongs to the table's graphic frame; ordinary shapes and pictures use
    // a:xfrm.
    static const std::regex frame("<p:xfrm><a:off x=\"(\\d+)\" y=\"(\\d+)\"/><a:ext cx=\"(\\d+)\" cy=\"(\\d+)\"/>");
    std::smatch f;
    ASSERT_TRUE(std::regex_search(slide, f, frame));
    EXPECT_LE(std::stoll(f[2]) + std::stoll(f[4]), 10'058'400 - 628'650);
  }
  // The sum shows that no row is lost, and none repeated, where the table is split.
  EXPECT_EQ(rows, 40u) << split[0];
  auto texts = texts_of(split);
  std::erase(texts, "Heading");
  ASSERT_EQ(texts.size(), 120u);
  EXPECT_EQ(texts.front(), "r0c0");
  EXPECT_EQ(texts.back(), "r39c2");
}

// A table of many narrow columns stays within the slide's content width, columns and frame
// alike, and its words shrink with it.
TEST(Pptx, ManyNarrowColumnsStayOnTheSlide) {
  Page table;
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 45; ++col) {
      Block b = slide_block(std::to_string(col), 700 - 18.0 * row, 10);
      // The columns run from 20 to 576 points, wider than the 535.5 points of content on a Letter
      // slide, so the table has to shrink.
      b.x0 = 20 + 12.5 * col;
      b.x1 = b.x0 + 6;
      table.blocks.push_back(b);
    }
  const auto slides = slides_of({table});
  ASSERT_EQ(slides.size(), 1u);
  static const std::regex column("<a:gridCol w=\"(\\d+)\"/>");
  std::int64_t total = 0, columns = 0;
  for (auto it = std::sregex_iterator(slides[0].begin(), slides[0].end(), column); it != std::sregex_iterator(); ++it) {
    total += std::stoll((*it)[1]);
    ++columns;
  }
  ASSERT_EQ(columns, 45);
  static const std::regex frame("<p:xfrm><a:off x=\"(\\d+)\" y=\"(\\d+)\"/><a:ext cx=\"(\\d+)\"");
  std::smatch f;
  ASSERT_TRUE(std::regex_search(slides[0], f, frame));
  // The table starts at the left margin, so its offset taken twice from the slide width leaves the
  // content width.
  const std::int64_t content = 7'772'400 - 2 * std::stoll(f[1]);
  EXPECT_LE(total, content);
  EXPECT_LE(std::stoll(f[3]), content);
  EXPECT_FALSE(has(slides[0], "sz=\"1000\"")) << "the cells keep their full size";
}

TEST(Pptx, LineBreaksInsideABlockAreDrawingBreaks) {
  const auto slide =
      slides_of({Page{{slide_block("Heading", 780, 24), slide_block("one\ntwo\nthree", 700)}}})[0];
  // A break carries the same size as the runs around it, here 1200 for 12 points.
  EXPECT_TRUE(has(slide, "<a:r><a:rPr sz=\"1200\"/><a:t>one</a:t></a:r><a:br><a:rPr "
                         "sz=\"1200\"/></a:br><a:r><a:rPr sz=\"1200\"/><a:t>two</a:t></a:r>"))
      << slide;
  // Skips the line feed that ends the XML declaration; after it, a raw one would mean a break left
  // inside the text.
  EXPECT_FALSE(has(slide.substr(slide.find("?>\n") + 3), "\n")) << slide;
}

}  // namespace
