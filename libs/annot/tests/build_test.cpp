// Generated appearances, byte for byte, over the edge rows of every drawing.

#include <gtest/gtest.h>

#include "tests/fixtures.hpp"
#include "folium/annot/appearance.hpp"
#include "folium/fonts/win_ansi.hpp"

namespace folium_annot::test {
namespace {

using namespace folium_annot::appearance;

// One table line: `what` names the case in a failure message, `annot` is the annotation dictionary
// as PDF source, and `content` is the exact content stream expected. The struct only borrows its
// strings, so text assembled at run time must outlive the check_rows call.
struct Row {
  const char* what;
  const char* annot;
  const char* content;  // nullptr: nothing is built
};

// Parses and builds each row and compares the stream as text, so number formatting, operator order
// and the trailing newline all count. A change in how a drawing rounds or orders its output fails
// here even if it would look the same on a page.
void check_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    const auto built = build(parse(row.annot));
    // A null `content` and an empty one are different expectations: null means build returned no
    // stream, "" means it returned a stream that draws nothing. The `continue` keeps the row from
    // reaching the dereference below.
    if (!row.content) {
      EXPECT_FALSE(built) << row.what;
      continue;
    }
    // A failed ASSERT returns from check_rows, so the rows after it are not checked, but the
    // calling test goes on with its next statement.
    ASSERT_TRUE(built) << row.what;
    EXPECT_EQ(content_of(*built), row.content) << row.what;
  }
}

// The outline is moved inwards by half the line width so that the stroke stays inside Rect: width
// 2 on 100 by 50 gives `1 1 98 48 re`, and the default width 1 gives `0.5 0.5 99 49 re`. Width 0
// leaves the rectangle whole and drops the stroke, so the path ends in `f` with a fill and in `n`
// without one. The circle is four Bézier curves whose handles are about 0.5523 of the radius: with
// centre (10, 5) and radii 10 and 5, 5 + 2.761 = 7.761 and 10 + 5.523 = 15.523.
TEST(Build, ShapesAreInsetByHalfTheirWidth) {
  check_rows({
      {"square filled and stroked",
       "<< /Subtype /Square /Rect [0 0 100 50] /C [1 0 0] /IC [0 0 1] /BS << /W 2 >> >>",
       "0 0 1 rg\n1 0 0 RG\n2 w\n1 1 98 48 re\nB\n"},
      {"square without width is only filled",
       "<< /Subtype /Square /Rect [0 0 100 50] /C [1 0 0] /IC [0 0 1] /BS << /W 0 >> >>",
       "0 0 1 rg\n1 0 0 RG\n0 w\n0 0 100 50 re\nf\n"},
      {"a fill alone still keeps the default width",
       "<< /Subtype /Square /Rect [0 0 100 50] /IC [0 0 1] >>", "0 0 1 rg\n0.5 0.5 99 49 re\nf\n"},
      {"a stroke alone", "<< /Subtype /Square /Rect [0 0 10 10] /C [0] /BS << /W 2 /S /D >> >>",
       "0 0 0 RG\n2 w\n[3] 0 d\n1 1 8 8 re\nS\n"},
      {"a circle with neither colour is an empty form", "<< /Subtype /Circle /Rect [0 0 10 10] >>",
       ""},
      {"a translucent empty circle keeps its graphics state",
       "<< /Subtype /Circle /Rect [0 0 10 10] /CA 0.5 >>", "/GS0 gs\n"},
      {"a circle", "<< /Subtype /Circle /Rect [0 0 20 10] /C [0 0 0] /BS << /W 0 >> >>",
       "0 0 0 RG\n0 w\n20 5 m\n20 7.761 15.523 10 10 10 c\n4.477 10 0 7.761 0 5 c\n"
       "0 2.239 4.477 0 10 0 c\n15.523 0 20 2.239 20 5 c\nh\nn\n"},
      {"cloudy squares are not drawn",
       "<< /Subtype /Square /Rect [0 0 10 10] /C [1 0 0] /BE << /S /C /I 2 >> >>", nullptr},
      {"cloudy circles are not drawn",
       "<< /Subtype /Circle /Rect [0 0 10 10] /C [1 0 0] /BE << /S /C >> >>", nullptr},
      {"an invalid C draws nothing", "<< /Subtype /Square /Rect [0 0 10 10] /C [1 0] >>", nullptr},
      {"an empty C is no colour", "<< /Subtype /Square /Rect [0 0 10 10] /C [] >>", ""},
      {"an invalid IC is no fill",
       "<< /Subtype /Square /Rect [0 0 10 10] /C [1 0 0] /IC [1 2] /BS << /W 0 >> >>",
       "1 0 0 RG\n0 w\n0 0 10 10 re\nn\n"},
  });
}

