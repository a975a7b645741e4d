// The files with measurements, judged by qpdf (structure and the dimension keys read
// back), MuPDF (the value text on the page) and Python's csv module (the export).

#include <gtest/gtest.h>

#include <string>

#include "tests/fixtures.hpp"
#include "folium/cos/writer.hpp"
#include "folium/measure/measure.hpp"
#include "folium/testing/tools.hpp"

namespace folium_measure {
namespace {

// Writes real output and lets independent programs read it: a saved PDF for qpdf and mutool, a CSV
// file for Python. Each test skips itself when its programs are not installed.
TEST(Judged, DistanceAnnotationReadByQpdfAndMupdf) {
  if (!folium_testing::have_tool("qpdf") || !folium_testing::have_tool("mutool"))
    GTEST_SKIP() << "qpdf or mutool missing";
  auto doc = test::one_page();
  // The line is 144 points long, so 144 * 2.54 / 72 = 5.08 cm, the text looked for on the page
  // below.
  const NewMeasurement m{.points = {{20, 100}, {164, 100}}, .scale = *Scale::make(2.54 / 72, "cm", 2),
                         .label = "Wall"};
  ASSERT_TRUE(add(doc, m, {"judged", "D:20261230040000Z"}));
  folium_testing::TempDir dir;
  const auto path = dir / "measured.pdf";
  auto bytes = folium_cos::writer::write_incremental(doc, {});
  ASSERT_TRUE(bytes);
  folium_testing::write_file(path, std::string(bytes->begin(), bytes->end()));

  const auto check = folium_testing::run_tool({"qpdf", "--check", path.string()});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
  const auto json = folium_testing::run_tool({"qpdf", "--json", path.string()});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  // The match is on qpdf's exact JSON spelling, colon and space included.
  for (const char* key : {"\"/IT\": \"/LineDimension\"", "\"/Subtype\": \"/Line\"", "\"/Subtype\": \"/RL\"",
                          "\"/Type\": \"/Measure\""})
    EXPECT_NE(json.out.find(key), std::string::npos) << key;

  // "-o -" sends the text of page 1 to standard output. The value is found only if the
  // annotation's appearance draws it as text.
  const auto text = folium_testing::run_tool({"mutool", "draw", "-q", "-F", "txt", "-o", "-", path.string(), "1"});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_NE(text.out.find("5.08 cm"), std::string::npos) << text.out;
}

TEST(Judged, CsvReadBackByPython) {
  if (!folium_testing::have_tool("python3")) GTEST_SKIP() << "python3 missing";
  Measurement m;
  // A right triangle with legs 3 and 4 has area 6. The cell reads "6" although the scale has one
  // decimal place.
  m.reading = *reading(MeasureKind::Area, {{0, 0}, {3, 0}, {3, 4}}, *Scale::make(1, "m", 1));
  m.scale = *Scale::make(1, "m", 1);
  // A label starting with "=" could run as a formula in a spreadsheet, so it is expected back with
  // an apostrophe in front.
  m.label = "=cmd|' /C calc'!A0";
  // Quotes, a comma and a line break in one cell: each would split or end the cell if it were not
  // quoted.
  m.author = "Ann \"the\" Lee, \r\nsecond";
  folium_testing::TempDir dir;
  const auto path = dir / "measurements.csv";
  folium_testing::write_file(path, csv({m}));
  // newline='' stops Python from translating line ends, so the \r\n inside the author cell arrives
  // unchanged.
  const auto read = folium_testing::run_tool(
      {"python3", "-c",
       "import csv,sys,json\nrows=list(csv.reader(open(sys.argv[1],newline='')))\nprint(json.dumps(rows))",
       path.string()});
  ASSERT_EQ(read.exit_code, 0) << read.err;
  EXPECT_EQ(read.out,
            "[[\"Page\", \"Index\", \"Type\", \"Value\", \"Unit\", \"Label\", \"Author\", \"Scale\"], "
            "[\"1\", \"1\", \"area\", \"6\", \"m^2\", \"'=cmd|' /C calc'!A0\", "
            "\"Ann \\\"the\\\" Lee, \\r\\nsecond\", \"1 pt = 1 m\"]]\n");
}

}  // namespace
}  // namespace folium_measure
