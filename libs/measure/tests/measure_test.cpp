// Measurements: the checks on their points, their readings, the annotation `add` writes,
// reading them back and listing them, and the CSV text.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/fixtures.hpp"
#include "folium/measure/measure.hpp"

namespace folium_measure {
namespace {

using K = MeasureKind;
// Shared fixtures for tests that follow a measurement from its raw points to the CSV text. Points
// are checked first, then turned into a reading, written by `add` as an annotation, found again by
// `list` and printed by `csv`. Most scales have factor 1, so the expected numbers are plain
// geometry on the points. Tests that write build their own document, because `add` changes the one
// it is given.
const folium_annot::Meta META{"measure-test", "D:20261230040000Z"};
const std::string GEOMETRY(GEOMETRY_MESSAGE);

// With a factor of 1 a length in points is also the value in the unit, which keeps the expected
// readings easy to work out by hand.
Scale unit_scale(std::string unit = "cm", std::uint8_t precision = 2) {
  Scale s = *Scale::make(1, std::move(unit), precision);
  return s;
}

// An empty message in the table means the points are accepted.
TEST(Geometry, ChecksOnThePoints) {
  struct Case {
    std::string name;
    K kind;
    std::vector<Point> points;
    std::string message;
  };
  // In the bow-tie the first and third edges cross at (5, 5). In "touching" nothing crosses, but
  // the last vertex (5, 0) lies on the first edge, which is refused too. The 2049 points are all
  // equal, yet the geometry message is expected, so the count has to be judged before neighbouring
  // points are compared. An area may repeat its first point at the end, even when that leaves no
  // surface; `add` refuses that one later for its zero value.
  const std::vector<Case> cases = {
      {"distance", K::Distance, {{0, 0}, {1, 0}}, ""},
      {"distance of three", K::Distance, {{0, 0}, {1, 0}, {2, 0}}, "distance needs exactly two points"},
      {"perimeter of one", K::Perimeter, {{0, 0}}, "perimeter needs at least two points"},
      {"area of two", K::Area, {{0, 0}, {1, 0}}, "area needs at least three points"},
      {"close points", K::Distance, {{0, 0}, {5e-7, 0}}, "adjacent measurement vertices must be distinct"},
      {"bow-tie", K::Area, {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, "area boundary must not intersect itself"},
      {"touching", K::Area, {{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 0}},
       "area boundary must not intersect itself"},
      {"closing duplicate", K::Area, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, ""},
      {"three with first repeated", K::Area, {{0, 0}, {10, 0}, {0, 0}}, ""},
      {"huge", K::Distance, {{0, 0}, {2e9, 0}}, GEOMETRY},
      {"too many", K::Perimeter, std::vector<Point>(2049, Point{0, 0}), GEOMETRY},
  };
  for (const auto& c : cases) {
    const auto checked = validate_geometry(c.kind, c.points);
    // Success becomes an empty string, so one comparison covers both accepted and refused points.
    EXPECT_EQ(checked ? std::string() : checked.error().message(), c.message) << c.name;
  }
}

// The text is rounded to the scale's precision while the value keeps its full digits.
TEST(Readings, ValuesTextsAndAngles) {
  struct Case {
    std::string name;
    K kind;
    std::vector<Point> points;
    Scale scale;
    std::string text;
    double value;
  };
  // With no decimals 2.5 lies exactly between 2 and 3 and goes to the even 2, but the value stays
  // 2.5. The same three points give 3 + 4 = 7 as a perimeter, without the closing side of 5, and 3
  // * 4 / 2 = 6 as an area.
  const std::vector<Case> cases = {
      {"12.5 cm", K::Distance, {{0, 0}, {12.5, 0}}, unit_scale(), "12.50 cm", 12.5},
      {"ties to even", K::Distance, {{0, 0}, {2.5, 0}}, unit_scale("cm", 0), "2 cm", 2.5},
      {"perimeter", K::Perimeter, {{0, 0}, {3, 0}, {3, 4}}, unit_scale(), "7.00 cm", 7},
      {"area", K::Area, {{0, 0}, {3, 0}, {3, 4}}, unit_scale(), "6.00 cm^2", 6},
  };
  for (const auto& c : cases) {
    const auto r = reading(c.kind, c.points, c.scale);
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->value_text, c.text) << c.name;
    EXPECT_DOUBLE_EQ(r->value, c.value) << c.name;
  }
  // A perimeter reading carries the enclosed area as well: the path counts as closed for the area
  // but open for the length.
  const auto perimeter = reading(K::Perimeter, {{0, 0}, {3, 0}, {3, 4}}, unit_scale());
  EXPECT_DOUBLE_EQ(perimeter->area, 6);
  EXPECT_DOUBLE_EQ(perimeter->length, 7);
  // Angles are in degrees with y pointing up, so a line going straight down reads -90.
  EXPECT_DOUBLE_EQ(reading(K::Distance, {{0, 0}, {0, -1}}, unit_scale())->angle, -90);
  // The largest factors on the largest page still give a finite value.
  Scale huge = unit_scale();
  // The triangle covers 2e9 * 2e9 / 2 = 2e18 square units. Even multiplied by all three factors
  // that is 2e54, far below the largest double of about 1.8e308.
  huge.x_factor = huge.y_factor = huge.area_factor = 1e12;
  EXPECT_TRUE(std::isfinite(reading(K::Area, {{-1e9, -1e9}, {1e9, -1e9}, {0, 1e9}}, huge)->value));
  // This scale is built field by field and never passes `make`, so `reading` has to check the
  // scale itself.
  EXPECT_EQ(reading(K::Distance, {{0, 0}, {1, 0}}, Scale{.precision = 9}).error().message(),
            "precision must be between 0 and 6 decimal places");
}

// Each refusal must come with its own message and leave no object marked as modified.
TEST(Add, RefusalsLeaveTheDocumentAlone) {
  // Out and back along one line: the points pass the geometry check, but the enclosed area is 0.
  NewMeasurement zero{.points = {{0, 0}, {10, 0}, {0, 0}}, .scale = unit_scale(), .kind = K::Area};
  NewMeasurement label{.points = {{0, 0}, {10, 0}}, .scale = unit_scale(), .label = std::string(513, 'l')};
  NewMeasurement author{.points = {{0, 0}, {10, 0}}, .scale = unit_scale(), .author = std::string(513, 'a')};
  NewMeasurement bowtie{.points = {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, .scale = unit_scale(), .kind = K::Area};
  const std::vector<std::pair<NewMeasurement, std::string>> cases = {
      {zero, "measurement must have a positive length or area"},
      {label, "measurement label and author must be at most 512 bytes"},
      {author, "measurement label and author must be at most 512 bytes"},
      {bowtie, "area boundary must not intersect itself"},
  };
  for (const auto& [m, message] : cases) {
    // A fresh page for each case, so that one case's changes cannot show up in the next.
    auto doc = test::one_page();
    EXPECT_EQ(add(doc, m, META).error().message(), message);
    EXPECT_TRUE(doc.modified_objects().empty()) << message;
  }
  // The limit itself is allowed: 512 bytes pass where 513 were refused above.
  auto doc = test::one_page();
  NewMeasurement longest{.points = {{0, 0}, {10, 0}}, .scale = unit_scale(), .label = std::string(512, 'l')};
  EXPECT_TRUE(add(doc, longest, META));
}

// Each kind is checked twice: key by key in the annotation's dictionary, then as a whole through
// `list`.
TEST(Add, WritesTheDimensionAnnotationAndReadsItBack) {
  struct Case {
    K kind;
    std::vector<Point> points;
    std::string subtype, intent, subject;
  };
  // Perimeter and area share their points, so only the kind can account for the different subtype
  // and intent.
  const std::vector<Case> cases = {
      {K::Distance, {{20, 20}, {120, 20}}, "Line", "LineDimension", "distance"},
      {K::Perimeter, {{20, 20}, {120, 20}, {120, 60}}, "PolyLine", "PolyLineDimension", "perimeter"},
      {K::Area, {{20, 20}, {120, 20}, {120, 60}}, "Polygon", "PolygonDimension", "area"},
  };
  for (const auto& c : cases) {
    auto doc = test::one_page();
    const NewMeasurement m{.points = c.points, .scale = unit_scale(), .label = "Wall", .author = "Ann",
                           .kind = c.kind};
    const auto index = add(doc, m, META);
    ASSERT_TRUE(index) << index.error().message();
    const auto [ref, d] = *annot(doc, 0, *index);
    EXPECT_EQ(d.name("Subtype"), c.subtype);
    EXPECT_EQ(d.name("IT"), c.intent);
    EXPECT_EQ(text(d, "Subj"), c.subject);
    EXPECT_EQ(text(d, "FLMeasureLabel"), "Wall");
    // The stored text must equal a reading taken afresh from the same points and scale.
    EXPECT_EQ(text(d, "FLMeasureValue"), reading(c.kind, c.points, m.scale)->value_text);
    // Line endings and the caption keys are for the two-point line only; the polyline and polygon
    // must not carry them.
    EXPECT_EQ(d.contains("LE"), c.kind == K::Distance);
    EXPECT_EQ(d.contains("Cap"), c.kind == K::Distance);
    EXPECT_EQ(d.contains("CP"), c.kind == K::Distance);
    EXPECT_TRUE(d.contains("AP"));
    const auto listed = list(doc);
    ASSERT_EQ(listed.measurements.size(), 1u);
    const Measurement& back = listed.measurements[0];
    // Points and scale are compared whole, so writing and reading back may lose nothing that
    // equality sees.
    EXPECT_EQ(back.points, c.points);
    EXPECT_EQ(back.scale, m.scale);
    EXPECT_EQ(back.label, "Wall");
    EXPECT_EQ(back.author, "Ann");
    EXPECT_EQ(back.name, META.name);
    EXPECT_EQ(back.annot_index, *index);
  }
}

TEST(Add, RectWidenedForTheLabel) {
  // The annotation library's rectangle is replaced by a known one, then `add`'s step is
  // observed through a measurement whose value text has a known length.
  struct Case {
    std::vector<Point> points;
    std::uint8_t precision;
    std::string unit;
    double x0, x1;
  };
  // "100.00 cm" is 9 bytes: half width 40/2 = 20 stays inside 100 units.
  // 20 bytes of value text widen a 10-unit line to 120 units around its centre.
  const std::vector<Case> cases = {
      {{{0, 50}, {100, 50}}, 2, "cm", 0, 100},
      {{{45, 50}, {55, 50}}, 6, "abcdefghij", -10, 110},
  };
  for (const auto& c : cases) {
    auto doc = test::one_page();
    const NewMeasurement m{.points = c.points, .scale = unit_scale(c.unit, c.precision)};
    const auto index = add(doc, m, META);
    ASSERT_TRUE(index);
    const auto [ref, d] = *annot(doc, 0, *index);
    const auto& rect = *d.get("Rect")->as_array();
    // Rect holds x0, y0, x1, y1, so 0 and 2 are the left and right edges. They are compared as
    // bounds because the rectangle may reach further than the label needs.
    EXPECT_LE(*rect[0].as_f64(), c.x0);
    EXPECT_GE(*rect[2].as_f64(), c.x1);
    // Only here does the label set the width, so only here can it be checked exactly.
    if (text(d, "FLMeasureValue").size() == 20) {
      EXPECT_DOUBLE_EQ(*rect[2].as_f64() - *rect[0].as_f64(), 120);
    }
  }
}

// The three annotations sit on the last page. The first has no Measure, the second is an ordinary
// square, and the third has five numbers in Vertices, which cannot form pairs.
TEST(Listing, UnsupportedEntriesAndLimits) {
  auto doc = folium_testing::open_objects(
      {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [6 0 R 7 0 R 8 0 R] >>",
       "<< /Type /Annot /Subtype /PolyLine /IT /PolyLineDimension /Vertices [0 0 1 1] >>",
       "<< /Type /Annot /Subtype /Square >>",
       "<< /Type /Annot /Subtype /PolyLine /IT /PolyLineDimension /Vertices [0 0 1 1 2] /Measure << "
       "/X [<< /U (m) /C 1 >>] /D [<< /U (m) /C 1 >>] /A [<< /U (m2) /C 1 >>] >> >>"});
  const auto listed = list(doc);
  EXPECT_TRUE(listed.measurements.empty());
  EXPECT_FALSE(listed.truncated);
  // The square is passed over without a report but still takes up index 1, so the broken polyline
  // is reported at 2. Page and annotation indexes both start at 0.
  EXPECT_EQ(listed.unsupported, (std::vector<Unsupported>{{"measurement has no scale", 2, 0},
                                                          {"invalid measurement vertex count", 2, 2}}));
}

// The limit counts entries looked at, not measurements found.
TEST(Listing, StopsAfter100000Entries) {
  std::string annots = "/Annots [";
  const std::string one =
      "<< /Subtype /Line /IT /LineDimension /L [0 0 10 0] /Measure << /X [<< /U (m) /C 1 >>] "
      "/D [<< /U (m) /C 1 >>] /A [<< /U (m2) /C 1 >>] >> >> ";
  annots += one;
  // The empty dictionaries bring the total to exactly 100000. The second valid line is entry
  // 100001, so it must be missing from the result and `truncated` must be set.
  for (int i = 0; i < 99999; ++i) annots += "<< >> ";
  annots += one + "]";
  auto doc = test::one_page(annots);
  const auto listed = list(doc);
  EXPECT_TRUE(listed.truncated);
  EXPECT_EQ(listed.measurements.size(), 1u);
}

// Covers number formatting, quoting and the apostrophe put before cells that could be taken for
// formulas.
TEST(Csv, LinesAndQuotedCells) {
  Measurement m;
  m.reading = *reading(K::Distance, {{0, 0}, {12.5, 0}}, unit_scale());
  m.scale = unit_scale();
  m.label = "=SUM(A1)";
  // Leading blanks do not hide the minus sign: the cell still gets its apostrophe.
  m.author = "  -x";
  Measurement quoted = m;
  quoted.label = "say \"hi\"";
  quoted.author = "";
  // The indexes start at 0 but the columns at 1, so 2 and 4 are printed as 3 and 5.
  quoted.page_index = 2;
  quoted.annot_index = 4;
  // Only the number is changed, not the value text, so the 12 in the expected line shows that the
  // column is printed from `value`.
  quoted.reading.value = 12;
  Measurement tab = m;
  // A leading tab or carriage return gets the apostrophe as well, and both characters stay in the
  // cell.
  tab.label = "\tlead";
  tab.author = "\rback";
  tab.reading.value = 2.5;
  const std::string text = csv({m, quoted, tab});
  EXPECT_EQ(text,
            "Page,Index,Type,Value,Unit,Label,Author,Scale\r\n"
            "1,1,distance,12.5,\"cm\",\"'=SUM(A1)\",\"'  -x\",\"1 pt = 1 cm\"\r\n"
            "3,5,distance,12,\"cm\",\"say \"\"hi\"\"\",\"\",\"1 pt = 1 cm\"\r\n"
            "1,1,distance,2.5,\"cm\",\"'\tlead\",\"'\rback\",\"1 pt = 1 cm\"\r\n");
  // No measurements still give the header line.
  EXPECT_EQ(csv({}), "Page,Index,Type,Value,Unit,Label,Author,Scale\r\n");
}

}  // namespace
}  // namespace folium_measure