// Covers what the drawings share: Rect corners given in any order, opacity, blend mode, and the
// annotations for which nothing is built.
TEST(Build, TheFrameSettlesBoxOpacityAndKind) {
  // Rect [100 200 50 20] names the same box with its corners swapped. Both the content and the
  // BBox must come out as for [50 20 100 200], and the BBox holds reals even though the source has
  // integers.
  const auto turned = build(parse("<< /Subtype /Square /Rect [100 200 50 20] /C [0] >>"));
  const auto plain = build(parse("<< /Subtype /Square /Rect [50 20 100 200] /C [0] >>"));
  ASSERT_TRUE(turned && plain);
  EXPECT_EQ(content_of(*turned), content_of(*plain));
  EXPECT_EQ(*turned->dict.get("BBox"),
            Object(Array{Object(50.0), Object(20.0), Object(100.0), Object(200.0)}));

  // One /CA sets both the stroke opacity (CA) and the fill opacity (ca), and the content has to
  // select GS0 before it paints anything.
  const auto half = build(parse("<< /Subtype /Square /Rect [0 0 10 10] /C [0] /CA 0.5 >>"));
  ASSERT_TRUE(half);
  const Dict gs = *half->dict.get("Resources")->as_dict()->get("ExtGState")->as_dict()->get("GS0")->as_dict();
  EXPECT_EQ(gs, parse("<< /Type /ExtGState /CA 0.5 /ca 0.5 >>"));
  EXPECT_TRUE(content_of(*half).starts_with("/GS0 gs\n"));

  // An opacity above 1 counts as opaque, so no graphics state is written at all.
  const auto over = build(parse("<< /Subtype /Square /Rect [0 0 10 10] /C [0] /CA 1.5 >>"));
  ASSERT_TRUE(over);
  EXPECT_FALSE(over->dict.get("Resources")->as_dict()->contains("ExtGState"));
  // An opacity below 0 becomes 0.0 rather than being ignored, so here the graphics state must be
  // present.
  const auto under = build(parse("<< /Subtype /Square /Rect [0 0 10 10] /C [0] /CA -1 >>"));
  ASSERT_TRUE(under);
  EXPECT_EQ(*under->dict.get("Resources")->as_dict()->get("ExtGState")->as_dict()->get("GS0"),
            Object(parse("<< /Type /ExtGState /CA 0.0 /ca 0.0 >>")));

  // A highlight needs its graphics state even at full opacity, because that is where the Multiply
  // blend mode is set; it lets the text underneath show through the colour.
  const auto highlight =
      build(parse("<< /Subtype /Highlight /Rect [0 0 100 20] /C [1 1 0] "
                  "/QuadPoints [0 20 100 20 0 0 100 0] >>"));
  ASSERT_TRUE(highlight);
  EXPECT_EQ(*highlight->dict.get("Resources")->as_dict()->get("ExtGState"),
            Object(parse("<< /GS0 << /Type /ExtGState /BM /Multiply /CA 1.0 /ca 1.0 >> >>")));
  // QuadPoints lists the two upper corners and then the two lower ones, each pair from left to
  // right. The path visits them as first, second, fourth, third; in the listed order the outline
  // would cross itself.
  EXPECT_EQ(content_of(*highlight), "/GS0 gs\n1 1 0 rg\n0 20 m 100 20 l 100 0 l 0 0 l h f\n");

  // Each of these must yield no stream, not an empty one. Link, Popup and Widget are also the
  // subtypes that with_missing_appearances_cached passes over before it tries to build anything.
  check_rows({
      {"a measurement without its value", "<< /Subtype /Square /Rect [0 0 1 1] /Measure << >> >>",
       nullptr},
      {"no subtype", "<< /Rect [0 0 1 1] >>", nullptr},
      {"a subtype that is no name", "<< /Subtype (Square) /Rect [0 0 1 1] >>", nullptr},
      {"three numbers of Rect", "<< /Subtype /Square /Rect [0 0 1] >>", nullptr},
      {"Link", "<< /Subtype /Link /Rect [0 0 1 1] /C [0] >>", nullptr},
      {"Popup", "<< /Subtype /Popup /Rect [0 0 1 1] >>", nullptr},
      {"Widget", "<< /Subtype /Widget /Rect [0 0 1 1] >>", nullptr},
  });
}

TEST(Build, LinesPolygonsAndInk) {
  check_rows({
      {"a line without endings",
       "<< /Subtype /Line /Rect [0 0 100 100] /L [10 10 90 90] /C [0 0 0] >>",
       "0 0 0 RG\n0 0 0 rg\n1 w 1 J 1 j\n10 10 m 90 90 l S\n[] 0 d\n"},
      {"one ending name", "<< /Subtype /Line /Rect [0 0 1 1] /L [0 0 1 1] /C [0] /LE [/OpenArrow] >>",
       nullptr},
      {"an unknown ending", "<< /Subtype /Line /Rect [0 0 1 1] /L [0 0 1 1] /C [0] /LE [/Foo /None] >>",
       nullptr},
      {"a line without colour", "<< /Subtype /Line /Rect [0 0 1 1] /L [0 0 1 1] >>", nullptr},
      {"a closed arrow filled with IC",
       "<< /Subtype /Line /Rect [0 0 20 20] /L [0 0 10 0] /C [1 0 0] /IC [0 1 0] "
       "/LE [/ClosedArrow /None] >>",
       "1 0 0 RG\n0 1 0 rg\n1 w 1 J 1 j\n0 0 m 10 0 l S\n[] 0 d\n"
       "7.794 4.5 m 0 0 l 7.794 -4.5 l h B\n"},
      {"a polyline", "<< /Subtype /PolyLine /Rect [0 0 5 5] /Vertices [0 0 5 5] /C [0 0 0] >>",
       "0 0 0 RG\n1 w 1 J 1 j\n0 0 m\n5 5 l\nS\n"},
      {"a polyline of five numbers",
       "<< /Subtype /PolyLine /Rect [0 0 5 5] /Vertices [0 0 5 5 1] /C [0 0 0] >>", nullptr},
      {"a polyline with endings",
       "<< /Subtype /PolyLine /Rect [0 0 20 20] /Vertices [0 0 10 0] /C [0] /LE [/Butt /None] >>",
       "0 0 0 RG\n1 w 1 J 1 j\n0 0 m\n10 0 l\nS\n[] 0 d\n0 0 0 rg\n0 -4.5 m 0 4.5 l S\n"},
      {"endings need a colour",
       "<< /Subtype /PolyLine /Rect [0 0 20 20] /Vertices [0 0 10 0] /LE [/Butt /None] >>", nullptr},
      {"a polygon filled only",
       "<< /Subtype /Polygon /Rect [0 0 10 10] /Vertices [0 0 10 0 10 10] /IC [0 0 1] >>",
       "0 0 1 rg\n0 0 m\n10 0 l\n10 10 l\nh\nf\n"},
      {"a cloudy polygon of intensity 0.1 has arcs of radius 3.75",
       "<< /Subtype /Polygon /Rect [0 0 20 20] /Vertices [0 0 15 0 15 15] /C [0] /BE << /S /C /I 0.1 >> "
       "/BS << /W 1 >> >>",
       "0 0 0 RG\n1 w 1 J 1 j\n0 0 m\n0 -5 7.5 -5 7.5 0 c\n7.5 -5 15 -5 15 0 c\n"
       "20 0 20 7.5 15 7.5 c\n20 7.5 20 15 15 15 c\n"
       "11.667 18.333 6.667 13.333 10 10 c\n6.667 13.333 1.667 8.333 5 5 c\n"
       "1.667 8.333 -3.333 3.333 0 0 c\nh\nS\n"},
      {"ink of one point is a dot", "<< /Subtype /Ink /Rect [0 0 5 5] /C [0] /InkList [[1 1]] >>",
       "0 0 0 RG\n1 w 1 J 1 j\n1 1 m\n1.01 1 l\nS\n"},
      {"an odd number is ignored", "<< /Subtype /Ink /Rect [0 0 5 5] /C [0] /InkList [[1 1 2]] >>",
       "0 0 0 RG\n1 w 1 J 1 j\n1 1 m\n1.01 1 l\nS\n"},
      {"an empty stroke is skipped", "<< /Subtype /Ink /Rect [0 0 5 5] /C [0] /InkList [[]] >>",
       "0 0 0 RG\n1 w 1 J 1 j\n"},
      {"a smooth stroke",
       "<< /Subtype /Ink /Rect [0 0 20 5] /C [0] /InkList [[0 0 6 0 12 0]] >>",
       "0 0 0 RG\n1 w 1 J 1 j\n0 0 m\n1 0 4 0 6 0 c\n8 0 11 0 12 0 c\nS\n"},
      {"a stroke holding a name", "<< /Subtype /Ink /Rect [0 0 5 5] /C [0] /InkList [[1 /x]] >>",
       nullptr},
      {"ink without colour", "<< /Subtype /Ink /Rect [0 0 5 5] /InkList [[1 1]] >>", nullptr},
  });
}

// The label is centred on the line by its measured width, so the expected x is computed from the
// same font metrics instead of being written out. The name and size passed to standard_text_width
// must match the `/Helv 10 Tf` in the expected text.
TEST(Build, MeasurementLabelsSitAboveTheLine) {
  const auto built = build(parse(
      "<< /Subtype /Line /Rect [0 0 100 50] /L [0 0 100 0] /C [0 0 0] /Measure << >> "
      "/FLMeasureValue (12 mm) >>"));
  ASSERT_TRUE(built);
  const double tw = folium_fonts::standard_text_width("Helvetica", "12 mm", 10);
  EXPECT_TRUE(content_of(*built).ends_with("[] 0 d\n0 0 0 rg\nBT /Helv 10 Tf " + n((100 - tw) * 0.5) +
                                           " 38 Td (12 mm) Tj ET\n"))
      << content_of(*built);
  EXPECT_TRUE(built->dict.get("Resources")->as_dict()->get("Font")->as_dict()->contains("Helv"));
  // A value of 257 characters still gives a drawn line, but no text. `BT` opens a text object, so
  // its absence from the content shows that no label was written.
  const auto long_label = build(parse("<< /Subtype /Line /Rect [0 0 100 50] /L [0 0 100 0] /C [0] "
                                      "/FLMeasureValue (" + std::string(257, 'x') + ") >>"));
  ASSERT_TRUE(long_label);
  EXPECT_EQ(content_of(*long_label).find("BT"), std::string::npos);
}

// The marks scale with the height of the quad, here 20: the line width is 0.07 × 20 = 1.4, the
// underline lies at 0.08 × 20 = 1.6 and the strike-out at 0.42 × 20 = 8.4. The flat quad has
// height 0, and its line keeps a width of 0.5. The redaction and the caret have colours of their
// own when /C is absent, whereas a highlight without /C is not built.
TEST(Build, MarkupCaretAndRedaction) {
  const char* quad = "/Rect [0 0 100 20] /QuadPoints [0 20 100 20 0 0 100 0]";
  const auto with = [&](const char* rest) { return std::string("<< ") + quad + " " + rest + " >>"; };
  // These strings are named locals because the rows keep bare pointers into them.
  const std::string underline = with("/Subtype /Underline /C [0 0 1]");
  const std::string strike = with("/Subtype /StrikeOut /C [0 0 1]");
  const std::string redact = with("/Subtype /Redact");
  const std::string no_colour = with("/Subtype /Highlight");
  // The expected zigzag has 21 points, 5 apart from x = 0 to x = 100, alternating between 0.12 ×
  // 20 = 2.4 and 0. The first point is a move and the rest are lines, so the whole squiggle is one
  // stroked path.
  std::string squiggle = "0 0 1 RG\n1 w 1 j\n";
  for (int i = 0; i <= 20; ++i)
    squiggle += std::to_string(i * 5) + (i % 2 == 0 ? " 2.4" : " 0") + (i == 0 ? " m\n" : " l\n");
  squiggle += "S\n";
  const std::string squiggly = with("/Subtype /Squiggly /C [0 0 1]");
  check_rows({
      {"underline", underline.c_str(), "0 0 1 RG\n1.4 w\n0 1.6 m 100 1.6 l S\n"},
      {"strike-out", strike.c_str(), "0 0 1 RG\n1.4 w\n0 8.4 m 100 8.4 l S\n"},
      {"squiggly", squiggly.c_str(), squiggle.c_str()},
      {"a highlight without colour", no_colour.c_str(), nullptr},
      {"twelve quad numbers",
       "<< /Subtype /Underline /Rect [0 0 1 1] /C [0] /QuadPoints [0 0 0 0 0 0 0 0 0 0 0 0] >>",
       nullptr},
      {"a redaction without quads", "<< /Subtype /Redact /Rect [0 0 1 1] >>", nullptr},
      {"a redaction", redact.c_str(), "0.89 0.13 0.13 RG\n1 w\n0 20 m 100 20 l 100 0 l 0 0 l h S\n"},
      {"a caret", "<< /Subtype /Caret /Rect [0 0 10 20] >>",
       "0 0.47 0.84 rg\n0 0 m 4 4 5 15 5 20 c 5 15 6 4 10 0 c h f\n"},
      {"a flat underline",
       "<< /Subtype /Underline /Rect [0 0 100 1] /C [0] /QuadPoints [0 0 100 0 0 0 100 0] >>",
       "0 0 0 RG\n0.5 w\n0 0 m 100 0 l S\n"},
  });
}

// Text starts 2 units inside the box, and the first baseline lies another 0.9 of the font size
// down: 50 - 2 - 10.8 = 37.2. A border of width 1 moves both by 1, to x = 3 and y = 36.2. For a
// callout, RD cuts the text box out of Rect, so a left inset of 50 clips to `50 0 150 50` and puts
// the text at x = 52. The callout line here is 0.5 wide, and its arrow sides are 7.5 long, which
// gives 6.495 and 3.75.
TEST(Build, TextBoxesNotesAndAttachments) {
  check_rows({
      {"a plain text box",
       "<< /Subtype /FreeText /Rect [0 0 200 50] /DA (0 g /Helv 12 Tf) /Contents (Hi) >>",
       "0 0 200 50 re W n\nBT\n/Helv 12 Tf\n0 0 0 rg\n1 0 0 1 2 37.2 Tm (Hi) Tj\nET\n"},
      {"background and border",
       "<< /Subtype /FreeText /Rect [0 0 200 50] /DA (0 g /Helv 12 Tf) /Contents (Hi) /C [1 1 1] "
       "/BS << /W 1 >> >>",
       "1 1 1 rg\n0 0 200 50 re f\n0 0 0 RG\n1 w\n0.5 0.5 199 49 re S\n[] 0 d\n"
       "0 0 200 50 re W n\nBT\n/Helv 12 Tf\n0 0 0 rg\n1 0 0 1 3 36.2 Tm (Hi) Tj\nET\n"},
      {"RD without CL is ignored",
       "<< /Subtype /FreeText /Rect [0 0 200 50] /RD [10 10 10 10] /Contents (Hi) >>",
       "0 0 200 50 re W n\nBT\n/Helv 12 Tf\n0 0 0 rg\n1 0 0 1 2 37.2 Tm (Hi) Tj\nET\n"},
      {"a callout of five numbers", "<< /Subtype /FreeText /Rect [0 0 200 50] /CL [0 0 1 1 2] /RD [0 0 0 0] >>",
       nullptr},
      {"a callout without RD", "<< /Subtype /FreeText /Rect [0 0 200 50] /CL [0 0 1 1] >>", nullptr},
      {"a callout leaving half a point", "<< /Subtype /FreeText /Rect [0 0 200 50] /CL [0 0 1 1] /RD [100 0 99.5 0] >>",
       nullptr},
      {"a callout with an open arrow",
       "<< /Subtype /FreeText /Rect [0 0 200 50] /CL [0 0 10 0] /RD [50 0 0 0] /LE /OpenArrow >>",
       "0 0 0 RG\n1 1 1 rg\n0.5 w 1 J 1 j\n0 0 m\n10 0 l\nS\n6.495 3.75 m 0 0 l 6.495 -3.75 l S\n"
       "50 0 150 50 re W n\nBT\n/Helv 12 Tf\n0 0 0 rg\n1 0 0 1 52 37.2 Tm () Tj\nET\n"},
      {"a sticky note", "<< /Subtype /Text /Rect [0 0 30 30] >>",
       "1 0.82 0 rg\n0.25 0.25 0.25 RG 0.8 w 1 j 1 J\n3 19 m 13 19 l 17 15 l 17 1 l 3 1 l h B\n"
       "13 19 m 13 15 l 17 15 l S\n5.5 12 m 14.5 12 l 5.5 9 m 14.5 9 l 5.5 6 m 11.5 6 l S\n"},
      {"a paperclip", "<< /Subtype /FileAttachment /Rect [0 0 30 30] /Name /Paperclip /C [1 0 0] >>",
       "1 0 0 rg\n1 0 0 RG\n1.2 w 1 j 1 J\n"
       "8 4 m 8 15 l 8 18 13 18 13 15 c 13 6 l 13 3 10 3 10 6 c 10 14 l S\n"},
  });
  // /Q 2 aligns right: the text ends 2 units before the right edge at 200, so it starts at 198
  // less its own width.
  const auto right = build(parse(
      "<< /Subtype /FreeText /Rect [0 0 200 50] /DA (/Helv 12 Tf) /Contents (Hi) /Q 2 >>"));
  ASSERT_TRUE(right);
  const double tw = folium_fonts::standard_text_width("Helvetica", "Hi", 12);
  EXPECT_NE(content_of(*right).find("1 0 0 1 " + n(198 - tw) + " 37.2 Tm"), std::string::npos);
  // The note's box stays 20 by 20 although Rect is 30 by 40: the icon is drawn in units of its
  // own, not in those of the page.
  const auto note = build(parse("<< /Subtype /Text /Rect [40 40 70 80] >>"));
  ASSERT_TRUE(note);
  EXPECT_EQ(*note->dict.get("BBox"),
            Object(Array{Object(0.0), Object(0.0), Object(20.0), Object(20.0)}));
  // Only the lines whose baseline lies above the box's bottom less one size are written.
  const auto low = build(parse("<< /Subtype /FreeText /Rect [0 0 40 20] /DA (/Helv 10 Tf) "
                               "/Contents (one\\ntwo\\nthree\\nfour) >>"));
  ASSERT_TRUE(low);
  const std::string text = content_of(*low);
  // The doubled backslash leaves `\n` as an escape inside the PDF string, so the contents have
  // four lines. With the box's bottom at 0 and size 10 the limit is a baseline of -10, which the
  // second line still clears and the third does not.
  EXPECT_NE(text.find("(two)"), std::string::npos);
  EXPECT_EQ(text.find("(three)"), std::string::npos);
}

// Outline points are fractions of Rect: in [2 2 6 4] the point (1, 1) lands on 2 + 4 = 6 and 2 + 2
// = 4. The even-odd fill `f*` lets an inner contour cut a hole. An image fills the unit square and
// is scaled by the full 200 and 100, while a form is scaled from its stated size, 200 / 50 = 4.
// The dot's radius of 3 is 0.3 of the shorter side, 10.
TEST(Build, StampsPicturesAndMarks) {
  check_rows({
      {"an outline", "<< /Subtype /Stamp /Rect [2 2 6 4] /FLOutline [[0 0 1 0 1 1 0 1]] >>",
       "0 0 0 rg\n2 2 m\n6 2 l\n6 4 l\n2 4 l\nh\nf*\n"},
      {"an empty outline", "<< /Subtype /Stamp /Rect [2 2 6 4] /FLOutline [] >>", "0 0 0 rg\nf*\n"},
      {"a contour of three numbers", "<< /Subtype /Stamp /Rect [2 2 6 4] /FLOutline [[0 0 1]] >>",
       "0 0 0 rg\n2 2 m\nf*\n"},
      {"an image picture", "<< /Subtype /Stamp /Rect [0 0 200 100] /FLPicture 9 0 R /FLPictureImage true >>",
       "q 200 0 0 100 0 0 cm /Pic Do Q\n"},
      {"a picture form", "<< /Subtype /Stamp /Rect [0 0 200 100] /FLPicture 9 0 R /FLPictureSize [50 25] >>",
       "q 4 0 0 4 0 0 cm /Pic Do Q\n"},
      {"a picture form of no width", "<< /Subtype /Stamp /Rect [0 0 200 100] /FLPicture 9 0 R /FLPictureSize [0 25] >>",
       nullptr},
      {"a picture form of one number", "<< /Subtype /Stamp /Rect [0 0 200 100] /FLPicture 9 0 R /FLPictureSize [50] >>",
       nullptr},
      {"a check mark", "<< /Subtype /Stamp /Rect [0 0 20 20] /Name /FLCheck >>",
       "0 0 0 RG\n2.4 w 1 J 1 j\n3 10 m 8 4 l 17.6 17 l S\n"},
      {"a cross", "<< /Subtype /Stamp /Rect [0 0 20 20] /Name /FLCross >>",
       "0 0 0 RG\n2.4 w 1 J\n3.6 3.6 m 16.4 16.4 l 3.6 16.4 m 16.4 3.6 l S\n"},
      {"a line mark", "<< /Subtype /Stamp /Rect [0 0 100 1] /Name /FLLine >>",
       "0 0 0 RG\n1 w 1 J\n0 0.5 m 100 0.5 l S\n"},
      {"a thick line mark", "<< /Subtype /Stamp /Rect [0 0 100 10] /Name /FLLine >>",
       "0 0 0 RG\n2 w 1 J\n0 5 m 100 5 l S\n"},
      {"a dot", "<< /Subtype /Stamp /Rect [0 0 20 10] /Name /FLDot >>",
       "0 0 0 rg\n13 5 m\n13 6.657 11.657 8 10 8 c\n8.343 8 7 6.657 7 5 c\n7 3.343 8.343 2 10 2 c\n"
       "11.657 2 13 3.343 13 5 c\nh\nf\n"},
      {"a stamp name without FLStamp", "<< /Subtype /Stamp /Rect [0 0 150 40] /Name /Approved >>",
       nullptr},
      {"an unknown stamp", "<< /Subtype /Stamp /Rect [0 0 150 40] /Name /Gold /FLStamp true >>",
       nullptr},
      {"no name", "<< /Subtype /Stamp /Rect [0 0 150 40] /FLStamp true >>", nullptr},
  });
  // A picture turned by 90 degrees carries the turn in the form's Matrix, a quarter turn
  // anticlockwise, and not in its content. build_appearance relies on this when it copies the
  // Matrix of the old stream onto a rebuilt image picture.
  const auto turned = build(parse(
      "<< /Subtype /Stamp /Rect [0 0 200 100] /FLPicture 9 0 R /FLPictureImage true /FLPictureRotate 90 >>"));
  ASSERT_TRUE(turned);
  EXPECT_EQ(*turned->dict.get("Matrix"), Object(Array{Object(0.0), Object(1.0), Object(-1.0),
                                                      Object(0.0), Object(0.0), Object(0.0)}));
  // The picture stays an indirect reference in the resources; build has no document here to
  // resolve it with.
  EXPECT_EQ(*turned->dict.get("Resources")->as_dict()->get("XObject"),
            Object(parse("<< /Pic 9 0 R >>")));
  // Without a rotation the Matrix key is left out instead of being written as an identity matrix.
  const auto upright = build(parse(
      "<< /Subtype /Stamp /Rect [0 0 200 100] /FLPicture 9 0 R /FLPictureImage true >>"));
  ASSERT_TRUE(upright);
  EXPECT_FALSE(upright->dict.contains("Matrix"));

  // A named stamp is drawn when FLStamp is true; the table above shows the same name without it
  // building nothing. The fill is the stamp's colour thinned to 12 percent over white: 1 - 0.12 ×
  // (1 - 0.13) = 0.896 and 1 - 0.12 × (1 - 0.55) = 0.946.
  const auto approved =
      build(parse("<< /Subtype /Stamp /Rect [0 0 150 40] /Name /Approved /FLStamp true >>"));
  ASSERT_TRUE(approved);
  EXPECT_TRUE(content_of(*approved).starts_with("0.896 0.946 0.896 rg\n0.13 0.55 0.13 RG\n2.8 w\n"));
  const auto revised =
      build(parse("<< /Subtype /Stamp /Rect [0 0 150 42] /Name /FLDynRevised /FLStamp true >>"));
  ASSERT_TRUE(revised);
  EXPECT_NE(content_of(*revised).find("0.1 0.3 0.7 RG"), std::string::npos);
}

// Calls stamp directly, with colour, by-line and opacity given as arguments, so the frame can be
// checked without parsing an annotation. The line width is 0.07 of the height, 2.8 for 40, and the
// frame is inset by half of that plus 0.5, which gives 1.9. With the corner radius of 8 the
// straight edge begins at 9.9.
TEST(Stamps, FramesLabelsAndBylines) {
  const Stream approved = stamp(StampKind::Approved, {0, 0, 150, 40}, {0.13, 0.55, 0.13},
                                std::nullopt, 1, Dict{});
  const std::string a = content_of(approved);
  EXPECT_TRUE(a.starts_with(
      "0.896 0.946 0.896 rg\n0.13 0.55 0.13 RG\n2.8 w\n9.9 1.9 m 140.1 1.9 l 144.518 1.9 148.1 "
      "5.482 148.1 9.9 c 148.1 30.1 l 148.1 34.518 144.518 38.1 140.1 38.1 c 9.9 38.1 l 5.482 38.1 "
      "1.9 34.518 1.9 30.1 c 1.9 9.9 l 1.9 5.482 5.482 1.9 9.9 1.9 c h B\nBT\n0.13 0.55 0.13 "
      "rg\n/HelvB "))
      << a;
  // Both fonts are listed even though this stamp has no by-line, and the comparison also fixes
  // their order in the dictionary.
  const Dict fonts = *approved.dict.get("Resources")->as_dict()->get("Font")->as_dict();
  std::vector<std::string> names;
  for (const auto& [k, v] : fonts) names.push_back(k);
  EXPECT_EQ(names, (std::vector<std::string>{"HelvB", "Helv"}));

  // The sign-here tag is filled with its full colour and has white text. Its height of 30 gives a
  // line width of 2.1 and an inset of 1.05 + 0.5 = 1.55; the point on the left lies at half the
  // height, 15.
  const Stream sign = stamp(StampKind::SignHere, {0, 0, 120, 30}, {0.85, 0.35, 0.05}, std::nullopt,
                            1, Dict{});
  const std::string s = content_of(sign);
  EXPECT_TRUE(s.starts_with("0.85 0.35 0.05 rg\n0.85 0.35 0.05 RG\n2.1 w 1 j\n1.55 15 m 13.5 28.45 "
                            "l 118.45 28.45 l 118.45 1.55 l 13.5 1.55 l h B\nBT\n1 1 1 rg\n/HelvB "))
      << s;

  // Line widths keep to 1..3 and the corner radius to 8.
  EXPECT_NE(content_of(stamp(StampKind::Draft, {0, 0, 100, 10}, {0, 0, 0}, std::nullopt, 1, Dict{}))
                .find("\n1 w\n"),
            std::string::npos);
  // 0.07 × 100 would be 7, so this is the upper limit at work; the call before it, with 0.07 × 10
  // = 0.7, meets the lower one.
  EXPECT_NE(content_of(stamp(StampKind::Draft, {0, 0, 300, 100}, {0, 0, 0}, std::nullopt, 1, Dict{}))
                .find("\n3 w\n"),
            std::string::npos);
  // Translucent stamps use the graphics state.
  EXPECT_TRUE(content_of(stamp(StampKind::Draft, {0, 0, 100, 30}, {0, 0, 0}, std::nullopt, 0.5, Dict{}))
                  .starts_with("/GS0 gs\n"));
  // A label that fits keeps 0.52 of the height; with a by-line 0.5.
  EXPECT_NE(content_of(stamp(StampKind::Void, {0, 0, 200, 30}, {0, 0, 0}, std::nullopt, 1, Dict{}))
                .find("/HelvB 15.6 Tf"),
            std::string::npos);
  // Sixty wide letters can't fit into a stamp 80 wide at the usual by-line size of 0.22 × 42 =
  // 9.24, which forces the shrinking that the checks below measure.
  const std::string by = content_of(stamp(StampKind::DynApproved, {0, 0, 80, 42}, {0, 0, 0},
                                          std::string(60, 'w'), 1, Dict{}));
  EXPECT_NE(by.find("/HelvB "), std::string::npos);
  // The space at the end of the search text matters: without it the label's `/HelvB` would match
  // first. Skipping these six characters leaves stod at the font size.
  const std::size_t at = by.find("/Helv ");
  ASSERT_NE(at, std::string::npos);
  const double b = std::stod(by.substr(at + 6));
  EXPECT_LT(b, 0.22 * 42);  // shrunk to fit
  // The shrunk line must fill the space exactly, not merely fit: with a border of 0.07 × 42 = 2.94
  // that space is 80 - 5.88 - 5.88 - 4 = 64.24.
  EXPECT_NEAR(folium_fonts::standard_text_width("Helvetica", std::string(60, 'w'), b), 80 - 2 * 2.94 - 2 * 2.94 - 4,
              0.01);
}

// Icon names are case-sensitive: "comment" is not "Comment" and gets the folded sheet that a note
// without a name has. An unknown attachment name falls back to the push pin. Each check looks for
// a path fragment that tells one icon from another.
TEST(Stamps, IconsFollowTheirNames) {
  EXPECT_NE(note_icon("Comment", {1, 0, 0}).find("3 18.5 m"), std::string::npos);
  EXPECT_NE(note_icon("comment", {1, 0, 0}).find("3 19 m"), std::string::npos);
  EXPECT_EQ(attach_icon("Unknown", {0, 0, 1}), attach_icon("PushPin", {0, 0, 1}));
  EXPECT_NE(attach_icon("PushPin", {0, 0, 1}).find("10 2 m 10 9 l S"), std::string::npos);
  EXPECT_NE(attach_icon("Graph", {0, 0, 1}).find("5 3 3 6 re"), std::string::npos);
  EXPECT_NE(attach_icon("Tag", {0, 0, 1}).find("7.3 10 m"), std::string::npos);
}

// undrawable_text reports the first problem in the text an appearance would show, and
// set_appearance and apply_appearance act on its answer. Strings starting with FEFF are UTF-16. An
// accented letter within WinAnsi, a line break and a tab are no problem. A by-line counts only
// with FLStamp true, and the contents of a sticky note don't count, since its icon shows no text.
// Contents given as a reference report nothing: the function receives the dictionary alone and
// can't follow it.
TEST(Undrawable, NamesTheTextTheStandardFontsLack) {
  struct Case {
    const char* annot;
    std::optional<Undrawable> found;
  };
  const std::vector<Case> cases = {
      {"<< /Subtype /FreeText /Contents <FEFF03A9> >>", Undrawable{"the comment's text", U'\u03A9'}},
      {"<< /Subtype /FreeText /Contents (caf\\351\\ntab\\t) >>", std::nullopt},
      {"<< /Subtype /Stamp /FLStamp true /FLByLine <FEFF4E2D> >>",
       Undrawable{"the stamp's \"By\" line", U'\u4E2D'}},
      {"<< /Subtype /Stamp /FLByLine <FEFF4E2D> >>", std::nullopt},
      {"<< /Subtype /Polygon /FLMeasureValue <FEFF03A9> >>",
       Undrawable{"the measurement label", U'\u03A9'}},
      {"<< /Subtype /Redact /OverlayText <FEFF03A9> >>",
       Undrawable{"the redaction's overlay text", U'\u03A9'}},
      {"<< /Subtype /Text /Contents <FEFF03A9> >>", std::nullopt},
      {"<< /Subtype /FreeText /Contents 4 0 R >>", std::nullopt},
  };
  // The comparison covers both the wording and the character, since set_appearance passes both on
  // in its error; nullopt means that nothing was found.
  for (const Case& c : cases) EXPECT_EQ(undrawable_text(parse(c.annot)), c.found) << c.annot;
}

}  // namespace
}  // namespace folium_annot::test
